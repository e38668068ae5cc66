#pragma once
// A device context that keeps every primitive with the state it was drawn in,
// so tests can check what a window or export drew.

#include <string>
#include <vector>

#include "platform/draw/device_context.h"

namespace platform {

struct RecordedPrimitive {
    enum class Kind { MoveTo, LineTo, Polyline, Rectangle, Ellipse, Pixel, Text, FillRect };
    Kind kind = Kind::MoveTo;
    std::vector<Point> points;  // MoveTo: target; LineTo: from, to; Polyline: all
    Rect rect;                  // Rectangle, Ellipse, FillRect; Text: its clip rectangle
    bool clipped = false;       // Text: cut off at rect
    Color color;                // Pixel
    Brush fill;                 // FillRect
    std::string text;           // Text, with its point in points[0]
    DrawState state;            // state at the time of drawing
};

class RecordingDC : public DC {
public:
    RecordingDC();
    const std::vector<RecordedPrimitive>& Primitives() const;
    std::vector<RecordedPrimitive> OfKind(RecordedPrimitive::Kind kind) const;
    void Clear();

private:
    class Recorder;
    Recorder* recorder_;  // owned by the draw target
};

}  // namespace platform
