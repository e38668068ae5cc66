/*
 * Keeps the drawing state of a context and forwards each primitive, together with that state, to
 * the draw target. DrawState converts between logical and device coordinates; DC itself passes
 * logical points on and leaves the conversion to the target. Selecting an object or changing a
 * setting only alters state_, so it affects later primitives and not earlier ones. SaveDC and
 * RestoreDC copy the whole state to and from a stack, while initial_ holds the starting objects
 * for the Restore methods.
 */
#include "platform/draw/device_context.h"

#include <cmath>
#include <utility>

#include "platform/draw/font_face.h"

namespace platform {

double DrawState::ScaleX() const
{
    // Outside the anisotropic mode the extents have no effect. The zero test keeps the division
    // below valid.
    if (mapMode != MapMode::Anisotropic || windowExt.cx == 0) return 1.0;
    return double(viewportExt.cx) / double(windowExt.cx);
}

double DrawState::ScaleY() const
{
    if (mapMode != MapMode::Anisotropic || windowExt.cy == 0) return 1.0;
    return double(viewportExt.cy) / double(windowExt.cy);
}

// Takes the window origin off, scales, then adds the viewport origin. With window origin 100,
// scale 0.5 and viewport origin 20, logical 300 becomes (300 - 100) * 0.5 + 20 = 120.
double DrawState::ToDeviceX(double x) const { return (x - windowOrg.x) * ScaleX() + viewportOrg.x; }
double DrawState::ToDeviceY(double y) const { return (y - windowOrg.y) * ScaleY() + viewportOrg.y; }

Point DrawState::ToDevice(Point p) const
{
    // At scale 1 every step is a whole number: the same point without
    // rounding (lines of many short segments call this twice a segment).
    if (ScaleX() == 1.0 && ScaleY() == 1.0)
        return Point{int(static_cast<long long>(p.x) - windowOrg.x + viewportOrg.x),
                     int(static_cast<long long>(p.y) - windowOrg.y + viewportOrg.y)};
    // Halves round away from zero, so 150.5 becomes 151.
    return Point{int(std::lround(ToDeviceX(p.x))), int(std::lround(ToDeviceY(p.y)))};
}

// Undoes the steps of ToDevice in reverse order. Because both directions round, a round trip can
// shift a point: at scale 0.5 with zero origins, 301 maps to 151 and back to 302. A zero viewport
// extent would divide by zero here, which is why SetViewportExt refuses one.
Point DrawState::ToLogical(Point p) const
{
    return Point{int(std::lround((p.x - viewportOrg.x) / ScaleX() + windowOrg.x)),
                 int(std::lround((p.y - viewportOrg.y) / ScaleY() + windowOrg.y))};
}

Size DrawTarget::TextExtent(const DrawState& s, std::string_view utf8) { return MeasureText(s.font, utf8); }

// Needs at least one point, which DC::LineSegments ensures. It works on a copy of the state, whose
// current position is moved to each segment's end before the call, just as DC::LineTo does.
void DrawTarget::LineSegments(const DrawState& s, const Point* points, std::size_t count)
{
    DrawState at = s;
    at.currentPosition = points[0];
    MoveTo(at, points[0]);
    for (std::size_t i = 1; i < count; ++i) {
        at.currentPosition = points[i];
        LineTo(at, points[i - 1], points[i]);
    }
}

void DrawTarget::Figure(const DrawState& s, const std::shared_ptr<const FigureInParts>& figure)
{
    figure->Draw(*this, s, 0, {});
}

// The snapshot is taken before a caller can select anything, so the Restore methods lead back to
// the defaults and not to the object selected before.
DC::DC(std::unique_ptr<DrawTarget> target) : target_(std::move(target)) { initial_ = state_; }

DC::~DC() = default;

Pen DC::SelectPen(const Pen& pen) { return std::exchange(state_.pen, pen); }
Brush DC::SelectBrush(const Brush& brush) { return std::exchange(state_.brush, brush); }
Font DC::SelectFont(const Font& font) { return std::exchange(state_.font, font); }
void DC::RestorePen() { state_.pen = initial_.pen; }
void DC::RestoreBrush() { state_.brush = initial_.brush; }
void DC::RestoreFont() { state_.font = initial_.font; }

Color DC::SetTextColor(Color c) { return std::exchange(state_.textColor, c); }
Color DC::SetBkColor(Color c) { return std::exchange(state_.bkColor, c); }
BkMode DC::SetBkMode(BkMode mode) { return std::exchange(state_.bkMode, mode); }
unsigned DC::SetTextAlign(unsigned flags) { return std::exchange(state_.textAlign, flags); }

MapMode DC::SetMapMode(MapMode mode)
{
    MapMode old = std::exchange(state_.mapMode, mode);
    // Text mode puts the extents back to 1 but leaves both origins as they are, so an offset
    // survives the change of mode.
    if (mode == MapMode::Text) {
        state_.windowExt = Size{1, 1};
        state_.viewportExt = Size{1, 1};
    }
    return old;
}

// Extents only count in the anisotropic mode, and a zero extent would divide
// by zero: both are refused and leave the old value, as the platform does.
Size DC::SetWindowExt(Size ext)
{
    Size old = state_.windowExt;
    if (state_.mapMode == MapMode::Anisotropic && ext.cx != 0 && ext.cy != 0) state_.windowExt = ext;
    return old;
}

Size DC::SetViewportExt(Size ext)
{
    Size old = state_.viewportExt;
    if (state_.mapMode == MapMode::Anisotropic && ext.cx != 0 && ext.cy != 0) state_.viewportExt = ext;
    return old;
}

Point DC::SetWindowOrg(Point org) { return std::exchange(state_.windowOrg, org); }
Point DC::SetViewportOrg(Point org) { return std::exchange(state_.viewportOrg, org); }

// The level returned is the depth of the stack, so the first save gives 1.
int DC::SaveDC()
{
    saved_.push_back(state_);
    return int(saved_.size());
}

bool DC::RestoreDC(int level)
{
    // Negative levels count back from the newest: with three saved states, -1 becomes 3 and -3
    // becomes 1. Level 0 is refused below.
    if (level < 0) level = int(saved_.size()) + 1 + level;
    if (level < 1 || level > int(saved_.size())) return false;
    state_ = saved_[std::size_t(level - 1)];
    // Drops the restored level and all later ones. After RestoreDC(2) with three saved states only
    // the first remains.
    saved_.resize(std::size_t(level - 1));
    return true;
}

Point DC::MoveTo(int x, int y)
{
    Point old = std::exchange(state_.currentPosition, Point{x, y});
    target_->MoveTo(state_, state_.currentPosition);
    return old;
}

void DC::LineTo(int x, int y)
{
    // The state already carries the end point when the target sees it, so the starting point is
    // handed over separately.
    Point from = std::exchange(state_.currentPosition, Point{x, y});
    target_->LineTo(state_, from, state_.currentPosition);
}

// Leaves the current position alone, unlike LineSegments. Fewer than two points make no line.
void DC::Polyline(const Point* points, std::size_t count)
{
    if (count < 2) return;
    target_->Polyline(state_, points, count);
}

void DC::LineSegments(const Point* points, std::size_t count)
{
    if (count == 0) return;
    target_->LineSegments(state_, points, count);
    // Set only after the call, so during it the target still sees the position from before the
    // first point.
    state_.currentPosition = points[count - 1];
}

void DC::DrawFigure(const std::shared_ptr<const FigureInParts>& figure)
{
    if (!figure) return;
    target_->Figure(state_, figure);
    state_.currentPosition = figure->EndPosition(state_);
}

void DC::Rectangle(int left, int top, int right, int bottom)
{
    target_->Rectangle(state_, Rect{left, top, right, bottom});
}

void DC::Ellipse(int left, int top, int right, int bottom)
{
    target_->Ellipse(state_, Rect{left, top, right, bottom});
}

void DC::SetPixel(int x, int y, Color c) { target_->SetPixel(state_, Point{x, y}, c); }

void DC::TextOut(int x, int y, std::string_view utf8)
{
    if (utf8.empty()) return;
    target_->TextOut(state_, Point{x, y}, utf8, nullptr);
}

Size DC::GetTextExtent(std::string_view utf8) { return target_->TextExtent(state_, utf8); }

void DC::FillRect(const Rect& r, const Brush& brush)
{
    if (brush.style == BrushStyle::Null) return;
    target_->FillRect(state_, r, brush);
}

// Measures the text, then works out its top left corner. Text 40 wide, centred in a rectangle 100
// wide that starts at 10, begins at 10 + (100 - 40) / 2 = 40. Text larger than the rectangle
// starts outside it, and the clip cuts off the excess. If both flags of a direction are set,
// centring wins.
void DC::DrawText(std::string_view utf8, const Rect& r, unsigned format)
{
    if (utf8.empty()) return;
    Size ext = target_->TextExtent(state_, utf8);
    int x = r.left;
    if (format & TextFormat::kCenter) x = r.left + (r.Width() - ext.cx) / 2;
    else if (format & TextFormat::kRight) x = r.right - ext.cx;
    int y = r.top;
    if (format & TextFormat::kVCenter) y = r.top + (r.Height() - ext.cy) / 2;
    else if (format & TextFormat::kBottom) y = r.bottom - ext.cy;
    // The corner is already final, so a copy of the state gets left and top alignment; the
    // caller's own alignment would shift the text a second time.
    DrawState placed = state_;
    placed.textAlign = TextAlign::kLeft | TextAlign::kTop;
    target_->TextOut(placed, Point{x, y}, utf8, &r);
}

}  // namespace platform
