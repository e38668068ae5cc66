#pragma once
// An information context of the screen: it measures text with its selected
// font and mapping and draws nothing. For layouts made outside a paint, where
// a window has no paint context to measure with.

#include "platform/draw/device_context.h"

namespace platform {

class InfoDC : public DC {
public:
    InfoDC();
};

}  // namespace platform
