#pragma once
// Classes of squared distances by a monotone rule (a larger squared sum
// never gets a smaller class), looked up without evaluating the rule. Each
// class step is found once, while the table is built, as the exact smallest
// squared sum that reaches it (a bisection over the bit patterns), so the
// table gives the rule's own class for every squared sum in {0} and
// [low, high]: at a step, one ulp below it and everywhere between.
//
// The lookup splits the stretch that holds the steps into cells by the
// leading bits of the squared sum (equal shares of each octave), fine enough
// that a cell holds at most one step. A cell keeps its class below the step
// and where the step lies inside it, so a class is one cell read, an integer
// addition and a shift: the cell's trailing bits plus (2^53 - the step's
// trailing bits) carry into bit 53 exactly when the squared sum reaches the
// step. Cells that would hold several steps, or a step by more than one
// class, are marked and classified by a search over the steps.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

class DistanceClasses {
public:
    using Rule = std::function<int(double squared)>;
    // guess (optional) proposes the squared sum near which class k starts.
    DistanceClasses(Rule rule, int classCount, double low, double high,
                    const std::function<double(int k)>& guess = {});

    int ClassCount() const { return classCount_; }

    // Counters a row of class counts may hold beyond ClassCount(); the
    // classes fill only the first ClassCount().
    static constexpr int kSpareSlots = 8;

    // The cells as the pair sweeps read them. Cell of a squared sum with bit
    // pattern b: (b >> shift) - base, or Below / Above when that lies before
    // the first or after the last cell; the zero squared sum has cell Zero,
    // and cell Discard counts into counter ClassCount() (no class).
    struct Cells {
        unsigned shift = 52;
        std::uint64_t lowMask = 0;
        std::int64_t base = 0;
        std::int64_t last = -1;
        std::uint32_t below = 0, above = 0, zero = 0, discard = 0;
        const std::uint64_t* carry = nullptr;
        const std::uint32_t* before = nullptr;
        bool marked = false;  // some cell needs the search
        // With fewer than 2^11 - 1 counters and no marked cell, both in one
        // word: (before << 53) + carry, so that a class is
        // ((b & lowMask) + packed[c]) >> 53.
        const std::uint64_t* packed = nullptr;
    };
    static constexpr std::uint32_t kMarked = std::numeric_limits<std::uint32_t>::max();

    Cells View() const
    {
        Cells v = view_;
        v.carry = carry_.data();
        v.before = before_.data();
        v.packed = packed_.empty() ? nullptr : packed_.data();
        return v;
    }

    static std::uint64_t Bits(double q)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &q, sizeof bits);
        return bits;
    }

    std::uint32_t CellOf(double q) const
    {
        const std::uint64_t bits = Bits(q);
        if (bits == 0)
            return view_.zero;
        const std::int64_t c = static_cast<std::int64_t>(bits >> view_.shift) - view_.base;
        return c < 0 ? view_.below : c > view_.last ? view_.above : static_cast<std::uint32_t>(c);
    }

    // Class of q in cell c (c = CellOf(q), or Discard).
    int ClassInCell(double q, std::uint32_t c) const
    {
        if (!packed_.empty())
            return static_cast<int>(((Bits(q) & view_.lowMask) + packed_[c]) >> 53);
        const std::uint32_t before = before_[c];
        if (before == kMarked)
            return Search(q);
        return static_cast<int>(before + (((Bits(q) & view_.lowMask) + carry_[c]) >> 53));
    }

    int Classify(double q) const { return ClassInCell(q, CellOf(q)); }

private:
    // Class by a search over the steps (for marked cells).
    int Search(double q) const;

    int classCount_ = 0;
    std::vector<double> edgeAt_;  // ascending squared sums where the class steps up
    std::vector<int> classFrom_;  // the class from that squared sum on
    int zeroClass_ = 0;
    int lowClass_ = 0;
    int topClass_ = 0;
    std::vector<std::uint64_t> carry_;
    std::vector<std::uint32_t> before_;
    std::vector<std::uint64_t> packed_;
    Cells view_;
};
