#pragma once
// The keyboard state as the message being handled left it.

namespace platform {

// Whether a key is held down (VK_SHIFT, VK_CONTROL, VK_MENU, VK_F1, ...).
bool IsKeyDown(unsigned virtualKey);

}  // namespace platform
