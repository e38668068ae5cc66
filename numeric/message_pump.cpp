#include "numeric/message_pump.h"

#include "platform/busy_guard.h"
#include "platform/event_pump.h"

std::uint32_t gLastPumpTick = 0;

namespace {
long gLastPumpWork = 0;  // the work under way at the last pump
}

int PumpMessages()
{
    // A kernel that pumps may run on a worker while the interface thread
    // serves the windows itself.
    if (!platform::OnInterfaceThread())
        return 0;
    const std::uint32_t now = platform::TickCountMs();
    // The first pump of a run serves the queue however soon the run before
    // pumped last, so that a click queued as the run began (its Stop) is
    // heard even by a run shorter than the interval; pumps outside a run
    // (a picture drawn once a command has ended) keep the interval.
    // Unsigned difference, so the wrap-around of the counter does no harm.
    const long work = platform::BusyGuard::WorkNumber();
    const bool newRun = work != 0 && work != gLastPumpWork;
    if (!newRun && static_cast<std::uint32_t>(now - gLastPumpTick) < 50u)
        return 0;
    gLastPumpWork = work;
    platform::DispatchPendingMessages(100);
    gLastPumpTick = platform::TickCountMs();
    return 1;
}
