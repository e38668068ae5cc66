/*
 * Draws one series against another as a line or as dots, on the screen and on a picture page of
 * fixed size. SetData keeps pointers to the two vectors, and the menu commands change the settings
 * and ask for a repaint where the screen is affected. Paint and DrawToDC both go through Draw,
 * which has ComputeLayout work out scales, origins and the plot's frame before the frame, ticks
 * and points are drawn. That geometry lives in the settings, which screen and picture share, so
 * ComputeLayout must run at the start of each drawing.
 */
#include "graphs/Grafik2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphs/picture_export.h"
#include "graphs/series_frame.h"
#include "numeric/missing_value.h"
#include "numeric/warning_message.h"
#include "platform/draw/device_context.h"

using platform::DC;
using platform::Point;
namespace TextAlign = platform::TextAlign;

namespace {

constexpr int kScreenRightGap = 12;
constexpr int kScreenBottomGap = 22;
constexpr platform::Rect kPicturePage{70, 20, 1890, 1290};

// The horizontal series may be shorter than the vertical one; positions past its end read as
// missing.
double ValueAt(const Series& s, std::size_t i) { return i < s.size() ? s[i] : kMissingValue; }

std::string Summary(const XYPlotSettings& s)
{
    char text[400];
    std::snprintf(text, sizeof text, "min= %f max= %f am= %f sd= %f", s.yDataMin, s.yDataMax, s.yMean, s.ySd);
    return text;
}

// How many ticks lie from one label to the next, for about seven labels at most: range 100 and
// step 5.5 give 18.2 ticks, 18.2 / 7 = 2.6, rounded down and plus 1 makes 3. A step of 0 gives no
// finite quotient and counts as 1, and the cap at 1e15 keeps the cast inside long long.
long long LabelEvery(double range, double step)
{
    const double every = std::floor(range / step / 7) + 1;
    if (!std::isfinite(every) || every < 1)
        return 1;
    return static_cast<long long>(std::min(every, 1e15));
}

}  // namespace

Grafik2::Grafik2(platform::Window* parent) : platform::Window(parent)
{
    SetScroller(20, 20, 100, 100);
    settings.overallSize = 1.0;
    RegisterCommands();
}

Grafik2::~Grafik2() = default;

// Keeps the addresses, not copies: both vectors must stay alive while the window can paint. The
// skip rule goes back to equality, while skipActive and skipValue come from the given record.
void Grafik2::SetData(const Series& verticalSeries, const Series& horizontalSeries, const XYPlotSettings& given)
{
    vertical = &verticalSeries;
    horizontal = &horizontalSeries;
    settings = given;
    settings.skipEqual = 1;
    settings.skipBelow = 0;
    settings.skipAbove = 0;
    settings.tickLength = 15;
    settings.textXOffset = -20;
    hasData = 1;
    Invalidate(true);
}

void Grafik2::SetSkip(int active, double value)
{
    settings.skipActive = active;
    if (active)
        settings.skipValue = value;
    Invalidate(true);
}

