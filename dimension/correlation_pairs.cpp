#include "dimension/correlation_pairs.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "numeric/parallel_chunks.h"
#include "platform/worker_failure.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kRowsPerChunk = 8;
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// Smallest step count t >= 1 with t·s >= theilerWindow: vectors closer in
// time are skipped.
std::size_t FirstStep(const PairGeometry& g)
{
    if (g.theilerWindow <= 0)
        return 1;
    const std::size_t t = (static_cast<std::size_t>(g.theilerWindow) + g.spacing - 1) / g.spacing;
    return std::max<std::size_t>(t, 1);
}

std::size_t RowCount(const PairGeometry& g)
{
    return (g.vectorCount + g.spacing - 1) / g.spacing;
}

// Later vectors compared with reference vector i: first start and count.
void LaterVectors(const PairGeometry& g, std::size_t i, std::size_t& first, std::size_t& count)
{
    first = i + FirstStep(g) * g.spacing;
    count = first < g.vectorCount ? (g.vectorCount - 1 - first) / g.spacing + 1 : 0;
}

// Earlier vectors compared with reference vector h: they start at 0.
std::size_t EarlierVectors(const PairGeometry& g, std::size_t h)
{
    const std::size_t gap = FirstStep(g) * g.spacing;
    return h >= gap ? (h - gap) / g.spacing + 1 : 0;
}

// The components of the delay vectors laid out so that component k of the
// vectors 0, 1, 2, ... (starting at 0, s, 2s, ...) lies contiguously: with a
// spacing above 1 the series is copied once, value x[r + u·s] to place u of
// block r.
class DelayLayout {
public:
    DelayLayout(const double* x, std::size_t n, int spacing, int delay, int dimensions)
    {
        const std::size_t s = static_cast<std::size_t>(spacing);
        const std::size_t tau = static_cast<std::size_t>(delay);
        offset_.resize(static_cast<std::size_t>(dimensions));
        if (s == 1) {
            data_ = x;
            for (int k = 0; k < dimensions; ++k)
                offset_[k] = static_cast<std::size_t>(k) * tau;
            return;
        }
        copy_.resize(n);
        std::vector<std::size_t> blockStart(s);
        std::size_t at = 0;
        for (std::size_t r = 0; r < s; ++r) {
            blockStart[r] = at;
            for (std::size_t i = r; i < n; i += s)
                copy_[at++] = x[i];
        }
        data_ = copy_.data();
        for (int k = 0; k < dimensions; ++k) {
            const std::size_t shift = static_cast<std::size_t>(k) * tau;
            offset_[k] = blockStart[shift % s] + shift / s;
        }
    }

    // Component k of vector u; valid for the vectors of a dimension above k.
    const double* Component(int k, std::size_t u) const { return data_ + offset_[k] + u; }

private:
    const double* data_ = nullptr;
    std::vector<double> copy_;
    std::vector<std::size_t> offset_;
};

// The vectorised loops. Each body below is built once for every level of
// vector units (the PairLoops tables after them) and each build rounds the
// same: products and sums as written (this file is built without
// contraction), fused only through fma.
#define ZELVOX_PAIR_LOOP inline __attribute__((always_inline))

// q[t] = (a - y[t])², the first term of a squared sum.
ZELVOX_PAIR_LOOP void FirstTermBody(const double* y, double a, std::size_t n, double* q)
{
    for (std::size_t t = 0; t < n; ++t) {
        const double d = a - y[t];
        q[t] = d * d;
    }
}

// q[t] += (a - y[t])² with one rounding.
ZELVOX_PAIR_LOOP void NextTermBody(const double* y, double a, std::size_t n, double* q)
{
    for (std::size_t t = 0; t < n; ++t) {
        const double d = a - y[t];
        q[t] = std::fma(d, d, q[t]);
    }
}

// One term and the range and number of the resulting non-zero squared sums.
// Squared sums are never negative, so their bit patterns order like their
// values and the reduction runs on integers; b - 1 takes a zero sum past
// every other one for the smallest.
ZELVOX_PAIR_LOOP void TermAndRangeBody(const double* y, double a, std::size_t n, double* q, bool first,
                                       std::uint64_t& lo, std::uint64_t& hi, std::uint64_t& nonZero)
{
    std::uint64_t lowest = lo - 1, highest = hi, count = 0;
    for (std::size_t t = 0; t < n; ++t) {
        const double d = a - y[t];
        const double s = first ? d * d : std::fma(d, d, q[t]);
        q[t] = s;
        const std::uint64_t bits = DistanceClasses::Bits(s);
        lowest = std::min(lowest, bits - 1);
        highest = std::max(highest, bits);
        count += bits != 0;
    }
    lo = lowest + 1;
    hi = highest;
    nonZero += count;
}

