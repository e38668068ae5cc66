/*
 * Shows the fixed help notice in an information box over owner.
 */
#include "numeric/help_notice.h"

#include "platform/messages.h"
#include "platform/questions.h"

void ShowHelpNotice(platform::Window* owner)
{
    platform::MessageBox(owner, kHelpFileNotice, "Help", platform::MB_OK | platform::MB_ICONINFORMATION);
}