void Grafik2::RegisterCommands()
{
    auto& t = Responses();
    t.OnSize([this](int, platform::Size) { Invalidate(true); });
    // The clipboard is the program's, which a run may be using.
    t.Command(204, this, &Grafik2::CmCopy, platform::BusyPolicy::Refused);
    t.Command(11176, [this] { settings.pointStyle = 0; Invalidate(true); });
    t.Command(11178, [this] { settings.pointStyle = 1; Invalidate(true); });
    const int dotSizes[5] = {2, 4, 6, 8, 10};
    for (int i = 0; i < 5; ++i) {
        const int size = dotSizes[i];
        t.Command(kDotCommands[i], [this, size] { settings.dotSize = size; Invalidate(true); });
        t.Enabler(kDotCommands[i], [this, size](platform::CommandEnabler& ce) { ce.SetCheck(settings.dotSize == size); });
    }
    for (int i = 0; i < 7; ++i) {
        const int width = i + 1;
        // No repaint: Draw uses lineWidth for the picture's pen alone.
        t.Command(kLineCommands[i], [this, width] { lineWidth = width; });
        t.Enabler(kLineCommands[i], [this, width](platform::CommandEnabler& ce) { ce.SetCheck(lineWidth == width); });
    }
    for (int i = 0; i < 15; ++i) {
        // Read by ComputeLayout for the picture alone, so the screen needs no repaint.
        t.Command(kFontCommands[i], [this, i] { fontIndex = i; });
        t.Enabler(kFontCommands[i], [this, i](platform::CommandEnabler& ce) { ce.SetCheck(fontIndex == i); });
    }
    const std::pair<int, double> overall[4] = {{11283, 1.0}, {11289, 0.8}, {11287, 0.6}, {11285, 0.4}};
    for (auto [id, size] : overall)
        t.Command(id, [this, size = size] { settings.overallSize = size; Invalidate(true); });
    t.Command(11389, [this] { SetSkip(0, 0); });
    const std::pair<int, double> skips[4] = {{11266, -1.0}, {11174, 0.0}, {11267, 1.0}, {11269, 9.999}};
    for (auto [id, value] : skips)
        t.Command(id, [this, value = value] { SetSkip(1, value); });
    // Equal, above and below exclude one another: switching one on clears the other two. Switching
    // the current one off leaves none set, and IsSkipped then lets every value pass even while
    // skipActive is on.
    t.Command(11277, [this] {
        if (settings.skipEqual) {
            settings.skipEqual = 0;
        } else {
            settings.skipEqual = 1;
            settings.skipBelow = settings.skipAbove = 0;
        }
        Invalidate(true);
    });
    t.Command(11280, [this] {
        if (settings.skipAbove) {
            settings.skipAbove = 0;
        } else {
            settings.skipAbove = 1;
            settings.skipEqual = settings.skipBelow = 0;
        }
        Invalidate(true);
    });
    t.Command(11274, [this] {
        if (settings.skipBelow) {
            settings.skipBelow = 0;
        } else {
            settings.skipBelow = 1;
            settings.skipEqual = settings.skipAbove = 0;
        }
        Invalidate(true);
    });
    t.Command(11272, [this] { Invalidate(true); });
}

// Below and above leave out the limit itself: with skipBelow and a skip value of 1, 0.5 is skipped
// and 1 is drawn. DrawPoints tests for missing values separately.
bool Grafik2::IsSkipped(double v) const
{
    if (!settings.skipActive)
        return false;
    return (settings.skipEqual && v == settings.skipValue) || (settings.skipBelow && v < settings.skipValue) ||
           (settings.skipAbove && v > settings.skipValue);
}