// One term, the cell of each resulting squared sum (zero sums to `zeroCell`)
// and the number of non-zero sums at or below shortLimit.
ZELVOX_PAIR_LOOP void TermAndCellsBody(const double* y, double a, std::size_t n, double* q, bool first,
                                       const DistanceClasses::Cells& v, std::uint32_t zeroCell, double shortLimit,
                                       std::uint32_t* cells, std::uint64_t& shortCount)
{
    const unsigned shift = v.shift;
    const std::int64_t base = v.base, last = v.last;
    const std::uint32_t below = v.below, above = v.above;
    std::uint64_t counted = 0;
    for (std::size_t t = 0; t < n; ++t) {
        const double d = a - y[t];
        const double s = first ? d * d : std::fma(d, d, q[t]);
        q[t] = s;
        const std::uint64_t bits = DistanceClasses::Bits(s);
        const std::int64_t c = static_cast<std::int64_t>(bits >> shift) - base;
        std::uint32_t cell = c < 0 ? below : static_cast<std::uint32_t>(c);
        cell = c > last ? above : cell;
        cells[t] = bits == 0 ? zeroCell : cell;
        counted += (s <= shortLimit) & (bits != 0);
    }
    shortCount += counted;
}

// Adds the next term to the sums q[kept[i]] of the `left` pairs still at or
// below the limit, and keeps (in order) those that stay there; returns how
// many stay.
ZELVOX_PAIR_LOOP std::size_t ExtendShortBody(const double* y, double a, double* q, std::uint32_t* kept,
                                             std::size_t left, double limitSquared)
{
    std::size_t still = 0;
    for (std::size_t i = 0; i < left; ++i) {
        const std::uint32_t t = kept[i];
        const double d = a - y[t];
        q[t] = std::fma(d, d, q[t]);
        kept[still] = t;
        still += q[t] <= limitSquared;
    }
    return still;
}

// The loops of one level of vector units.
struct PairLoops {
    VectorUnits units;
    void (*firstTerm)(const double* y, double a, std::size_t n, double* q);
    void (*nextTerm)(const double* y, double a, std::size_t n, double* q);
    void (*termAndRange)(const double* y, double a, std::size_t n, double* q, bool first, std::uint64_t& lo,
                         std::uint64_t& hi, std::uint64_t& nonZero);
    void (*termAndCells)(const double* y, double a, std::size_t n, double* q, bool first,
                         const DistanceClasses::Cells& v, std::uint32_t zeroCell, double shortLimit,
                         std::uint32_t* cells, std::uint64_t& shortCount);
    std::size_t (*extendShort)(const double* y, double a, double* q, std::uint32_t* kept, std::size_t left,
                               double limitSquared);

    // Term k of a squared sum: the first sets it, each later one adds to it.
    void Term(int k, const double* y, double a, std::size_t n, double* q) const
    {
        (k == 0 ? firstTerm : nextTerm)(y, a, n, q);
    }
};

