/*
 * Shows the progress of a long loop, either in the window of the run under way or in a TFort
 * dialog that the object owns. The constructor tries the run's window first; inRunWindow_ then
 * decides where text and position go and what the destructor gives back. PressStop records a Stop
 * in the object, in a program-wide count and in gStopRequested.
 */
#include "numeric/kernel_progress.h"

#include "numeric/TFort.h"
#include "numeric/message_pump.h"
#include "numeric/run_progress_window.h"
#include "numeric/stopped_run_note.h"
#include "platform/messages.h"

namespace {
KernelProgress::Observer gObserver = nullptr;
KernelProgress::MoveObserver gMoveObserver = nullptr;
int gRunning = 0;  // progresses that exist
long gStopsPressed = 0;
}

KernelProgress::KernelProgress(platform::Window* parent, const std::string& text, Buttons buttons)
    : stoppable_(buttons == Buttons::kStop), text_(text.empty() ? TFort::kNoMessage : text)
{
    ++gRunning;
    NoteProgressOfTheWork(text);
    inRunWindow_ = RunProgressWindow::Take(*this, parent) != nullptr;
    if (!inRunWindow_) {
        own_ = std::make_unique<TFort>(text_, parent, stoppable_ ? kStoppableResourceId : TFort::kResourceId);
        if (stoppable_) {
            own_->Responses().Command(kStopId, [this] { PressStop(); });
            own_->Responses().Command(platform::IDCANCEL, [this] { PressStop(); });
        }
        // After a failed Create, Dialog() returns null and SetPosition takes its pumping branch,
        // so messages still get through.
        if (own_->Create())
            own_->ShowWindow(platform::SW_SHOW);
        else
            own_.reset();
    }
    if (gObserver)
        gObserver(*this, false);
}

KernelProgress::~KernelProgress()
{
    --gRunning;
    if (gObserver)
        gObserver(*this, true);
    if (inRunWindow_)
        RunProgressWindow::Release(*this);
    // The dialog's last messages (a late Stop) still find this object whole.
    own_.reset();
}

TFort* KernelProgress::Dialog() const { return inRunWindow_ ? RunProgressWindow::Window() : own_.get(); }

void KernelProgress::PressStop()
{
    // Only the first press on this object counts, so two clicks raise StopsPressed() by 1.
    if (!stopPressed_)
        ++gStopsPressed;
    stopPressed_ = true;
    gStopRequested = 1;
}

void KernelProgress::SetText(const std::string& text)
{
    if (!text.empty())
        text_ = text;
    TFort* dialog = Dialog();
    if (dialog && (!inRunWindow_ || RunProgressWindow::Shows(*this)))
        dialog->SetText(text_);
}

void KernelProgress::SetPosition(int percent)
{
    percent_ = percent;
    if (gMoveObserver)
        gMoveObserver(*this, percent);
    TFort* dialog = Dialog();
    // When the run's window does not show this progress, the bar is left alone, but messages must
    // still be pumped or a click on Stop would not be handled.
    if (dialog && (!inRunWindow_ || RunProgressWindow::Shows(*this)))
        dialog->SetPosition(percent);
    else
        PumpMessages();
}

bool KernelProgress::Running() { return gRunning > 0; }

bool KernelProgress::RunWindowWaiting() { return RunProgressWindow::Waiting(); }

long KernelProgress::StopsPressed() { return gStopsPressed; }

void KernelProgress::SetObserver(Observer observer) { gObserver = observer; }

void KernelProgress::SetMoveObserver(MoveObserver observer) { gMoveObserver = observer; }
