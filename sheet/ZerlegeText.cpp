#include "sheet/ZerlegeText.h"

#include "numeric/help_notice.h"
#include "numeric/repetition_progress.h"
#include "numeric/run_progress_window.h"
#include "platform/button.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "resources/file_tool_dialogs.h"
#include "sheet/TableSplitter.h"

namespace {
constexpr int kHelpButton = 9;

int RegisteredTemplate()
{
    resources::RegisterSplitTableDialog();
    return 50008;
}
}  // namespace

ZerlegeText::ZerlegeText(platform::Window* parent) : Dialog(parent, RegisteredTemplate())
{
    path_ = new platform::Edit(this, 50031, 501);
    headings_ = new platform::CheckBox(this, 50043);
    tabSeparated_ = new platform::CheckBox(this, 50054);
    auto& table = Responses();
    table.Command(50047, this, &ZerlegeText::CmBrowse);
    table.Command(50035, this, &ZerlegeText::CmStart, platform::BusyPolicy::Refused);
    table.Command(kHelpButton, [this] { ShowHelpNotice(this); });
}

void ZerlegeText::CmBrowse()
{
    fileData_.fileName.clear();
    if (platform::GetOpenFileName(this, fileData_))
        path_->SetText(fileData_.fileName);
}

void ZerlegeText::CmStart()
{
    // A large table splits for a while: its progress shows then, with Stop,
    // and goes as the split ends, before any box tells how it ended.
    SplitResult result;
    {
        RepetitionProgress progress(this, "", 100, false);
        result = SplitTableFile(path_->GetText(), progress.AsPoll());
    }
    RunProgressWindow::EndWaiting();
    if (result.ok)
        return;
    // A stopped split has written no column file, and says so: the dialog
    // has no other place to tell it.
    const std::string said = result.stopped ? StoppedSplitText(result) : result.message;
    platform::MessageBox(this, said, "Warning", platform::MB_OK | platform::MB_ICONWARNING);
}
