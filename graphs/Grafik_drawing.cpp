// Drawing of the time-series graph: the plot geometry, the series in their
// connection and point modes, the axes, and the same drawing for pictures.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "graphs/Grafik.h"
#include "graphs/axis_scale.h"
#include "graphs/marked_line.h"
#include "graphs/series_frame.h"
#include "numeric/checked_integer.h"
#include "numeric/missing_value.h"
#include "numeric/parallel_chunks.h"
#include "platform/huge_pages.h"
#include "platform/draw/device_context.h"
#include "platform/tick_spacing.h"

using platform::Color;
using platform::DC;
using platform::Pen;
using platform::PenStyle;
namespace TextAlign = platform::TextAlign;

namespace {

constexpr int kPictureLeft = 70, kPictureTop = 20, kPictureRight = 3150, kPictureBottom = 1290;
const platform::Pen kWhitePen{PenStyle::Solid, 2, Color{255, 255, 255}};
const platform::Brush kSectionBrush = platform::Brush::SolidColor(Color{170, 170, 170});
const platform::Brush kPictureSectionBrush = platform::Brush::SolidColor(Color{160, 160, 160});

std::string Printed(const char* format, double v)
{
    char text[400];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// Below this many values in all the series a pass is too short to hand out.
constexpr std::size_t kValuesWorthWorkers = 1 << 18;

// Runs job(0) .. job(count - 1) on worker threads while the calling thread
// waits without serving messages (a paint runs it). The first exception of
// a job reaches the caller once all have ended.
void RunSideBySide(std::size_t count, const std::function<void(std::size_t)>& job)
{
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::exception_ptr failure;
    auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                job(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex);
                if (!failure)
                    failure = std::current_exception();
            }
        }
    };
    const std::size_t workers = std::min<std::size_t>(KernelWorkerCount(), count);
    std::vector<std::thread> threads;
    for (std::size_t w = 0; w < workers; ++w)
        threads.emplace_back(work);
    for (std::thread& t : threads)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace

const std::array<Pen, 27>& Grafik::Pens()
{
    static const std::array<Pen, 27> pens = [] {
        const Color black{0, 0, 0}, grey60{60, 60, 60}, grey80{80, 80, 80}, blue{21, 81, 147}, pale{225, 225, 255};
        return std::array<Pen, 27>{
            Pen{PenStyle::Solid, 2, black},   Pen{PenStyle::Solid, 5, black},   Pen{PenStyle::Dash, 4, black},
            Pen{PenStyle::DashDot, 5, black}, Pen{PenStyle::Dash, 2, black},    Pen{PenStyle::Dot, 2, black},
            Pen{PenStyle::DashDot, 2, black}, Pen{PenStyle::Solid, 3, grey60},  Pen{PenStyle::Dot, 3, grey60},
            Pen{PenStyle::DashDot, 3, grey60}, Pen{PenStyle::Solid, 4, grey80}, Pen{PenStyle::Dash, 4, grey80},
            Pen{PenStyle::DashDot, 4, grey80}, Pen{PenStyle::Solid, 5, black},  Pen{PenStyle::Dash, 5, black},
            Pen{PenStyle::Dot, 5, black},     Pen{PenStyle::Solid, 1, black},   Pen{PenStyle::Solid, 2, black},
            Pen{PenStyle::Solid, 3, black},   Pen{PenStyle::Solid, 4, black},   Pen{PenStyle::Solid, 5, black},
            Pen{PenStyle::Solid, 6, black},   Pen{PenStyle::Solid, 7, black},   Pen{PenStyle::Solid, 2, blue},
            Pen{PenStyle::Solid, 4, blue},    Pen{PenStyle::Solid, 3, pale},    Pen{PenStyle::Solid, 8, pale}};
    }();
    return pens;
}

platform::Font Grafik::PictureFont(int index)
{
    static const int heights[22] = {34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 56,
                                    60, 64, 68, 72, 32, 30, 28, 26, 24, 22, 20};
    return platform::Font{"Arial", -heights[std::clamp(index, 0, 21)]};
}

bool Grafik::Layout(DC& dc, bool forPicture)
{
    GraphSettings& s = settings;
    s.count = s.xLast - s.xFirst + s.xAxisAfter + s.xAxisBefore - 1;
    if (forPicture || !s.fitToWindow) {
        s.plotLeft = kPictureLeft;
        s.plotTop = kPictureTop;
        s.plotRight = kPictureRight;
        s.plotBottom = kPictureBottom;
    } else {
        const platform::Rect client = GetClientRect();
        s.plotLeft = s.plotTop = 0;
        s.plotRight = client.Width() - 12;
        s.plotBottom = client.Height() - 22;
    }
    s.plotBottom = static_cast<int>(s.plotBottom * s.overallSize);
    s.marginLeft = s.marginRight = static_cast<int>(s.plotRight * 0.03);
    s.marginTop = s.marginBottom = static_cast<int>(s.plotBottom * 0.03);
    if (s.yAxisMin == 0 && s.yAxisMax == 0) {
        AxisLimits limits = NiceLimits(s.yDataMax, s.yDataMin);
        if (s.showSdBand) {
            limits.upper = std::max(limits.upper, std::ceil(s.mean + s.sd));
            limits.lower = std::min(limits.lower, std::floor(s.mean - s.sd));
        }
        s.yAxisMax = limits.upper;
        s.yAxisMin = limits.lower;
    }
    dc.SelectFont(forPicture ? PictureFont(fontIndex) : s.labelFont);
    const platform::Size digits = dc.GetTextExtent("1234567890");
    s.textYOffset = -digits.cy / 2;
    s.marginBottom += s.tickLength + digits.cy + 2;
    const int w = std::max(dc.GetTextExtent(Printed("%6.1f ", s.yAxisMin)).cx,
                           dc.GetTextExtent(Printed("%6.1f ", s.yAxisMax)).cx) + 2;
    s.marginLeft += s.tickLength + w;
    s.plotLeft += s.marginLeft;
    s.plotRight -= s.marginRight;
    s.plotTop += s.marginTop;
    s.plotBottom -= s.marginBottom;

    // Without positions or without a y range there are no scales: only the
    // frame is drawn.
    const double range = s.yAxisMax - s.yAxisMin;
    if (!(s.count > 0) || !(range > 0) || !std::isfinite(range) || !std::isfinite(s.count))
        return false;
    s.yTickStep = NiceTickStep(range);
    s.xLabelStep = s.count <= 300 ? 1 : (s.count <= 1000 ? 10 : 100);
    s.xScale = (s.plotRight - s.plotLeft) / s.count;
    s.yScale = (s.plotBottom - s.plotTop) / range;
    s.yOrigin = s.plotTop + s.yScaleFactor * s.yScale * s.yAxisMax;
    s.plotBottom = ToPixel(s.yOrigin - s.yAxisMin * s.yScale * s.yScaleFactor);
    if (s.yOriginOverride != 0)
        s.yOrigin = s.yOriginOverride;
    s.xLabelEvery = static_cast<int>(std::min(std::ceil(s.count / s.xLabelStep / 10), 2147483647.0));
    return true;
}

