#include "numeric/setting_refusal.h"

#include "platform/messages.h"
#include "platform/questions.h"

void SayRefusal(platform::Window* owner, const std::string& text)
{
    platform::MessageBox(owner, text, "Warning", platform::MB_OK | platform::MB_ICONWARNING);
}

void SayMissingSetting(platform::Window* owner, const std::string& name)
{
    SayRefusal(owner, "Missing setting: " + name + ". Sorry.");
}

void SayInvalidSetting(platform::Window* owner, const std::string& what)
{
    SayRefusal(owner, "Invalid setting: " + what + ". Sorry.");
}
