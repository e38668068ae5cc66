// Lines with a circle on each marked value, as the time-series graph draws
// them with a mark variable: the circles covered by a later one are left
// out, and what remains sets the same pixels as every step drawn value by
// value, at once or in slices.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphs/marked_line.h"
#include "platform/draw/bitmap_dc.h"
#include "platform/draw/picture_list.h"
#include "kept_picture_dcs.h"

namespace {

using platform::Point;
using platform::Rect;

constexpr int kWidth = 240, kHeight = 160;

struct Step {
    Point p;
    bool startsRun = false;
    bool squared = false;
    bool marked = false;
    Rect circle{};
};

// A line of n values of noise in a band across the bitmap, many values to
// a pixel column, broken once by a missing value; every third value is marked.
std::vector<Step> NoiseLine(int n, std::uint32_t seed)
{
    std::vector<Step> steps;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        if (i == n / 2)
            continue;  // the gap: the value after it starts a run with its square
        Step s;
        s.p = Point{10 + i * (kWidth - 20) / n, 60 + static_cast<int>((seed >> 8) % 30)};
        s.startsRun = i == 0 || i == n / 2 + 1;
        s.squared = i == n / 2 + 1;
        s.marked = i % 3 == 0;
        s.circle = Rect{s.p.x - 3, s.p.y - 2, s.p.x + 3, s.p.y + 2};
        steps.push_back(s);
    }
    return steps;
}

// A walk of n values with steps of up to `step` pixels, a few values to a
// pixel column: segments in a column join and part again, and a segment
// left out wrongly leaves a gap nothing else fills.
std::vector<Step> WalkLine(int n, int step, int markEvery, std::uint32_t seed)
{
    std::vector<Step> steps;
    int y = kHeight / 2;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        y = std::clamp(y + static_cast<int>((seed >> 8) % (2 * step + 1)) - step, 5, kHeight - 5);
        Step s;
        s.p = Point{10 + i * (kWidth - 20) / n, y};
        s.startsRun = i == 0;
        s.marked = markEvery > 0 && i % markEvery == 0;
        s.circle = Rect{s.p.x - 2, s.p.y - 2, s.p.x + 2, s.p.y + 2};
        steps.push_back(s);
    }
    return steps;
}

Rect SquareAt(Point p) { return Rect{p.x - 2, p.y - 2, p.x + 2, p.y + 2}; }

// Pens of the graph's series: pens of the same width and style in other
// colours, wider ones, a one-pixel one and a dashed one.
std::vector<platform::Pen> LinePens()
{
    return {platform::Pen{platform::PenStyle::Solid, 2, platform::Color{0, 0, 0}},
            platform::Pen{platform::PenStyle::Solid, 3, platform::Color{60, 60, 60}},
            platform::Pen{platform::PenStyle::Solid, 1, platform::Color{120, 0, 120}},
            platform::Pen{platform::PenStyle::Solid, 2, platform::Color{21, 81, 147}},
            platform::Pen{platform::PenStyle::Dash, 1, platform::Color{200, 0, 0}},
            platform::Pen{platform::PenStyle::Solid, 5, platform::Color{0, 0, 160}},
            platform::Pen{platform::PenStyle::Solid, 1, platform::Color{0, 120, 120}},
            platform::Pen{platform::PenStyle::Solid, 2, platform::Color{0, 160, 0}}};
}

void Prepare(platform::DC& dc)
{
    dc.SelectBrush(platform::Brush::SolidColor(platform::Color{255, 255, 180}));
}

// Every step drawn as the graph draws it value by value.
void DrawValueByValue(platform::DC& dc, const std::vector<std::vector<Step>>& lines)
{
    Prepare(dc);
    const std::vector<platform::Pen> pens = LinePens();
    for (std::size_t k = 0; k < lines.size(); ++k) {
        dc.SelectPen(pens[k]);
        for (const Step& s : lines[k]) {
            if (s.startsRun) {
                if (s.squared)
                    dc.Rectangle(SquareAt(s.p));
                dc.MoveTo(s.p.x, s.p.y);
            } else {
                dc.LineTo(s.p.x, s.p.y);
            }
            if (s.marked) {
                dc.Ellipse(s.circle);
                dc.MoveTo(s.p.x, s.p.y);
            }
        }
    }
}

// The same lines as figures handed to dc.
std::shared_ptr<MarkedLines> DrawAsFigures(platform::DC& dc, const std::vector<std::vector<Step>>& lines)
{
    Prepare(dc);
    const std::vector<platform::Pen> pens = LinePens();
    std::vector<MarkedLineSource> sources;
    std::vector<std::optional<Point>> ends;
    std::vector<platform::DrawState> states;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // Made a few values at a time, as the graph makes its lines.
        sources.push_back([&steps = lines[k], next = std::size_t{0}](
                              MarkedLine& line, const std::function<bool()>& enough) mutable {
            for (; next < steps.size(); ++next) {
                const Step& s = steps[next];
                const Rect square = SquareAt(s.p);
                line.Add(s.p, s.startsRun, s.squared ? &square : nullptr, s.marked ? &s.circle : nullptr);
                if (next % 100 == 99 && enough && enough()) {
                    ++next;
                    return false;
                }
            }
            return true;
        });
        ends.push_back(lines[k].back().p);
        states.push_back(dc.State());
        states.back().pen = pens[k];
    }
    auto all = std::make_shared<MarkedLines>(std::move(sources), std::move(ends), std::move(states));
    for (std::size_t k = 0; k < lines.size(); ++k) {
        dc.SelectPen(pens[k]);
        dc.DrawFigure(all->Figure(k));
    }
    return all;
}

