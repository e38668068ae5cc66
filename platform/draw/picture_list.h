#pragma once
// A picture kept as the list of its primitives, each with the drawing state
// it was drawn in, to be drawn onto another context later and in parts
// (internal to platform/). The states are kept once for each run of
// primitives drawn in the same one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/draw/device_context.h"

namespace platform {

class PictureList : public DrawTarget {
public:
    void MoveTo(const DrawState& s, Point to) override;
    void LineTo(const DrawState& s, Point from, Point to) override;
    void Polyline(const DrawState& s, const Point* points, std::size_t count) override;
    void Rectangle(const DrawState& s, const Rect& r) override;
    void Ellipse(const DrawState& s, const Rect& r) override;
    void SetPixel(const DrawState& s, Point p, Color c) override;
    void TextOut(const DrawState& s, Point p, std::string_view utf8, const Rect* clip) override;
    void FillRect(const DrawState& s, const Rect& r, const Brush& b) override;
    void LineSegments(const DrawState& s, const Point* points, std::size_t count) override;
    // Kept as the object, drawn part by part with the rest.
    void Figure(const DrawState& s, const std::shared_ptr<const FigureInParts>& figure) override;

    // A picture too large to keep as a list (tens of millions of
    // primitives) is drawn onto target at once: what was kept so far when
    // the list reaches its size, and then each primitive as it comes.
    void SpillTo(DrawTarget& target) { spill_ = &target; }

    // Where drawing goes on: an entry of the list and, in a path of joined
    // lines, the line, in a figure its part.
    struct Place {
        std::size_t item = 0;
        std::size_t line = 0;
    };
    bool AtEnd(const Place& p) const { return p.item >= items_.size(); }
    // How far drawing has got at p, from 0 to 1, by the entries drawn.
    double Progress(const Place& p) const
    {
        return items_.empty() ? 1.0 : static_cast<double>(std::min(p.item, items_.size())) / items_.size();
    }
    // Draws the primitives from `next` on onto target, in their order, until
    // all are drawn or `enough` (asked every few primitives) says so; returns
    // where the drawing stopped.
    Place Draw(DrawTarget& target, Place next, const std::function<bool()>& enough) const;

private:
    // Path: lines drawn one after the other, each from where the one before
    // ended, in the same state (a series drawn segment by segment).
    enum class Kind : std::uint8_t { MoveTo, Path, Polyline, Rectangle, Ellipse, Pixel, Text, FillRect, Figure };
    // Points a and b: the point (MoveTo, Pixel, Text) or the corners
    // (Rectangle, Ellipse, FillRect and a text's clip); a figure's a is the
    // current position it starts from.
    struct Item {
        Kind kind;
        std::uint32_t state;
        // Path, Polyline: first point in points_ and count; Pixel: the colour;
        // Text: index in texts_ (count 1 when clipped); FillRect: brush;
        // Figure: index in figures_.
        std::uint32_t index;
        std::uint32_t count;
        Point a, b;
    };
    struct TextItem {
        std::string text;
        Point at;
    };
    Item& Add(Kind kind, const DrawState& s);
    // Add after fill has put the item's payload at the end of side (its
    // index there); neither is kept where either fails.
    template <class Side, class Fill>
    Item& Record(Kind kind, const DrawState& s, Side& side, Fill&& fill);
    std::uint32_t StateIndex(const DrawState& s);
    // True when the primitive is to go to the spill target instead (the
    // list is drawn onto it first when it has just become full).
    bool Spilled(std::size_t points);

    static constexpr std::size_t kMostItems = std::size_t(1) << 23;
    static constexpr std::size_t kMostPoints = std::size_t(1) << 25;
    DrawTarget* spill_ = nullptr;
    bool spilled_ = false;

    std::vector<Item> items_;
    std::vector<DrawState> states_;
    std::vector<Point> points_;
    std::vector<TextItem> texts_;
    std::vector<Brush> brushes_;
    std::vector<std::shared_ptr<const FigureInParts>> figures_;
    // The states kept, found by a hash of what they draw with; the one
    // used last is looked at first.
    std::unordered_multimap<std::size_t, std::uint32_t> stateIndex_;
    std::uint32_t lastState_ = 0;
};

}  // namespace platform
