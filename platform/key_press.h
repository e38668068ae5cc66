#pragma once
// Makes a window act as if the user pressed a key (with modifiers held):
// the key-down and key-up messages go straight to the window
// (the free-function form of Window::SendKeyPress).

namespace platform {

class Window;

// virtualKey: VK_ codes of messages.h; modifiers: kShift, kControl, kAlt.
void SendKeyPress(Window& target, unsigned virtualKey, unsigned modifiers);

}  // namespace platform
