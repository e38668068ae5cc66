#include "numeric/repetition_progress.h"

#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"

RepetitionProgress::RepetitionProgress(platform::Window* parent, const std::string& text, long long total, bool show)
    : total_(total > 0 ? total : 1)
{
    if (show)
        progress_ = std::make_unique<KernelProgress>(parent, text, KernelProgress::Buttons::kStop);
}

RepetitionProgress::~RepetitionProgress() = default;

bool RepetitionProgress::Continue(long long done)
{
    return !Poll(static_cast<int>(100 * static_cast<double>(done) / static_cast<double>(total_)));
}

bool RepetitionProgress::Poll(int percent)
{
    if (!progress_) {
        PumpMessages();
        return false;
    }
    if (!stopped_) {
        progress_->SetPosition(percent);
        stopped_ = progress_->StopPressed();
    }
    return stopped_;
}

ProgressPoll RepetitionProgress::AsPoll()
{
    return [this](int percent) { return Poll(percent); };
}