// The bodies built for the instructions `target` enables, as the table
// `table`.
#define ZELVOX_PAIR_LOOPS(table, units, target)                                                                  \
    namespace table##Builds {                                                                                    \
    target void FirstTerm(const double* y, double a, std::size_t n, double* q) { FirstTermBody(y, a, n, q); }    \
    target void NextTerm(const double* y, double a, std::size_t n, double* q) { NextTermBody(y, a, n, q); }      \
    target void TermAndRange(const double* y, double a, std::size_t n, double* q, bool first, std::uint64_t& lo, \
                             std::uint64_t& hi, std::uint64_t& nonZero)                                          \
    {                                                                                                            \
        TermAndRangeBody(y, a, n, q, first, lo, hi, nonZero);                                                    \
    }                                                                                                            \
    target void TermAndCells(const double* y, double a, std::size_t n, double* q, bool first,                    \
                             const DistanceClasses::Cells& v, std::uint32_t zeroCell, double shortLimit,          \
                             std::uint32_t* cells, std::uint64_t& shortCount)                                    \
    {                                                                                                            \
        TermAndCellsBody(y, a, n, q, first, v, zeroCell, shortLimit, cells, shortCount);                         \
    }                                                                                                            \
    target std::size_t ExtendShort(const double* y, double a, double* q, std::uint32_t* kept, std::size_t left,  \
                                   double limitSquared)                                                          \
    {                                                                                                            \
        return ExtendShortBody(y, a, q, kept, left, limitSquared);                                               \
    }                                                                                                            \
    }                                                                                                            \
    constexpr PairLoops table{units,                                                                             \
                              table##Builds::FirstTerm,                                                          \
                              table##Builds::NextTerm,                                                           \
                              table##Builds::TermAndRange,                                                       \
                              table##Builds::TermAndCells,                                                       \
                              table##Builds::ExtendShort};

ZELVOX_PAIR_LOOPS(kBaselineLoops, VectorUnits::Baseline, )
#if defined(__x86_64__) && defined(__GNUC__)
ZELVOX_PAIR_LOOPS(kAvx2FmaLoops, VectorUnits::Avx2Fma, __attribute__((target("avx2,fma"))))
ZELVOX_PAIR_LOOPS(kAvx512FLoops, VectorUnits::Avx512F, __attribute__((target("avx512f"))))
#endif

const PairLoops& LoopsFor(VectorUnits units)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (units == VectorUnits::Avx512F)
        return kAvx512FLoops;
    if (units == VectorUnits::Avx2Fma)
        return kAvx2FmaLoops;
#endif
    (void)units;
    return kBaselineLoops;
}

// The loops the passes run: chosen once by the processor's features, and
// by a test or benchmark after that. A pass reads them once, at its start.
std::atomic<const PairLoops*>& ChosenLoops()
{
    static std::atomic<const PairLoops*> chosen{&LoopsFor(WidestVectorUnits(ProcessorVectorFeatures()))};
    return chosen;
}

const PairLoops& PassLoops()
{
    return *ChosenLoops().load(std::memory_order_relaxed);
}

// Adds the classes of q[0 .. n - 1] (cells from TermAndCells) to `copies`
// counter rows of `stride` counters (1 or 4); spreading neighbouring pairs
// over four rows keeps their increments from waiting on each other.
void CountCells(const DistanceClasses& classes, const DistanceClasses::Cells& v, const double* q,
                const std::uint32_t* cells, std::size_t n, std::uint32_t* counts, std::size_t stride, int copies)
{
    if (!v.packed) {
        for (std::size_t t = 0; t < n; ++t)
            ++counts[(copies == 4 ? (t & 3) * stride : 0) + classes.ClassInCell(q[t], cells[t])];
        return;
    }
    const std::uint64_t* packed = v.packed;
    const std::uint64_t mask = v.lowMask;
    auto cls = [&](std::size_t t) { return ((DistanceClasses::Bits(q[t]) & mask) + packed[cells[t]]) >> 53; };
    std::size_t t = 0;
    if (copies == 4) {
        std::uint32_t* c0 = counts;
        std::uint32_t* c1 = counts + stride;
        std::uint32_t* c2 = counts + 2 * stride;
        std::uint32_t* c3 = counts + 3 * stride;
        for (; t + 4 <= n; t += 4) {
            ++c0[cls(t)];
            ++c1[cls(t + 1)];
            ++c2[cls(t + 2)];
            ++c3[cls(t + 3)];
        }
    }
    for (; t < n; ++t)
        ++counts[cls(t)];
}

// Sums of one block kept in the first-level cache.
constexpr std::size_t kBlock = 512;

// Whether a pass is to end, asked from within its rows: a row of many
// dimensions, or of a long series in a high one, is minutes of terms. A
// worker reads the pass's stop; a pass on the calling thread alone polls
// there once the poll interval has passed. Asked after about a million
// terms (a millisecond), so that the asking costs nothing.
class PassBreak {
public:
    explicit PassBreak(std::function<bool()> ask) : ask_(std::move(ask)) {}
    // Counts terms done; true (from then on) when the pass is to end.
    bool After(std::size_t terms)
    {
        since_ += terms;
        if (halted_ || since_ < kTermsPerAsk)
            return halted_;
        since_ = 0;
        halted_ = ask_();
        return halted_;
    }
    bool Halted() const { return halted_; }

private:
    static constexpr std::size_t kTermsPerAsk = std::size_t{1} << 20;
    std::function<bool()> ask_;
    std::size_t since_ = 0;
    bool halted_ = false;
};

