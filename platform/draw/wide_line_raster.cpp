#include "platform/draw/wide_line_raster.h"

#include "platform/worker_failure.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <system_error>
#include <thread>

namespace platform {

namespace {

// A thread paints a band of rows at a time, looking only at the segments
// sorted into that band, each of them loaded once. Within the band, tiles of
// rows keep their own record of full columns, so segments hidden there are
// skipped without looking at their rows.
constexpr int kBandRows = 128;
constexpr int kTileRows = 16;
constexpr int kTilesPerBand = kBandRows / kTileRows;
static_assert(kBandRows % kTileRows == 0);
// Coordinates and widths within these keep every product below 2^62.
constexpr int kCoordinateLimit = 1 << 19;
constexpr double kWidthLimit = 1024;

std::int64_t ISqrt(std::int64_t n)
{
    if (n <= 0) return 0;
    auto r = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
    while (r * r > n) --r;
    while ((r + 1) * (r + 1) <= n) ++r;
    return r;
}

// Narrows [first, last] to the integers u with lo <= a * u <= hi; inverse is
// 1 / a. The quotients come from doubles and are corrected by exact integer
// tests, so the bounds are exact.
inline void Limit(std::int64_t a, double inverse, std::int64_t lo, std::int64_t hi, std::int64_t& first,
                  std::int64_t& last)
{
    if (a == 0) {
        if (lo > 0 || hi < 0) {
            first = 1;
            last = 0;
        }
        return;
    }
    if (a < 0) {
        // a * u in [lo, hi]  <=>  (-a) * u in [-hi, -lo]
        a = -a;
        inverse = -inverse;
        const std::int64_t t = lo;
        lo = -hi;
        hi = -t;
    }
    // The conversions truncate; the loops move them by at most a step.
    auto low = static_cast<std::int64_t>(static_cast<double>(lo) * inverse);
    while (a * low < lo) ++low;
    while (a * (low - 1) >= lo) --low;
    auto high = static_cast<std::int64_t>(static_cast<double>(hi) * inverse);
    while (a * high > hi) --high;
    while (a * (high + 1) <= hi) ++high;
    first = std::max(first, low);
    last = std::min(last, high);
}

}  // namespace

// Which pixels of a band are set already, one bit each, and per tile of
// rows which 64-pixel columns are full in each of its rows.
struct WideLineBatch::Coverage {
    int words = 0;         // 64-pixel words per row
    int columnWords = 0;   // words of full-column bits per tile
    int rows = 0;          // rows of the current band
    std::vector<std::uint64_t> bits;        // rows x words
    std::vector<std::uint64_t> fullWord;    // the value of a full word (the last one may be short)
    std::vector<std::uint16_t> fullRows;    // per tile and word: rows in which the word is full
    std::vector<std::uint64_t> fullColumn;  // per tile and word, one bit: full in every row of the tile
    int fullColumns[kTilesPerBand] = {};
    int fullTiles = 0;

