#pragma once
// Size of the screen's work area (the full-screen client area: the screen
// without the desktop's panels), in pixels.

#include "platform/geometry.h"

namespace platform {

Size FullScreenClientSize();

}  // namespace platform
