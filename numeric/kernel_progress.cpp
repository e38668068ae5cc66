#include "numeric/kernel_progress.h"

#include <utility>

namespace {

KernelProgressHooks& Hooks()
{
    static KernelProgressHooks hooks;
    return hooks;
}

}  // namespace

void SetKernelProgressHooks(KernelProgressHooks hooks) { Hooks() = std::move(hooks); }

KernelProgressScope::KernelProgressScope(const std::string& message)
{
    if (Hooks().open)
        Hooks().open(message);
}

KernelProgressScope::~KernelProgressScope()
{
    if (Hooks().close)
        Hooks().close();
}

void KernelProgressScope::Update(std::uint64_t done, std::uint64_t total)
{
    const int percent = total ? static_cast<int>(100 * done / total) : 100;
    if (percent == shown_)
        return;
    shown_ = percent;
    if (Hooks().setPosition)
        Hooks().setPosition(percent);
}
