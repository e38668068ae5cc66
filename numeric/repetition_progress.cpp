#include "numeric/repetition_progress.h"

#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "numeric/thread_cpu_time.h"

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
    // CPU time, so that a busy machine does not show a loop sooner; it is
    // looked at only as messages are served (every 50 ms at most), so a loop
    // that polls often pays nothing for it.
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