// Runs body(acc, firstRow, lastRow, passBreak) over [0, rows) in chunks;
// body returns the number of pairs it compared (for the progress share) and
// leaves its rows early once passBreak says so. One accumulator per worker.
// Returns false when the poll asked to stop.
template <class Acc, class Body>
bool RunRows(std::size_t rows, std::uint64_t totalWork, std::vector<Acc>& accs, Body body,
             const PairPassControl& control)
{
    const std::size_t chunks = (rows + kRowsPerChunk - 1) / kRowsPerChunk;
    std::atomic<std::uint64_t> done{0};
    auto percent = [&] {
        return totalWork == 0 ? 100 : static_cast<int>(done.load() * 100 / totalWork);
    };
    // The setup of a pass (counters, classes) counts against the time the
    // messages wait: the first poll comes before any row.
    if (control.poll && control.poll(0))
        return false;
    if (accs.size() == 1) {
        auto last = Clock::now();
        PassBreak passBreak([&] {
            if (!control.poll || Clock::now() - last < kPollInterval)
                return false;
            last = Clock::now();
            return control.poll(percent());
        });
        for (std::size_t c = 0; c < chunks; ++c) {
            done += body(accs[0], c * kRowsPerChunk, std::min(rows, (c + 1) * kRowsPerChunk), passBreak);
            if (passBreak.Halted())
                return false;
            if (control.poll && Clock::now() - last >= kPollInterval) {
                last = Clock::now();
                if (control.poll(percent()))
                    return false;
            }
        }
        return true;
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable finished;
    // What a worker throws (an allocation that failed) ends the others too
    // and is thrown here once they have ended.
    platform::WorkerFailure failure;
    std::size_t running = accs.size();
    std::vector<std::thread> threads;
    threads.reserve(accs.size());
    for (std::size_t w = 0; w < accs.size(); ++w) {
        try {
            threads.emplace_back([&, w] {
                failure.Run([&] {
                    PassBreak passBreak([&] { return stop.load(std::memory_order_relaxed) || failure.Failed(); });
                    while (!stop.load(std::memory_order_relaxed) && !failure.Failed()) {
                        const std::size_t c = next++;
                        if (c >= chunks)
                            break;
                        done += body(accs[w], c * kRowsPerChunk, std::min(rows, (c + 1) * kRowsPerChunk), passBreak);
                    }
                });
                std::lock_guard<std::mutex> lock(mutex);
                if (--running == 0)
                    finished.notify_one();
            });
        } catch (const std::system_error&) {
            if (w == 0)
                throw;  // none started: nothing to wait for
            std::lock_guard<std::mutex> lock(mutex);
            running -= accs.size() - w;  // the started ones take every chunk
            break;
        }
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (running > 0) {
            if (!finished.wait_for(lock, kPollInterval, [&] { return running == 0; }) && control.poll &&
                !stop) {
                lock.unlock();
                if (control.poll(percent()))
                    stop = true;
                lock.lock();
            }
        }
    }
    for (auto& t : threads)
        t.join();
    failure.RethrowIfFailed();
    return !stop;
}

// Worker threads pay off only for passes of a few million pairs; the
// counters of all workers together stay within a memory budget.
constexpr std::uint64_t kParallelPairs = std::uint64_t{1} << 21;
constexpr std::size_t kCounterBudget = std::size_t{256} << 20;

// Counters of one dimension with classCount classes: a slot for the zero
// distances, in four copies of 32 bits while they stay small, and their
// totals.
int CounterCopies(std::size_t stride)
{
    return stride <= 4096 ? 4 : 1;
}

std::size_t CounterBytes(int classCount)
{
    const std::size_t stride = static_cast<std::size_t>(classCount) + 1;
    return stride * (CounterCopies(stride) * sizeof(std::uint32_t) + sizeof(std::uint64_t));
}

std::size_t Workers(const PairPassControl& control, std::size_t rows, std::uint64_t pairs,
                    std::size_t bytesPerWorker = 0)
{
    if (!control.parallel || (control.workers <= 0 && pairs < kParallelPairs))
        return 1;
    const std::size_t chunks = (rows + kRowsPerChunk - 1) / kRowsPerChunk;
    std::size_t wanted = control.workers > 0 ? static_cast<std::size_t>(control.workers) : KernelWorkerCount();
    if (bytesPerWorker > 0)
        wanted = std::min(wanted, std::max<std::size_t>(kCounterBudget / bytesPerWorker, 1));
    return std::clamp<std::size_t>(std::min(wanted, chunks), 1, 64);
}

// The rows of a range: reference vector u (start u·s) against the later
// vectors u + firstStep, u + firstStep + 1, ...; in dimension m only those
// below its vector count take part. The pass runs the loops chosen when it
// made its rows.
class RangeRows {
public:
    RangeRows(const double* x, const DimensionRange& r)
        : range_(r), layout_(x, r.seriesLength, r.spacing, r.delay, r.last)
    {
        const PairGeometry g = r.Geometry(r.first);
        firstStep_ = FirstStep(g);
        rows_ = RowCount(g);
        for (int m = r.first; m <= r.last; ++m)
            vectors_.push_back(RowCount(r.Geometry(m)));
        pairs_ = ComparedPairCount(g);
    }

    std::size_t Rows() const { return rows_; }
    std::size_t FirstLater() const { return firstStep_; }
    const DelayLayout& Layout() const { return layout_; }
    const PairLoops& Loops() const { return loops_; }
    std::uint64_t Pairs() const { return pairs_; }
    // Later vectors of row u in dimension m.
    std::size_t Later(std::size_t u, int m) const
    {
        const std::size_t count = vectors_[m - range_.first];
        return u + firstStep_ < count ? count - u - firstStep_ : 0;
    }

    // Forms the squared sums of row u block by block in q: the terms below
    // dimension first here, and for each dimension m of the range term m - 1
    // by atDimension(m, n, y, a), where y[t] is that component of the
    // block's vector t, a the one of vector u, and n the block's vectors
    // that take part in dimension m (the terms end where none do). Returns
    // the row's pairs in dimension first; a row that passBreak ends is left
    // part done.
    template <class AtDimension>
    std::size_t Row(std::size_t u, double* q, PassBreak& passBreak, AtDimension atDimension) const
    {
        const std::size_t total = Later(u, range_.first);
        for (std::size_t b = 0; b < total; b += kBlock) {
            const std::size_t n = std::min(kBlock, total - b);
            for (int k = 0; k < range_.last; ++k) {
                const int m = std::max(k + 1, range_.first);
                const std::size_t later = Later(u, m);
                const std::size_t count = later > b ? std::min(n, later - b) : 0;
                if (count == 0)
                    break;
                if (passBreak.After(count))
                    return total;
                const double* y = layout_.Component(k, u + firstStep_ + b);
                const double a = *layout_.Component(k, u);
                if (k + 1 < range_.first)
                    loops_.Term(k, y, a, count, q);
                else
                    atDimension(m, count, y, a);
            }
        }
        return total;
    }

private:
    DimensionRange range_;
    DelayLayout layout_;
    const PairLoops& loops_ = PassLoops();
    std::size_t firstStep_ = 1;
    std::size_t rows_ = 0;
    std::uint64_t pairs_ = 0;
    std::vector<std::size_t> vectors_;
};

// The range of the one dimension of g, over as many values as its vectors
// reach.
DimensionRange OneDimension(const PairGeometry& g)
{
    DimensionRange range;
    range.first = range.last = g.dimension;
    range.delay = g.delay;
    range.spacing = g.spacing;
    range.theilerWindow = g.theilerWindow;
    range.seriesLength = g.vectorCount + static_cast<std::size_t>(g.dimension - 1) * g.spacing * g.delay;
    return range;
}

}  // namespace

