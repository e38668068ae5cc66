/*
 * Fills a SheetQuestions with functions that show message boxes and file dialogs for one window,
 * so the code that asks needs no window of its own.
 */
#include "sheet/DialogQuestions.h"

#include "platform/messages.h"

void BindDialogQuestions(SheetQuestions& questions, platform::Window* owner, platform::FileDialogData& data)
{
    // owner is captured as a bare pointer and must outlive questions, as must data below.
    questions.warn = [owner](const std::string& text, const std::string& caption) {
        platform::MessageBox(owner, text, caption, platform::MB_OK | platform::MB_ICONWARNING);
    };
    questions.askYesNo = [owner](const std::string& text, const std::string& caption) {
        return platform::MessageBox(owner, text, caption, platform::MB_YESNO | platform::MB_ICONQUESTION) ==
               platform::IDYES;
    };
    questions.chooseFile = [owner, &data](const SheetFileDialog& d) -> std::optional<std::string> {
        data.title = d.title;
        data.filter = d.filter;
        data.defaultExtension = d.defaultExtension;
        data.fileName = d.initialFile;
        const bool chosen = d.save ? platform::GetSaveFileName(owner, data) : platform::GetOpenFileName(owner, data);
        // Cancelling yields no value, which RunMerge takes as the end of the run.
        if (!chosen)
            return std::nullopt;
        return data.fileName;
    };
}