bool SamePixels(const platform::BitmapDC& a, const platform::BitmapDC& b)
{
    return std::memcmp(a.Pixels(), b.Pixels(), sizeof(std::uint32_t) * kWidth * kHeight) == 0;
}

TEST(MarkedLines, CoveredCirclesLeftOutSetTheSamePixels)
{
    std::vector<std::vector<Step>> lines;
    for (std::uint32_t k = 0; k < LinePens().size(); ++k)
        lines.push_back(NoiseLine(8000, 17 + k));
    platform::BitmapDC reference(kWidth, kHeight);
    DrawValueByValue(reference, lines);

    // At once, as a bitmap, a copy or a metafile draws them.
    platform::BitmapDC atOnce(kWidth, kHeight);
    const std::shared_ptr<MarkedLines> all = DrawAsFigures(atOnce, lines);
    // Lines of 8,000 values in a band of 220 x 30 pixels mark most places
    // more than once, and cross each pixel column some 36 times: most
    // segments inside a column lie on what later ones draw.
    EXPECT_GT(all->HiddenCount(), 1000u);
    EXPECT_GT(all->HiddenSegmentCount(), 8000u * LinePens().size() / 2);
    EXPECT_TRUE(SamePixels(reference, atOnce)) << "the figures differ from the value-by-value drawing";

    // Kept and drawn in slices, the making and the walk too: slices of a
    // step each, and long slices, whose first makes every line, walks and
    // then draws part of the first line; the lines, and one line alone,
    // all of whose steps show.
    const std::vector<std::vector<Step>> alone{lines.front()};
    platform::BitmapDC aloneReference(kWidth, kHeight);
    DrawValueByValue(aloneReference, alone);
    for (const int rhythm : {1, 50})
        for (const bool one : {false, true}) {
            SCOPED_TRACE(std::to_string(rhythm) + (one ? " one line" : " all lines"));
            ListDC kept;
            DrawAsFigures(kept, one ? alone : lines);
            OpenBitmapDC sliced(kWidth, kHeight);
            platform::PictureList::Place next;
            int asked = 0, slices = 0;
            while (!kept.List().AtEnd(next) && slices < 10000000) {
                next = kept.List().Draw(sliced.Target(), next, [&] { return ++asked % rhythm == 0; });
                ++slices;
            }
            EXPECT_TRUE(SamePixels(one ? aloneReference : reference, sliced)) << "the figures drawn in slices differ";
        }
}

TEST(MarkedLines, SegmentsLeftOutSetTheSamePixels)
{
    // Walks of several steps to a column, a few apart or on top of each
    // other, with circles rare or none: every pen of the lines, each pen
    // on its own and all together.
    struct Case {
        const char* name;
        int values, step, markEvery;
    };
    for (const Case c : {Case{"short steps", 900, 3, 0}, Case{"long steps", 700, 12, 0},
                         Case{"short steps, circles", 1100, 4, 9}, Case{"flat", 1500, 1, 0}}) {
        std::vector<std::vector<Step>> lines;
        for (std::uint32_t k = 0; k < LinePens().size(); ++k)
            lines.push_back(WalkLine(c.values, c.step, c.markEvery, 3 + k));
        for (std::size_t alone = 0; alone <= lines.size(); ++alone) {
            SCOPED_TRACE(std::string(c.name) + ", line " + std::to_string(alone));
            // alone < size: only that line, with its pen (the others drawn empty).
            std::vector<std::vector<Step>> drawn = lines;
            if (alone < lines.size())
                for (std::size_t k = 0; k < drawn.size(); ++k)
                    if (k != alone)
                        drawn[k] = {drawn[k].front()};
            platform::BitmapDC reference(kWidth, kHeight), figures(kWidth, kHeight);
            DrawValueByValue(reference, drawn);
            const std::shared_ptr<MarkedLines> all = DrawAsFigures(figures, drawn);
            // A styled pen's pattern runs on over its segments: all are drawn.
            if (alone < lines.size() && LinePens()[alone].style != platform::PenStyle::Solid)
                EXPECT_EQ(all->HiddenSegmentCount(), 0u);
            else
                EXPECT_GT(all->HiddenSegmentCount(), 0u);
            EXPECT_TRUE(SamePixels(reference, figures)) << "the segments left out changed the picture";
        }
    }
}

TEST(MarkedLines, CirclesOfManyHundredPixelsAreDrawnToo)
{
    // A dot size of a hundred: every circle reaches far beyond its value.
    std::vector<std::vector<Step>> lines{NoiseLine(300, 5), NoiseLine(300, 6)};
    for (std::vector<Step>& line : lines)
        for (Step& s : line)
            s.circle = Rect{s.p.x - 300, s.p.y - 200, s.p.x + 300, s.p.y + 200};
    platform::BitmapDC reference(kWidth, kHeight), figures(kWidth, kHeight);
    DrawValueByValue(reference, lines);
    DrawAsFigures(figures, lines);
    EXPECT_TRUE(SamePixels(reference, figures));
}

}  // namespace
