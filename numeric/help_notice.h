#pragma once
// The help file cannot be shown on this system: every way to it (F1, the
// Help menu, a dialog's help button) says so in the same box.

namespace platform {
class Window;
}

inline constexpr const char* kHelpFileNotice = "The help file \"Kq7.hlp\" cannot be shown on this system. Sorry.";

void ShowHelpNotice(platform::Window* owner);
