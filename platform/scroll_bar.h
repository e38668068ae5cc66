#pragma once
// Scroll bars and sliders with 32-bit ranges and positions. User actions
// reach the parent's horizontal or vertical scroll handler with the scroll
// code (line, page, thumb track, thumb position, end) and the position.

#include "platform/control.h"

namespace platform {

class ScrollBar : public Control {
public:
    ScrollBar(Window* parent, int resourceId) : Control(parent, resourceId, ControlKind::ScrollBar) {}
    ScrollBar(Window* parent, int id, int x, int y, int width, int height, bool horizontal)
        : Control(parent, id, ControlKind::ScrollBar, std::string(), x, y, width, height, horizontal ? 0u : std::uint32_t(kVertical)) {}

    void SetRange(int minValue, int maxValue, bool redraw = true);
    void GetRange(int& minValue, int& maxValue) const;
    void SetPosition(int position, bool redraw = true);
    int GetPosition() const;
    void SetLineMagnitude(int step);
    void SetPageMagnitude(int step);

protected:
    ScrollBar(Window* parent, int resourceId, ControlKind kind) : Control(parent, resourceId, kind) {}
    ScrollBar(Window* parent, int id, ControlKind kind, int x, int y, int width, int height, std::uint32_t style)
        : Control(parent, id, kind, std::string(), x, y, width, height, style) {}
};

class Slider : public ScrollBar {
public:
    Slider(Window* parent, int resourceId) : ScrollBar(parent, resourceId, ControlKind::Slider) {}
    Slider(Window* parent, int id, int x, int y, int width, int height, bool horizontal = true)
        : ScrollBar(parent, id, ControlKind::Slider, x, y, width, height, horizontal ? 0u : std::uint32_t(kVertical)) {}
    // Tick marks every `every` units.
    void SetRuler(int every);
};

}  // namespace platform
