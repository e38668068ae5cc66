// Drawing of the phase-space figure: frame, axis cross, potential grid,
// points and mark box, at scale 1 on the screen and 10 in export files.

#include "graphs/PRaumWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "graphs/drawing_progress.h"
#include "numeric/missing_value.h"
#include "numeric/palettes.h"
#include "platform/draw/device_context.h"
#include "platform/draw/figure_in_parts.h"
#include "platform/kept_picture.h"

using platform::Color;
using platform::DC;
using platform::Pen;
using platform::PenStyle;

// Each Draw reads the series from here, while the figures it hands over work on what they copied
// or counted, so a change shows only after the next Draw.
Series gPhaseSeries;
// One class per drawn step, not per series value: position i looks up entry i / spacing.
Series gPhaseClasses;

namespace {

// Screen coordinate of a layout coordinate: its integer part (towards zero)
// of layout x 0.5 x scale, kept inside int.
int ToScreen(double layout, double s)
{
    // The clamp keeps the cast defined for far-off points. Layout 101 gives 50 at scale 1 and 505
    // at scale 10, so exports keep the half unit that the screen drops.
    const double v = std::clamp(layout * 0.5 * s, -1e9, 1e9);
    return static_cast<int>(v);
}

// (layout x 0.5 + offset) x scale: corners of boxes, whose size is given in
// screen units at scale 1.
int ScreenAround(double layout, double offset, double s)
{
    // The offset joins after the halving: layout 100 with offset -2 gives 48 at scale 1 and 480 at
    // scale 10, so boxes grow with the figure.
    const double v = std::clamp((layout * 0.5 + offset) * s, -1e9, 1e9);
    return static_cast<int>(v);
}

std::string Label(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// The cells of the potential grid in their greys, column by column: up to
// a million of them, given to the context as one figure so that a kept
// picture draws them in slices instead of recording them in the paint.
class PotentialGridFigure : public platform::FigureInParts {
public:
    // The maximum is taken from the member, as the argument has been moved from by then. Taken
    // once, it gives all slices the same grey scale.
    PotentialGridFigure(PotentialGridCounter counter, double s, int width)
        : counter_(std::move(counter)), max_(counter_.Max()), s_(s), width_(width)
    {
    }
    std::size_t Parts() const override
    {
        return static_cast<std::size_t>(counter_.Grid()) * static_cast<std::size_t>(counter_.Grid());
    }
    // Draws cells from index from on and returns the index to go on with, or Parts() when done.
    // enough is asked only after a cell, so a call with cells left gets at least one further.
    std::size_t Draw(platform::DrawTarget& target, const platform::DrawState& s, std::size_t from,
                     const std::function<bool()>& enough) const override
    {
        platform::DrawState state = s;
        const std::size_t g = static_cast<std::size_t>(counter_.Grid());
        for (std::size_t k = from; k < Parts();) {
            // Cells count from 1: with a grid of 10, k = 23 is column 3, row 4.
            const int cx = static_cast<int>(k / g) + 1, cy = static_cast<int>(k % g) + 1;
            const auto grey = static_cast<std::uint8_t>(PotentialGrey(counter_.Count(cx, cy), max_));
            const Color c{grey, grey, grey};
            state.pen = Pen{PenStyle::Solid, width_, c};
            state.brush = platform::Brush::SolidColor(c);
            // Neighbouring cells take their common edge from the same bound and so round it alike,
            // without gaps between them.
            target.Rectangle(state, platform::Rect{ToScreen(counter_.XBound(cx - 1), s_),
                                                   ToScreen(counter_.YBound(cy), s_),
                                                   ToScreen(counter_.XBound(cx), s_),
                                                   ToScreen(counter_.YBound(cy - 1), s_)});
            ++k;
            if (k < Parts() && enough && enough())
                return k;
        }
        return Parts();
    }
    platform::Point EndPosition(const platform::DrawState& s) const override { return s.currentPosition; }

private:
    // Must stay declared before max_, whose initializer reads it.
    const PotentialGridCounter counter_;
    const std::int64_t max_;
    const double s_;
    const int width_;
};

}  // namespace

struct PRaumWindow::Pens {
    Pen dotted, bold, lightGrey, black, red;
    explicit Pens(double s)
    {
        // Widths are rounded to whole units: thin lines are 1 at scale 1 and 8 at scale 10, bold
        // ones 2 and 20.
        const int thin = static_cast<int>(std::floor(0.75 * s + 0.5));
        dotted = Pen{PenStyle::Dot, thin, Color{0, 0, 0}};
        bold = Pen{PenStyle::Solid, static_cast<int>(std::floor(2 * s + 0.5)), Color{0, 0, 0}};
        lightGrey = Pen{PenStyle::Solid, thin, Color{200, 200, 200}};
        black = Pen{PenStyle::Solid, thin, Color{0, 0, 0}};
        red = Pen{PenStyle::Solid, thin, Color{255, 0, 0}};
    }
};

PRaumWindow::PRaumWindow(platform::Window* parent, const std::string& title) : platform::Window(parent, title)
{
    MoveWindow(5, 5, 556, 558, false);
    // The figure is drawn on white, like its exported pictures.
    SetBkgndColor(Color{255, 255, 255});
    // A million points take long to draw: the figure is drawn in slices and
    // kept for the paints that follow.
    platform::KeepPicture(*this);
    drawingProgress_ = std::make_unique<DrawingProgress>(*this);
}

// Defined here, where DrawingProgress is a complete type, as its unique_ptr needs to delete it.
PRaumWindow::~PRaumWindow() = default;

void PRaumWindow::ApplySettings(PhaseViewSettings settings)
{
    settings_ = settings;
    Invalidate(true);
}

int PRaumWindow::DrawingWidth() const { return GetClientRect().Width(); }
int PRaumWindow::DrawingHeight() const { return GetClientRect().Height(); }

void PRaumWindow::Paint(DC& dc, bool, const platform::Rect&) { Draw(dc, 1.0, -1); }

// count limits the line only: -1 draws all segments, 3 draws the segments 0 to 3, four in all. The
// order matters, as later parts cover earlier ones: frame, axis cross or potential grid, then
// points.
void PRaumWindow::Draw(DC& dc, double s, int count)
{
    const Series& series = gPhaseSeries;
    if (series.empty())
        return;
    const bool threeD = settings_.threeD != 0;
    const PhaseLayout layout = PhaseSpaceLayout(threeD, DrawingWidth(), DrawingHeight());
    const Pens pens(s);
    // floor(-12.5) makes the height -13 at scale 1, and floor(-120.5) makes it -121 at scale 10.
    platform::Font font{"Times New Roman", static_cast<int>(std::floor(-12 * s - 0.5))};
    font.weight = 0;
    const platform::Font oldFont = dc.SelectFont(font);
    const PhaseBounds bounds = PhaseSpaceBounds(series, settings_.adjustMin, settings_.adjustMax, layout.d);
    // Without a valid value the frame is still drawn, but its labels lo and hi would have no
    // meaning.
    if (!settings_.noFrame)
        DrawFrame(dc, layout, bounds, s, pens, bounds.validCount > 0);
    if (bounds.drawable) {
        // The origin goes before the mean when both settings are on; with neither the figure turns
        // about the centre of the bounds.
        const double pivot = settings_.rotateAroundOrigin ? 0.0
                             : settings_.rotateAroundMean ? bounds.mean
                                                          : bounds.centre;
        const PhaseProjector projector(series, settings_, layout, bounds);
        if (threeD && !settings_.noAxisCross)
            DrawAxisCross(dc, projector, bounds, s, pivot);
        if (!threeD && settings_.potential)
            DrawPotentialGrid(dc, projector, layout, bounds, s);
        DrawPoints(dc, projector, layout, bounds, s, count, pivot, pens);
    }
    dc.SelectFont(oldFont);
}

void PRaumWindow::DrawFrame(DC& dc, const PhaseLayout& l, const PhaseBounds& b, double s, const Pens& pens,
                            bool labels)
{
    auto X = [s](double v) { return ToScreen(v, s); };
    auto line = [&](double x1, double y1, double x2, double y2) {
        dc.MoveTo(X(x1), X(y1));
        dc.LineTo(X(x2), X(y2));
    };
    auto text = [&](double x, double y, double v) {
        if (labels)
            dc.TextOut(X(x), X(y), Label(v));
    };
    const int A = l.A, B = l.B, C = l.C, d = l.d;
    if (!settings_.threeD) {
        dc.Rectangle(X(A - 40), X(B - 40), X(A + 40 + d), X(B + 40 + d));
        line(A, C + 40, A, C + 55);
        line(A + d, C + 40, A + d, C + 55);
        text(A + d - 30, C + 55, b.hi);
        text(A - 30, C + 55, b.lo);
    } else {
        // J is the shift of the rear square to the right and up, half the front side of d + 80: d
        // = 400 gives J = 240.
        const int xL = A - 40, xR = A + 40 + d, yT = B - 40, yB = B + 40 + d, J = (d + 80) / 2;
        // An edge with its own pen (or none: the context's pen), or left out.
        auto edge = [&](double x1, double y1, double x2, double y2, const Pen* pen, bool omit) {
            if (omit)
                return;
            if (!pen) {
                line(x1, y1, x2, y2);
                return;
            }
            const Pen before = dc.SelectPen(*pen);
            line(x1, y1, x2, y2);
            dc.SelectPen(before);
        };
        // A null pen lets edge draw with the context's pen, so an edge is left out only through
        // its omit argument.
        const Pen* boldAxes = settings_.boldAxes ? &pens.bold : nullptr;
        const Pen* boldFrame = settings_.boldFrame ? &pens.bold : nullptr;
        // For the three edges that meet in the rear lower left corner.
        const Pen* dotted = settings_.dottedBackLine ? &pens.dotted : nullptr;
        // Leaves out the three edges that meet in the front upper right corner.
        const bool noFront = settings_.noFrontLine != 0;
        edge(xL, yT, xL, yB, boldAxes, false);
        edge(xL, yT, xR, yT, nullptr, noFront);
        edge(xR, yB, xL, yB, boldAxes, false);
        edge(xR, yB, xR, yT, nullptr, noFront);
        edge(xL, yT, xL + J, yT - J, boldFrame, false);
        edge(xR, yB, xR + J, yB - J, boldAxes, false);
        edge(xL, yB, xL + J, yB - J, dotted, false);
        edge(xR, yT, xR + J, yT - J, nullptr, noFront);
        edge(xL + J, yT - J, xL + J, yB - J, dotted, false);
        edge(xL + J, yT - J, xR + J, yT - J, boldFrame, false);
        edge(xL + J, yB - J, xR + J, yB - J, dotted, false);
        edge(xR + J, yB - J, xR + J, yT - J, boldFrame, false);
        // The ticks on the depth edge stand 20 from its ends, half the margin of 40, as depth is
        // drawn at half length in each direction.
        line(xR + 20, yB - 20, xR + 35, yB - 20);
        line(xR + J - 20, yB - J + 20, xR + J - 5, yB - J + 20);
        text(xR + J + 5, yB - J + 2, b.hi);
        text(A + d - 10, C + 55, b.hi);
        text(xR + 45, B + d + 2, b.lo);
        text(A - 10, C + 55, b.lo);
        line(A, C + 40, A, C + 55);
        line(A + d, C + 40, A + d, C + 55);
    }
    // Shared by both views: the vertical axis has hi at B and lo at C.
    line(A - 40, C, A - 55, C);
    line(A - 40, B, A - 55, B);
    text(A - 95, B - 13, b.hi);
    text(A - 95, C - 13, b.lo);
}

// Each axis runs from lo to hi in one coordinate with the other two held at q: the third
// coordinate is red, the second green, the first blue, or all black with axisCrossBW.
void PRaumWindow::DrawAxisCross(DC& dc, const PhaseProjector& projector, const PhaseBounds& b, double s,
                                double q)
{
    const int width = static_cast<int>(std::floor(s + 0.5));
    const bool bw = settings_.axisCrossBW != 0;
    const Color black{0, 0, 0};
    struct Axis {
        double from[3], to[3];
        Color color;
    };
    const double lo = b.lo, hi = b.hi;
    const Axis axes[3] = {{{q, q, lo}, {q, q, hi}, bw ? black : Color{255, 0, 0}},
                          {{q, lo, q}, {q, hi, q}, bw ? black : Color{0, 255, 0}},
                          {{lo, q, q}, {hi, q, q}, bw ? black : Color{0, 0, 255}}};
    for (const Axis& a : axes) {
        const ProjectedPoint p1 = projector.ProjectTriple(a.from[0], a.from[1], a.from[2], q, false);
        const ProjectedPoint p2 = projector.ProjectTriple(a.to[0], a.to[1], a.to[2], q, false);
        if (p1.missing || p2.missing)
            continue;
        const Pen before = dc.SelectPen(Pen{PenStyle::Solid, width, a.color});
        dc.MoveTo(ToScreen(p1.x, s), ToScreen(p1.y, s));
        dc.LineTo(ToScreen(p2.x, s), ToScreen(p2.y, s));
        // A box of 4 by 4 units marks the hi end; at scale 10 it is 40 by 40.
        dc.Rectangle(ScreenAround(p2.x, -2, s), ScreenAround(p2.y, -2, s), ScreenAround(p2.x, 2, s),
                     ScreenAround(p2.y, 2, s));
        dc.SelectPen(before);
    }
}

void PRaumWindow::DrawPotentialGrid(DC& dc, const PhaseProjector& projector, const PhaseLayout& l,
                                    const PhaseBounds& b, double s)
{
    // The "+" button has no upper bound; beyond 1000 cells a side the cells
    // are smaller than a pixel of the export, and the counts would need
    // gigabytes.
    const int G = static_cast<int>(std::min<std::uint32_t>(settings_.grid, kMaxGrid));
    if (G < 1)
        return;
    // Cell side in units of the values: bounds -2 to 2 with 100 cells give 0.04.
    const double w = (b.hi - b.lo) / G;
    PotentialGridCounter counter(G, l.A, l.C, w, b.scaleF);
    const std::int64_t n = static_cast<std::int64_t>(gPhaseSeries.size());
    // Signed arithmetic, so a lag longer than the series makes end negative and no point is
    // counted.
    const std::int64_t end = n - static_cast<std::int64_t>(settings_.lag) - 2;
    // A spacing of 0 would keep the loop below from advancing.
    const std::int64_t step = std::max<std::int64_t>(settings_.spacing, 1);
    for (std::int64_t i = 0; i < end; i += step) {
        const ProjectedPoint p = projector.Project(i, true, b.centre);
        if (!p.missing)
            counter.Add(p.x, p.y);
    }
    const int width = static_cast<int>(std::floor(s + 0.5));
    // The figure owns the counts, as it may be drawn after this method has returned.
    dc.DrawFigure(std::make_shared<PotentialGridFigure>(std::move(counter), s, width));
}

void PRaumWindow::DrawBox(DC& dc, const ProjectedPoint& p, double s, double half)
{
    if (p.missing)
        return;
    dc.Rectangle(ScreenAround(p.x, -half, s), ScreenAround(p.y, -half, s), ScreenAround(p.x, half, s),
                 ScreenAround(p.y, half, s));
}

namespace {

// The points of the figure with boxes or pixels (a segment, two boxes and a
// pixel per point, in drawing order), given to the context as one figure:
// a kept picture draws it in slices instead of recording some million
// primitives in the paint. Part k is the step from series position
// first + k spacing to the next. It keeps its own copies of the series, the
// class column and the settings, as it may be drawn after they changed.
class PhasePointsFigure : public platform::FigureInParts {
public:
    // What the figure needs from the window beyond the settings: half and markHalf are in screen
    // units at scale 1, count is as in Draw.
    struct Style {
        double s = 1;
        int count = -1;
        double pivot = 0;
        double half = 0, markHalf = 0;
        Pen black, lightGrey, red;
    };