// Works inward from the outer rectangle: margins, then scales, then origins, and at the end the
// plot fields hold the inner frame. Text sizes depend on the selected font, so the font is chosen
// before measuring, and DrawTicks goes on with it.
Grafik2::Axes Grafik2::ComputeLayout(DC& dc, bool forPicture)
{
    XYPlotSettings& s = settings;
    if (!forPicture && s.fitToWindow) {
        const platform::Rect client = GetClientRect();
        s.plotLeft = 0;
        s.plotTop = 0;
        s.plotRight = client.Width() - kScreenRightGap;
        s.plotBottom = client.Height() - kScreenBottomGap;
    } else {
        s.plotLeft = kPicturePage.left;
        s.plotTop = kPicturePage.top;
        s.plotRight = kPicturePage.right;
        s.plotBottom = kPicturePage.bottom;
    }
    // Just the height follows overallSize: 0.5 turns the page's bottom of 1290 into 645.
    s.plotBottom = static_cast<int>(s.plotBottom * s.overallSize);
    s.marginLeft = s.marginRight = static_cast<int>(s.plotRight * 0.01);
    s.marginTop = s.marginBottom = static_cast<int>(s.plotBottom * 0.01);

    Axes axes;
    axes.y = NiceAxisRange(s.yDataMax, s.yDataMin);
    axes.x = NiceAxisRange(s.xDataMax, s.xDataMin);

    if (forPicture)
        dc.SelectFont(platform::Font{"Arial", -kFontHeights[fontIndex]});
    else if (s.hasScreenFont)
        dc.SelectFont(s.screenFont);
    const platform::Size digits = dc.GetTextExtent("1234567890");
    s.textYOffset = -digits.cy / 2;
    s.marginBottom += s.tickLength + digits.cy + 2;
    char low[64], high[64];
    std::snprintf(low, sizeof low, "%6.1f ", axes.y.lower);
    std::snprintf(high, sizeof high, "%6.1f ", axes.y.upper);
    s.marginLeft += s.tickLength + 2 + std::max(dc.GetTextExtent(low).cx, dc.GetTextExtent(high).cx);

    s.plotRight -= s.marginRight;
    s.plotTop += s.marginTop;
    // A window too small for the margins still gets a plot of one pixel.
    const double plotHeight = std::max(1, s.plotBottom - s.plotTop - s.marginBottom);
    const double plotWidth = std::max(1, s.plotRight - s.plotLeft - s.marginLeft);

    // The added 0.5 keeps the step above 0 and the number of steps under 40: a range of 100 gives
    // 5.5, a range of 10 gives 0.5, or 20 steps.
    s.yTickStep = std::floor((axes.y.upper - axes.y.lower) / 20) + 0.5;
    s.xTickStep = std::floor((axes.x.upper - axes.x.lower) / 20) + 0.5;
    s.xScale = plotWidth / (axes.x.upper - axes.x.lower);
    s.yScale = plotHeight / (axes.y.upper - axes.y.lower);
    // The origins are chosen so that the upper limits land on plotTop and plotRight. With zoom 1,
    // an upper limit of 100, a scale of 5 and plotTop 10, yOrigin is 510, so 100 is drawn at 10
    // and 0 at 510.
    s.yOrigin = s.zoom * s.yScale * axes.y.upper + s.plotTop;
    s.xOrigin = s.plotRight - s.zoom * s.xScale * axes.x.upper;
    // The lower limits then give bottom and left anew, so a zoom above 1 stretches the frame down
    // and to the left. This comes before the override, which moves the drawing but not the frame.
    s.plotBottom = ToPixel(ScreenY(axes.y.lower));
    s.plotLeft = ToPixel(ScreenX(axes.x.lower));
    if (s.yOriginOverride != 0)
        s.yOrigin = s.yOriginOverride;
    const double yRange = (s.plotBottom - s.plotTop) / (s.zoom * s.yScale);
    const double xRange = (s.plotRight - s.plotLeft) / (s.zoom * s.xScale);
    s.yLabelEvery = static_cast<double>(LabelEvery(yRange, s.yTickStep));
    s.xLabelEvery = static_cast<double>(LabelEvery(xRange, s.xTickStep));
    return axes;
}

