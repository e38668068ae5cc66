/*
 * Drawing on the context goes to a Recorder, the draw target handed to the base class, which
 * appends one entry per call with a copy of the drawing state. Primitives, OfKind and Clear work
 * on that same vector through recorder_.
 */
#include "platform/draw/recording_dc.h"

#include <utility>

namespace platform {

// LineSegments and Figure are not overridden, so they run as DrawTarget defines them.
class RecordingDC::Recorder : public DrawTarget {
public:
    using Kind = RecordedPrimitive::Kind;

    void MoveTo(const DrawState& s, Point to) override { Add(Kind::MoveTo, s).points = {to}; }
    void LineTo(const DrawState& s, Point from, Point to) override { Add(Kind::LineTo, s).points = {from, to}; }
    void Polyline(const DrawState& s, const Point* points, std::size_t count) override
    {
        Add(Kind::Polyline, s).points.assign(points, points + count);
    }
    void Rectangle(const DrawState& s, const Rect& r) override { Add(Kind::Rectangle, s).rect = r; }
    void Ellipse(const DrawState& s, const Rect& r) override { Add(Kind::Ellipse, s).rect = r; }
    void SetPixel(const DrawState& s, Point p, Color c) override
    {
        RecordedPrimitive& r = Add(Kind::Pixel, s);
        r.points = {p};
        r.color = c;
    }
    void TextOut(const DrawState& s, Point p, std::string_view utf8, const Rect* clip) override
    {
        RecordedPrimitive& r = Add(Kind::Text, s);
        r.points = {p};
        r.text.assign(utf8);
        // An empty clip rectangle still counts as clipped; only a null clip leaves rect at its
        // default.
        r.clipped = clip != nullptr;
        if (clip) r.rect = *clip;
    }
    void FillRect(const DrawState& s, const Rect& rect, const Brush& b) override
    {
        RecordedPrimitive& r = Add(Kind::FillRect, s);
        r.rect = rect;
        r.fill = b;
    }

    std::vector<RecordedPrimitive> primitives;

private:
    // The reference holds only until the next Add, which may move the vector's storage, so callers
    // fill in the entry at once.
    RecordedPrimitive& Add(Kind kind, const DrawState& s)
    {
        RecordedPrimitive& r = primitives.emplace_back();
        r.kind = kind;
        r.state = s;
        return r;
    }
};

// The recorder is handed to the base before recorder_ exists, so its address is read back through
// Target().
RecordingDC::RecordingDC() : DC(std::make_unique<Recorder>()) { recorder_ = static_cast<Recorder*>(&Target()); }

// The live list, which later drawing and Clear change; OfKind returns copies that outlast both.
const std::vector<RecordedPrimitive>& RecordingDC::Primitives() const { return recorder_->primitives; }

std::vector<RecordedPrimitive> RecordingDC::OfKind(RecordedPrimitive::Kind kind) const
{
    std::vector<RecordedPrimitive> out;
    for (const RecordedPrimitive& p : recorder_->primitives)
        if (p.kind == kind) out.push_back(p);
    return out;
}

void RecordingDC::Clear() { recorder_->primitives.clear(); }

}  // namespace platform
