/*
 * Builds the lookup tables of a monotone class rule in three passes: find the steps, choose the
 * cell width, fill the cells. Each pass needs the one before it, and the steps must be ascending
 * for the later two. The work is done on bit patterns because positive doubles sort like their
 * patterns read as integers, so halving an integer interval ends at two neighbouring doubles.
 * Cells that one carry cannot describe are left to the search over the steps.
 */
#include "dimension/distance_classes.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// More cells than this per table: crowded cells are searched instead.
constexpr std::uint64_t kMostCells = std::uint64_t{1} << 16;
// Cells of at most 2^-20 of an octave.
constexpr unsigned kNarrowestShift = 52 - 20;
constexpr std::uint64_t kCarryBit = std::uint64_t{1} << 53;

}  // namespace

DistanceClasses::DistanceClasses(Rule rule, int classCount, double low, double high,
                                  const std::function<double(int k)>& guess)
    : classCount_(classCount)
{
    // Zero lies outside [low, high], so its class is asked for separately and may differ from the
    // lowest one.
    zeroClass_ = rule(0.0);
    if (low > 0 && low <= high && std::isfinite(high)) {
        lowClass_ = rule(low);
        topClass_ = rule(high);
        const std::uint64_t highBits = Bits(high);
        std::uint64_t floorBits = Bits(low);  // the rule gives less than k here
        for (int k = lowClass_ + 1; k <= topClass_; ++k) {
            // Kept true throughout the narrowing: the rule gives less than k at lo and at least k
            // at hi.
            std::uint64_t lo = floorBits, hi = highBits;
            if (guess) {
                const double g = std::clamp(guess(k), low, high);
                const std::uint64_t at = Bits(g);
                if (at > lo && at < hi) {
                    // Strides of 1, 2, 4 ulps lead away from the guess until the step is enclosed.
                    // If the step lies 5 ulps below it, the tries at 1, 3 and 7 below leave only 4
                    // ulps to bisect. A poor guess costs extra rule calls but cannot move the
                    // step.
                    std::uint64_t step = 1;
                    if (rule(std::bit_cast<double>(at)) >= k) {
                        hi = at;
                        while (hi - lo > step) {
                            const std::uint64_t c = hi - step;
                            if (rule(std::bit_cast<double>(c)) < k) {
                                lo = c;
                                break;
                            }
                            hi = c;
                            step *= 2;
                        }
                    } else {
                        lo = at;
                        while (hi - lo > step) {
                            const std::uint64_t c = lo + step;
                            if (rule(std::bit_cast<double>(c)) >= k) {
                                hi = c;
                                break;
                            }
                            lo = c;
                            step *= 2;
                        }
                    }
                }
            }
            while (hi - lo > 1) {
                const std::uint64_t mid = lo + (hi - lo) / 2;
                if (rule(std::bit_cast<double>(mid)) >= k)
                    hi = mid;
                else
                    lo = mid;
            }
            const double edge = std::bit_cast<double>(hi);
            const int reached = rule(edge);
            edgeAt_.push_back(edge);
            classFrom_.push_back(reached);
            floorBits = hi;
            // One value may raise the class by several. A jump from 3 to 6 is stored as a single
            // step, and the loop goes on with 7.
            k = reached;
        }
        if (!edgeAt_.empty())
            topClass_ = classFrom_.back();
    } else {
        // With no usable range every nonzero sum lands in the Above cell and gets the class of
        // zero.
        lowClass_ = topClass_ = zeroClass_;
    }

    // The widest cells that keep the steps apart.
    const std::size_t edges = edgeAt_.size();
    // Starts with one cell per octave, and each decrement halves the cells. Comparing neighbours
    // is enough because the steps ascend.
    unsigned shift = 52;
    if (edges > 0) {
        const std::uint64_t first = Bits(edgeAt_.front()), last = Bits(edgeAt_.back());
        for (;; --shift) {
            bool apart = true;
            for (std::size_t e = 1; e < edges && apart; ++e)
                apart = (Bits(edgeAt_[e]) >> shift) != (Bits(edgeAt_[e - 1]) >> shift);
            if (apart || shift == kNarrowestShift || (last >> (shift - 1)) - (first >> (shift - 1)) + 1 > kMostCells)
                break;
        }
        view_.base = static_cast<std::int64_t>(first >> shift);
        view_.last = static_cast<std::int64_t>(last >> shift) - view_.base;
    }
    view_.shift = shift;
    view_.lowMask = (std::uint64_t{1} << shift) - 1;
    const std::size_t cells = static_cast<std::size_t>(view_.last + 1);
    view_.below = static_cast<std::uint32_t>(cells);
    view_.above = view_.below + 1;
    view_.zero = view_.below + 2;
    view_.discard = view_.below + 3;
    // The four extra cells keep carry 0: trailing bits alone stay below 2^53, so their class is
    // never raised.
    carry_.assign(cells + 4, 0);
    before_.assign(cells + 4, 0);
    std::size_t e = 0;
    for (std::size_t c = 0; c < cells; ++c) {
        const std::uint64_t start = (static_cast<std::uint64_t>(view_.base) + c) << shift;
        const std::uint64_t end = start + (std::uint64_t{1} << shift);
        while (e < edges && Bits(edgeAt_[e]) < start)
            ++e;
        std::size_t inside = e;
        while (inside < edges && Bits(edgeAt_[inside]) < end)
            ++inside;
        const int before = e == 0 ? lowClass_ : classFrom_[e - 1];
        if (inside == e) {
            before_[c] = static_cast<std::uint32_t>(before);
            // Trailing bits are at most 2^shift - 1, so the sum stops one short of 2^53 and the
            // class stays.
            carry_[c] = kCarryBit - (std::uint64_t{1} << shift);
        } else if (inside == e + 1 && classFrom_[e] == before + 1) {
            before_[c] = static_cast<std::uint32_t>(before);
            // For a step at trailing bits 100, a sum with 99 gives 2^53 - 1 and keeps the class,
            // while 100 gives 2^53 and raises it.
            carry_[c] = kCarryBit - (Bits(edgeAt_[e]) - start);
        } else {
            before_[c] = kMarked;
            view_.marked = true;
        }
    }
    before_[view_.below] = static_cast<std::uint32_t>(lowClass_);
    before_[view_.above] = static_cast<std::uint32_t>(topClass_);
    before_[view_.zero] = static_cast<std::uint32_t>(zeroClass_);
    before_[view_.discard] = static_cast<std::uint32_t>(classCount_);
    if (!view_.marked && classCount_ + 1 < (1 << 11) - 1) {
        packed_.resize(carry_.size());
        // Added rather than or-ed: a step exactly at the cell's start has a carry of 2^53, which
        // must pass into the class bits.
        for (std::size_t c = 0; c < carry_.size(); ++c)
            packed_[c] = (static_cast<std::uint64_t>(before_[c]) << 53) + carry_[c];
    }
}

int DistanceClasses::Search(double q) const
{
    if (q == 0)
        return zeroClass_;
    // A step equal to q counts as reached. With steps at 2 and 5, q = 5 takes the class of the
    // second step, and q = 1.9 the lowest class.
    const std::size_t at =
        static_cast<std::size_t>(std::upper_bound(edgeAt_.begin(), edgeAt_.end(), q) - edgeAt_.begin());
    return at == 0 ? lowClass_ : classFrom_[at - 1];
}
