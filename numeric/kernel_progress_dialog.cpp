/*
 * Routes the kernels' progress hooks to one shared dialog slot, which open fills, close empties
 * and the updates between them act on.
 */
#include "numeric/kernel_progress_dialog.h"

#include <memory>

#include "numeric/TFort.h"
#include "numeric/kernel_progress.h"
#include "platform/messages.h"

namespace {

std::unique_ptr<TFort>& Current()
{
    static std::unique_ptr<TFort> dialog;
    return dialog;
}

}  // namespace

void InstallKernelProgressDialog()
{
    KernelProgressHooks hooks;
    hooks.open = [](TWindow*, const std::string& text) {
        // The new dialog is built before the assignment destroys one still held, so a second open
        // replaces the first.
        Current() = std::make_unique<TFort>(text, nullptr);
        if (Current()->Create())
            Current()->ShowWindow(platform::SW_SHOW);
    };
    hooks.setText = [](const std::string& text) {
        if (Current())
            Current()->SetText(text);
    };
    hooks.setPosition = [](int percent) {
        if (Current())
            Current()->SetPosition(percent);
    };
    // Destroys the dialog, so pointers taken from KernelProgressDialog end here; later updates
    // find null and do nothing.
    hooks.close = [] { Current().reset(); };
    SetKernelProgressHooks(hooks);
}

TFort* KernelProgressDialog() { return Current().get(); }