    explicit Coverage(int width)
        : words((width + 63) / 64), columnWords((words + 63) / 64), bits(std::size_t(kBandRows) * words),
          fullWord(words, ~std::uint64_t(0)), fullRows(std::size_t(kTilesPerBand) * words),
          fullColumn(std::size_t(kTilesPerBand) * columnWords)
    {
        if (width % 64) fullWord.back() = (std::uint64_t(1) << (width % 64)) - 1;
    }
    void Reset(int bandRows)
    {
        rows = bandRows;
        std::fill(bits.begin(), bits.end(), 0);
        std::fill(fullRows.begin(), fullRows.end(), 0);
        std::fill(fullColumn.begin(), fullColumn.end(), 0);
        std::fill(std::begin(fullColumns), std::end(fullColumns), 0);
        fullTiles = 0;
    }
    int Tiles() const { return (rows + kTileRows - 1) / kTileRows; }
    int TileRows(int tile) const { return std::min(kTileRows, rows - tile * kTileRows); }
    // True when the words first..last are full in every row of the tile.
    bool ColumnsFull(int tile, int first, int last) const
    {
        const std::uint64_t* full = fullColumn.data() + std::size_t(tile) * columnWords;
        for (int w = first; w <= last;) {
            const int bit = w & 63, count = std::min(64 - bit, last - w + 1);
            const std::uint64_t want = (count == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << count) - 1)) << bit;
            if ((full[w >> 6] & want) != want) return false;
            w += count;
        }
        return true;
    }
    // Sets the pixels first..last of a row (band row r) that are not set yet.
    void Paint(std::uint32_t* row, int r, int first, int last, std::uint32_t colour)
    {
        std::uint64_t* mask = bits.data() + std::size_t(r) * words;
        const int tile = r / kTileRows;
        const int w0 = first >> 6, w1 = last >> 6;
        for (int w = w0; w <= w1; ++w) {
            std::uint64_t span = ~std::uint64_t(0);
            if (w == w0) span &= ~std::uint64_t(0) << (first & 63);
            if (w == w1) span &= ~std::uint64_t(0) >> (63 - (last & 63));
            std::uint64_t fresh = span & ~mask[w];
            if (!fresh) continue;
            mask[w] |= fresh;
            std::uint32_t* word = row + std::ptrdiff_t(w) * 64;
            if (fresh == ~std::uint64_t(0)) {
                std::fill_n(word, 64, colour);
            } else {
                while (fresh) {
                    const int start = std::countr_zero(fresh);
                    const std::uint64_t from = fresh >> start;
                    const int length = from == ~std::uint64_t(0) ? 64 - start : std::countr_one(from);
                    std::fill_n(word + start, length, colour);
                    fresh &= length + start >= 64 ? 0 : ~std::uint64_t(0) << (start + length);
                }
            }
            if (mask[w] == fullWord[w] && ++fullRows[std::size_t(tile) * words + w] == TileRows(tile)) {
                fullColumn[std::size_t(tile) * columnWords + (w >> 6)] |= std::uint64_t(1) << (w & 63);
                if (++fullColumns[tile] == words) ++fullTiles;
            }
        }
    }
};

bool WideLineBatch::Accepts(int ax, int ay, int bx, int by, double width)
{
    auto inside = [](int v) { return v > -kCoordinateLimit && v < kCoordinateLimit; };
    return inside(ax) && inside(ay) && inside(bx) && inside(by) && width >= 1 && width <= kWidthLimit;
}

WideLineBatch::Segment WideLineBatch::MakeSegment(int ax, int ay, int bx, int by, double width,
                                                  std::uint32_t colour)
{
    Segment s{};
    s.ax = ax;
    s.ay = ay;
    s.dx = bx - ax;
    s.dy = by - ay;
    s.lengthSquared = std::int64_t(s.dx) * s.dx + std::int64_t(s.dy) * s.dy;
    const long double radiusSquared = static_cast<long double>(width) * width / 4;
    s.capLimit = static_cast<std::int32_t>(std::floor(radiusSquared));
    s.reach = static_cast<std::int32_t>(ISqrt(s.capLimit));
    const long double crossSquared = radiusSquared * s.lengthSquared;
    const auto crossFloor = static_cast<std::int64_t>(std::floor(crossSquared));
    s.crossLimit = ISqrt(crossFloor);
    // Ties with the outline: a centre on it counts when the step (+e, +e^2)
    // moves inside. The cross product changes by -dy e + dx e^2, the
    // projection by dx e + dy e^2.
    const bool crossExact = crossFloor == crossSquared && s.crossLimit * s.crossLimit == crossFloor;
    const bool dxPositive = s.dx > 0 || (s.dx == 0 && s.dy > 0);
    s.crossLowOut = crossExact && !(s.dy > 0 || (s.dy == 0 && s.dx < 0));   // cross = +limit
    s.crossHighOut = crossExact && !(s.dy < 0 || (s.dy == 0 && s.dx > 0));  // cross = -limit
    s.dotLowOut = !dxPositive;                                                 // projection 0
    s.dotHighOut = dxPositive;                                                 // projection at the far end
    s.capExact = static_cast<long double>(s.capLimit) == radiusSquared;
    s.top = std::min(ay, by) - s.reach;
    s.bottom = std::max(ay, by) + s.reach;
    s.inverseDx = s.dx ? 1.0 / s.dx : 0.0;
    s.inverseDy = s.dy ? 1.0 / s.dy : 0.0;
    s.colour = colour;
    return s;
}

