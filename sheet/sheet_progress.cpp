/*
 * Wraps one loop in a progress dialog reached through optional hooks: the constructor opens it,
 * Update reports to it and the destructor closes it, even when the loop is left early. A null
 * progress or an unset hook is skipped.
 */
#include "sheet/sheet_progress.h"

#include "numeric/message_pump.h"

ProgressScope::ProgressScope(const SheetProgress* progress, const std::string& message, Buttons buttons)
    : progress_(progress), stoppable_(buttons == Buttons::kStop && progress && progress->stopPressed)
{
    if (!progress_)
        return;
    if (buttons == Buttons::kStop && progress_->openStoppable)
        progress_->openStoppable(message);
    else if (progress_->open)
        progress_->open(message);
}

ProgressScope::~ProgressScope()
{
    if (progress_ && progress_->close)
        progress_->close();
}

void ProgressScope::Update(unsigned long long done, unsigned long long total)
{
    const int share = total == 0 ? 100 : static_cast<int>(done * 100 / total);
    // In a stage from 50 to 100, 1 of 4 gives a share of 25 and a position of 50 + 25 * 50 / 100 =
    // 62.
    const int percent = stageFrom_ + share * (stageTo_ - stageFrom_) / 100;
    if (percent == lastPercent_)
        return;
    lastPercent_ = percent;
    PumpMessages();
    if (progress_ && progress_->setPosition)
        progress_->setPosition(percent);
}

void ProgressScope::SetStage(int from, int to)
{
    stageFrom_ = from;
    stageTo_ = to;
}

// stoppable_ is true only if progress and its stopPressed hook were there at construction, so
// neither is tested again.
bool ProgressScope::Stopped() const { return stoppable_ && progress_->stopPressed(); }
