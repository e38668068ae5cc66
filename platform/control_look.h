#pragma once
// Looks of controls that their templates' styles do not carry.

namespace platform {

class Edit;
class Window;
class Static;

// Centres a static's text vertically (keeping its horizontal alignment)
// and keeps it on one line.
void CentreTextVertically(Static& label);

// A bordered static's one-pixel border in black, whatever its text colour.
void DrawBorderBlack(Static& label);

// A window that never takes the keyboard focus, also not by a click.
void TakeNoFocus(Window& window);

// A single-line edit without its frame.
void RemoveFrame(Edit& edit);

}  // namespace platform
