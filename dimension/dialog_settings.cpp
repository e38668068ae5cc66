#include "dimension/dialog_settings.h"

#include <cstdlib>

#include "platform/edit.h"
#include "platform/messages.h"
#include "platform/questions.h"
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

void RefuseSetting(const std::string& what)
{
    platform::MessageBox(nullptr, "Invalid setting: " + what + ". Sorry.", "Warning",
                         platform::MB_OK | platform::MB_ICONWARNING);
}
