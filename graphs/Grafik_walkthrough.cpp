// Walk-through mode of the time-series graph: the cursor keys, marks and
// the sections between them (means and bands, selection by mouse clicks),
// the smoothing overlay, and the error-bar toggle.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphs/Grafik.h"
#include "graphs/axis_scale.h"
#include "graphs/series_summary.h"
#include "numeric/checked_integer.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/missing_value.h"
#include "platform/control_bar.h"
#include "platform/draw/device_context.h"
#include "platform/messages.h"

namespace {

const platform::Pen kOverlayPen{platform::PenStyle::Solid, 8, platform::Color{180, 180, 180}};
const platform::Brush kSectionBrush = platform::Brush::SolidColor(platform::Color{170, 170, 170});
const platform::Brush kPictureSectionBrush = platform::Brush::SolidColor(platform::Color{160, 160, 160});

}  // namespace

// The commands change members and ask for a repaint; the drawing methods below read those members,
// so nothing is drawn or summarized from a command itself.
void Grafik::RegisterWalkThroughCommands()
{
    auto& t = Responses();
    using platform::CommandEnabler;
    t.Command(11239, [this] {
        // The cursor returns to position 0 on entering and on leaving; the marks and selected
        // sections stay. SetFocus below brings the keys to this window.
        cursorPos = 0;
        walkThrough = !walkThrough;
        Invalidate(true);
        SetFocus();
    });
    t.Enabler(11239, [this](CommandEnabler& ce) { ce.SetCheck(walkThrough != 0); });
    t.Command(11240, [this] {
        // A slot holding -1 is free. When none is left the new mark is dropped; a position may be
        // marked twice, which SortedMarks evens out.
        auto free = std::find(sectionMarks.begin(), sectionMarks.end(), -1);
        if (free != sectionMarks.end())
            *free = cursorPos;
        Invalidate(true);
    });
    t.Command(11244, [this] {
        // Clears one slot only, so a position marked twice needs the command twice.
        auto mark = std::find(sectionMarks.begin(), sectionMarks.end(), cursorPos);
        if (mark != sectionMarks.end())
            *mark = -1;
        Invalidate(true);
    });
    t.Command(11245, [this] {
        sectionMeans = 0;
        Invalidate(true);
    });
    t.Command(11242, [this] {
        sectionMeans = 1;
        Invalidate(true);
    });
    t.OnKeyDown([this](unsigned key, unsigned, unsigned) { EvKeyDown(key); });
    t.OnMouse(platform::MouseMessage::LButtonDown,
              [this](unsigned, platform::Point p) { EvMouseSection(p, true); });
    t.OnMouse(platform::MouseMessage::RButtonDown,
              [this](unsigned, platform::Point p) { EvMouseSection(p, false); });

    // Smoothing.
    t.Command(11209, [this] {
        smoothOn = 0;
        Invalidate(true);
    });
    t.Enabler(11209, [this](CommandEnabler& ce) { ce.SetCheck(smoothOn == 0); });
    const std::pair<int, int> types[] = {{11232, 1}, {11230, 0}};
    for (auto [id, curve] : types) {
        // The init-capture copies the structured binding, which C++17 lambdas cannot capture by
        // name.
        t.Command(id, [this, curve = curve] {
            smoothCurve = curve;
            Invalidate(true);
        });
        t.Enabler(id, [this, curve = curve](CommandEnabler& ce) { ce.SetCheck(smoothCurve == curve); });
    }
    const std::pair<int, int> statistics[] = {{11234, 1}, {11236, 2}};
    for (auto [id, type] : statistics) {
        t.Command(id, [this, type = type] {
            smoothType = type;
            Invalidate(true);
        });
        t.Enabler(id, [this, type = type](CommandEnabler& ce) { ce.SetCheck(smoothType == type); });
    }
    const int widthIds[10] = {11211, 11213, 11214, 11216, 11218, 11220, 11221, 11222, 11224, 11227};
    for (int i = 0; i < 10; ++i) {
        const int width = 10 * (i + 1);
        t.Command(widthIds[i], [this, width] {
            // The width must fit the series that is drawn.
            if (static_cast<long long>(gGraphDrawnSeries.size()) > width + 2) {
                // Width 50 needs at least 53 drawn values; with 52 the command does nothing and
                // the former smoothing stays.
                smoothOn = 1;
                smoothWidth = width;
                Invalidate(true);
            }
        });
        t.Enabler(widthIds[i], [this, width](CommandEnabler& ce) { ce.SetCheck(smoothOn && smoothWidth == width); });
    }

    // Error bars: the second of two series drawn as bars around the first.
    t.Command(8001, [this] {
        settings.pointMode = 1;
        // Without exactly two series there is no second one to draw as bars, so the toggle is
        // ignored.
        if (settings.seriesCount == 2) {
            settings.errorBars = !settings.errorBars;
            Invalidate(true);
        }
    });
    t.Enabler(8001, [this](CommandEnabler& ce) { ce.SetCheck(settings.errorBars != 0); });
}

