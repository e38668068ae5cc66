#include "platform/key_press.h"

#include "platform/window.h"

namespace platform {

void SendKeyPress(Window& target, unsigned virtualKey, unsigned modifiers)
{
    target.SendKeyPress(virtualKey, modifiers);
}

}  // namespace platform
