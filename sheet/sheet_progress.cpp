#include "sheet/sheet_progress.h"

#include "numeric/message_pump.h"

ProgressScope::ProgressScope(const SheetProgress* progress, const std::string& message)
    : progress_(progress)
{
    if (progress_ && progress_->open)
        progress_->open(message);
}

ProgressScope::~ProgressScope()
{
    if (progress_ && progress_->close)
        progress_->close();
}

void ProgressScope::Update(unsigned long long done, unsigned long long total)
{
    const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
    if (percent == lastPercent_)
        return;
    lastPercent_ = percent;
    PumpMessages();
    if (progress_ && progress_->setPosition)
        progress_->setPosition(percent);
}
