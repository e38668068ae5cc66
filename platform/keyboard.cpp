/*
 * Answers key queries from the application state rather than asking the system.
 */
#include "platform/keyboard.h"

#include "platform/detail/app_state.h"
#include "platform/messages.h"

namespace platform {

bool IsKeyDown(unsigned vk)
{
    const detail::AppState& s = detail::State();
    switch (vk) {
    case VK_SHIFT: return s.modifiers & kShift;
    case VK_CONTROL: return s.modifiers & kControl;
    case VK_MENU: return s.modifiers & kAlt;
    // Keys other than the three modifiers count as down while listed in keysDown.
    default: return s.keysDown.count(vk) > 0;
    }
}

}  // namespace platform
