#pragma once
// The memory reserve's way back (internal).

namespace platform {
class Window;
}

namespace platform::detail {

// Gives the reserve back to the system; true when it was held.
bool GiveBackMemoryReserve() noexcept;

// Says that memory ran out in a message box owned by owner (where it still
// lives). Where the reserve cannot be had even now, the box is still shown,
// and paints itself once memory comes back (see MemoryAtHand).
void SayOutOfMemory(Window* owner) noexcept;

}  // namespace platform::detail