PairGeometry DimensionRange::Geometry(int dimension) const
{
    PairGeometry g;
    g.dimension = dimension;
    g.delay = delay;
    g.spacing = spacing;
    g.theilerWindow = theilerWindow;
    const long long vectors = DelayVectorCount(seriesLength, dimension, spacing, delay);
    g.vectorCount = vectors > 0 ? static_cast<std::size_t>(vectors) : 0;
    return g;
}

long long DelayVectorCount(std::size_t n, int dimension, int spacing, int delay)
{
    return static_cast<long long>(n) -
           static_cast<long long>(dimension - 1) * static_cast<long long>(spacing) * static_cast<long long>(delay);
}

std::uint64_t ComparedPairCount(const PairGeometry& g)
{
    std::uint64_t total = 0;
    for (std::size_t p = 0, rows = RowCount(g); p < rows; ++p) {
        std::size_t first = 0, count = 0;
        LaterVectors(g, p * g.spacing, first, count);
        total += count;
    }
    return total;
}

std::uint64_t ComparedVectorCount(const PairGeometry& g, std::size_t h)
{
    std::size_t first = 0, count = 0;
    LaterVectors(g, h, first, count);
    return count + EarlierVectors(g, h);
}

VectorUnits PairLoopUnits()
{
    return PassLoops().units;
}

