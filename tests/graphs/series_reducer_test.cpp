// The reduced drawing equals drawing every value, pixel for pixel, for
// lines with breaks at several pen widths and for overlapping dots.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <unordered_set>
#include <vector>

#include "graphs/series_reducer.h"
#include "graphs/series_summary.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/missing_value.h"
#include "platform/draw/bitmap_dc.h"

using platform::Point;

namespace {

constexpr int kWidth = 1200, kHeight = 800;

// A random walk over the width, with gaps (missing values) and a few
// wild values far off the page.
struct Walk {
    std::vector<Point> points;
    std::vector<bool> gapBefore;
};

Walk MakeWalk(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> step(0, 6);
    std::uniform_int_distribution<int> chance(0, 999);
    Walk w;
    double y = kHeight / 2;
    bool gap = false;
    for (int i = 0; i < n; ++i) {
        y = std::clamp(y + step(rng), 20.0, kHeight - 20.0);
        if (chance(rng) < 3) {  // a missing value ends the run
            gap = true;
            continue;
        }
        const int x = static_cast<int>(static_cast<long long>(i) * (kWidth - 40) / n) + 20;
        const int py = chance(rng) == 0 ? -5000 : static_cast<int>(y);
        w.points.push_back({x, py});
        w.gapBefore.push_back(gap || w.points.size() == 1);
        gap = false;
    }
    return w;
}

bool SamePixels(const platform::BitmapDC& a, const platform::BitmapDC& b, int* differing)
{
    *differing = 0;
    const std::uint32_t* pa = a.Pixels();
    const std::uint32_t* pb = b.Pixels();
    for (int i = 0; i < kWidth * kHeight; ++i)
        *differing += (pa[i] & 0xFFFFFF) != (pb[i] & 0xFFFFFF);
    return *differing == 0;
}

}  // namespace

TEST(SeriesReducer, ReducedLinesDrawTheSamePixelsAtEveryPenWidth)
{
    const Walk walk = MakeWalk(100000, 7);
    LineReducer reducer;
    for (std::size_t i = 0; i < walk.points.size(); ++i) {
        if (walk.gapBefore[i])
            reducer.Break();
        reducer.Add(walk.points[i]);
    }
    reducer.Finish();
    EXPECT_LT(reducer.Points().size(), walk.points.size() / 10);
    EXPECT_GT(reducer.RunCount(), 100u);

    for (int width : {1, 2, 5}) {
        SCOPED_TRACE(width);
        const platform::Pen pen{platform::PenStyle::Solid, width, platform::Color{0, 0, 0}};
        platform::BitmapDC every(kWidth, kHeight), reduced(kWidth, kHeight);
        every.SelectPen(pen);
        reduced.SelectPen(pen);
        for (std::size_t i = 0; i < walk.points.size(); ++i) {
            if (walk.gapBefore[i])
                every.MoveTo(walk.points[i]);
            else
                every.LineTo(walk.points[i]);
        }
        reducer.Draw(reduced);
        int differing = 0;
        EXPECT_TRUE(SamePixels(every, reduced, &differing)) << differing << " pixels differ";
    }
}

TEST(SeriesReducer, RunsOfOnePointAndRepeatedPointsDrawNothingExtra)
{
    LineReducer r;
    r.Add({5, 5});
    r.Break();
    r.Add({7, 1});
    r.Add({7, 9});
    r.Add({7, 3});
    r.Add({8, 4});
    r.Add({8, 4});
    r.Break();
    // A run that ends on an extreme it left before: out to the point before
    // it and back, so the end pixel is drawn as the full path draws it.
    r.Add({9, 5});
    r.Add({9, 9});
    r.Add({9, 6});
    r.Add({9, 8});
    r.Add({9, 9});
    r.Add({9, 9});
    r.Finish();
    ASSERT_EQ(r.RunCount(), 2u);  // the single point (5, 5) is no line
    auto run = [&](std::size_t i) {
        return std::vector<Point>(r.Points().begin() + r.Starts()[i], r.Points().begin() + r.Starts()[i + 1]);
    };
    // First, lowest y, highest y, last of the column, then the next column once.
    EXPECT_EQ(run(0), (std::vector<Point>{{7, 1}, {7, 9}, {7, 3}, {8, 4}}));
    EXPECT_EQ(run(1), (std::vector<Point>{{9, 5}, {9, 9}, {9, 8}, {9, 9}}));
}

TEST(SeriesReducer, DotsKeepTheLastDrawingOfEachPositionInOrder)
{
    // Many boxes with outlines over a small area: later boxes hide parts of
    // earlier ones, and positions come back again and again.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pos(100, 140);
    FigureReducer reducer;
    std::vector<Point> all;
    for (int i = 0; i < 20000; ++i) {
        const Point p{pos(rng) * 5, pos(rng) * 3};
        all.push_back(p);
        reducer.Add(p);
    }
    const std::vector<Point> kept = reducer.Reduce();
    EXPECT_LT(kept.size(), 2000u);

    auto draw = [](const std::vector<Point>& points, platform::BitmapDC& dc) {
        dc.SetPixel(0, 0, platform::Color{255, 255, 255});
        for (const Point& p : points)
            dc.Rectangle(p.x - 6, p.y - 6, p.x + 6, p.y + 6);
    };
    platform::BitmapDC every(kWidth, kHeight), reduced(kWidth, kHeight), firstOnly(kWidth, kHeight);
    draw(all, every);
    draw(kept, reduced);
    int differing = 0;
    EXPECT_TRUE(SamePixels(every, reduced, &differing)) << differing << " pixels differ";

    // Keeping each position's first drawing instead would change the picture,
    // so the order of the kept drawings matters for these boxes.
    std::vector<Point> first;
    std::unordered_set<long long> seen;
    for (const Point& p : all)
        if (seen.insert(static_cast<long long>(p.x) * 100000 + p.y).second)
            first.push_back(p);
    draw(first, firstOnly);
    EXPECT_FALSE(SamePixels(every, firstOnly, &differing));
}

TEST(SeriesSummary, EqualsTheWorkspaceDescription)
{
    const Series cases[] = {
        {1, 4, 2, 8, 5, 7},
        {3.25, kMissingValue, -1.5, 0, 0, 2e9},
        {5, 5},
        {kMissingValue},
        {},
    };
    for (const Series& s : cases)
        for (int skip : {0, 1}) {
            const StatRecord d = TDataVerwaltenNew::Describe(s, -1, -1, skip, 0.0);
            const SeriesSummary f = SummarizeSeries(s, skip, 0.0);
            EXPECT_EQ(f.n, d.n);
            // Without values the two keep their own start values.
            if (d.n > 0) {
                EXPECT_EQ(f.minX, d.minX);
                EXPECT_EQ(f.maxX, d.maxX);
            }
            EXPECT_EQ(f.meanX, d.meanX);
            EXPECT_EQ(f.sdX, d.sdX);
        }
    // The SD that scales the graph of a baseline far from 0 (1e9 + 0.1, 0.2, 0.3).
    EXPECT_NEAR(SummarizeSeries({1e9 + 0.1, 1e9 + 0.2, 1e9 + 0.3}, 0, 0.0).sdX, 0.1, 1e-6);
}