void WideLineBatch::Add(int ax, int ay, int bx, int by, double width, std::uint32_t colour)
{
    constexpr std::size_t kBlock = std::size_t(1) << kBlockShift;
    if (count_ == blocks_.size() * kBlock) {
        blocks_.emplace_back();
        blocks_.back().reserve(kBlock);
    }
    const Segment s = MakeSegment(ax, ay, bx, by, width, colour);
    blocks_.back().push_back(s);
    ++count_;
    rows_.push_back(s.top);
    rows_.push_back(s.bottom);
}

void WideLineBatch::Clear()
{
    blocks_.clear();
    rows_.clear();
    count_ = 0;
}

bool WideLineBatch::RowSpan(const Segment& s, std::int64_t y, std::int64_t& first, std::int64_t& last)
{
    const std::int64_t ry = y - s.ay;
    const std::int64_t dx = s.dx, dy = s.dy;
    std::int64_t lo = 1, hi = 0;  // columns relative to the first end; empty
    if (s.lengthSquared > 0) {
        // Between the ends: |cross product| within its limit and the
        // projection onto the segment between 0 and the squared length.
        std::int64_t f = -(std::int64_t(1) << 62), l = std::int64_t(1) << 62;
        Limit(dy, s.inverseDy, dx * ry - s.crossLimit + s.crossLowOut, dx * ry + s.crossLimit - s.crossHighOut, f, l);
        Limit(dx, s.inverseDx, -dy * ry + s.dotLowOut, s.lengthSquared - dy * ry - s.dotHighOut, f, l);
        if (f <= l) {
            lo = f;
            hi = l;
        }
    }
    // The discs about both ends.
    auto disc = [&](std::int64_t centre, std::int64_t rowOffset) {
        if (rowOffset > s.reach || rowOffset < -s.reach) return;
        const std::int64_t rest = s.capLimit - rowOffset * rowOffset;
        const std::int64_t h = ISqrt(rest);
        std::int64_t left = centre - h, right = centre + h;
        if (s.capExact && h * h == rest) {
            // Both ends on the circle: the left one counts, the right one
            // not; a single point (h = 0) only above the centre.
            if (h > 0) --right;
            else if (rowOffset >= 0) return;
        }
        if (lo > hi) {
            lo = left;
            hi = right;
        } else {
            lo = std::min(lo, left);
            hi = std::max(hi, right);
        }
    };
    disc(0, ry);
    disc(dx, ry - dy);
    if (lo > hi) return false;
    first = s.ax + lo;
    last = s.ax + hi;
    return true;
}

void WideLineBatch::PaintBand(std::uint32_t* bits, int width, std::ptrdiff_t stride, int top, int bottom,
                              const std::int32_t* candidates, std::size_t candidateCount,
                              Coverage& coverage) const
{
    coverage.Reset(bottom - top + 1);
    const int tiles = coverage.Tiles();
    for (std::size_t k = candidateCount; k-- > 0;) {
        const Segment& s = At(std::size_t(candidates[k]));
        const int first = std::max(s.top, top), last = std::min(s.bottom, bottom);
        for (int tile = (first - top) / kTileRows; tile <= (last - top) / kTileRows; ++tile) {
            const int tileTop = top + tile * kTileRows, tileBottom = tileTop + coverage.TileRows(tile) - 1;
            // Columns the segment can reach within the tile's rows (a pixel
            // or two wider than needed): when they are full, nothing of it
            // shows there.
            double x0 = s.ax, x1 = double(s.ax) + s.dx;
            if (s.dy != 0) {
                double t0 = (double(tileTop) - s.reach - 1 - s.ay) * s.inverseDy;
                double t1 = (double(tileBottom) + s.reach + 1 - s.ay) * s.inverseDy;
                if (t0 > t1) std::swap(t0, t1);
                t0 = std::clamp(t0, 0.0, 1.0);
                t1 = std::clamp(t1, 0.0, 1.0);
                x0 = s.ax + s.dx * t0;
                x1 = s.ax + s.dx * t1;
            }
            if (x0 > x1) std::swap(x0, x1);
            x0 -= s.reach + 2;
            x1 += s.reach + 2;
            if (x1 < 0 || x0 > width - 1) continue;
            const int c0 = x0 < 0 ? 0 : int(x0) >> 6;
            const int c1 = x1 > width - 1 ? (width - 1) >> 6 : int(x1) >> 6;
            if (coverage.ColumnsFull(tile, c0, c1)) continue;

            const int y0 = std::max(first, tileTop), y1 = std::min(last, tileBottom);
            for (int y = y0; y <= y1; ++y) {
                std::int64_t from = 0, to = -1;
                if (!RowSpan(s, y, from, to)) continue;
                from = std::max<std::int64_t>(from, 0);
                to = std::min<std::int64_t>(to, width - 1);
                if (from <= to)
                    coverage.Paint(bits + std::ptrdiff_t(y) * stride, y - top, int(from), int(to), s.colour);
            }
        }
        if (coverage.fullTiles == tiles) break;  // every pixel of the band is set
    }
}

