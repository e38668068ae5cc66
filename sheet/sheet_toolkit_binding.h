#pragma once
// Binds the sheet's questions and progress to the toolkit: message boxes
// and file dialogs through the toolkit's question interface (so tests
// answer them by script), progress in the progress dialog TFort.

#include "sheet/sheet_progress.h"
#include "sheet/sheet_questions.h"

namespace platform {
class Window;
}

// Warnings with the warning icon and OK, questions with the question icon
// and Yes and No, open and save dialogs; owner may be null.
SheetQuestions ToolkitSheetQuestions(platform::Window* owner);

// A TFort over parent for each loop that shows progress.
SheetProgress ProgressDialogFor(platform::Window* parent);
