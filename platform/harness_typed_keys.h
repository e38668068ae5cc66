#pragma once
// Keys typed at chosen moments, for tests of what the program does with a
// key the window system delivers later than it was typed (see
// QueueTypedKey in platform/test_harness.h).

#include <cstdint>
#include <optional>

namespace platform::harness {

// Queues a key typed earlier, at the program's tick typedAtTick, as
// QueueTypedKey does one typed now: the window system stamps it with that
// moment on its own clock, which stands a fixed distance apart from the
// program's. Without typedAtTick the key carries no stamp, as on a platform
// that gives none.
void QueueKeyTypedAt(std::optional<std::uint32_t> typedAtTick, unsigned virtualKey);

// When the program heard the window system say that the window last closed
// during a run is gone, on the program's tick clock (none: not yet).
std::optional<std::uint32_t> ClosedWindowGoneAt();

}  // namespace platform::harness
