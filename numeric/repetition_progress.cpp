#include "numeric/repetition_progress.h"

#include <ctime>

#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"

namespace {

// CPU time rather than wall time: on a busy machine a loop is not shown
// sooner for waiting on other work.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

RepetitionProgress::RepetitionProgress(platform::Window* parent, const std::string& text, long long total, bool show,
                                       double showAfterCpu)
    : parent_(parent), text_(text), stopsAtStart_(KernelProgress::StopsPressed()), total_(total > 0 ? total : 1)
{
    if (show)
        progress_ = std::make_unique<KernelProgress>(parent, text, KernelProgress::Buttons::kStop);
    else
        showAtCpu_ = ThreadCpuSeconds() + showAfterCpu;
}

RepetitionProgress::~RepetitionProgress() = default;

bool RepetitionProgress::Continue(long long done)
{
    return !Poll(static_cast<int>(100 * static_cast<double>(done) / static_cast<double>(total_)));
}

bool RepetitionProgress::Poll(int percent)
{
    // The CPU time is looked at only as messages are served (every 50 ms
    // at most), so a loop that polls often pays nothing for it.
    if (!progress_ && PumpMessages() != 0 && showAtCpu_ >= 0 && !KernelProgress::Running() &&
        ThreadCpuSeconds() >= showAtCpu_) {
        showAtCpu_ = -1;
        progress_ = std::make_unique<KernelProgress>(parent_, text_, KernelProgress::Buttons::kStop);
    }
    if (progress_ && !stopped_) {
        progress_->SetPosition(percent);
        stopped_ = progress_->StopPressed();
    }
    if (KernelProgress::StopsPressed() != stopsAtStart_)
        stopped_ = true;
    return stopped_;
}

ProgressPoll RepetitionProgress::AsPoll()
{
    return [this](int percent) { return Poll(percent); };
}
