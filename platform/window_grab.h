#pragma once
// Renders a window with its children into an image file.

#include <string>

namespace platform {

class Window;

// Writes the rendered window as a PNG file; false when the window has no
// native window or the file cannot be written.
bool GrabWindowToPng(Window& window, const std::string& path);

}  // namespace platform
