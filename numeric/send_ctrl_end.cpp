/*
 * Sends the window an End key press with Control held, provided the window has been created.
 */
#include "numeric/send_ctrl_end.h"

#include "platform/key_press.h"
#include "platform/messages.h"
#include "platform/key_press.h"
#include "platform/window.h"

int SendCtrlEnd(platform::Window& window)
{
    if (!window.IsCreated())
        return 0;
    platform::SendKeyPress(window, platform::VK_END, platform::kControl);
    return 1;
}
