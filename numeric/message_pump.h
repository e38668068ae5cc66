#pragma once
// The shared message pump and stop state that long computations use to keep
// the windows alive and to end early when a Stop button is pressed or the
// program is closed (platform/stop_state.h).

#include <cstdint>

#include "platform/stop_state.h"

using platform::gStopRequested;
extern std::uint32_t gLastPumpTick;

// Dispatches at most 100 waiting messages, at most once every 50 ms.
// Returns 1 when it ran, 0 when it returned at once (also on any thread but
// the interface thread).
int PumpMessages();

// True once a Stop button asked the running calculation to end, or closing
// the program asked the whole run to end.
inline bool StopRequested() { return platform::AnyStopRequested(); }
