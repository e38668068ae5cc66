#pragma once
// The device context through which windows, bitmaps, metafiles and tests draw.
// It keeps the selected objects, the text settings and the mapping, and hands
// each primitive with that state to its draw target (screen, bitmap, EMF file
// or a recording). Coordinates are logical; the platform's pixel rules hold:
// a line does not draw its last pixel, rectangles and ellipses exclude their
// right and bottom edge, a new context has a black one-pixel pen, a white
// brush, black text on an opaque white background, top-left text alignment.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/draw_objects.h"
#include "platform/draw/figure_in_parts.h"
#include "platform/geometry.h"

namespace platform {

// What a concrete context does with the primitives. Points are logical; the
// state carries the mapping for targets that need device coordinates.
class DrawTarget {
public:
    virtual ~DrawTarget() = default;
    virtual void MoveTo(const DrawState& s, Point to) = 0;
    virtual void LineTo(const DrawState& s, Point from, Point to) = 0;
    virtual void Polyline(const DrawState& s, const Point* points, std::size_t count) = 0;
    virtual void Rectangle(const DrawState& s, const Rect& r) = 0;
    virtual void Ellipse(const DrawState& s, const Rect& r) = 0;
    virtual void SetPixel(const DrawState& s, Point p, Color c) = 0;
    // clip: when given, nothing of the text shows outside this logical rectangle.
    virtual void TextOut(const DrawState& s, Point p, std::string_view utf8, const Rect* clip) = 0;
    virtual void FillRect(const DrawState& s, const Rect& r, const Brush& b) = 0;
    // A move to points[0], then a line to each next point: by default the
    // MoveTo and LineTo calls that DC::MoveTo and DC::LineTo make.
    virtual void LineSegments(const DrawState& s, const Point* points, std::size_t count);
    // A figure drawn part by part: by default all of it at once, here.
    virtual void Figure(const DrawState& s, const std::shared_ptr<const FigureInParts>& figure);
    // Width and height of a single-line text in logical units.
    virtual Size TextExtent(const DrawState& s, std::string_view utf8);
};

class DC {
public:
    explicit DC(std::unique_ptr<DrawTarget> target);
    virtual ~DC();
    DC(const DC&) = delete;
    DC& operator=(const DC&) = delete;

    // Objects. Each Select returns the object it replaced, so callers can put
    // it back; Restore puts back the object the context started with.
    Pen SelectPen(const Pen& pen);
    Brush SelectBrush(const Brush& brush);
    Font SelectFont(const Font& font);
    void RestorePen();
    void RestoreBrush();
    void RestoreFont();
    const Pen& GetPen() const { return state_.pen; }
    const Brush& GetBrush() const { return state_.brush; }
    const Font& GetFont() const { return state_.font; }

    // Text settings; each setter returns the previous value.
    Color SetTextColor(Color c);
    Color SetBkColor(Color c);
    BkMode SetBkMode(BkMode mode);
    unsigned SetTextAlign(unsigned flags);
    Color GetTextColor() const { return state_.textColor; }
    Color GetBkColor() const { return state_.bkColor; }
    BkMode GetBkMode() const { return state_.bkMode; }
    unsigned GetTextAlign() const { return state_.textAlign; }

    // Mapping.
    MapMode SetMapMode(MapMode mode);
    Size SetWindowExt(Size ext);
    Size SetViewportExt(Size ext);
    Point SetWindowOrg(Point org);
    Point SetViewportOrg(Point org);
    MapMode GetMapMode() const { return state_.mapMode; }
    Point LogicalToDevice(Point p) const { return state_.ToDevice(p); }
    Point DeviceToLogical(Point p) const { return state_.ToLogical(p); }

    // Whole state: SaveDC returns a level; RestoreDC(level) goes back to it,
    // RestoreDC(-1) to the most recent one. False when there is no such level.
    int SaveDC();
    bool RestoreDC(int level);

    // Primitives.
    Point MoveTo(int x, int y);
    Point MoveTo(Point p) { return MoveTo(p.x, p.y); }
    void LineTo(int x, int y);
    void LineTo(Point p) { LineTo(p.x, p.y); }
    Point GetCurrentPosition() const { return state_.currentPosition; }
    void Polyline(const Point* points, std::size_t count);
    void Polyline(const std::vector<Point>& points) { Polyline(points.data(), points.size()); }
    // The same as MoveTo(points[0]) and LineTo each next point in turn (wide
    // pens draw separate segments, with their round ends, not a polyline's
    // joins), handed over in one call.
    void LineSegments(const Point* points, std::size_t count);
    // The figure's primitives in the context's state, as if drawn here one
    // by one; the current position ends where the figure leaves it.
    void DrawFigure(const std::shared_ptr<const FigureInParts>& figure);
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const Rect& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
    void Ellipse(int left, int top, int right, int bottom);
    void Ellipse(const Rect& r) { Ellipse(r.left, r.top, r.right, r.bottom); }
    void SetPixel(int x, int y, Color c);
    void TextOut(int x, int y, std::string_view utf8);
    Size GetTextExtent(std::string_view utf8);
    // Fills [left, right) x [top, bottom) with the brush; no outline.
    void FillRect(const Rect& r, const Brush& brush);
    // One line of text placed in the rectangle by TextFormat flags, with the
    // current font, colours and background mode, cut off at the rectangle.
    void DrawText(std::string_view utf8, const Rect& r, unsigned format);

    const DrawState& State() const { return state_; }

protected:
    DrawTarget& Target() { return *target_; }

private:
    std::unique_ptr<DrawTarget> target_;
    DrawState state_;
    DrawState initial_;
    std::vector<DrawState> saved_;
};

}  // namespace platform
