#include "numeric/kernel_progress.h"

#include "numeric/TFort.h"
#include "numeric/message_pump.h"
#include "numeric/stopped_run_note.h"
#include "platform/messages.h"

namespace {
KernelProgress::Observer gObserver = nullptr;
KernelProgress::MoveObserver gMoveObserver = nullptr;
int gRunning = 0;  // progresses that exist
long gStopsPressed = 0;
}

KernelProgress::KernelProgress(platform::Window* parent, const std::string& text, Buttons buttons)
    : dialog_(std::make_unique<TFort>(text, parent,
                                      buttons == Buttons::kStop ? kStoppableResourceId : TFort::kResourceId))
{
    ++gRunning;
    NoteProgressOfTheWork(text);
    if (buttons == Buttons::kStop) {
        auto stop = [this] {
            if (!stopPressed_)
                ++gStopsPressed;
            stopPressed_ = true;
            gStopRequested = 1;
        };
        dialog_->Responses().Command(kStopId, stop);
        dialog_->Responses().Command(platform::IDCANCEL, stop);
    }
    if (dialog_->Create())
        dialog_->ShowWindow(platform::SW_SHOW);
    else
        dialog_.reset();
    if (gObserver)
        gObserver(*this, false);
}

KernelProgress::~KernelProgress()
{
    --gRunning;
    if (gObserver)
        gObserver(*this, true);
    // The dialog's last messages (a late Stop) still find this object whole.
    dialog_.reset();
}

void KernelProgress::SetText(const std::string& text)
{
    if (dialog_)
        dialog_->SetText(text);
}

void KernelProgress::SetPosition(int percent)
{
    if (gMoveObserver)
        gMoveObserver(*this, percent);
    if (dialog_)
        dialog_->SetPosition(percent);
    else
        PumpMessages();
}

bool KernelProgress::Running() { return gRunning > 0; }

long KernelProgress::StopsPressed() { return gStopsPressed; }

void KernelProgress::SetObserver(Observer observer) { gObserver = observer; }

void KernelProgress::SetMoveObserver(MoveObserver observer) { gMoveObserver = observer; }
