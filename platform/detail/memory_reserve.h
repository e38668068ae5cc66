#pragma once
// The memory reserve's way back (internal).

namespace platform::detail {

// Gives the reserve back to the system; true when it was held.
bool GiveBackMemoryReserve() noexcept;

}  // namespace platform::detail