    // The projector is given the member copies of series and settings, not the arguments, so these
    // members must stay declared before it.
    PhasePointsFigure(const Series& series, const Series& classes, const PhaseViewSettings& settings,
                      const PhaseLayout& layout, const PhaseBounds& bounds, const Style& style, std::int64_t first,
                      std::int64_t limit)
        : series_(series), classes_(classes), settings_(settings), projector_(series_, settings_, layout, bounds),
          style_(style), first_(first), spacing_(std::max<std::int64_t>(settings.spacing, 1))
    {
        // Rounded up: from 0 with limit 10 and spacing 3 there are 4 parts, at 0, 3, 6 and 9.
        parts_ = limit > first ? static_cast<std::size_t>((limit - first + spacing_ - 1) / spacing_) : 0;
    }

    std::size_t Parts() const override { return parts_; }

    std::size_t Draw(platform::DrawTarget& target, const platform::DrawState& s, std::size_t from,
                     const std::function<bool()>& enough) const override
    {
        platform::DrawState state = s;
        // A slice must go on from the point where the line stood, or a first segment whose start
        // is missing would begin elsewhere.
        std::optional<platform::Point> moved = PositionBefore(from);
        if (moved)
            state.currentPosition = *moved;
        // The context's first pen, which a red box leaves behind it.
        const Pen firstPen = platform::DrawState{}.pen;
        const bool twoD = !settings_.threeD;
        const bool greyPixels = settings_.greyscale && settings_.threeD;
        const bool bigPixels = style_.s > 8;
        const std::int64_t mark = settings_.markIndex;
        std::unique_ptr<platform::Brush> classBrush;
        auto box = [&](const ProjectedPoint& p, double half) {
            if (!p.missing)
                target.Rectangle(state, BoxAround(p, half));
        };
        auto classBox = [&](const ProjectedPoint& p, double cls, bool coloured) {
            if (coloured) {
                SetPaletteBrush(classBrush, cls, settings_.classCount);
                if (classBrush)
                    state.brush = *classBrush;
            }
            box(p, style_.half);
            // The class colour must not reach the next box, which may have no class.
            state.brush = s.brush;
        };
        auto redBox = [&](const ProjectedPoint& p) {
            state.pen = style_.red;
            box(p, style_.markHalf);
            // The pen of the step is not restored, so a box after the red one in the same step is
            // outlined with firstPen; the next step picks its pen anew.
            state.pen = firstPen;
        };
        std::size_t k = from;
        std::int64_t i = first_ + static_cast<std::int64_t>(k) * spacing_;
        ProjectedPoint p1 = k < parts_ ? projector_.Project(i, twoD, style_.pivot) : ProjectedPoint{};
        while (k < parts_) {
            const ProjectedPoint p2 = projector_.Project(i + spacing_, twoD, style_.pivot);
            // The end point of the step decides the pen for the whole step.
            state.pen = p2.nearFlag && settings_.greyscale ? style_.lightGrey : style_.black;
            if (settings_.line && LineDrawn(k)) {
                if (!p1.missing) {
                    state.currentPosition = ScreenOf(p1);
                    target.MoveTo(state, state.currentPosition);
                    moved = state.currentPosition;
                }
                // When p1 is missing the segment starts where the line last stood, so the line
                // bridges gaps.
                if (!p2.missing) {
                    const platform::Point at = std::exchange(state.currentPosition, ScreenOf(p2));
                    target.LineTo(state, at, state.currentPosition);
                    moved = state.currentPosition;
                }
            }
            if (settings_.box) {
                const std::int64_t c = i / spacing_;
                const double a = PhaseValue(classes_, c);
                const double b = PhaseValue(classes_, c + 1);
                // If one of the two classes is missing, both boxes of the step stay uncoloured.
                const bool coloured = !IsMissing(a) && !IsMissing(b);
                // markIndex counts from 1: mark 8 is series position 7, and 0 marks nothing.
                if (i + 1 == mark)
                    redBox(p1);
                else
                    classBox(p1, a, coloured);
                if (i + 1 + spacing_ == mark)
                    redBox(p2);
                else
                    classBox(p2, b, coloured);
            }
            if (settings_.pixel && !p1.missing) {
                Color c{0, 0, 0};
                if (greyPixels) {
                    const auto g = static_cast<std::uint8_t>(p2.shade & 255);
                    c = Color{g, g, g};
                }
                const platform::Point at = ScreenOf(p1);
                // In an export at scale 10 a pixel becomes a square of 9 units around the point.
                if (bigPixels)
                    target.FillRect(state, platform::Rect{at.x - 4, at.y - 4, at.x + 5, at.y + 5},
                                    platform::Brush::SolidColor(c));
                else
                    target.SetPixel(state, at, c);
            }
            state.pen = s.pen;
            // The end of this step is the start of the next, so a position is projected once per
            // slice.
            p1 = p2;
            ++k;
            i += spacing_;
            // Asked after a step, so a slice with steps left draws at least one.
            if (k < parts_ && enough && enough())
                break;
        }
        // Kept for PositionBefore, which the next slice asks with k equal to this value. Written
        // in a const method, so one figure must not be drawn by two threads at once.
        reached_ = k;
        reachedAt_ = moved;
        return k;
    }