void Grafik::EvKeyDown(unsigned key)
{
    // The cursor counts series positions like the marks, not positions in the plot, so the limits
    // are shifted by xFirst.
    const double n = settings.count, f = settings.xFirst;
    switch (key) {
    // Page Up moves only when the cursor stays right of the first position: with xFirst 100, 151
    // goes to 101 and 150 stays.
    case platform::VK_PRIOR:
        if (cursorPos > f + 50)
            cursorPos -= 50;
        break;
    case platform::VK_NEXT:
        if (n + f > cursorPos + 48)
            cursorPos += 50;
        break;
    case platform::VK_END: cursorPos = SaturatedTo<int>(n + f); break;
    case platform::VK_HOME: cursorPos = SaturatedTo<int>(f); break;
    case platform::VK_LEFT:
        if (cursorPos > f - 1)
            cursorPos -= 1;
        break;
    case platform::VK_RIGHT:
        if (n - 2 + f > cursorPos)
            cursorPos += 1;
        break;
    default: return;
    }
    Invalidate(true);
}

void Grafik::EvMouseSection(platform::Point p, bool select)
{
    // xScale is a divisor below; the negated test also turns away a NaN scale.
    if (!walkThrough || !(settings.xScale > 0))
        return;
    // Mouse positions are in the visible part; the drawing scrolls.
    const double x = p.x + GetScrollPosition().x * 20.0;
    // One scroll unit is 20 drawing units: a click at 30 with scroll position 5 is x = 130, and
    // with plotLeft 50 and xScale 8 it falls on c = 10.
    const long long c = SaturatedTo<long long>(std::floor((x - settings.plotLeft) / settings.xScale));
    // Without a mark on one side the section reaches to the start or to count.
    long long right = static_cast<long long>(settings.count), left = 0;
    long long above = -1, below = -1;
    // above and below hold the smallest distance so far, -1 meaning none yet. Marks 20, 60 and 80
    // with c = 35 give left 20 and right 60, whatever the order of the slots.
    for (int m : sectionMarks) {
        if (m == -1)
            continue;
        if (m > c && (above < 0 || m - c < above)) {
            above = m - c;
            right = m;
        }
        if (m < c && (below < 0 || c - m < below)) {
            below = c - m;
            left = m;
        }
    }
    if (select) {
        // A free slot is one whose start is -1; with none free the click has no effect but the
        // repaint.
        auto free = std::find_if(selectedSections.begin(), selectedSections.end(),
                                 [](const std::array<int, 2>& s) { return s[0] == -1; });
        if (free != selectedSections.end())
            *free = {static_cast<int>(left), static_cast<int>(right)};
    } else {
        // Both ends must equal those of the stored section; the marks around it have to be the
        // same as when it was selected.
        auto same = std::find_if(selectedSections.begin(), selectedSections.end(), [&](const std::array<int, 2>& s) {
            return s[0] == left && s[1] == right;
        });
        if (same != selectedSections.end())
            *same = {-1, -1};
    }
    Invalidate(true);
}

// Ascending and without doubles, as SectionSummaries needs for its bounds; the same marks set in
// another order also compare equal there and keep the cache.
std::vector<int> Grafik::SortedMarks() const
{
    std::vector<int> marks;
    for (int m : sectionMarks)
        if (m != -1)
            marks.push_back(m);
    std::sort(marks.begin(), marks.end());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    return marks;
}

Grafik::DrawnSeriesKey Grafik::DrawnKey() const
{
    // The values themselves are not compared: code that changes the drawn series in place must
    // change its generation or number too, or the section, slope and smoothing caches go on with
    // old results.
    return DrawnSeriesKey{gGraphSeriesGeneration, gGraphDrawnSeriesNumber, gGraphDrawnSeries.size()};
}

