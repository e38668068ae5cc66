#include "dimension/dialog_settings.h"

#include <cstdlib>

#include "numeric/setting_refusal.h"
#include "platform/edit.h"
#include "platform/window.h"

std::string ReadEditLine(const platform::Window& dialog, int id, std::size_t length)
{
    const platform::Window* w = dialog.ChildWithId(id);
    if (!w)
        return std::string();
    std::string text = w->GetWindowText();
    const std::size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos)
        text.resize(end);
    return text.substr(0, length);
}

int ReadEditInteger(const platform::Window& dialog, int id, std::size_t length)
{
    const long v = std::strtol(ReadEditLine(dialog, id, length).c_str(), nullptr, 10);
    return static_cast<int>(v);
}

double ReadEditNumber(const platform::Window& dialog, int id, std::size_t length)
{
    return std::strtod(ReadEditLine(dialog, id, length).c_str(), nullptr);
}

void PutEditText(platform::Window& dialog, int id, const std::string& text)
{
    if (platform::Window* w = dialog.ChildWithId(id))
        w->SetWindowText(text);
}

void RefuseSetting(platform::Window& dialog, const std::string& what) { SayInvalidSetting(&dialog, what); }

bool CheckCount(platform::Window& dialog, int value, const std::string& name)
{
    if (value < 0)
        SayInvalidSetting(&dialog, name + " (at least 1)");
    else if (value == 0)
        SayMissingSetting(&dialog, name);
    return value > 0;
}
