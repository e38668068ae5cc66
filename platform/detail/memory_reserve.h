#pragma once

#include <exception>
// The memory reserve's way back (internal).

namespace platform {
class Window;
}

namespace platform::detail {

// Gives the reserve back to the system; true when it was held.
bool GiveBackMemoryReserve() noexcept;

// Throws std::bad_alloc unless the reserve is held (see MemoryAtHand): a
// window is built, and a dialog runs its loop, only with the reserve at
// hand, since the toolkit does not survive an allocation of its own that
// fails halfway through a widget (a child freed but still listed).
void NeedMemoryAtHand();

// Says that memory ran out in a message box owned by owner (where it still
// lives). Where the reserve cannot be had even now, the box is still shown,
// and paints itself once memory comes back (see MemoryAtHand).
void SayOutOfMemory(Window* owner) noexcept;

// A paint of the program's windows that ran out of memory says nothing:
// the windows wait and are painted anew once memory comes back, as while
// the reserve is given back. Other failures are said as an event's are.
void AnswerPaintFailure(Window* owner, const std::exception* e) noexcept;
template <class Paint>
void PaintGuarded(Window* owner, Paint&& paint) noexcept
{
    try {
        paint();
    } catch (const std::exception& e) {
        AnswerPaintFailure(owner, &e);
    } catch (...) {
        AnswerPaintFailure(owner, nullptr);
    }
}

}  // namespace platform::detail
