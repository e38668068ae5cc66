// Drawing of the phase-space figure: frame, axis cross, potential grid,
// points and mark box, at scale 1 on the screen and 10 in export files.

#include "graphs/PRaumWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "numeric/missing_value.h"
#include "numeric/palettes.h"
#include "platform/draw/device_context.h"
#include "platform/kept_picture.h"

using platform::Color;
using platform::DC;
using platform::Pen;
using platform::PenStyle;

Series gPhaseSeries;
Series gPhaseClasses;

namespace {

// Screen coordinate of a layout coordinate: its integer part (towards zero)
// of layout x 0.5 x scale, kept inside int.
int ToScreen(double layout, double s)
{
    const double v = std::clamp(layout * 0.5 * s, -1e9, 1e9);
    return static_cast<int>(v);
}

// (layout x 0.5 + offset) x scale: corners of boxes, whose size is given in
// screen units at scale 1.
int ScreenAround(double layout, double offset, double s)
{
    const double v = std::clamp((layout * 0.5 + offset) * s, -1e9, 1e9);
    return static_cast<int>(v);
}

std::string Label(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

}  // namespace

struct PRaumWindow::Pens {
    Pen dotted, bold, lightGrey, black, red;
    explicit Pens(double s)
    {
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
}

PRaumWindow::~PRaumWindow() = default;

void PRaumWindow::ApplySettings(PhaseViewSettings settings)
{
    settings_ = settings;
    Invalidate(true);
}

int PRaumWindow::DrawingWidth() const { return GetClientRect().Width(); }
int PRaumWindow::DrawingHeight() const { return GetClientRect().Height(); }

void PRaumWindow::Paint(DC& dc, bool, const platform::Rect&) { Draw(dc, 1.0, -1); }

void PRaumWindow::Draw(DC& dc, double s, int count)
{
    const Series& series = gPhaseSeries;
    if (series.empty())
        return;
    const bool threeD = settings_.threeD != 0;
    const PhaseLayout layout = PhaseSpaceLayout(threeD, DrawingWidth(), DrawingHeight());
    const Pens pens(s);
    platform::Font font{"Times New Roman", static_cast<int>(std::floor(-12 * s - 0.5))};
    font.weight = 0;
    const platform::Font oldFont = dc.SelectFont(font);
    const PhaseBounds bounds = PhaseSpaceBounds(series, settings_.adjustMin, settings_.adjustMax, layout.d);
    if (!settings_.noFrame)
        DrawFrame(dc, layout, bounds, s, pens, bounds.validCount > 0);
    if (bounds.drawable) {
        const double pivot = settings_.rotateAroundOrigin ? 0.0
                             : settings_.rotateAroundMean ? bounds.mean
                                                          : bounds.centre;
        const PhaseProjector projector(series, settings_, layout, bounds);
        if (threeD && !settings_.noAxisCross)
            DrawAxisCross(dc, projector, bounds, s, pivot);
        if (!threeD && settings_.potential)
            DrawPotentialGrid(dc, projector, layout, bounds, s);
        DrawPoints(dc, projector, s, count, pivot, pens);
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
        const Pen* boldAxes = settings_.boldAxes ? &pens.bold : nullptr;
        const Pen* boldFrame = settings_.boldFrame ? &pens.bold : nullptr;
        const Pen* dotted = settings_.dottedBackLine ? &pens.dotted : nullptr;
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
        line(xR + 20, yB - 20, xR + 35, yB - 20);
        line(xR + J - 20, yB - J + 20, xR + J - 5, yB - J + 20);
        text(xR + J + 5, yB - J + 2, b.hi);
        text(A + d - 10, C + 55, b.hi);
        text(xR + 45, B + d + 2, b.lo);
        text(A - 10, C + 55, b.lo);
        line(A, C + 40, A, C + 55);
        line(A + d, C + 40, A + d, C + 55);
    }
    line(A - 40, C, A - 55, C);
    line(A - 40, B, A - 55, B);
    text(A - 95, B - 13, b.hi);
    text(A - 95, C - 13, b.lo);
}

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
    const double w = (b.hi - b.lo) / G;
    PotentialGridCounter counter(G, l.A, l.C, w, b.scaleF);
    const std::int64_t n = static_cast<std::int64_t>(gPhaseSeries.size());
    const std::int64_t end = n - static_cast<std::int64_t>(settings_.lag) - 2;
    const std::int64_t step = std::max<std::int64_t>(settings_.spacing, 1);
    for (std::int64_t i = 0; i < end; i += step) {
        const ProjectedPoint p = projector.Project(i, true, b.centre);
        if (!p.missing)
            counter.Add(p.x, p.y);
    }
    const std::int64_t max = counter.Max();
    const int width = static_cast<int>(std::floor(s + 0.5));
    const Pen oldPen = dc.GetPen();
    const platform::Brush oldBrush = dc.GetBrush();
    for (int cx = 1; cx <= G; ++cx)
        for (int cy = 1; cy <= G; ++cy) {
            const int g = PotentialGrey(counter.Count(cx, cy), max);
            const Color grey{static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(g),
                             static_cast<std::uint8_t>(g)};
            dc.SelectPen(Pen{PenStyle::Solid, width, grey});
            dc.SelectBrush(platform::Brush::SolidColor(grey));
            dc.Rectangle(ToScreen(counter.XBound(cx - 1), s), ToScreen(counter.YBound(cy), s),
                         ToScreen(counter.XBound(cx), s), ToScreen(counter.YBound(cy - 1), s));
        }
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
}

void PRaumWindow::DrawBox(DC& dc, const ProjectedPoint& p, double s, double half)
{
    if (p.missing)
        return;
    dc.Rectangle(ScreenAround(p.x, -half, s), ScreenAround(p.y, -half, s), ScreenAround(p.x, half, s),
                 ScreenAround(p.y, half, s));
}

void PRaumWindow::DrawPoints(DC& dc, const PhaseProjector& projector, double s, int count, double pivot,
                             const Pens& pens)
{
    const bool threeD = settings_.threeD != 0;
    const bool twoD = !threeD;
    const std::int64_t n = static_cast<std::int64_t>(gPhaseSeries.size());
    const std::int64_t lag = settings_.lag;
    const std::int64_t spacing = std::max<std::int64_t>(settings_.spacing, 1);
    const std::int64_t dims = threeD ? 3 : 2;
    const std::int64_t nEff = n - (dims - 1) * lag;
    const std::int64_t limit = nEff - spacing;
    const std::int64_t mark = settings_.markIndex;
    // Half side of a box in screen units at scale 1 (the layout takes twice that).
    const double half = static_cast<double>(settings_.boxSize / 2);
    const double markHalf = static_cast<double>(settings_.boxSize);
    const bool greyPixels = settings_.greyscale && threeD;
    const bool bigPixels = s > 8;

    std::int64_t f = 0;
    for (std::int64_t i = 0; i < limit; i += spacing)
        if (!projector.Project(i, twoD, pivot).missing) {
            f = i;
            break;
        }

    ProjectedPoint marked;
    bool markRecorded = false;
    std::unique_ptr<platform::Brush> classBrush;
    auto boxWithClass = [&](const ProjectedPoint& p, double cls, bool coloured) {
        const platform::Brush before = dc.GetBrush();
        if (coloured) {
            SetPaletteBrush(classBrush, cls, settings_.classCount);
            if (classBrush)
                dc.SelectBrush(*classBrush);
        }
        DrawBox(dc, p, s, half);
        dc.SelectBrush(before);
    };
    // A red box of double size; afterwards the context's first pen serves.
    auto redBox = [&](const ProjectedPoint& p) {
        dc.SelectPen(pens.red);
        DrawBox(dc, p, s, markHalf);
        dc.RestorePen();
        marked = p;
        markRecorded = true;
    };

    // The line alone goes out as polylines, one per run of segments with the
    // same pen: the same pixels as segment by segment, with far fewer calls
    // and metafile records. With boxes or pixels every segment keeps its
    // place in the drawing order.
    const bool polylines = settings_.line && !settings_.box && !settings_.pixel;
    constexpr std::size_t kRunLimit = 64;
    std::vector<platform::Point> run;
    Pen runPen;
    platform::Point current{};
    bool hasCurrent = false;
    auto flush = [&] {
        if (run.size() >= 2) {
            const Pen before = dc.SelectPen(runPen);
            dc.Polyline(run);
            dc.SelectPen(before);
        }
        run.clear();
    };
    auto screenOf = [s](const ProjectedPoint& p) { return platform::Point{ToScreen(p.x, s), ToScreen(p.y, s)}; };

    // With no point mode on only the mark box (if any) remains to be drawn.
    const bool anyMode = settings_.line || settings_.box || settings_.pixel;
    ProjectedPoint p1 = limit > 0 ? projector.Project(f, twoD, pivot) : ProjectedPoint{};
    std::int64_t segment = 0;
    for (std::int64_t i = f; anyMode && i < limit; i += spacing, ++segment) {
        const ProjectedPoint p2 = projector.Project(i + spacing, twoD, pivot);
        const Pen& pen = p2.nearFlag && settings_.greyscale ? pens.lightGrey : pens.black;
        if (polylines) {
            if (count != -1 && segment > count)
                break;
            if (!p1.missing) {
                current = screenOf(p1);
                hasCurrent = true;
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
            continue;
        }
        const Pen before = dc.SelectPen(pen);
        if (settings_.line && (count == -1 || segment <= count)) {
            if (!p1.missing)
                dc.MoveTo(ToScreen(p1.x, s), ToScreen(p1.y, s));
            if (!p2.missing)
                dc.LineTo(ToScreen(p2.x, s), ToScreen(p2.y, s));
        }
        if (settings_.box) {
            const std::int64_t k = i / spacing;
            const double a = PhaseValue(gPhaseClasses, k);
            const double b = PhaseValue(gPhaseClasses, k + 1);
            const bool coloured = !IsMissing(a) && !IsMissing(b);
            if (i + 1 == mark)
                redBox(p1);
            else
                boxWithClass(p1, a, coloured);
            if (i + 1 + spacing == mark)
                redBox(p2);
            else
                boxWithClass(p2, b, coloured);
        }
        if (settings_.pixel && !p1.missing) {
            Color c{0, 0, 0};
            if (greyPixels) {
                const auto g = static_cast<std::uint8_t>(p2.shade & 255);
                c = Color{g, g, g};
            }
            const int x = ToScreen(p1.x, s), y = ToScreen(p1.y, s);
            if (bigPixels)
                dc.FillRect(platform::Rect{x - 4, y - 4, x + 5, y + 5}, platform::Brush::SolidColor(c));
            else
                dc.SetPixel(x, y, c);
        }
        dc.SelectPen(before);
        p1 = p2;
    }
    flush();

    if (mark == 0 || limit <= 0)
        return;
    const ProjectedPoint stand = markRecorded ? marked : projector.Project(f, twoD, pivot);
    const Pen before = dc.SelectPen(pens.red);
    DrawBox(dc, stand, s, markHalf);
    dc.SelectPen(before);
}
