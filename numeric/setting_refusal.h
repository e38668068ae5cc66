#pragma once
// A run the user asked for that cannot go on with the dialog's settings
// says why, in a warning box owned by the dialog: "Missing setting: <name>.
// Sorry." for a setting left empty (nothing picked, an empty or zero
// field), "Invalid setting: <what>. Sorry." for one that cannot be used.

#include <string>

namespace platform {
class Window;
}

void SayMissingSetting(platform::Window* owner, const std::string& name);
void SayInvalidSetting(platform::Window* owner, const std::string& what);
// A refusal in words of its own, in the same box: a result shown or used
// before a run made it.
void SayRefusal(platform::Window* owner, const std::string& text);