bool ChoosePairLoopUnits(VectorUnits units)
{
    if (!HasVectorUnits(ProcessorVectorFeatures(), units))
        return false;
    ChosenLoops().store(&LoopsFor(units), std::memory_order_relaxed);
    return true;
}

double PairDistance(double squaredSum, int dimension)
{
    return std::sqrt(squaredSum) / std::sqrt(static_cast<double>(dimension));
}

std::vector<DistanceScan> ScanPairDistances(const double* x, const DimensionRange& range, bool keepDistances,
                                            const PairPassControl& control)
{
    const std::size_t dims = static_cast<std::size_t>(range.last - range.first + 1);
    keepDistances = keepDistances && dims == 1;
    struct Acc {
        std::vector<std::uint64_t> lo, hi, nonZero;
        std::vector<double> buffer;
        std::vector<double> kept;
    };
    const RangeRows rows(x, range);
    // Each worker makes its own accumulator as it takes its first rows: over
    // many dimensions they are megabytes each, made while the calling
    // thread polls.
    std::vector<Acc> accs(Workers(control, rows.Rows(), rows.Pairs()));
    const bool completed = RunRows(
        rows.Rows(), rows.Pairs(), accs,
        [&](Acc& a, std::size_t from, std::size_t to, PassBreak& passBreak) -> std::uint64_t {
            if (a.buffer.empty()) {
                a.lo.assign(dims, ~std::uint64_t{0});
                a.hi.assign(dims, 0);
                a.nonZero.assign(dims, 0);
                a.buffer.resize(kBlock);
            }
            std::uint64_t pairs = 0;
            double* q = a.buffer.data();
            for (std::size_t u = from; u < to; ++u)
                pairs += rows.Row(u, q, passBreak, [&](int m, std::size_t n, const double* y, double ref) {
                    const std::size_t d = static_cast<std::size_t>(m - range.first);
                    rows.Loops().termAndRange(y, ref, n, q, m == 1, a.lo[d], a.hi[d], a.nonZero[d]);
                    if (keepDistances)
                        for (std::size_t t = 0; t < n; ++t)
                            if (q[t] != 0)
                                a.kept.push_back(PairDistance(q[t], m));
                });
            return pairs;
        },
        control);
    std::vector<DistanceScan> scans(dims);
    for (std::size_t d = 0; d < dims; ++d) {
        DistanceScan& scan = scans[d];
        for (Acc& a : accs) {
            if (a.nonZero.empty())  // a worker that took no rows
                continue;
            scan.nonZero += a.nonZero[d];
            if (a.nonZero[d] > 0) {
                scan.smallestSquared = std::min(scan.smallestSquared, std::bit_cast<double>(a.lo[d]));
                scan.largestSquared = std::max(scan.largestSquared, std::bit_cast<double>(a.hi[d]));
            }
            if (keepDistances)
                scan.distances.insert(scan.distances.end(), a.kept.begin(), a.kept.end());
        }
        scan.stopped = !completed;
    }
    return scans;
}

DistanceScan ScanPairDistances(const double* x, std::size_t n, const PairGeometry& g, bool keepDistances,
                               const PairPassControl& control)
{
    (void)n;
    return std::move(ScanPairDistances(x, OneDimension(g), keepDistances, control).front());
}

int DimensionsPerSweep(int classCount)
{
    const std::size_t fit = kCounterBudget / CounterBytes(classCount);
    return static_cast<int>(std::clamp<std::size_t>(fit, 1, std::numeric_limits<int>::max()));
}

