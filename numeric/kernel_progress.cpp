#include "numeric/kernel_progress.h"

#include "numeric/message_pump.h"

KernelProgress::KernelProgress(TWindow*, const std::string& text) : text_(text) {}

KernelProgress::~KernelProgress() = default;

void KernelProgress::SetText(const std::string& text) { text_ = text; }

void KernelProgress::SetPosition(int percent)
{
    if (percent != position_)
        position_ = percent;
    PumpMessages();
}