void Grafik2::DrawTicks(DC& dc, const Axes& axes, bool forPicture)
{
    const XYPlotSettings& s = settings;
    const bool german = s.germanNumbers != 0;

    dc.SetTextAlign(TextAlign::kCenter | TextAlign::kTop);
    // With grid lines each x tick starts at the plot's top and so doubles as the grid line.
    const int xTickTop = s.gridLines ? s.plotTop : s.plotBottom;
    TickRhythm xRhythm;
    xRhythm.labelEvery = static_cast<long long>(s.xLabelEvery);
    xRhythm.carryCountToNegative = true;
    for (const AxisTick& tick : EnumerateTicks(axes.x.lower, axes.x.upper, s.xTickStep, xRhythm)) {
        const int x = ToPixel(ScreenX(tick.value));
        dc.MoveTo(x, xTickTop);
        if (tick.labelled) {
            dc.LineTo(x, s.plotBottom + s.tickLength);
            dc.TextOut(x, s.plotBottom + s.tickLength, XYAxisLabel(tick.value, german));
        } else {
            dc.LineTo(x, s.plotBottom + s.tickLength / 2);
        }
    }
    // Draw writes the y axis's 0 just on the screen, so the picture's comes from here.
    if (forPicture && s.yDataMin < 0 && axes.x.lower < 0)
        dc.TextOut(s.plotLeft - s.tickLength - 25, ToPixel(s.yOrigin - 19), "0");

    // Written as a negation so that a NaN step leaves as well.
    if (!(s.yTickStep > 0))
        return;
    dc.SetTextAlign(TextAlign::kRight | TextAlign::kTop);
    const int shortEnd = s.gridLines ? s.plotRight : s.plotLeft;
    TickRhythm yRhythm;
    yRhythm.labelEvery = static_cast<long long>(s.yLabelEvery);
    for (const AxisTick& tick : EnumerateTicks(axes.y.lower, axes.y.upper, s.yTickStep, yRhythm)) {
        const int y = ToPixel(ScreenY(tick.value));
        // The frame's own edges do not count as inside, so on the screen a label at the very top
        // or bottom is left out, while the picture gets it.
        const bool inside = s.plotTop < y && y < s.plotBottom;
        if (tick.labelled) {
            if (forPicture)
                dc.TextOut(s.plotLeft - s.tickLength - 5, y - 19, XYAxisLabel(tick.value, german));
            else if (inside)
                dc.TextOut(s.plotLeft - s.tickLength + 1, y + s.textYOffset, XYAxisLabel(tick.value, german));
            dc.MoveTo(s.plotLeft - s.tickLength, y);
            dc.LineTo(s.plotLeft, y);
        }
        if (inside) {
            dc.MoveTo(s.plotLeft - s.tickLength / 2, y);
            dc.LineTo(shortEnd, y);
        }
    }
}

// pointStyle 0 draws a line and returns, so the marks are drawn with the dots alone.
void Grafik2::DrawPoints(DC& dc, bool forPicture)
{
    const Series& v = *vertical;
    const Series& h = *horizontal;
    const std::size_t n = v.size();
    if (settings.pointStyle == 0) {
        lineReducer.Clear();
        bool havePrevious = false;
        int previousX = 0;
        const bool skipping = settings.skipActive != 0;
        const double xFactor = settings.xScale * settings.zoom, yFactor = settings.yScale * settings.zoom;
        const std::size_t paired = std::min(n, h.size());
        for (std::size_t i = 0; i < n; ++i) {
            const double value = v[i];
            // Left out without a break, so the line runs on from the point before the gap to the
            // one after it.
            if (IsMissing(value) || (skipping && IsSkipped(value)))
                continue;
            const double hx = i < paired ? h[i] : kMissingValue;
            const Point p{ToPixel(hx * xFactor + settings.xOrigin), ToPixel(settings.yOrigin - value * yFactor)};
            // A step back to the left starts a new line: pixel columns 10, 20, 30, 10 break before
            // the last 10, so no stroke returns across the plot.
            if (havePrevious && p.x < previousX)
                lineReducer.Break();
            lineReducer.Add(p);
            previousX = p.x;
            havePrevious = true;
        }
        lineReducer.Finish();
        lineReducer.Draw(dc);
        return;
    }
    // Dots: every point, missing or not, at the scale without zoom.
    const double half = forPicture ? 2.5 * settings.dotSize : settings.dotSize;
    figureReducer.Clear();
    for (std::size_t i = 0; i < n; ++i)
        figureReducer.Add(Point{ToPixel(ValueAt(h, i) * settings.xScale + settings.xOrigin),
                                ToPixel(settings.yOrigin - v[i] * settings.yScale)});
    for (const Point& p : figureReducer.Reduce())
        dc.Rectangle(ToPixel(p.x - half), ToPixel(p.y - half), ToPixel(p.x + half), ToPixel(p.y + half));
    // -1 is an empty slot; with nothing but those, the search per point below is spared.
    if (std::all_of(settings.marks.begin(), settings.marks.end(), [](int m) { return m == -1; }))
        return;
    const platform::Pen previous = dc.SelectPen(markPen);
    for (std::size_t i = 0; i < n; ++i) {
        // Marks count from 1: mark 3 stands for v[2].
        if (std::find(settings.marks.begin(), settings.marks.end(), static_cast<int>(i + 1)) == settings.marks.end())
            continue;
        const int x = ToPixel(ScreenX(ValueAt(h, i)));
        const double y = ScreenY(v[i]);
        dc.MoveTo(x, ToPixel(y - 8));
        dc.LineTo(x, ToPixel(y + 8));
    }
    dc.SelectPen(previous);
}