    platform::Point EndPosition(const platform::DrawState& s) const override
    {
        return PositionBefore(parts_).value_or(s.currentPosition);
    }

private:
    // DrawPoints ends its polylines by the same rule; the two must stay alike.
    bool LineDrawn(std::size_t k) const { return style_.count == -1 || k <= static_cast<std::size_t>(style_.count); }
    platform::Point ScreenOf(const ProjectedPoint& p) const
    {
        return platform::Point{ToScreen(p.x, style_.s), ToScreen(p.y, style_.s)};
    }
    platform::Rect BoxAround(const ProjectedPoint& p, double half) const
    {
        const double s = style_.s;
        return platform::Rect{ScreenAround(p.x, -half, s), ScreenAround(p.y, -half, s), ScreenAround(p.x, half, s),
                              ScreenAround(p.y, half, s)};
    }
    // Where the line stands before part k: the last point a segment before
    // it moved or drew to, none when none did (the position the figure was
    // given). Slices follow each other, so the end of the last one usually
    // answers at once.
    std::optional<platform::Point> PositionBefore(std::size_t k) const
    {
        if (!settings_.line || k == 0)
            return std::nullopt;
        if (k == reached_)
            return reachedAt_;
        const bool twoD = !settings_.threeD;
        // Reached when a slice does not follow the last one. The end of a part is drawn after its
        // start and so is tested first. The test j-- > 0 stops at 0 without wrapping the unsigned
        // index.
        for (std::size_t j = k; j-- > 0;) {
            if (!LineDrawn(j))
                continue;
            const std::int64_t i = first_ + static_cast<std::int64_t>(j) * spacing_;
            const ProjectedPoint p2 = projector_.Project(i + spacing_, twoD, style_.pivot);
            if (!p2.missing)
                return ScreenOf(p2);
            const ProjectedPoint p1 = projector_.Project(i, twoD, style_.pivot);
            if (!p1.missing)
                return ScreenOf(p1);
        }
        return std::nullopt;
    }

