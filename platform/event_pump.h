#pragma once
// Low-level access to the thread's event queue for the shared message pump.

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start; wraps around like a tick counter.
std::uint32_t TickCountMs();

// Dispatches at most maxMessages waiting events directly to their targets,
// without keyboard shortcuts; returns how many were dispatched. Does nothing
// when no application object exists (pure computations in tests).
int DispatchPendingMessages(int maxMessages);

// Whether the calling thread is the one that serves the windows (true
// without an application object). A worker thread must not pump.
bool OnInterfaceThread();

}  // namespace platform