void WideLineBatch::Paint(std::uint32_t* bits, int width, int height, std::ptrdiff_t stride, unsigned threads)
{
    if (count_ == 0 || width <= 0 || height <= 0) {
        Clear();
        return;
    }
    // Each band's segments in drawing order (a counting sort), and the row
    // spans to paint, which decide whether threads pay.
    const int bands = (height + kBandRows - 1) / kBandRows;
    std::vector<std::size_t> bandStart(std::size_t(bands) + 1, 0);
    std::int64_t spans = 0;
    auto bandsOf = [&](std::size_t i, int& first, int& last) {
        const int top = std::max(rows_[2 * i], 0), bottom = std::min(rows_[2 * i + 1], height - 1);
        if (top > bottom) return false;
        first = top / kBandRows;
        last = bottom / kBandRows;
        return true;
    };
    for (std::size_t i = 0; i < count_; ++i) {
        int first = 0, last = -1;
        if (!bandsOf(i, first, last)) continue;
        for (int b = first; b <= last; ++b) ++bandStart[std::size_t(b) + 1];
        spans += std::min(rows_[2 * i + 1], height - 1) - std::max(rows_[2 * i], 0) + 1;
    }
    for (int b = 0; b < bands; ++b) bandStart[std::size_t(b) + 1] += bandStart[std::size_t(b)];
    std::vector<std::int32_t> members(bandStart.back());
    std::vector<std::size_t> fill(bandStart.begin(), bandStart.end() - 1);
    for (std::size_t i = 0; i < count_; ++i) {
        int first = 0, last = -1;
        if (bandsOf(i, first, last))
            for (int b = first; b <= last; ++b) members[fill[std::size_t(b)]++] = std::int32_t(i);
    }

    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    if (spans < kThreadedSpans) threads = 1;
    threads = std::min(threads, unsigned(bands));

    std::atomic<int> next{0};
    auto work = [&] {
        Coverage coverage(width);
        for (int b = next++; b < bands; b = next++) {
            const int top = b * kBandRows;
            PaintBand(bits, width, stride, top, std::min(top + kBandRows, height) - 1, members.data() + bandStart[b],
                      bandStart[std::size_t(b) + 1] - bandStart[b], coverage);
        }
    };
    if (threads <= 1) {
        work();
    } else {
        // What a band throws on a worker (an allocation that failed) is
        // thrown here once every worker has ended; a worker that cannot be
        // started leaves its bands to the others.
        WorkerFailure failure;
        std::vector<std::thread> pool;
        pool.reserve(threads - 1);
        try {
            for (unsigned i = 1; i < threads; ++i) pool.emplace_back([&] { failure.Run(work); });
        } catch (const std::system_error&) {
        }
        failure.Run(work);
        for (std::thread& t : pool) t.join();
        failure.RethrowIfFailed();
    }
    Clear();
}

}  // namespace platform
