#pragma once
// Low-level access to the thread's event queue for the shared message pump.

#include <cstdint>

namespace platform {

class Window;

// Milliseconds since an arbitrary start; wraps around like a tick counter.
std::uint32_t TickCountMs();

// Dispatches at most maxMessages waiting events directly to their targets,
// without keyboard shortcuts; returns how many were dispatched. Does nothing
// when no application object exists (pure computations in tests).
int DispatchPendingMessages(int maxMessages);

// Takes what waits in the queue as DispatchPendingMessages does, but the
// keys among it go nowhere. A progress window that closes during a
// computation calls it while it is still shown: the keys typed so far were
// meant for it, and once it has gone they would reach the window that gets
// the keyboard next.
void DiscardWaitingKeys();

// Keys the window system delivers that were typed before it says the
// shown window closing is gone, or within ms after, go nowhere. A progress
// window that closes during its run calls it before it closes: a key typed
// a moment late at it (Space meant for Stop) would otherwise reach the
// window that has the keyboard next. A key is judged by the moment it was
// typed where the window system stamps it, else by when it is delivered.
// Keys the program sends itself are left alone.
void DiscardKeysTypedWithin(const Window& closing, std::uint32_t ms);

// Whether the calling thread is the one that serves the windows (true
// without an application object). A worker thread must not pump.
bool OnInterfaceThread();

}  // namespace platform