    const Series series_;
    const Series classes_;
    const PhaseViewSettings settings_;
    const PhaseProjector projector_;
    const Style style_;
    const std::int64_t first_;
    const std::int64_t spacing_;
    std::size_t parts_ = 0;
    mutable std::size_t reached_ = 0;
    mutable std::optional<platform::Point> reachedAt_;
};

}  // namespace

// Boxes and pixels go out as one figure, the line alone as polylines, and the red mark box comes
// last in either case.
void PRaumWindow::DrawPoints(DC& dc, const PhaseProjector& projector, const PhaseLayout& layout,
                             const PhaseBounds& bounds, double s, int count, double pivot, const Pens& pens)
{
    const bool threeD = settings_.threeD != 0;
    const bool twoD = !threeD;
    const std::int64_t n = static_cast<std::int64_t>(gPhaseSeries.size());
    const std::int64_t lag = settings_.lag;
    const std::int64_t spacing = std::max<std::int64_t>(settings_.spacing, 1);
    const std::int64_t dims = threeD ? 3 : 2;
    // Each further dimension needs a value lag positions on: 1000 values with lag 10 leave 980 in
    // 3D and 990 in 2D.
    const std::int64_t nEff = n - (dims - 1) * lag;
    // Steps start below limit, so their end, a spacing further, stays below nEff.
    const std::int64_t limit = nEff - spacing;
    const std::int64_t mark = settings_.markIndex;
    // Half side of a box in screen units at scale 1 (the layout takes twice that).
    const double half = static_cast<double>(settings_.boxSize / 2);
    const double markHalf = static_cast<double>(settings_.boxSize);

    // Missing points are skipped in whole steps, so f is a multiple of spacing and the class
    // lookup by i / spacing stays exact. With no valid point it remains 0.
    std::int64_t f = 0;
    for (std::int64_t i = 0; i < limit; i += spacing)
        if (!projector.Project(i, twoD, pivot).missing) {
            f = i;
            break;
        }

    // With no point mode on only the mark box (if any) remains to be drawn.
    const bool anyMode = settings_.line || settings_.box || settings_.pixel;
    const bool polylines = settings_.line && !settings_.box && !settings_.pixel;
    if (anyMode && !polylines) {
        PhasePointsFigure::Style style;
        style.s = s;
        style.count = count;
        style.pivot = pivot;
        style.half = half;
        style.markHalf = markHalf;
        style.black = pens.black;
        style.lightGrey = pens.lightGrey;
        style.red = pens.red;
        dc.DrawFigure(std::make_shared<PhasePointsFigure>(gPhaseSeries, gPhaseClasses, settings_, layout, bounds,
                                                          style, f, limit));
    }

    // The line alone goes out as polylines, one per run of segments with the
    // same pen: the same pixels as segment by segment, with far fewer calls
    // and metafile records.
    constexpr std::size_t kRunLimit = 64;
    std::vector<platform::Point> run;
    Pen runPen;
    platform::Point current{};
    bool hasCurrent = false;
    auto flush = [&] {
        // A run of one point has no segment and is dropped.
        if (run.size() >= 2) {
            const Pen before = dc.SelectPen(runPen);
            dc.Polyline(run);
            dc.SelectPen(before);
        }
        run.clear();
    };
    auto screenOf = [s](const ProjectedPoint& p) { return platform::Point{ToScreen(p.x, s), ToScreen(p.y, s)}; };

    ProjectedPoint p1 = limit > 0 ? projector.Project(f, twoD, pivot) : ProjectedPoint{};
    std::int64_t segment = 0;
    for (std::int64_t i = f; polylines && i < limit; i += spacing, ++segment) {
        const ProjectedPoint p2 = projector.Project(i + spacing, twoD, pivot);
        const Pen& pen = p2.nearFlag && settings_.greyscale ? pens.lightGrey : pens.black;
        if (count != -1 && segment > count)
            break;
        if (!p1.missing) {
            current = screenOf(p1);
            hasCurrent = true;
            // In a continuous line p1 is already the end of the run, so the run goes on; a new one
            // starts here only after a jump or a pen change.
            if (run.empty() || run.back() != current || !(runPen == pen)) {
                flush();
                run.push_back(current);
                runPen = pen;
            }
        }
        if (!p2.missing) {
            if (run.empty()) {
                // Runs on from where the context's pen stands.
                run.push_back(hasCurrent ? current : dc.GetCurrentPosition());
                runPen = pen;
            } else if (!(runPen == pen) || run.size() >= kRunLimit) {
                // Starting the new run at the last point of the old one keeps the line joined; a
                // polyline so holds at most 64 points.
                const platform::Point last = run.back();
                flush();
                run.push_back(last);
                runPen = pen;
            }
            current = screenOf(p2);
            hasCurrent = true;
            run.push_back(current);
        }
        p1 = p2;
    }
    flush();

    if (mark == 0 || limit <= 0)
        return;
    // The last red box of the points stands on series position mark - 1
    // when the figure reached it as the start or the end of a step.
    const std::int64_t m = mark - 1;
    // Rounded up in the same way as the number of parts in the figure.
    const std::int64_t steps = limit > f ? (limit - f + spacing - 1) / spacing : 0;
    // With f = 0 and spacing 5, mark 11 is position 10, where a step starts, and is used if the
    // steps reach that far; the end of the last step counts too. Mark 12 is position 11, which no
    // step touches, and the box stands at f.
    const bool markRecorded =
        anyMode && settings_.box && m >= f && (m - f) % spacing == 0 && (m - f) / spacing <= steps;
    const ProjectedPoint stand = projector.Project(markRecorded ? m : f, twoD, pivot);
    const Pen before = dc.SelectPen(pens.red);
    DrawBox(dc, stand, s, markHalf);
    dc.SelectPen(before);
}
