#include "numeric/kernel_progress.h"

#include <utility>

#include "numeric/message_pump.h"

namespace {

KernelProgressHooks& Hooks()
{
    static KernelProgressHooks hooks;
    return hooks;
}

}  // namespace

void SetKernelProgressHooks(KernelProgressHooks hooks) { Hooks() = std::move(hooks); }

KernelProgress::KernelProgress(TWindow* parent, const std::string& text) : text_(text)
{
    if (Hooks().open)
        Hooks().open(parent, text);
}

KernelProgress::~KernelProgress()
{
    if (Hooks().close)
        Hooks().close();
}

void KernelProgress::SetText(const std::string& text)
{
    text_ = text;
    if (Hooks().setText)
        Hooks().setText(text);
}

void KernelProgress::SetPosition(int percent)
{
    if (percent != position_) {
        position_ = percent;
        if (Hooks().setPosition)
            Hooks().setPosition(percent);
    }
    PumpMessages();
}
