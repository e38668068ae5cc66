/*
 * Passes a warning text to the installed handler, or shows a message box while none is set.
 */
#include "numeric/warning_message.h"

#include <utility>

#include "platform/messages.h"
#include "platform/questions.h"

namespace {
WarningMessageHandler& Handler()
{
    static WarningMessageHandler handler;
    return handler;
}
}  // namespace

WarningMessageHandler SetWarningMessageHandler(WarningMessageHandler handler)
{
    // Taken before the assignment overwrites it, so the caller can reinstall it later.
    WarningMessageHandler previous = Handler();
    Handler() = std::move(handler);
    return previous;
}

void ShowWarningMessage(const std::string& text)
{
    if (Handler())
        Handler()(text);
    else
        platform::MessageBox(nullptr, text, "Warning", platform::MB_OK | platform::MB_ICONWARNING);
}
