#pragma once
// Moves an edit control's caret, or a view, to the end of its text, as if
// the user pressed Ctrl+End in it. (The report buffer has its own overload
// in TOutput.h.)

namespace platform { class Window; }

// Returns 1, or 0 when the window has no native window to receive the keys.
int SendCtrlEnd(platform::Window& window);