void Grafik::MovePen(DC& dc, double x, double y) { dc.MoveTo(Turn(x, y)); }
void Grafik::DrawLineTo(DC& dc, double x, double y) { dc.LineTo(Turn(x, y)); }

void Grafik::DrawRect(DC& dc, double l, double t, double r, double b)
{
    const platform::Point a = Turn(l, t), c = Turn(r, b);
    dc.Rectangle(std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y));
}

void Grafik::DrawEllipse(DC& dc, double l, double t, double r, double b)
{
    const platform::Point a = Turn(l, t), c = Turn(r, b);
    dc.Ellipse(std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y));
}

void Grafik::TextAt(DC& dc, double x, double y, const std::string& text)
{
    platform::Point p = Turn(x, y);
    if (settings.rotated)
        p.y += settings.textYOffset;
    dc.TextOut(p.x, p.y, text);
}

Grafik::SeriesDrawingKey Grafik::DrawingKey(int offset, bool forPicture, std::size_t length) const
{
    const GraphSettings& s = settings;
    SeriesDrawingKey k;
    k.generation = gGraphSeriesGeneration;
    k.length = length;
    k.offset = offset;
    k.forPicture = forPicture;
    k.xFirst = s.xFirst;
    k.xLast = s.xLast;
    k.xScale = s.xScale;
    k.yOrigin = s.yOrigin;
    k.extension = s.extension;
    k.yScale = s.yScale;
    k.yScaleFactor = s.yScaleFactor;
    k.skipValue = s.skipValue;
    k.xAxisBefore = s.xAxisBefore;
    k.xAxisAfter = s.xAxisAfter;
    k.plotLeft = s.plotLeft;
    k.plotRight = s.plotRight;
    k.plotBottom = s.plotBottom;
    k.rotated = s.rotated;
    k.connectMode = s.connectMode;
    k.pointMode = s.pointMode;
    k.markChosen = s.markChosen;
    k.dotSize = s.dotSize;
    k.errorBars = s.errorBars;
    k.skipFlag = s.skipFlag;
    k.missingEqual = s.missingEqual;
    k.missingBelow = s.missingBelow;
    k.missingAbove = s.missingAbove;
    k.highlights = s.highlights;
    return k;
}

Grafik::KeptSeriesDrawing& Grafik::KeptDrawing(int series)
{
    if (keptDrawings.size() < static_cast<std::size_t>(series))
        keptDrawings.resize(static_cast<std::size_t>(series));
    return keptDrawings[static_cast<std::size_t>(series - 1)];
}

// Line and step: runs of drawable values, broken by values missing for
// display; the first value of a run with a missing neighbour is a square.
// Both paths go through the reducer, which draws the same pixels (a step is
// the path through the corner at the previous height); with mark circles
// the line is drawn segment by segment, as the circles sit on it. The
// squares and the reduced runs are kept for the next paint. The
// walk-through cursor is drawn where the pass would draw it: before the
// square of its value, under the line.
bool Grafik::LinesReduced() const
{
    return (settings.connectMode == 0 || settings.connectMode == 2) && !(settings.connectMode == 0 && settings.markChosen);
}

bool Grafik::LinesKept(bool forPicture, int series, int offset, std::size_t length) const
{
    if (static_cast<std::size_t>(series) > keptDrawings.size())
        return false;
    const KeptSeriesDrawing& kept = keptDrawings[static_cast<std::size_t>(series - 1)];
    return kept.linesValid && kept.linesKey == DrawingKey(offset, forPicture, length);
}

