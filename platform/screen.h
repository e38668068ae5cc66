#pragma once
// The screen area a maximised window may fill.

#include "platform/geometry.h"

namespace platform {

// Width and height of the primary screen's available area (without task
// bars), or 1024 x 768 when no screen is known.
Size FullScreenClientSize();

// The primary screen's available area in screen coordinates, or
// (0, 0, 1024, 768) when no screen is known.
Rect AvailableScreenArea();

}  // namespace platform
