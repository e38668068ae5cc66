#pragma once
// Wide solid lines with round ends written straight into 32-bit image memory.
//
// The rule: a pixel takes a line's colour when its centre lies within half
// the pen width of the segment between the centres of the two end pixels. A
// segment thus covers a capsule, a rectangle with a half disc at each end;
// joined segments of a polyline meet in round joins, and a segment of length
// zero is a disc. A centre exactly on the outline counts when a point moved
// from it by an infinitesimal step to the right (and a far smaller one down)
// is inside: outlines on the top and left count, those on the bottom and
// right do not, so a horizontal line of even width w covers w rows, as the
// painter's fill rule has it. Each row's span is computed exactly in
// integers, so no pixel depends on rounding.
//
// Segments are kept in the order they were drawn and painted later, all at
// once. Where segments overlap the last one drawn wins, so the batch is
// painted from the last segment back to the first and a pixel, once set, is
// skipped: the picture is that of drawing them in order, but a pixel is
// written once, not once per line crossing it. The image is cut into bands
// of rows; each band is painted by one thread on its own, so the picture is
// the same whatever the number of threads.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class WideLineBatch {
public:
    // False for coordinates or widths too large for exact 64-bit sums (such
    // lines must go another way).
    static bool Accepts(int ax, int ay, int bx, int by, double width);
    // A segment from pixel (ax, ay) to pixel (bx, by), both ends drawn, in a
    // pen of the given width in pixels.
    void Add(int ax, int ay, int bx, int by, double width, std::uint32_t colour);
    bool Empty() const { return count_ == 0; }
    std::size_t Size() const { return count_; }

    // Batches with fewer row spans (rows of a segment inside the image) are
    // painted on the calling thread.
    static constexpr std::int64_t kThreadedSpans = std::int64_t(1) << 18;
    // Paints every kept segment into the image (stride in 32-bit words) as if
    // drawn in order, and forgets them. threads = 0: as many as the machine
    // has; small batches are painted on the calling thread.
    void Paint(std::uint32_t* bits, int width, int height, std::ptrdiff_t stride, unsigned threads = 0);

    struct Segment {
        std::int32_t ax, ay, dx, dy;  // first end and direction
        std::int32_t top, bottom;     // rows that can hold pixels of the segment
        std::int32_t capLimit;        // largest squared distance from an end inside: floor(r^2)
        std::int32_t reach;           // isqrt(capLimit)
        std::int64_t lengthSquared;   // dx^2 + dy^2
        std::int64_t crossLimit;      // largest |cross product| inside: isqrt(floor(r^2 * lengthSquared))
        // Bounds left out where a centre on them lies on the outline (see
        // the rule): the cross product at +limit and -limit, the projection
        // at 0 and at lengthSquared; and whether r^2 is a whole number.
        std::int8_t crossLowOut, crossHighOut, dotLowOut, dotHighOut;
        bool capExact;
        double inverseDx, inverseDy;  // 1 / dx and 1 / dy (0 for 0)
        std::uint32_t colour;
    };
    static Segment MakeSegment(int ax, int ay, int bx, int by, double width, std::uint32_t colour);
    // The first and last column of the segment's pixels in row y, or false
    // when the row holds none of them.
    static bool RowSpan(const Segment& s, std::int64_t y, std::int64_t& first, std::int64_t& last);

private:
    struct Coverage;
    // Segments are kept in blocks, so a batch of half a million grows
    // without being copied.
    static constexpr int kBlockShift = 14;
    const Segment& At(std::size_t i) const
    {
        return blocks_[i >> kBlockShift][i & ((std::size_t(1) << kBlockShift) - 1)];
    }
    void PaintBand(std::uint32_t* bits, int width, std::ptrdiff_t stride, int top, int bottom,
                   const std::int32_t* candidates, std::size_t candidateCount, Coverage& coverage) const;
    void Clear();

    std::vector<std::vector<Segment>> blocks_;
    std::size_t count_ = 0;
    std::vector<std::int32_t> rows_;  // top and bottom of each segment, side by side, to sort them into bands
};

}  // namespace platform