// The summaries of the sections between the marks, computed again only
// when the drawn series, the marks or the skip value changed. A drawn
// series of unknown origin (number 0) is always summarized anew.
const std::vector<Grafik::SectionSummary>& Grafik::SectionSummaries()
{
    const DrawnSeriesKey key = DrawnKey();
    std::vector<int> marks = SortedMarks();
    if (sectionsValid && key.series != 0 && key == sectionsSeries && marks == sectionsMarks &&
        settings.skipFlag == sectionsSkipFlag && settings.skipValue == sectionsSkipValue)
        return sections;
    const Series& v = gGraphDrawnSeries;
    const long long n = static_cast<long long>(v.size());
    // Marks at 0 or below, or at n or beyond, bound nothing and are left out: n = 100 with marks
    // 30, 60 and 120 gives 0-30, 30-60 and 60-100, each end exclusive.
    std::vector<long long> bounds{0};
    for (int m : marks)
        if (m > 0 && m < n)
            bounds.push_back(m);
    bounds.push_back(n);
    sections.clear();
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const long long start = bounds[i], end = bounds[i + 1];
        // Only an empty series gets here, with the bounds 0 and 0.
        if (end <= start)
            continue;
        sections.push_back({start, end,
                            SummarizeSeries(v.data() + start, static_cast<std::size_t>(end - start), settings.skipFlag,
                                            settings.skipValue)});
    }
    // What the summaries were made from is kept for the test in the next call. The returned
    // reference shows new contents once a later call computes them again.
    sectionsSeries = key;
    sectionsMarks = std::move(marks);
    sectionsSkipFlag = settings.skipFlag;
    sectionsSkipValue = settings.skipValue;
    sectionsValid = true;
    return sections;
}

// Sections between the marks with their mean line and SD band; marks and
// sections are placed like the series, counted from xFirst.
void Grafik::DrawSectionMeans(platform::DC& dc, bool forPicture)
{
    if (!walkThrough || !sectionMeans)
        return;
    const long long n = static_cast<long long>(gGraphDrawnSeries.size());
    const double shift = settings.xFirst;
    for (const SectionSummary& section : SectionSummaries()) {
        const long long start = section.start, end = section.end;
        const SeriesSummary& d = section.summary;
        // With no value counted there is no mean or SD to draw.
        if (d.n == 0)
            continue;
        const platform::Pen pen = dc.SelectPen(kMarkPen);
        const platform::Brush brush = dc.SelectBrush(forPicture ? kPictureSectionBrush : kSectionBrush);
        DrawRect(dc, X(start - shift), Y(d.meanX + d.sdX), X(end - shift), Y(d.meanX - d.sdX));
        dc.SelectBrush(brush);
        dc.SelectPen(kOverlayPen);
        const double lineEnd = end == n ? X(end - shift) - 1 : X(end - shift);
        MovePen(dc, X(start - shift), Y(d.meanX));
        DrawLineTo(dc, lineEnd, Y(d.meanX));
        // pen is the one from before the mark pen, so this undoes both pen changes of the round.
        dc.SelectPen(pen);
    }
}

void Grafik::DrawMarks(platform::DC& dc)
{
    if (!walkThrough)
        return;
    const platform::Pen current = dc.GetPen();
    for (int m : sectionMarks) {
        if (m == -1)
            continue;
        const double x = X(m - settings.xFirst);
        // The mark under the cursor takes the context's own pen, which sets it apart from the
        // others.
        dc.SelectPen(m == cursorPos ? current : kMarkPen);
        MovePen(dc, x, settings.plotTop);
        DrawLineTo(dc, x, settings.plotBottom);
    }
    dc.SelectPen(current);
}

// Unlike the marks, selected sections are drawn here without a test of walkThrough.
void Grafik::DrawSelectedSections(platform::DC& dc)
{
    const platform::Pen pen = dc.SelectPen(kMarkPen);
    const platform::Brush brush = dc.SelectBrush(kSectionBrush);
    for (const auto& s : selectedSections)
        if (s[0] != -1)
            DrawRect(dc, X(s[0] - settings.xFirst) - 1, settings.plotTop, X(s[1] - settings.xFirst),
                     settings.plotBottom + 1);
    dc.SelectBrush(brush);
    dc.SelectPen(pen);
}

// The cursor of walk-through mode at the value it stands on (line and step mode, screen).
void Grafik::DrawCursor(platform::DC& dc, double x, double y, long long position, double value)
{
    const platform::Pen pen = dc.SelectPen(kMarkPen);
    MovePen(dc, x, settings.plotTop);
    DrawLineTo(dc, x, settings.plotBottom + 20);
    dc.SelectPen(pen);
    DrawRect(dc, x - 4, y - 4, x + 4, y + 4);
    char text[300];
    if (position >= 0 && position < static_cast<long long>(gGraphAxisLabels.size()))
        std::snprintf(text, sizeof text, "%s (%lli) - %.3f", gGraphAxisLabels[position].c_str(), position, value);
    else
        std::snprintf(text, sizeof text, "%lli - %.3f", position, value);
    if (settings.connectMode == 0) {
        if (statusField)
            statusField->SetGadgetText(0, text);
    } else {
        TextAt(dc, settings.plotLeft + 10, 0, text);
    }
}

