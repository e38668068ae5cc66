#include "numeric/message_pump.h"

#include "platform/event_pump.h"

std::uint32_t gLastPumpTick = 0;

int PumpMessages()
{
    // A kernel that pumps may run on a worker while the interface thread
    // serves the windows itself.
    if (!platform::OnInterfaceThread())
        return 0;
    const std::uint32_t now = platform::TickCountMs();
    // Unsigned difference, so the wrap-around of the counter does no harm.
    if (static_cast<std::uint32_t>(now - gLastPumpTick) < 50u)
        return 0;
    platform::DispatchPendingMessages(100);
    gLastPumpTick = platform::TickCountMs();
    return 1;
}