std::vector<DistanceCounts> CountPairDistances(const double* x, const DimensionRange& range,
                                               const std::vector<DimensionCounting>& what,
                                               const PairPassControl& control)
{
    const std::size_t dims = static_cast<std::size_t>(range.last - range.first + 1);
    std::vector<DistanceClasses::Cells> views(dims);
    std::vector<std::size_t> stride(dims, 0), offset(dims, 0), totalOffset(dims, 0);
    std::vector<int> copies(dims, 0);
    std::size_t counters = 0, totals = 0;
    for (std::size_t d = 0; d < dims; ++d) {
        views[d] = what[d].classes->View();
        stride[d] = static_cast<std::size_t>(what[d].classes->ClassCount()) + 1;
        copies[d] = CounterCopies(stride[d]);
        offset[d] = counters;
        totalOffset[d] = totals;
        counters += stride[d] * static_cast<std::size_t>(copies[d]);
        totals += stride[d];
    }
    struct Acc {
        std::vector<std::uint32_t> counts;
        std::vector<std::uint64_t> totals;
        std::vector<std::uint64_t> shortCounts;
        std::vector<double> buffer;
        std::vector<std::uint32_t> cells;
        std::uint64_t sinceFlush = 0;
    };
    const RangeRows rows(x, range);
    std::size_t bytes = 0;
    for (std::size_t d = 0; d < dims; ++d)
        bytes += CounterBytes(what[d].classes->ClassCount());
    std::vector<Acc> accs(Workers(control, rows.Rows(), rows.Pairs(), bytes));
    for (Acc& a : accs) {
        a.counts.assign(counters, 0);
        a.totals.assign(totals, 0);
        a.shortCounts.assign(dims, 0);
        a.buffer.resize(kBlock);
        a.cells.resize(kBlock);
    }
    // A counter of 32 bits holds at most the pairs of the rows since the
    // last flush into the totals.
    auto flush = [&](Acc& a) {
        for (std::size_t d = 0; d < dims; ++d)
            for (int c = 0; c < copies[d]; ++c) {
                std::uint32_t* from = a.counts.data() + offset[d] + c * stride[d];
                std::uint64_t* to = a.totals.data() + totalOffset[d];
                for (std::size_t k = 0; k < stride[d]; ++k) {
                    to[k] += from[k];
                    from[k] = 0;
                }
            }
        a.sinceFlush = 0;
    };
    const bool completed = RunRows(
        rows.Rows(), rows.Pairs(), accs,
        [&](Acc& a, std::size_t from, std::size_t to, PassBreak& passBreak) -> std::uint64_t {
            std::uint64_t pairs = 0;
            double* q = a.buffer.data();
            std::uint32_t* cells = a.cells.data();
            for (std::size_t u = from; u < to; ++u) {
                const std::uint64_t later = rows.Later(u, range.first);
                if (a.sinceFlush + later > std::numeric_limits<std::uint32_t>::max())
                    flush(a);
                a.sinceFlush += later;
                pairs += rows.Row(u, q, passBreak, [&](int m, std::size_t n, const double* y, double ref) {
                    const std::size_t d = static_cast<std::size_t>(m - range.first);
                    const DimensionCounting& w = what[d];
                    rows.Loops().termAndCells(y, ref, n, q, m == 1, views[d], views[d].discard,
                                              w.shortLimitSquared, cells, a.shortCounts[d]);
                    CountCells(*w.classes, views[d], q, cells, n, a.counts.data() + offset[d], stride[d],
                               copies[d]);
                });
            }
            return pairs;
        },
        control);
    std::vector<DistanceCounts> result(dims);
    for (std::size_t d = 0; d < dims; ++d) {
        result[d].stopped = !completed;
        result[d].counts.assign(stride[d] - 1, 0);
    }
    for (Acc& a : accs) {
        flush(a);
        for (std::size_t d = 0; d < dims; ++d) {
            for (std::size_t k = 0; k < result[d].counts.size(); ++k)
                result[d].counts[k] += a.totals[totalOffset[d] + k];
            result[d].shortCount += a.shortCounts[d];
        }
    }
    return result;
}

DistanceCounts CountPairDistances(const double* x, std::size_t n, const PairGeometry& g,
                                  const DistanceClasses& classes, double shortLimitSquared,
                                  const PairPassControl& control)
{
    (void)n;
    DimensionCounting what;
    what.classes = &classes;
    what.shortLimitSquared = shortLimitSquared;
    return std::move(CountPairDistances(x, OneDimension(g), {what}, control).front());
}