// The smoothing statistic is computed again only when the data or the
// smoothing settings changed since the last paint.
const Series& Grafik::SmoothingStatistic()
{
    const SmoothingKey key{gGraphSeriesGeneration, gGraphDrawnSeriesNumber, gGraphDrawnSeries.size(), smoothWidth, smoothType, smoothCurve,
                           settings.skipFlag, settings.skipValue};
    if (!(key == smoothingKey) || !smoothingValid || gGraphDrawnSeriesNumber == 0) {
        if (smoothCurve)
            TDataVerwaltenNew::SectionStatistic(gGraphDrawnSeries, smoothing, smoothWidth, smoothType, 1, 0,
                                                settings.skipFlag, settings.skipValue, 0, 1);
        else
            TDataVerwaltenNew::SectionStatistic(gGraphDrawnSeries, smoothing, smoothWidth, smoothType, 0, 0,
                                                settings.skipFlag, settings.skipValue, 1, smoothWidth);
        // DrawSmoothing compares this key to tell whether its path still fits, so it must call
        // this method first.
        smoothingKey = key;
        smoothingValid = true;
    }
    return smoothing;
}

// The curve goes through the reducer, which draws the pixels of the
// segment-by-segment path; the reduced path is kept for the next paint.
void Grafik::DrawSmoothing(platform::DC& dc)
{
    if (!smoothOn)
        return;
    const Series& statistic = SmoothingStatistic();
    const SeriesDrawingKey geometry = DrawingKey(0, false, gGraphDrawnSeries.size());
    // When only the geometry changed, the path is rebuilt from the statistic already held.
    if (!(smoothingDrawingValid && smoothingKey.series != 0 && smoothingDrawingStatistic == smoothingKey &&
          smoothingDrawingKey == geometry)) {
        smoothingDrawing.Clear();
        const Series& v = gGraphDrawnSeries;
        const long long length = static_cast<long long>(v.size());
        long long s = 0;
        while (s < length && IsMissingForDisplay(v[s]))
            ++s;
        // Starts at the first value shown, but no later than 10 before the end and no earlier than
        // 0: of 100 values with 95 missing in front s is 90, of 6 values it is 0.
        s = std::max<long long>(0, std::min(s, length - 10));
        for (long long j = s; j + 1 < static_cast<long long>(statistic.size()); ++j) {
            const double value = statistic[j];
            if (IsMissingForDisplay(value)) {
                // Breaks the path, so that missing values leave a gap instead of a line across
                // them.
                smoothingDrawing.Break();
                continue;
            }
            // Each value is moved right by half the width: with width 20 value 0 stands 10
            // positions further, plus xAxisBefore.
            const double x = X(j + smoothWidth / 2 + settings.xAxisBefore - settings.xFirst);
            smoothingDrawing.Add(Turn(x, Y(value)));
        }
        smoothingDrawing.Finish();
        smoothingDrawingStatistic = smoothingKey;
        smoothingDrawingKey = geometry;
        smoothingDrawingValid = true;
    }
    const platform::Pen pen = dc.SelectPen(kOverlayPen);
    smoothingDrawing.Draw(dc);
    dc.SelectPen(pen);
}

// Dots of the first series with bars of the second: the bar runs from v - m
// to v + m, cut at the axis ends, with caps where it is not cut.
void Grafik::DrawErrorBars(platform::DC& dc, bool forPicture, long long d, double x, double v)
{
    const GraphSettings& s = settings;
    // The second series lies in gGraphMarks. Past its end the length is 0, which leaves two caps
    // on the dot; d must not be negative.
    const double m = d < static_cast<long long>(gGraphMarks.size()) ? gGraphMarks[d] : 0.0;
    if (IsMissing(m) || !std::isfinite(m) || IsMissingForDisplay(m))
        return;
    // With an axis from -2 to 2, v = 1.5 and m = 1 the upper part is cut to 0.5 and gets no cap,
    // while the lower end stands at 0.5 with one.
    const double a = v - m < s.yAxisMin ? v - s.yAxisMin : m;
    const double b = v + m > s.yAxisMax ? s.yAxisMax - v : m;
    const platform::Pen previous = dc.GetPen();
    if (s.colouredBars)
        dc.SelectPen(Pens()[forPicture ? 24 : 23]);
    MovePen(dc, x, Y(v - a));
    DrawLineTo(dc, x, Y(v + b));
    // dotSize 6 gives caps of 15 to each side on the screen and 18 in a picture.
    const double cap = (forPicture ? 3.0 : 2.5) * s.dotSize;
    if (v + m <= s.yAxisMax) {
        MovePen(dc, x - cap, Y(v + m));
        DrawLineTo(dc, x + cap, Y(v + m));
    }
    if (v - m >= s.yAxisMin) {
        MovePen(dc, x - cap, Y(v - m));
        DrawLineTo(dc, x + cap, Y(v - m));
    }
    dc.SelectPen(previous);
}
