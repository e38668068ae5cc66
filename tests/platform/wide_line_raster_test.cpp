// Wide solid lines on bitmaps: every pixel against the rule (pixel centre
// within half the pen width of the segment, the last line drawn wins),
// whatever the number of threads, and in order with the other primitives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/draw/bitmap_dc.h"
#include "platform/draw/wide_line_raster.h"

namespace {

using namespace platform;

struct Line {
    int ax, ay, bx, by;
    double width;
    std::uint32_t colour;
};

// The rule, pixel by pixel, in exact arithmetic (coordinates here are
// small): the point p + (e, e^2), e infinitesimal, within r of the segment,
// i.e. in one of the two discs or in the rectangle between them. Each test
// compares a value e^0, e^1, e^2 term after term.
int Sign3(long double v0, long double v1, long double v2)
{
    if (v0 != 0) return v0 < 0 ? -1 : 1;
    if (v1 != 0) return v1 < 0 ? -1 : 1;
    return v2 < 0 ? -1 : (v2 > 0 ? 1 : 0);
}

bool Covers(const Line& l, int px, int py)
{
    const long double r2 = static_cast<long double>(l.width) * l.width / 4;
    auto inDisc = [&](int cx, int cy) {
        // (qx + e)^2 + (qy + e^2)^2 = q^2 + 2 qx e + (1 + 2 qy) e^2 + ...
        const long double qx = px - cx, qy = py - cy;
        return Sign3(qx * qx + qy * qy - r2, 2 * qx, 1 + 2 * qy) <= 0;
    };
    if (inDisc(l.ax, l.ay) || inDisc(l.bx, l.by)) return true;
    const long double dx = l.bx - l.ax, dy = l.by - l.ay, qx = px - l.ax, qy = py - l.ay;
    const long double length2 = dx * dx + dy * dy;
    if (length2 == 0) return false;
    // Projection dx qx + dy qy in [0, length2]; cross dx qy - dy qx squared
    // at most r^2 length2.
    const long double dot = dx * qx + dy * qy, cross = dx * qy - dy * qx;
    if (Sign3(dot, dx, dy) < 0 || Sign3(dot - length2, dx, dy) > 0) return false;
    return Sign3(cross * cross - r2 * length2, 2 * cross * -dy, dy * dy + 2 * cross * dx) <= 0;
}

// Each pixel takes the colour of the last line covering it.
std::vector<std::uint32_t> Reference(const std::vector<Line>& lines, int w, int h, std::uint32_t background)
{
    std::vector<std::uint32_t> image(std::size_t(w) * h, background);
    for (const Line& l : lines) {
        const int reach = int(l.width / 2) + 1;
        for (int y = std::max(0, std::min(l.ay, l.by) - reach); y <= std::min(h - 1, std::max(l.ay, l.by) + reach); ++y)
            for (int x = std::max(0, std::min(l.ax, l.bx) - reach); x <= std::min(w - 1, std::max(l.ax, l.bx) + reach); ++x)
                if (Covers(l, x, y)) image[std::size_t(y) * w + x] = l.colour;
    }
    return image;
}

std::uint32_t Word(Color c) { return 0xFF000000u | (std::uint32_t(c.Red()) << 16) | (std::uint32_t(c.Green()) << 8) | c.Blue(); }

int Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int w)
{
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && ++differing <= 5) ADD_FAILURE() << "pixel " << i % w << "," << i / w;
    return differing;
}

// Many wide lines crossing each other in five colours, with the awkward
// ones: horizontal and vertical both ways, of length zero, a fractional
// width, ends outside the image, one wholly outside, sloped ones whose
// outline passes through pixel centres (lengths 100, 150), and random ones.
std::vector<Line> CrossingLines(int w, int h, int count)
{
    const std::uint32_t colours[] = {0xFF000000u, 0xFFC8C8C8u, 0xFFFF0000u, 0xFF00A000u, 0xFF2040FFu};
    const double widths[] = {2, 3, 4, 5, 8, 2.5, 11};
    const std::vector<Line> awkward = {
        {10, 10, 200, 10, 8, colours[2]},    {40, 0, 40, h - 1, 5, colours[3]},
        {100, 100, 100, 100, 11, colours[4]}, {-30, -20, w + 40, h + 25, 4, colours[0]},
        {-50, 5, -10, 80, 8, colours[2]},    {5, h + 3, 90, h + 3, 8, colours[1]},
        {60, 60, 61, 62, 2.5, colours[3]},   {230, 120, 120, 120, 6, colours[1]},
        {250, 20, 250, 200, 4, colours[0]},  {270, 200, 270, 20, 6, colours[2]},
        {150, 300, 30, 210, 4, colours[4]},  {20, 400, 80, 480, 8, colours[3]},
        {280, 500, 200, 440, 2, colours[0]}, {100, 250, 160, 330, 10, colours[1]}};
    std::uint64_t state = 12345;
    auto next = [&](int range) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return int((state >> 33) % std::uint64_t(range));
    };
    std::vector<Line> lines;
    while (int(lines.size()) + int(awkward.size()) < count)
        lines.push_back({next(w + 40) - 20, next(h + 40) - 20, next(w + 40) - 20, next(h + 40) - 20, widths[next(7)],
                         colours[next(5)]});
    // The awkward ones last, where nothing covers them.
    lines.insert(lines.end(), awkward.begin(), awkward.end());
    return lines;
}

