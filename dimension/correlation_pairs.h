#pragma once
// Pair loops of the correlation integrals: the distances between delay
// vectors of a series, scanned for their range, counted into distance
// classes for the whole series, or counted per reference point for the
// pointwise dimension. The distance of two vectors is
// sqrt(sum of squared component differences) / sqrt(m).
//
// The loops run over contiguous data with one buffer per worker, and split
// their rows over worker threads while the calling thread polls (progress,
// stop, message pump). Workers only add integer counts into counters of
// their own, merged after each pass, so one thread and many threads give the
// same integers.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

// Delay vectors: vector i (i = 0, s, 2s, ... < vectorCount) has the
// components x[i + k·delay], k = 0 .. dimension - 1. Two vectors whose start
// indexes differ by less than theilerWindow are not compared.
struct PairGeometry {
    int dimension = 1;
    int delay = 1;
    int spacing = 1;
    int theilerWindow = 0;
    std::size_t vectorCount = 0;
};

// N - (m - 1)·s·tau; negative when the series is too short.
long long DelayVectorCount(std::size_t n, int dimension, int spacing, int delay);

// Number of pairs i < j that a pass over the whole series compares.
std::uint64_t ComparedPairCount(const PairGeometry& g);

// Number of vectors that reference point h (a multiple of the spacing) is
// compared with in the pointwise count.
std::uint64_t ComparedVectorCount(const PairGeometry& g, std::size_t h);

// The distance of a pair from its squared component sum.
double PairDistance(double squaredSum, int dimension);

// How a pass runs: worker threads or the calling thread only, and a poll
// the calling thread makes about every 20 ms with the share done in
// percent; a poll that returns true stops the pass.
struct PairPassControl {
    bool parallel = true;
    std::function<bool(int percent)> poll;
};

// Smallest and largest non-zero squared sums of a pass and the number of
// non-zero distances; with keepDistances also every non-zero distance (in
// no particular order).
struct DistanceScan {
    std::uint64_t nonZero = 0;
    double smallestSquared = std::numeric_limits<double>::infinity();
    double largestSquared = 0;
    std::vector<double> distances;
    bool stopped = false;
};

DistanceScan ScanPairDistances(const double* x, std::size_t n, const PairGeometry& g, bool keepDistances,
                               const PairPassControl& control);

// Classes of squared distances by a monotone rule (a larger squared sum
// never gets a smaller class). The rule is evaluated only while the table is
// built: each class step is found as the exact smallest squared sum that
// reaches it, so classifying by table gives the rule's own class for every
// squared sum in {0} and [low, high].
class DistanceClasses {
public:
    using Rule = std::function<int(double squared)>;
    // guess (optional) proposes the squared sum near which class k starts.
    DistanceClasses(Rule rule, int classCount, double low, double high,
                    const std::function<double(int k)>& guess = {});

    int ClassCount() const { return classCount_; }

    int Classify(double q) const
    {
        const std::uint64_t bits = Bits(q);
        if (bits == 0)
            return zeroClass_;
        if (cellCount_ == 0)
            return SlowClassify(q);
        return Lookup(q, bits);
    }

    // Counters a CountBlock target holds beyond ClassCount(): the top class
    // (often most pairs) is summed in a register, and its per-pair stores go
    // to rotating spare slots so they do not wait on each other.
    static constexpr int kSpareSlots = 8;

    // Adds the classes of q[0 .. n - 1] into counts (ClassCount() +
    // kSpareSlots counters; the spare ones end with no meaning); zero squared
    // sums are left out when skipZero is set.
    template <class Counter>
    void CountBlock(const double* q, std::size_t n, Counter* counts, bool skipZero) const
    {
        if (cellCount_ == 0) {
            for (std::size_t t = 0; t < n; ++t)
                if (q[t] != 0 || !skipZero)
                    ++counts[Classify(q[t])];
            return;
        }
        Counter top = 0;
        for (std::size_t t = 0; t < n; ++t) {
            const double v = q[t];
            const std::uint64_t bits = Bits(v);
            if (bits == 0) {
                if (!skipZero)
                    ++counts[zeroClass_];
                continue;
            }
            const bool atTop = v >= last_;
            top += atTop;
            ++counts[atTop ? classCount_ + static_cast<int>(t & (kSpareSlots - 1)) : CellClass(v, bits)];
        }
        counts[topClass_] += top;
    }

    // The rule itself, for comparison.
    int ByRule(double q) const { return rule_(q); }

private:
    struct Cell {
        double edge = std::numeric_limits<double>::infinity();
        int before = 0;
        int step = 0;  // class from the edge on, minus before
    };
    static std::uint64_t Bits(double q)
    {
        std::uint64_t bits;
        __builtin_memcpy(&bits, &q, sizeof bits);
        return bits;
    }
    int SlowClassify(double q) const;

    // Squared sums beyond either end of the table take its end cells: the
    // first cell starts at or below the first class step (or the smallest
    // squared sum); the last step is left to the final comparison, so the
    // last cell needs no more than the step before it.
    int Lookup(double q, std::uint64_t bits) const
    {
        const int cls = CellClass(q, bits);
        return q >= last_ ? topClass_ : cls;
    }
    int CellClass(double q, std::uint64_t bits) const
    {
        std::int64_t cell = static_cast<std::int64_t>(bits >> shift_) - static_cast<std::int64_t>(baseCell_);
        cell = cell < 0 ? 0 : cell;
        const std::int64_t lastCell = static_cast<std::int64_t>(cellCount_) - 1;
        cell = cell > lastCell ? lastCell : cell;
        const Cell& c = cells_[cell];
        return c.before >= 0 ? c.before + static_cast<int>(q >= c.edge) * c.step : SlowClassify(q);
    }

    Rule rule_;
    int classCount_ = 0;
    std::vector<double> edgeAt_;  // ascending squared sums where the class steps up
    std::vector<int> classFrom_;  // the class from that squared sum on
    double first_ = std::numeric_limits<double>::infinity();
    double last_ = std::numeric_limits<double>::infinity();
    int zeroClass_ = 0;
    int lowClass_ = 0;
    int topClass_ = 0;
    unsigned shift_ = 52;
    std::uint64_t baseCell_ = 0;
    std::vector<Cell> cells_;
    std::uint64_t cellCount_ = 0;
};

// Counts of the non-zero distances of all compared pairs by class, and how
// many have a squared sum at or below shortLimitSquared.
struct DistanceCounts {
    std::vector<std::uint64_t> counts;
    std::uint64_t shortCount = 0;
    bool stopped = false;
};

DistanceCounts CountPairDistances(const double* x, std::size_t n, const PairGeometry& g,
                                  const DistanceClasses& classes, double shortLimitSquared,
                                  const PairPassControl& control);

// Pointwise counts: for the reference points p = firstPoint ..
// firstPoint + pointCount - 1 (vector start p·s), row p - firstPoint of
// `rows` (rowStride counters each, at least ClassCount() +
// DistanceClasses::kSpareSlots; classes 0 .. ClassCount() - 1) receives
// the classes of the point's distances to every vector it is compared with,
// zero distances included. Returns false when stopped.
bool CountPointDistances(const double* x, std::size_t n, const PairGeometry& g, const DistanceClasses& classes,
                         std::size_t firstPoint, std::size_t pointCount, std::uint32_t* rows,
                         std::size_t rowStride, const PairPassControl& control);