// A pair's partial sums never decrease as terms are added (each term is
// added with one rounding of a non-negative amount), so a pair whose partial
// sum already exceeds the limit is short in no dimension after it: only the
// pairs still at or below the limit get their next term.
bool CountShortDistances(const double* x, const DimensionRange& range, double limitSquared,
                         const PairPassControl& control, std::uint64_t& shortCount)
{
    struct Acc {
        std::vector<double> buffer;
        std::vector<std::uint32_t> kept;
        std::uint64_t count = 0;
    };
    const int m = range.last;
    DimensionRange alone = range;
    alone.first = m;
    const RangeRows rows(x, alone);
    const DelayLayout& layout = rows.Layout();
    const PairLoops& loops = rows.Loops();
    std::vector<Acc> accs(Workers(control, rows.Rows(), rows.Pairs()));
    for (Acc& a : accs) {
        a.buffer.resize(kBlock);
        a.kept.resize(kBlock);
    }
    const bool completed = RunRows(
        rows.Rows(), rows.Pairs(), accs,
        [&](Acc& a, std::size_t from, std::size_t to, PassBreak& passBreak) -> std::uint64_t {
            std::uint64_t pairs = 0;
            double* q = a.buffer.data();
            std::uint32_t* kept = a.kept.data();
            for (std::size_t u = from; u < to; ++u) {
                const std::size_t total = rows.Later(u, m);
                for (std::size_t b = 0; b < total; b += kBlock) {
                    const std::size_t n = std::min(kBlock, total - b);
                    const std::size_t first = u + rows.FirstLater() + b;
                    loops.firstTerm(layout.Component(0, first), *layout.Component(0, u), n, q);
                    std::size_t left = 0;
                    for (std::size_t t = 0; t < n; ++t) {
                        kept[left] = static_cast<std::uint32_t>(t);
                        left += q[t] <= limitSquared;
                    }
                    for (int k = 1; k < m && left > 0; ++k) {
                        if (passBreak.After(left))
                            return pairs;
                        left = loops.extendShort(layout.Component(k, first), *layout.Component(k, u), q, kept,
                                                 left, limitSquared);
                    }
                    for (std::size_t i = 0; i < left; ++i)
                        a.count += q[kept[i]] != 0;
                }
                pairs += total;
            }
            return pairs;
        },
        control);
    shortCount = 0;
    for (const Acc& a : accs)
        shortCount += a.count;
    return completed;
}

bool CountPointDistances(const double* x, std::size_t n, const PairGeometry& g, const DistanceClasses& classes,
                         std::size_t firstPoint, std::size_t pointCount, std::uint32_t* rows,
                         std::size_t rowStride, const PairPassControl& control)
{
    struct Acc {
        std::vector<double> buffer;
        std::vector<std::uint32_t> cells;
    };
    const DelayLayout layout(x, n, g.spacing, g.delay, g.dimension);
    const PairLoops& loops = PassLoops();
    const DistanceClasses::Cells view = classes.View();
    std::uint64_t work = 0;
    for (std::size_t p = 0; p < pointCount; ++p)
        work += ComparedVectorCount(g, (firstPoint + p) * g.spacing);
    std::vector<Acc> accs(Workers(control, pointCount, work));
    for (Acc& a : accs) {
        a.buffer.resize(kBlock);
        a.cells.resize(kBlock);
    }
    return RunRows(
        pointCount, work, accs,
        [&](Acc& a, std::size_t from, std::size_t to, PassBreak& passBreak) -> std::uint64_t {
            std::uint64_t pairs = 0;
            double* q = a.buffer.data();
            std::uint32_t* cells = a.cells.data();
            std::uint64_t unused = 0;
            for (std::size_t p = from; p < to; ++p) {
                const std::size_t u = firstPoint + p;
                const std::size_t h = u * g.spacing;
                const std::size_t earlier = EarlierVectors(g, h);
                std::size_t first = 0, later = 0;
                LaterVectors(g, h, first, later);
                std::uint32_t* row = rows + p * rowStride;
                auto count = [&](std::size_t from, std::size_t total) {
                    for (std::size_t b = 0; b < total; b += kBlock) {
                        const std::size_t size = std::min(kBlock, total - b);
                        for (int k = 0; k + 1 < g.dimension; ++k) {
                            if (passBreak.After(size))
                                return;
                            loops.Term(k, layout.Component(k, from + b), *layout.Component(k, u), size, q);
                        }
                        const int k = g.dimension - 1;
                        loops.termAndCells(layout.Component(k, from + b), *layout.Component(k, u), size, q,
                                           k == 0, view, view.zero, -1, cells, unused);
                        CountCells(classes, view, q, cells, size, row, 0, 1);
                    }
                };
                count(0, earlier);
                count(first / g.spacing, later);
                pairs += earlier + later;
            }
            return pairs;
        },
        control);
}
