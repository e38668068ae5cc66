#pragma once
// Size of the screen area a maximised window's client may fill.

#include "platform/geometry.h"

namespace platform {

// Width and height of the primary screen's available area (without task
// bars), or 1024 x 768 when no screen is known.
Size FullScreenClientSize();

}  // namespace platform