TEST(WideLineRaster, EveryThreadCountPaintsTheLastLineWithinHalfTheWidthOfEachPixel)
{
    // Height neither a multiple of the tiles nor of the bands.
    constexpr int kW = 300, kH = 530;
    const std::vector<Line> lines = CrossingLines(kW, kH, 2500);
    std::int64_t spans = 0;
    for (const Line& l : lines) {
        const WideLineBatch::Segment s = WideLineBatch::MakeSegment(l.ax, l.ay, l.bx, l.by, l.width, l.colour);
        spans += std::max<std::int64_t>(0, std::min<std::int64_t>(s.bottom, kH - 1) - std::max<std::int64_t>(s.top, 0) + 1);
    }
    ASSERT_GT(spans, WideLineBatch::kThreadedSpans) << "the scene is large enough for threads";
    const std::vector<std::uint32_t> reference = Reference(lines, kW, kH, 0xFFFFFFFFu);
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        std::vector<std::uint32_t> image(std::size_t(kW) * kH, 0xFFFFFFFFu);
        WideLineBatch batch;
        for (const Line& l : lines) batch.Add(l.ax, l.ay, l.bx, l.by, l.width, l.colour);
        batch.Paint(image.data(), kW, kH, kW, threads);
        EXPECT_TRUE(batch.Empty());
        EXPECT_EQ(Differing(image, reference, kW), 0);
    }
}

TEST(WideLineRaster, EdgesOfOneLineByHand)
{
    // Width 8 from (10,10) to (200,10): 8 rows, 6 to 13; a centre at
    // distance 4 counts on the top and left, not on the bottom and right.
    constexpr int kW = 220, kH = 30;
    std::vector<std::uint32_t> image(std::size_t(kW) * kH, 0);
    WideLineBatch batch;
    batch.Add(10, 10, 200, 10, 8, 1);
    batch.Paint(image.data(), kW, kH, kW, 1);
    const struct {
        int x, y;
        std::uint32_t set;
    } cases[] = {{100, 13, 1}, {100, 14, 0}, {100, 6, 1}, {100, 5, 0}, {203, 10, 1}, {204, 10, 0},
                 {202, 7, 1},  {203, 7, 0},  {6, 10, 1},   {5, 10, 0},  {7, 6, 0},    {8, 7, 1},
                 {10, 6, 1},   {200, 6, 1},  {200, 14, 0}, {196, 13, 1}};
    for (const auto& c : cases) EXPECT_EQ(image[std::size_t(c.y) * kW + c.x], c.set) << c.x << "," << c.y;
}

TEST(WideLineRaster, SmallBatchWithStridePaintsOnlyItsImage)
{
    // A stride wider than the image: the padding words stay untouched.
    constexpr int kW = 40, kH = 30, kStride = 48;
    const std::vector<Line> lines = CrossingLines(kW, kH, 60);
    std::vector<std::uint32_t> image(std::size_t(kStride) * kH, 0x12345678u);
    WideLineBatch batch;
    for (const Line& l : lines) batch.Add(l.ax, l.ay, l.bx, l.by, l.width, l.colour);
    batch.Paint(image.data(), kW, kH, kStride);
    const std::vector<std::uint32_t> reference = Reference(lines, kW, kH, 0x12345678u);
    int differing = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kStride; ++x) {
            const std::uint32_t want = x < kW ? reference[std::size_t(y) * kW + x] : 0x12345678u;
            differing += image[std::size_t(y) * kStride + x] != want;
        }
    EXPECT_EQ(differing, 0);
}

TEST(WideLineRaster, BitmapContextKeepsTheOrderWithOtherPrimitives)
{
    constexpr int kW = 120, kH = 90;
    const Color red(255, 0, 0), green(0, 160, 0), blue(0, 0, 255);
    BitmapDC dc(kW, kH);
    dc.SelectPen(Pen{PenStyle::Solid, 6, red});
    const std::vector<Point> zigzag = {{5, 80}, {40, 10}, {70, 80}, {110, 15}};
    dc.Polyline(zigzag);
    dc.FillRect(Rect{30, 30, 80, 50}, Brush::SolidColor(blue));  // over the red line
    dc.SelectPen(Pen{PenStyle::Solid, 5, green});
    dc.MoveTo(0, 40);
    dc.LineTo(119, 45);  // over both
    EXPECT_EQ(dc.GetPixel(60, 42), green) << "a read shows the kept lines";
    dc.SelectPen(Pen{PenStyle::Solid, 1, red});
    dc.MoveTo(0, 88);
    dc.LineTo(119, 88);  // a thin line after the wide ones

    std::vector<Line> lines;
    for (std::size_t i = 1; i < zigzag.size(); ++i)
        lines.push_back({zigzag[i - 1].x, zigzag[i - 1].y, zigzag[i].x, zigzag[i].y, 6, Word(red)});
    std::vector<std::uint32_t> reference = Reference(lines, kW, kH, Word(Color(255, 255, 255)));
    for (int y = 30; y < 50; ++y)
        for (int x = 30; x < 80; ++x) reference[std::size_t(y) * kW + x] = Word(blue);
    const std::vector<std::uint32_t> over = Reference({{0, 40, 119, 45, 5, Word(green)}}, kW, kH, 0);
    for (std::size_t i = 0; i < over.size(); ++i)
        if (over[i]) reference[i] = over[i];
    for (int x = 0; x < 119; ++x) reference[std::size_t(88) * kW + x] = Word(red);

    const std::uint32_t* pixels = dc.Pixels();
    EXPECT_EQ(Differing(std::vector<std::uint32_t>(pixels, pixels + kW * kH), reference, kW), 0);
}

}  // namespace