// The pass over the values that the reduced drawing comes from: it reads
// the settings and the values only and writes the series' own kept
// drawing, so the series can be passed over side by side.
void Grafik::ReduceLines(bool forPicture, int series, int offset, std::span<const double> v)
{
    const GraphSettings& s = settings;
    const long long length = static_cast<long long>(v.size());
    const long long last = static_cast<long long>(s.xLast);
    const long long first = static_cast<long long>(s.xFirst);
    const long long end = last + s.xAxisBefore + s.xAxisAfter;
    auto missingForDisplay = [&](long long d) { return d < 0 || d >= length || IsMissingForDisplay(v[d]); };
    const bool line = s.connectMode == 0;
    // Only positions whose value index lies in the series and in [xFirst, xLast)
    // can be drawn; outside them no run is open.
    const long long shift = offset + static_cast<long long>(s.xAxisBefore);
    const long long from = std::max(first, std::max(0LL, first) + shift);
    const long long to = std::min(end, std::min(length, last) + shift);
    // The loop runs once per value: what it reads of the settings is held in
    // locals, computed exactly as X, Y, Turn and IsMissingForDisplay do.
    const double plotLeft = s.plotLeft, xScale = s.xScale, yOrigin = s.yOrigin, extension = s.extension,
                 yScale = s.yScale, yScaleFactor = s.yScaleFactor, plotRight = s.plotRight;
    const bool rotated = s.rotated != 0;
    const bool skip = s.skipFlag != 0, skipEqual = s.missingEqual != 0, skipBelow = s.missingBelow != 0,
               skipAbove = s.missingAbove != 0;
    const double skipValue = s.skipValue;
    auto hidden = [=](double value) {
        if (IsMissing(value))
            return true;
        if (!skip)
            return false;
        return (skipEqual && value == skipValue) || (skipBelow && value < skipValue) || (skipAbove && value > skipValue);
    };
    auto turn = [=](double x, double y) {
        if (rotated)
            return platform::Point{ToPixel(plotRight - y), ToPixel(x)};
        return platform::Point{ToPixel(x), ToPixel(y)};
    };
    const double* values = v.data();
    KeptSeriesDrawing& kept = keptDrawings[static_cast<std::size_t>(series - 1)];
    kept.linesValid = false;
    kept.runStartSquares.clear();
    LineReducer& reducer = kept.lines;
    reducer.Clear();
    bool inRun = false;
    platform::Point previous{};  // the device point of the value before
    for (long long i = from; i < to; ++i) {
        const long long d = i - shift;
        const double value = values[d];
        if (hidden(value)) {
            if (inRun)
                reducer.Break();
            inRun = false;
            continue;
        }
        const double x = plotLeft + static_cast<double>(i - first) * xScale;
        const double y = yOrigin - value * extension * yScale * yScaleFactor;
        if (!inRun) {
            const long long neighbour = d == last - 1 ? d - 1 : d + 1;
            if (missingForDisplay(neighbour)) {
                const double square = s.dotSize;
                kept.runStartSquares.push_back({d, {x - square, y - square, x + square, y + square}});
            }
            previous = turn(x, y);
            reducer.Add(previous);
            inRun = true;
        } else {
            const platform::Point p = turn(x, y);
            // The step's corner: this position at the height before, which
            // turned is the x of the point before and this y.
            if (!line)
                reducer.Add(rotated ? platform::Point{previous.x, p.y} : platform::Point{p.x, previous.y});
            reducer.Add(p);
            previous = p;
        }
    }
    reducer.Finish();
    kept.linesKey = DrawingKey(offset, forPicture, v.size());
    kept.linesValid = true;
}

void Grafik::DrawLines(DC& dc, bool forPicture, int series, int offset, std::span<const double> v)
{
    const GraphSettings& s = settings;
    const long long length = static_cast<long long>(v.size());
    const long long last = static_cast<long long>(s.xLast);
    const long long first = static_cast<long long>(s.xFirst);
    const long long end = last + s.xAxisBefore + s.xAxisAfter;
    auto missingForDisplay = [&](long long d) { return d < 0 || d >= length || IsMissingForDisplay(v[d]); };
    const bool cursor = !forPicture && walkThrough;
    const long long shift = offset + static_cast<long long>(s.xAxisBefore);
    const long long from = std::max(first, std::max(0LL, first) + shift);
    const long long to = std::min(end, std::min(length, last) + shift);
    const double* values = v.data();
    KeptSeriesDrawing& kept = KeptDrawing(series);
    if (LinesReduced()) {
        if (!LinesKept(forPicture, series, offset, v.size()))
            ReduceLines(forPicture, series, offset, v);
        const long long cursorAt = cursorPos;
        const long long cursorIndex = cursorAt + shift;
        const bool cursorShown =
            cursor && cursorIndex >= from && cursorIndex < to && !IsMissingForDisplay(values[cursorAt]);
        bool cursorDrawn = false;
        auto drawCursor = [&] {
            DrawCursor(dc, X(static_cast<double>(cursorIndex - first)), Y(values[cursorAt]), cursorIndex - first,
                       values[cursorAt]);
            cursorDrawn = true;
        };
        for (const auto& [d, square] : kept.runStartSquares) {
            if (cursorShown && !cursorDrawn && d >= cursorAt)
                drawCursor();
            const auto& [l, t, r, b] = square;
            DrawRect(dc, l, t, r, b);
        }
        if (cursorShown && !cursorDrawn)
            drawCursor();
        kept.lines.Draw(dc);
        return;
    }
    // Mark circles: each segment, then the circle on its end.
    bool inRun = false;
    for (long long i = from; i < to; ++i) {
        const long long d = i - shift;
        const double value = values[d];
        if (IsMissingForDisplay(value)) {
            inRun = false;
            continue;
        }
        const double x = X(static_cast<double>(i - first)), y = Y(value);
        if (cursor && d == cursorPos)
            DrawCursor(dc, x, y, i - first, value);
        if (!inRun) {
            const long long neighbour = d == last - 1 ? d - 1 : d + 1;
            if (missingForDisplay(neighbour)) {
                const double square = s.dotSize;
                DrawRect(dc, x - square, y - square, x + square, y + square);
            }
            MovePen(dc, x, y);
            inRun = true;
        } else {
            DrawLineTo(dc, x, y);
        }
        if (d < static_cast<long long>(gGraphMarks.size()) && !IsMissing(gGraphMarks[d])) {
            if (forPicture)
                DrawEllipse(dc, x - 3.0 * s.dotSize, y - 2.0 * s.dotSize, x + 3.0 * s.dotSize, y + 2.0 * s.dotSize);
            else
                DrawEllipse(dc, x - s.dotSize, y - s.dotSize, x + s.dotSize, y + s.dotSize);
            MovePen(dc, x, y);
        }
    }
}

