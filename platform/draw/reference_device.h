#pragma once
// The device metafiles are recorded for: the screen.

#include "platform/geometry.h"

namespace platform {

struct ReferenceDevice {
    Size pixels;       // whole screen
    Size millimeters;  // its physical size
};

// The primary screen; a 1024 x 768 screen of 96 dots per inch when there is
// none (no application object yet).
ReferenceDevice ScreenReferenceDevice();

}  // namespace platform
