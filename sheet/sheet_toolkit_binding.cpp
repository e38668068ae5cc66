/*
 * Fills the hook structures of the sheet's questions and progress with lambdas that call the
 * toolkit. The question hooks keep the bare owner pointer, so a non-null owner must outlive them.
 * The progress hooks work on two shared slots, one for the plain dialog and one for the stoppable
 * one; opening fills a slot, and closing empties both.
 */
#include "sheet/sheet_toolkit_binding.h"

#include <filesystem>
#include <memory>

#include "numeric/TFort.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "platform/messages.h"
#include "platform/questions.h"

SheetQuestions ToolkitSheetQuestions(platform::Window* owner)
{
    SheetQuestions q;
    q.warn = [owner](const std::string& text, const std::string& caption) {
        platform::MessageBox(owner, text, caption, platform::MB_OK | platform::MB_ICONWARNING);
    };
    q.askYesNo = [owner](const std::string& text, const std::string& caption) {
        return platform::MessageBox(owner, text, caption, platform::MB_YESNO | platform::MB_ICONQUESTION) ==
               platform::IDYES;
    };
    q.chooseFile = [owner](const SheetFileDialog& d) -> std::optional<std::string> {
        platform::FileDialogData data;
        data.filter = d.filter;
        data.defaultExtension = d.defaultExtension;
        data.title = d.title;
        // The last choice is split for the dialog: "/data/a.dat" opens in "/data" with "a.dat" as
        // the name.
        const std::filesystem::path last(d.initialFile);
        data.folder = last.parent_path().string();
        data.fileName = last.filename().string();
        const bool chosen = d.save ? platform::GetSaveFileName(owner, data) : platform::GetOpenFileName(owner, data);
        if (!chosen)
            return std::nullopt;
        return data.fileName;
    };
    return q;
}

SheetProgress ProgressDialogFor(platform::Window* parent)
{
    // std::function needs copyable captures, which a unique_ptr is not. The shared_ptr around it
    // also lets all hooks, and copies of the SheetProgress, see the same dialog. Each slot holds
    // one dialog, so opening again replaces the one before.
    auto fort = std::make_shared<std::unique_ptr<TFort>>();
    auto stoppable = std::make_shared<std::unique_ptr<KernelProgress>>();
    SheetProgress p;
    p.open = [fort, parent](const std::string& message) {
        *fort = std::make_unique<TFort>(message, parent);
        (*fort)->Create();
        (*fort)->ShowWindow(platform::SW_SHOW);
    };
    p.openStoppable = [stoppable, parent](const std::string& message) {
        *stoppable = std::make_unique<KernelProgress>(parent, message, KernelProgress::Buttons::kStop);
    };
    p.setPosition = [fort, stoppable](int percent) {
        if (*fort)
            (*fort)->SetPosition(percent);
        if (*stoppable)
            (*stoppable)->SetPosition(percent);
    };
    // Resetting both slots spares the caller from knowing which dialog was opened; an empty slot
    // is left as it is.
    p.close = [fort, stoppable] {
        fort->reset();
        stoppable->reset();
    };
    // A stop counts from StopRequested() or from the dialog's own button, which is asked only
    // while that dialog exists.
    p.stopPressed = [stoppable] { return StopRequested() || (*stoppable && (*stoppable)->StopPressed()); };
    return p;
}