// The same steps as the mark-circle drawing of DrawLines without the
// walk-through cursor, from copies of the settings, the values and the
// marks: the line is made after the paint that hands it over.
class Grafik::MarkedLineMaker {
public:
    // values: a copy of the series' values, which the maker shares.
    MarkedLineMaker(std::shared_ptr<const GraphSettings> settings, bool forPicture, int offset,
                    std::shared_ptr<const double[]> copy, std::span<const double> values,
                    std::shared_ptr<const Series> marks)
        : settings_(std::move(settings)), copy_(std::move(copy)), values_(values), marks_(std::move(marks))
    {
        const GraphSettings& s = *settings_;
        length_ = static_cast<long long>(values_.size());
        last_ = static_cast<long long>(s.xLast);
        first_ = static_cast<long long>(s.xFirst);
        const long long end = last_ + s.xAxisBefore + s.xAxisAfter;
        shift_ = offset + static_cast<long long>(s.xAxisBefore);
        from_ = std::max(first_, std::max(0LL, first_) + shift_);
        to_ = std::min(end, std::min(length_, last_) + shift_);
        hx_ = forPicture ? 3.0 * s.dotSize : s.dotSize;
        hy_ = forPicture ? 2.0 * s.dotSize : s.dotSize;
        next_ = from_;
    }

    // Where the line leaves the context's pen: on its last value drawn.
    std::optional<platform::Point> End() const
    {
        for (long long i = to_; i-- > from_;) {
            const double value = values_[static_cast<std::size_t>(i - shift_)];
            if (!IsMissingForDisplay(*settings_, value))
                return Turn(*settings_, X(*settings_, static_cast<double>(i - first_)), Y(*settings_, value));
        }
        return std::nullopt;
    }

