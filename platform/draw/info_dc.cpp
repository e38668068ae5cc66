/*
 * Supplies a context whose draw target discards every primitive, so that only the state and
 * measuring side of DC remains in use.
 */
#include "platform/draw/info_dc.h"

namespace platform {

namespace {

// Each override is empty on purpose; a new pure virtual in DrawTarget needs an empty one here too.
class NoOutput : public DrawTarget {
public:
    void MoveTo(const DrawState&, Point) override {}
    void LineTo(const DrawState&, Point, Point) override {}
    void Polyline(const DrawState&, const Point*, std::size_t) override {}
    void Rectangle(const DrawState&, const Rect&) override {}
    void Ellipse(const DrawState&, const Rect&) override {}
    void SetPixel(const DrawState&, Point, Color) override {}
    void TextOut(const DrawState&, Point, std::string_view, const Rect*) override {}
    void FillRect(const DrawState&, const Rect&, const Brush&) override {}
    void Figure(const DrawState&, const std::shared_ptr<const FigureInParts>&) override {}
};

}  // namespace

InfoDC::InfoDC() : DC(std::make_unique<NoOutput>()) {}

}  // namespace platform
