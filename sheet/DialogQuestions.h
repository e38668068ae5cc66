#pragma once
// The sheet's questions asked through the toolkit on behalf of one window,
// with one file-dialog data that all its file dialogs share.

#include "platform/questions.h"
#include "sheet/sheet_questions.h"

namespace platform {
class Window;
}

// Binds questions to message boxes and file dialogs owned by owner; each
// file dialog starts from `data` (empty file name) and leaves the choice in it.
void BindDialogQuestions(SheetQuestions& questions, platform::Window* owner, platform::FileDialogData& data);