    bool Grow(MarkedLine& line, const std::function<bool()>& enough)
    {
        // The picture's slices ask `enough` every few calls.
        constexpr long long kStep = 64;
        const GraphSettings& s = *settings_;
        if (next_ == from_)
            line.Reserve(static_cast<std::size_t>(std::max(to_ - from_, 0LL)));
        const long long marks = static_cast<long long>(marks_->size());
        auto missingForDisplay = [&](long long d) {
            return d < 0 || d >= length_ || IsMissingForDisplay(s, values_[static_cast<std::size_t>(d)]);
        };
        // The corners DrawRect and DrawEllipse hand to the context.
        auto corners = [&s](double l, double t, double r, double b) {
            const platform::Point a = Turn(s, l, t), c = Turn(s, r, b);
            return platform::Rect{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
        };
        while (next_ < to_) {
            const long long stop = std::min(to_, next_ + kStep);
            for (long long i = next_; i < stop; ++i) {
                const long long d = i - shift_;
                const double value = values_[static_cast<std::size_t>(d)];
                if (IsMissingForDisplay(s, value)) {
                    inRun_ = false;
                    continue;
                }
                const double x = X(s, static_cast<double>(i - first_)), y = Y(s, value);
                platform::Rect square, circle;
                bool squared = false;
                if (!inRun_) {
                    const long long neighbour = d == last_ - 1 ? d - 1 : d + 1;
                    if (missingForDisplay(neighbour)) {
                        const double half = s.dotSize;
                        square = corners(x - half, y - half, x + half, y + half);
                        squared = true;
                    }
                }
                const bool marked = d < marks && !IsMissing((*marks_)[static_cast<std::size_t>(d)]);
                if (marked)
                    circle = corners(x - hx_, y - hy_, x + hx_, y + hy_);
                line.Add(Turn(s, x, y), !inRun_, squared ? &square : nullptr, marked ? &circle : nullptr);
                inRun_ = true;
            }
            next_ = stop;
            if (next_ < to_ && enough && enough())
                return false;
        }
        copy_.reset();
        values_ = {};
        return true;
    }

private:
    std::shared_ptr<const GraphSettings> settings_;
    std::shared_ptr<const double[]> copy_;
    std::span<const double> values_;
    std::shared_ptr<const Series> marks_;
    long long length_ = 0, last_ = 0, first_ = 0, shift_ = 0, from_ = 0, to_ = 0;
    double hx_ = 0, hy_ = 0;
    long long next_ = 0;
    bool inRun_ = false;
};

// Verticals, dots and circles. A vertical line runs from the value to the
// base; in one pixel column only the highest and the lowest of them show,
// and a figure drawn again at the same place hides the earlier one, so both
// are thinned out before drawing (the same pixels; turned pictures draw
// every value). Verticals with figures cover each other value by value:
// there a value whose vertical and figure are drawn again later at the same
// place leaves no trace, and only the last such pair of each place is
// drawn. What is thinned out is kept for the next paint.
void Grafik::DrawPoints(DC& dc, bool forPicture, int series, int offset, std::span<const double> v)
{
    const GraphSettings& s = settings;
    const long long length = static_cast<long long>(v.size());
    const long long last = static_cast<long long>(s.xLast);
    const long long first = static_cast<long long>(s.xFirst);
    const long long end = last + s.xAxisBefore + s.xAxisAfter;
    const bool highlights = (s.connectMode == 1 || s.pointMode == 1 || s.pointMode == 2) &&
                            std::any_of(s.highlights.begin(), s.highlights.end(), [](int h) { return h != -1; });
    const double hx = forPicture ? 3.0 * s.dotSize : s.dotSize;
    const double hy = forPicture ? 2.0 * s.dotSize : s.dotSize;
    const double base = std::min(s.yOrigin, static_cast<double>(s.plotBottom + 1));
    const bool verticals = s.connectMode == 1;
    const bool figures = s.pointMode == 1 || s.pointMode == 2;
    const bool interleaved = verticals && figures;
    // Highlights drawn between the pairs keep the value-by-value drawing.
    const bool pairs = !s.rotated && !s.errorBars && interleaved && !highlights;
    const bool thin = (!s.rotated && !s.errorBars && !interleaved) || pairs;
    if (!verticals && !figures)
        return;  // highlights come only with verticals or figures
    KeptSeriesDrawing& kept = KeptDrawing(series);
    const SeriesDrawingKey key = DrawingKey(offset, forPicture, v.size());
    std::vector<VerticalColumn>& columns = kept.columns;
    std::vector<std::pair<double, double>>& marked = kept.marked;
    if (!(thin && kept.pointsValid && kept.pointsKey == key)) {
        kept.pointsValid = false;
        columns.clear();
        marked.clear();
        kept.figures.clear();
        figureReducer.Clear();
        // Only positions whose value index lies in the series and in [xFirst, xLast) are drawn.
        const long long shift = offset + static_cast<long long>(s.xAxisBefore);
        const long long from = std::max(first, std::max(0LL, first) + shift);
        const long long to = std::min(end, std::min(length, last) + shift);
        for (long long i = from; i < to; ++i) {
            const long long d = i - shift;
            if (IsMissingForDisplay(v[static_cast<std::size_t>(d)]))
                continue;
            const double x = X(static_cast<double>(i - first)), y = Y(v[d]);
            if (pairs) {
                figureReducer.Add({ToPixel(x), ToPixel(y)});
                continue;
            }
            if (verticals) {
                if (thin) {
                    const int px = ToPixel(x), py = ToPixel(y);
                    if (!columns.empty() && columns.back().x == px) {
                        columns.back().top = std::min(columns.back().top, py);
                        columns.back().bottom = std::max(columns.back().bottom, py);
                    } else {
                        columns.push_back({px, py, py});
                    }
                } else {
                    MovePen(dc, x, y);
                    DrawLineTo(dc, x, base);
                }
            }
            if (figures) {
                if (thin) {
                    figureReducer.Add({ToPixel(x), ToPixel(y)});
                } else {
                    if (s.pointMode == 1)
                        DrawRect(dc, x - hx, y - hy, x + hx, y + hy);
                    else
                        DrawEllipse(dc, x - hx, y - hy, x + hx, y + hy);
                    if (s.pointMode == 1 && s.errorBars)
                        DrawErrorBars(dc, forPicture, d, x, v[d]);
                }
            }
            if (highlights && std::find(s.highlights.begin(), s.highlights.end(), static_cast<int>(d + 1)) !=
                                  s.highlights.end()) {
                if (thin) {
                    marked.push_back({x, Y0(v[d])});
                } else {
                    const Pen previous = dc.SelectPen(kMarkPen);
                    MovePen(dc, x, Y0(v[d]) - 8);
                    DrawLineTo(dc, x, Y0(v[d]) + 8);
                    dc.SelectPen(previous);
                }
            }
        }
        if (figures && thin)
            kept.figures = figureReducer.Reduce();
        if (thin) {
            kept.pointsKey = key;
            kept.pointsValid = true;
        }
    }
    const int baseRow = ToPixel(base);
    if (pairs) {
        const int ix = static_cast<int>(hx), iy = static_cast<int>(hy);
        for (const platform::Point& p : kept.figures) {
            dc.MoveTo(p.x, p.y);
            dc.LineTo(p.x, baseRow);
            if (s.pointMode == 1)
                dc.Rectangle(p.x - ix, p.y - iy, p.x + ix, p.y + iy);
            else
                dc.Ellipse(p.x - ix, p.y - iy, p.x + ix, p.y + iy);
        }
        return;
    }
    for (const VerticalColumn& c : columns) {
        dc.MoveTo(c.x, c.top);
        dc.LineTo(c.x, baseRow);
        if (c.bottom != c.top) {
            dc.MoveTo(c.x, c.bottom);
            dc.LineTo(c.x, baseRow);
        }
    }
    for (const platform::Point& p : kept.figures) {
        const int ix = static_cast<int>(hx), iy = static_cast<int>(hy);
        if (s.pointMode == 1)
            dc.Rectangle(p.x - ix, p.y - iy, p.x + ix, p.y + iy);
        else
            dc.Ellipse(p.x - ix, p.y - iy, p.x + ix, p.y + iy);
    }
    // Highlights lie on top of the figures.
    const Pen previous = dc.SelectPen(kMarkPen);
    for (const auto& [x, y] : marked) {
        MovePen(dc, x, y - 8);
        DrawLineTo(dc, x, y + 8);
    }
    dc.SelectPen(previous);
}

void Grafik::DrawSeries(DC& dc, bool forPicture)
{
    GraphSettings& s = settings;
    const int drawn = s.errorBars ? 1 : s.seriesCount;
    // Where each series lies in gGraphSeries, found in one pass; the series
    // are drawn from there, and only the last one drawn is copied into the
    // drawn series, which holds it after the paint.
    static const std::vector<SeriesStretch> kNone;
    const std::vector<SeriesStretch>& stretches =
        s.seriesCount > 1 || gGraphDrawnSeriesNumber != 1 ? KeptStretches() : kNone;
    auto seriesValues = [&](int k) -> std::span<const double> {
        if (gGraphDrawnSeriesNumber == k)
            return gGraphDrawnSeries;
        if (static_cast<std::size_t>(k) > stretches.size())
            return {};
        const SeriesStretch& st = stretches[static_cast<std::size_t>(k - 1)];
        return std::span<const double>(gGraphSeries.data() + st.begin, st.end - st.begin);
    };
    // Shorter series are centred under the longest.
    std::vector<int> offsets(static_cast<std::size_t>(std::max(s.seriesCount, 1)), 0);
    if (s.centerMultiSeries && s.seriesCount > 1) {
        std::vector<std::size_t> lengths(static_cast<std::size_t>(s.seriesCount), 0);
        for (int k = 1; k <= s.seriesCount; ++k)
            lengths[static_cast<std::size_t>(k - 1)] = seriesValues(k).size();
        const std::size_t longest = *std::max_element(lengths.begin(), lengths.end());
        for (int k = 0; k < s.seriesCount; ++k)
            offsets[k] = static_cast<int>((longest - lengths[k]) / 2);
    }
    // The reduced lines of the series not kept yet are made side by side:
    // each pass reads the values and writes its own series' kept drawing.
    if (LinesReduced() && drawn > 1) {
        KeptDrawing(drawn);  // every series has its place before the passes start
        std::vector<int> stale;
        std::size_t values = 0;
        for (int k = 1; k <= drawn; ++k) {
            const std::size_t n = seriesValues(k).size();
            if (!LinesKept(forPicture, k, offsets[k - 1], n)) {
                stale.push_back(k);
                values += n;
            }
        }
        if (stale.size() > 1 && values >= kValuesWorthWorkers)
            RunSideBySide(stale.size(), [&](std::size_t i) {
                const int k = stale[i];
                ReduceLines(forPicture, k, offsets[k - 1], seriesValues(k));
            });
    }
    const Pen screenPen = dc.GetPen();
    auto penOf = [&](int k) {
        if (s.seriesCount >= 2)
            return Pens()[(k - 1) % 16];
        return forPicture ? Pens()[lineSizePen] : screenPen;
    };
    // Each line with mark circles goes to the context as one figure, made
    // from a copy of its values after the paint, a few values at a time,
    // with the circles drawn over later by the same ones left out.
    std::shared_ptr<MarkedLines> markedLines;
    if (s.connectMode == 0 && s.markChosen && !(!forPicture && walkThrough) && drawn >= 1) {
        const auto kept = std::make_shared<const GraphSettings>(s);
        const auto marks = std::make_shared<const Series>(gGraphMarks);
        std::vector<std::shared_ptr<MarkedLineMaker>> makers(static_cast<std::size_t>(drawn));
        std::vector<std::optional<platform::Point>> ends(makers.size());
        // The values are copied side by side into one block, which huge
        // pages make quick to fill.
        std::vector<std::size_t> starts(makers.size() + 1, 0);
        for (std::size_t i = 0; i < makers.size(); ++i)
            starts[i + 1] = starts[i] + seriesValues(static_cast<int>(i) + 1).size();
        const std::size_t values = starts.back();
        std::shared_ptr<double[]> copy(new double[std::max<std::size_t>(values, 1)]);
        PreferHugePages(copy.get(), values * sizeof(double));
        auto make = [&](std::size_t i) {
            const std::span<const double> from = seriesValues(static_cast<int>(i) + 1);
            std::copy(from.begin(), from.end(), copy.get() + starts[i]);
            makers[i] = std::make_shared<MarkedLineMaker>(kept, forPicture, offsets[i], copy,
                                                          std::span<const double>(copy.get() + starts[i], from.size()),
                                                          marks);
        };
        if (values >= kValuesWorthWorkers && makers.size() > 1)
            RunSideBySide(makers.size(), make);
        else
            for (std::size_t i = 0; i < makers.size(); ++i)
                make(i);
        std::vector<MarkedLineSource> sources;
        std::vector<platform::DrawState> states;
        for (std::size_t i = 0; i < makers.size(); ++i) {
            ends[i] = makers[i]->End();
            sources.push_back([maker = makers[i]](MarkedLine& line, const std::function<bool()>& enough) {
                return maker->Grow(line, enough);
            });
            // The states the lines are drawn in below: only the pen changes
            // from one series to the next.
            states.push_back(dc.State());
            states.back().pen = penOf(static_cast<int>(i) + 1);
        }
        markedLines = std::make_shared<MarkedLines>(std::move(sources), std::move(ends), std::move(states));
    }
    for (int k = 1; k <= drawn; ++k) {
        dc.SelectPen(penOf(k));
        const int offset = offsets[k - 1];
        const std::span<const double> values = seriesValues(k);
        if (markedLines)
            dc.DrawFigure(markedLines->Figure(static_cast<std::size_t>(k - 1)));
        else if (s.connectMode == 0 || s.connectMode == 2)
            DrawLines(dc, forPicture, k, offset, values);
        if (s.errorBars) {
            gGraphMarks.clear();
            ExtractSeries(2, gGraphMarks);
        }
        DrawPoints(dc, forPicture, k, offset, values);
    }
    if (drawn >= 1 && gGraphDrawnSeriesNumber != drawn) {
        Series last(seriesValues(drawn).begin(), seriesValues(drawn).end());
        gGraphDrawnSeries.swap(last);
        gGraphDrawnSeriesNumber = drawn;
    }
    dc.SelectPen(screenPen);
}

void Grafik::DrawRotatedLabel(DC& dc, double x, const std::string& text, bool onScreen)
{
    const GraphSettings& s = settings;
    platform::Font font = dc.GetFont();
    // Any typed angle turns the text as its remainder by a full turn does.
    font.escapement = SaturatedTo<int>(std::fmod(s.labelAngle, 360.0) * 10);
    const platform::Font previous = dc.SelectFont(font);
    const unsigned align = dc.SetTextAlign((s.labelAngle <= 180 ? TextAlign::kRight : TextAlign::kLeft) |
                                           TextAlign::kTop);
    const platform::BkMode mode = dc.SetBkMode(platform::BkMode::Transparent);
    const double width = dc.GetTextExtent(text).cx;
    TextAt(dc, x - width / 2, s.plotBottom + s.tickLength + (onScreen ? 1 : 10), text);
    dc.SetBkMode(mode);
    dc.SetTextAlign(align);
    dc.SelectFont(previous);
}

void Grafik::DrawAxes(DC& dc, bool labelsPresent, int labelCount, bool onScreen)
{
    GraphSettings& s = settings;
    // Clear what the series drew above and below the plot.
    const int g = onScreen ? 2 : lineSizePen / 6;
    dc.SelectPen(kWhitePen);
    dc.SelectBrush(platform::Brush::SolidColor(Color{255, 255, 255}));
    DrawRect(dc, s.plotLeft - 1, 0, s.plotRight + 1, s.plotTop - g);
    DrawRect(dc, s.plotLeft - 5, s.plotBottom + g, s.plotRight + 5, s.plotBottom + 500);
    if (onScreen) {
        dc.SelectPen(Pen{});
        dc.SelectFont(platform::Font{"Arial", -static_cast<int>(fontIndex < 15 ? 11 + 1.4 * fontIndex : 11)});
        s.textYOffset = -dc.GetTextExtent("1234567890").cy / 2;
    } else {
        dc.SelectFont(PictureFont(fontIndex));
        s.textYOffset = 3 - fontLabelOffset;
        dc.SelectPen(Pens()[lineSizePen]);
    }

    DrawSelectedSections(dc);
    if (onScreen)
        dc.SelectPen(Pen{});
    else
        dc.SelectPen(Pens()[lineSizePen]);
    if (s.yDataMin <= 0 || std::floor(s.yAxisMin) <= 0) {
        MovePen(dc, s.plotLeft - s.tickLength, s.yOrigin);
        DrawLineTo(dc, s.plotRight, s.yOrigin);
    }

    auto label = [&](long long index) {
        if (index < 0 || index >= labelCount)
            return std::string(" ");
        return " " + gGraphAxisLabels[static_cast<std::size_t>(index)];
    };
    if (s.showXAxis) {
        dc.SetTextAlign((s.rotated ? TextAlign::kRight : TextAlign::kCenter) | TextAlign::kTop);
        const double t0 = s.gridLines ? s.plotTop : s.plotBottom;
        const double minorStep = s.xScale * s.xLabelStep;
        // Minor ticks closer together than a few pixels (a long series) no
        // longer mark anything and would fill the axis with a black band:
        // they are left out, the labelled ticks stay. Otherwise a tick on
        // the same pixels as the one before (the same pixel x, as both ends
        // lie at fixed heights) adds nothing and is left out.
        if (platform::TicksStandApart(minorStep)) {
            int previousColumn = 0;
            bool anyTick = false;
            for (double x = s.plotLeft - s.xScale; x < s.plotRight; x += minorStep)
                if (x >= s.plotLeft) {
                    const int column = ToPixel(x);
                    if (anyTick && column == previousColumn)
                        continue;
                    MovePen(dc, x, t0);
                    DrawLineTo(dc, x, s.plotBottom + s.tickLength / 2);
                    previousColumn = column;
                    anyTick = true;
                }
        }
        const double labelStep = minorStep * s.xLabelEvery;
        if (labelStep > 0) {
            double x = s.plotLeft - s.xScale;
            for (long long i = 1;; ++i) {
                x += labelStep;
                if (i == 1 && s.xStartsAtZero)
                    x += minorStep;
                if (!(x < s.plotRight))
                    break;
                MovePen(dc, x, t0);
                DrawLineTo(dc, x, s.plotBottom + s.tickLength);
                const long long q = i * s.xLabelEvery * static_cast<long long>(s.xLabelStep) +
                                    static_cast<long long>(s.xFirst);
                std::string text;
                if (labelsPresent)
                    text = label(q - 1);
                else if (q >= 0)
                    text = " " + std::to_string(q) + " ";
                if (s.labelAngle != 0)
                    DrawRotatedLabel(dc, x, text, onScreen);
                else
                    TextAt(dc, x, s.plotBottom + s.tickLength + 1, text);
            }
        }
        if (s.xAxisBefore != 0)
            s.showFirstX = 0;
        if (s.showFirstX) {
            const std::string text = labelsPresent ? (s.xStartsAtZero ? std::string(" ") : label(0))
                                                   : " " + std::to_string(s.xStartsAtZero ? 0 : 1) + " ";
            TextAt(dc, s.plotLeft, s.plotBottom + s.tickLength + 1, text);
        }
        if (s.showLastX) {
            const long long e = static_cast<long long>(gGraphDrawnSeries.size()) - (s.xStartsAtZero ? 1 : 0);
            const std::string text = labelsPresent ? label(e - 1) : " " + std::to_string(e) + " ";
            TextAt(dc, s.plotRight, s.plotBottom + s.tickLength + 1, text);
        }
    }

    if (s.showYAxis) {
        dc.SetTextAlign(s.rotated ? (TextAlign::kRight | TextAlign::kBottom) : (TextAlign::kRight | TextAlign::kTop));
        const bool german = s.germanNumbers != 0;
        const double textX = s.plotLeft - s.tickLength + 1;
        const double shortEnd = s.gridLines ? s.plotRight : s.plotLeft;
        auto tickAt = [&](double y) {
            MovePen(dc, s.plotLeft - s.tickLength, y);
            DrawLineTo(dc, s.plotLeft, y);
            if (s.plotTop < y && y < s.plotBottom) {
                MovePen(dc, s.plotLeft - s.tickLength / 2, y);
                DrawLineTo(dc, shortEnd, y);
            }
        };
        TickRhythm rhythm;
        rhythm.inclusiveEnds = true;
        int lastDecimals = 0;
        for (const AxisTick& tick : EnumerateTicks(s.yAxisMin, s.yAxisMax, s.yTickStep, rhythm)) {
            const double y = Y0(tick.value);
            int decimals = 0;
            const std::string text = YTickLabel(tick.value, s.yTickStep, s.extension, german, &decimals);
            if (tick.number > 0 && decimals > 0)
                lastDecimals = decimals;
            const bool belowTop = tick.number < 0 || tick.value < s.yAxisMax - s.yTickStep * 1e-9;
            const int row = ToPixel(y);  // the pixel row the label is drawn at
            if (row >= s.plotTop && row <= s.plotBottom && belowTop)
                TextAt(dc, textX, y + s.textYOffset, text);
            tickAt(y);
        }
        if (s.showLastY) {
            const double y = Y0(s.yAxisMax);
            TextAt(dc, textX, y + s.textYOffset, YEndLabel(s.yAxisMax, s.extension, lastDecimals, german));
            tickAt(y);
        }
        if (s.showFirstY) {
            const double y = Y0(s.yAxisMin);
            TextAt(dc, textX, y + s.textYOffset, YTickLabel(s.yAxisMin, s.yTickStep, s.extension, german));
            tickAt(y);
        }
    }
    DrawMarkBoxes(dc, onScreen);
}

void Grafik::Draw(DC& dc, bool forPicture)
{
    struct DrawingEnds {
        Grafik& graph;
        bool outermost;
        ~DrawingEnds()
        {
            if (!outermost)
                return;
            graph.drawing = false;
            if (graph.paintWaiting && graph.IsCreated())
                graph.Invalidate();
        }
    } ends{*this, !drawing};
    if (ends.outermost)
        paintWaiting = false;
    drawing = true;
    GraphSettings& s = settings;
    const bool scaled = Layout(dc, forPicture);
    const Pen framePen = forPicture ? Pens()[lineSizePen] : dc.GetPen();
    const Pen previous = dc.SelectPen(framePen);
    DrawRect(dc, s.plotLeft - 1, s.plotTop - 1, s.plotRight + 1, s.plotBottom + 1);
    dc.SelectPen(previous);
    if (!scaled)
        return;
    const double n = static_cast<double>(gGraphDrawnSeries.size());
    DrawSectionMeans(dc, forPicture);
    if (s.showSdBand) {
        const Pen p = dc.SelectPen(kMarkPen);
        const platform::Brush b = dc.SelectBrush(forPicture ? kPictureSectionBrush : kSectionBrush);
        DrawRect(dc, s.plotLeft, Y(s.mean + s.sd), X(n), Y(s.mean - s.sd));
        MovePen(dc, s.plotLeft, Y(s.mean + s.sd));
        DrawLineTo(dc, X(n), Y(s.mean + s.sd));
        MovePen(dc, s.plotLeft, Y(s.mean - s.sd));
        DrawLineTo(dc, X(n), Y(s.mean - s.sd));
        dc.SelectBrush(b);
        dc.SelectPen(p);
    }
    if (s.showMeanLine) {
        const Pen p = dc.SelectPen(kMarkPen);
        MovePen(dc, s.plotLeft, Y(s.mean));
        DrawLineTo(dc, X(n), Y(s.mean));
        dc.SelectPen(p);
    }
    DrawSmoothing(dc);
    const std::size_t labelCount = gGraphAxisLabels.size();
    const int labels = static_cast<int>(std::min<std::size_t>(labelCount, 2147483647));
    DrawSeries(dc, forPicture);
    if (forPicture) {
        DrawSlopeOverlay(dc);
        DrawMarks(dc);
        DrawAxes(dc, labelCount > 0, labels, false);
        return;
    }
    DrawAxes(dc, labelCount > 0, labels, true);
    if (s.showSummary) {
        char text[400];
        std::snprintf(text, sizeof text, "min= %f max= %f am= %f sd= %f", s.yDataMin, s.yDataMax, s.mean, s.sd);
        dc.SetTextAlign(TextAlign::kLeft | TextAlign::kTop);
        TextAt(dc, s.plotLeft, s.plotBottom + 40, text);
    }
    DrawMarks(dc);
    DrawSlopeOverlay(dc);
}

void Grafik::Paint(DC& dc, bool, const platform::Rect&)
{
    if (drawing) {
        paintWaiting = true;
        return;
    }
    ReadSizeBoxes();
    if (!hasData)
        return;
    // Nothing left to draw: the frame closes once this paint is over.
    if (gGraphDrawnSeries.size() < 2) {
        if (SeriesFrame* frame = FrameOfGraph(this))
            frame->CloseLater();
        return;
    }
    Draw(dc, false);
}

void Grafik::DrawToDC(DC& dc)
{
    if (!hasData || gGraphDrawnSeries.empty())
        return;
    Draw(dc, true);
}
