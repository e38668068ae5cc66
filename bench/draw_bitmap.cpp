// Drawing a phase-space figure of 500,000 points into a window-sized bitmap,
// segment by segment as the viewer does, and writing the 5300 x 6000 export.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/draw/bitmap_dc.h"
#include "platform/draw/bmp_writer.h"

namespace {

// Both coordinates swing by 0.45 of size about its middle, so for size 556 they stay between 27
// and 528, inside the bitmap. With t rising by 0.01 per point, neighbours lie at most about 4
// pixels apart in y (250 * 1.7 * 0.01), which keeps the segments short.
std::vector<platform::Point> Trajectory(int n, int size)
{
    std::vector<platform::Point> pts(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        double t = i * 0.01;
        pts[std::size_t(i)] = {int(size / 2 + size * 0.45 * std::sin(t) * std::cos(t * 0.31)),
                               int(size / 2 + size * 0.45 * std::cos(t * 1.7))};
    }
    return pts;
}

void BM_LineSegments(benchmark::State& state)
{
    const auto pts = Trajectory(int(state.range(0)), 556);
    platform::BitmapDC dc(556, 558);
    for (auto _ : state) {
        for (std::size_t i = 1; i < pts.size(); ++i) {
            dc.MoveTo(pts[i - 1]);
            dc.LineTo(pts[i]);
        }
    }
    // Counts points, so the rate is per point, although n points give n - 1 segments.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LineSegments)->Arg(500000)->Unit(benchmark::kMillisecond);

void BM_Pixels(benchmark::State& state)
{
    const auto pts = Trajectory(int(state.range(0)), 556);
    platform::BitmapDC dc(556, 558);
    for (auto _ : state)
        for (const platform::Point& p : pts) dc.SetPixel(p.x, p.y, platform::Color(0, 0, 0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Pixels)->Arg(500000)->Unit(benchmark::kMillisecond);

void BM_LargeBmp8(benchmark::State& state)
{
    platform::BitmapDC dc(5300, 6000);
    dc.SelectPen(platform::Pen{platform::PenStyle::Solid, 8, platform::Color(0, 0, 0)});
    const auto pts = Trajectory(20000, 5300);
    // The curve is drawn once before the loop, so only BmpBytes is timed; at size 5300 it spans
    // about 265 to 5035 both ways, within the page.
    dc.Polyline(pts);
    for (auto _ : state) benchmark::DoNotOptimize(dc.BmpBytes(8));
}
BENCHMARK(BM_LargeBmp8)->Unit(benchmark::kMillisecond);

}  // namespace