void Grafik2::Draw(DC& dc, bool forPicture)
{
    const Axes axes = ComputeLayout(dc, forPicture);
    XYPlotSettings& s = settings;
    if (forPicture) {
        dc.SelectPen(whitePen);
        dc.Rectangle(0, 0, s.plotRight + 20, s.plotBottom + 20);
        dc.SelectPen(platform::Pen{platform::PenStyle::Solid, lineWidth, platform::Color{0, 0, 0}});
    }
    dc.Rectangle(s.plotLeft, s.plotTop, s.plotRight, s.plotBottom + 1);

    const int yOrigin = ToPixel(s.yOrigin);
    const int xOrigin = ToPixel(s.xOrigin);
    if (!forPicture) {
        dc.SetTextAlign(TextAlign::kLeft | TextAlign::kTop);
        if (s.yDataMin < 0) {
            dc.MoveTo(s.plotLeft - s.tickLength, yOrigin);
            dc.LineTo(s.plotRight, yOrigin);
            dc.TextOut(s.plotLeft - s.tickLength + s.textXOffset, yOrigin + s.textYOffset, "  0");
        }
        if (s.xDataMin < 0) {
            dc.MoveTo(xOrigin, s.plotTop);
            dc.LineTo(xOrigin, s.plotBottom + s.tickLength);
            dc.TextOut(xOrigin - 2, s.plotBottom + s.tickLength, "0");
        }
    } else if (axes.x.lower < 0) {
        // The 0 beside this line is written by DrawTicks, under the same two tests.
        if (s.yDataMin < 0) {
            dc.MoveTo(s.plotLeft - s.tickLength, yOrigin);
            dc.LineTo(s.plotRight, yOrigin);
        }
        if (s.xDataMin < 0) {
            dc.MoveTo(xOrigin, s.plotTop);
            dc.LineTo(xOrigin, s.plotBottom + s.tickLength);
            dc.TextOut(ToPixel(s.xOrigin * s.zoom), s.plotBottom + s.tickLength, "0");
        }
    }
    DrawTicks(dc, axes, forPicture);
    DrawPoints(dc, forPicture);
    if (s.showSummary) {
        dc.SetTextAlign(TextAlign::kLeft | TextAlign::kTop);
        dc.TextOut(s.plotLeft, s.plotBottom + 40, Summary(s));
    }
}

// SetData took pointers, so the vectors can shrink between paints and their size is tested each
// time; a line needs two values.
void Grafik2::Paint(DC& dc, bool, const platform::Rect&)
{
    if (!hasData || !vertical || !horizontal)
        return;
    if (vertical->size() < 2) {
        // Nothing left to draw: the frame closes once this paint is over.
        if (SeriesFrame* frame = FrameOfGraph(this))
            frame->CloseLater();
        return;
    }
    Draw(dc, false);
}

// Accepts a single value, unlike Paint, and never closes the frame. It overwrites the geometry in
// the settings, which the next Paint works out again.
void Grafik2::DrawToDC(DC& dc)
{
    if (!hasData || !vertical || !horizontal || vertical->empty())
        return;
    Draw(dc, true);
}

void Grafik2::CmCopy()
{
    std::string error;
    if (!CopyPictureDrawing([this](DC& dc) { DrawToDC(dc); }, PictureExtents{}, &error))
        ShowWarningMessage(kClipboardRefusedMessage);
}
