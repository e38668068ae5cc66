#pragma once
// The paint context of a window: draws through the Qt painter that the
// toolkit layer opens on the widget in its paint event. Only code inside
// platform/ includes this header; windows see it as a platform::DC.

#include "platform/draw/device_context.h"

class QPainter;

namespace platform {

class PaintDC : public DC {
public:
    // The painter must stay active while the context lives. The context sets
    // its own pen, brush, font and render hints on it and puts the painter's
    // previous state back when destroyed.
    explicit PaintDC(QPainter& painter);
    ~PaintDC() override;
};

}  // namespace platform
