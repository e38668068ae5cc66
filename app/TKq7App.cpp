/*
 * Builds the main window with its tool bar and handles what concerns the whole program: the F1 and
 * F3 keys, the help and about commands, and the question before closing. The toolkit calls
 * InitMainWindow to make the frame, which receives the program's argument; ProcessAppMsg and the
 * command handlers then work through it.
 */
#include "app/TKq7App.h"

#include "app/TKq7AboutDlg.h"
#include "app/TMyControlBar.h"
#include "app/TSDIDecFrame.h"
#include "numeric/help_notice.h"
#include "platform/messages.h"
#include "platform/questions.h"

const char* const TKq7App::kHelpNotice = kHelpFileNotice;

namespace {

// The tool bar: glyph bitmap and command of each button, 0 for a separator.
struct ToolButton {
    int bitmap;
    int command;
};
constexpr ToolButton kToolBar[] = {
    {3, 400}, {2, 11238}, {6, 403}, {1, 11241}, {0, 0}, {4, 404}, {7, 405}, {0, 0},
    {5, 11166}, {8, 11217}, {0, 0}, {9, 11154}, {0, 0}, {209, 40001},
};

}  // namespace

TKq7App::TKq7App(const std::string& argument) : platform::Application("Zelvox"), argument_(argument)
{
    // Both show a window that waits for the user, which would hold a run up.
    Responses().Command(kCmHelpContents, this, &TKq7App::CmHelpContents, platform::BusyPolicy::Refused);
    Responses().Command(kCmAbout, this, &TKq7App::CmAbout, platform::BusyPolicy::Refused);
}

TKq7App::~TKq7App() = default;

void TKq7App::InitMainWindow()
{
    // Maximised unless started hidden or minimised without activation.
    const int show = GetCmdShow();
    // A hidden start is left as it is; a normal one becomes maximised.
    if (show != platform::SW_HIDE)
        SetCmdShow(show == platform::SW_SHOWMINNOACTIVE ? platform::SW_SHOWMINNOACTIVE
                                                        : platform::SW_SHOWMAXIMIZED);

    frame_ = new TSDIDecFrame(nullptr, GetName(), argument_, nullptr, false);
    frame_->SetIcon(201);
    frame_->AssignMenu(202);

    toolBar_ = new TMyControlBar(frame_, true);
    for (const ToolButton& b : kToolBar) {
        // The command decides, not the bitmap: an entry with command 0 becomes a separator.
        if (b.command == 0)
            toolBar_->Insert(new platform::SeparatorGadget());
        else
            toolBar_->Insert(new platform::ButtonGadget(b.bitmap, b.command));
    }
    frame_->Insert(*toolBar_);
    SetMainWindow(frame_);
}

bool TKq7App::ProcessAppMsg(platform::AppMessage& message)
{
    // Returning true marks the key as handled, false leaves it to the usual processing.
    if (message.kind != platform::AppMessage::Kind::KeyDown)
        return false;
    switch (message.key) {
    case platform::VK_F3:
        if (frame_)
            frame_->SendCommand(kCmFindNext, platform::kAcceleratorCode);
        // F3 counts as handled even while there is no frame to send it to.
        return true;
    case platform::VK_F1:  // with Shift: context help; both lead to the notice
        ShowHelpNotice();
        return true;
    default:
        return false;
    }
}

bool TKq7App::CanClose()
{
    // The title is the only sign of unsaved changes used here: the question depends on the exact
    // text "(modified)" within its first 449 characters, so a change to the wording in the title
    // must be made here too.
    if (frame_ && frame_->GetWindowText().substr(0, 449).find("(modified)") != std::string::npos) {
        const int answer = platform::MessageBox(frame_, "Work Sheet is not empty. Do you still want to close it?",
                                                "Warning", platform::MB_YESNO | platform::MB_ICONQUESTION);
        // Any answer but Yes keeps the program open.
        if (answer != platform::IDYES)
            return false;
    }
    return platform::Application::CanClose();
}

void TKq7App::CmHelpContents() { ShowHelpNotice(); }

void TKq7App::CmAbout()
{
    TKq7AboutDlg dialog(GetMainWindow(), TKq7AboutDlg::kResourceId);
    dialog.Execute();
}

// The leading :: picks the free function; without it the name would find this member, which takes
// no argument.
void TKq7App::ShowHelpNotice() { ::ShowHelpNotice(frame_); }
