#include "numeric/repetition_progress.h"

#include <exception>

#include "numeric/cpu_time.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "numeric/stopped_run_note.h"
#include "platform/stop_state.h"

namespace {
// The innermost loop of each thread, for a pumped step's wait.
thread_local RepetitionProgress* gInnermost = nullptr;
}

RepetitionProgress::RepetitionProgress(platform::Window* parent, const std::string& text, long long total, bool show,
                                       double showAfterCpu)
    : parent_(parent),
      text_(text),
      stopsAtStart_(KernelProgress::StopsPressed()),
      outer_(gInnermost),
      total_(total > 0 ? total : 1)
{
    gInnermost = this;
    NoteProgressOfTheWork(text);
    // A window the run shows already, between two of its stages, goes on
    // with this loop at once.
    if (show || KernelProgress::RunWindowWaiting())
        progress_ = std::make_unique<KernelProgress>(parent, text, KernelProgress::Buttons::kStop);
    else
        showAtCpu_ = ProcessCpuSeconds() + showAfterCpu;
}

RepetitionProgress::~RepetitionProgress()
{
    // Loops end in the reverse order of their start, unless one is kept
    // beyond the loop inside it: then it leaves the chain where it stands.
    if (gInnermost == this) {
        gInnermost = outer_;
        return;
    }
    for (RepetitionProgress* inner = gInnermost; inner; inner = inner->outer_)
        if (inner->outer_ == this) {
            inner->outer_ = outer_;
            return;
        }
}

bool RepetitionProgress::Continue(long long done)
{
    return !Poll(static_cast<int>(100 * static_cast<double>(done) / static_cast<double>(total_)));
}

bool RepetitionProgress::Poll(int percent)
{
    percent_ = percent;
    // The CPU time is looked at only as messages are served (every 50 ms at
    // most), so a loop that polls often pays nothing for it.
    if (!progress_ && PumpMessages() != 0)
        ShowIfDue();
    if (progress_ && !stopped_)
        progress_->SetPosition(percent);
    return StopPressed();
}

bool RepetitionProgress::StopPressed()
{
    // The program's stop state (a Stop anywhere, a close), and a Stop that
    // a calculation inside the loop has cleared again since.
    if (StopRequested() || KernelProgress::StopsPressed() != stopsAtStart_) {
        stopped_ = true;
        platform::NoteStopHeard();
    }
    return stopped_;
}

bool RepetitionProgress::FinallyStopped()
{
    return stopped_ || Poll(percent_);
}

void RepetitionProgress::ShowIfDue()
{
    if (progress_ || showAtCpu_ < 0 || KernelProgress::Running() || ProcessCpuSeconds() < showAtCpu_)
        return;
    showAtCpu_ = -1;
    // A window that cannot be had (memory ran out) is not shown: the loop
    // goes on as it would have, and what it changes is not cut short here.
    try {
        progress_ = std::make_unique<KernelProgress>(parent_, text_, KernelProgress::Buttons::kStop);
        progress_->SetPosition(percent_);
    } catch (const std::exception&) {
        progress_.reset();
    }
}

void RepetitionProgress::ShowInnermostIfDue()
{
    if (gInnermost)
        gInnermost->ShowIfDue();
}

ProgressPoll RepetitionProgress::AsPoll()
{
    return [this](int percent) { return Poll(percent); };
}
