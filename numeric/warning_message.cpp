#include "numeric/warning_message.h"

#include <utility>

namespace {
WarningMessageHandler& Handler()
{
    static WarningMessageHandler handler;
    return handler;
}
}  // namespace

WarningMessageHandler SetWarningMessageHandler(WarningMessageHandler handler)
{
    WarningMessageHandler previous = Handler();
    Handler() = std::move(handler);
    return previous;
}

void ShowWarningMessage(const std::string& text)
{
    if (Handler())
        Handler()(text);
}
