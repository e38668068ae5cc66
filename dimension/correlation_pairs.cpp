#include "dimension/correlation_pairs.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "numeric/parallel_chunks.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kRowsPerChunk = 8;
constexpr auto kPollInterval = std::chrono::milliseconds(20);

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

// q[t] = squared component sum between vector i and vector first + t·s,
// summed over k = 0 .. m - 1 in that order. Built for the wider vector units
// too; the sums are the same, term by term, in every build.
__attribute__((target_clones("avx512f", "avx2", "default"))) void RowSquaredSums(
    const double* x, int dimension, std::size_t tau, std::size_t s, std::size_t i, std::size_t first,
    std::size_t count, double* q)
{
    if (s == 1) {
        {
            const double a = x[i];
            const double* y = x + first;
            for (std::size_t t = 0; t < count; ++t) {
                const double d = a - y[t];
                q[t] = d * d;
            }
        }
        for (int k = 1; k < dimension; ++k) {
            const double a = x[i + k * tau];
            const double* y = x + first + k * tau;
            for (std::size_t t = 0; t < count; ++t) {
                const double d = a - y[t];
                q[t] += d * d;
            }
        }
        return;
    }
    {
        const double a = x[i];
        const double* y = x + first;
        for (std::size_t t = 0; t < count; ++t) {
            const double d = a - y[t * s];
            q[t] = d * d;
        }
    }
    for (int k = 1; k < dimension; ++k) {
        const double a = x[i + k * tau];
        const double* y = x + first + k * tau;
        for (std::size_t t = 0; t < count; ++t) {
            const double d = a - y[t * s];
            q[t] += d * d;
        }
    }
}

// Range and number of the non-zero squared sums of a block. Squared sums are
// never negative, so their bit patterns order like their values and the
// reduction runs on integers.
__attribute__((target_clones("avx512f", "avx2", "default"))) void ScanBlock(const double* q, std::size_t n,
                                                                             std::uint64_t& lo, std::uint64_t& hi,
                                                                             std::uint64_t& nonZero)
{
    std::uint64_t l = lo, h = hi, z = 0;
    for (std::size_t t = 0; t < n; ++t) {
        std::uint64_t bits;
        __builtin_memcpy(&bits, q + t, sizeof bits);
        const std::uint64_t positive = bits != 0 ? bits : ~std::uint64_t{0};
        l = positive < l ? positive : l;
        h = bits > h ? bits : h;
        z += bits != 0;
    }
    lo = l;
    hi = h;
    nonZero += z;
}

// Squared sums of vector i with `count` vectors from `first` on, handed to
// consume(q, n) in blocks small enough to stay in the first-level cache.
constexpr std::size_t kBlock = 512;

template <class Consume>
void ForRowBlocks(const double* x, const PairGeometry& g, std::size_t i, std::size_t first, std::size_t count,
                  double* buffer, Consume consume)
{
    const std::size_t s = static_cast<std::size_t>(g.spacing);
    for (std::size_t b = 0; b < count; b += kBlock) {
        const std::size_t n = std::min(kBlock, count - b);
        RowSquaredSums(x, g.dimension, static_cast<std::size_t>(g.delay), s, i, first + b * s, n, buffer);
        consume(buffer, n);
    }
}

// Runs body(acc, firstRow, lastRow) over [0, rows) in chunks; body returns
// the number of pairs it compared (for the progress share). One accumulator
// per worker. Returns false when the poll asked to stop.
template <class Acc, class Body>
bool RunRows(std::size_t rows, std::uint64_t totalWork, std::vector<Acc>& accs, Body body,
             const PairPassControl& control)
{
    const std::size_t chunks = (rows + kRowsPerChunk - 1) / kRowsPerChunk;
    std::atomic<std::uint64_t> done{0};
    auto percent = [&] {
        return totalWork == 0 ? 100 : static_cast<int>(done.load() * 100 / totalWork);
    };
    if (accs.size() == 1) {
        auto last = Clock::now();
        for (std::size_t c = 0; c < chunks; ++c) {
            done += body(accs[0], c * kRowsPerChunk, std::min(rows, (c + 1) * kRowsPerChunk));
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
    std::size_t running = accs.size();
    std::vector<std::thread> threads;
    threads.reserve(accs.size());
    for (std::size_t w = 0; w < accs.size(); ++w)
        threads.emplace_back([&, w] {
            while (!stop.load(std::memory_order_relaxed)) {
                const std::size_t c = next++;
                if (c >= chunks)
                    break;
                done += body(accs[w], c * kRowsPerChunk, std::min(rows, (c + 1) * kRowsPerChunk));
            }
            std::lock_guard<std::mutex> lock(mutex);
            if (--running == 0)
                finished.notify_one();
        });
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
    return !stop;
}

// Worker threads pay off only for passes of a few million pairs.
constexpr std::uint64_t kParallelPairs = std::uint64_t{1} << 21;

std::size_t Workers(const PairPassControl& control, std::size_t rows, std::uint64_t pairs)
{
    if (!control.parallel || pairs < kParallelPairs)
        return 1;
    const std::size_t chunks = (rows + kRowsPerChunk - 1) / kRowsPerChunk;
    return std::clamp<std::size_t>(std::min<std::size_t>(KernelWorkerCount(), chunks), 1, 64);
}

}  // namespace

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

double PairDistance(double squaredSum, int dimension)
{
    return std::sqrt(squaredSum) / std::sqrt(static_cast<double>(dimension));
}

DistanceScan ScanPairDistances(const double* x, std::size_t n, const PairGeometry& g, bool keepDistances,
                               const PairPassControl& control)
{
    struct Acc {
        std::uint64_t nonZero = 0;
        std::uint64_t lo = ~std::uint64_t{0};
        std::uint64_t hi = 0;
        std::vector<double> buffer;
        std::vector<double> kept;
    };
    DistanceScan scan;
    const std::size_t rows = RowCount(g);
    const std::uint64_t pairs = ComparedPairCount(g);
    std::vector<Acc> accs(Workers(control, rows, pairs));
    for (Acc& a : accs)
        a.buffer.resize(kBlock);
    const bool completed = RunRows(
        rows, pairs, accs,
        [&](Acc& a, std::size_t from, std::size_t to) -> std::uint64_t {
            std::uint64_t pairs = 0;
            double* q = a.buffer.data();
            for (std::size_t p = from; p < to; ++p) {
                std::size_t first = 0, count = 0;
                LaterVectors(g, p * g.spacing, first, count);
                if (count == 0)
                    continue;
                ForRowBlocks(x, g, p * g.spacing, first, count, q, [&](const double* block, std::size_t size) {
                    ScanBlock(block, size, a.lo, a.hi, a.nonZero);
                    if (keepDistances)
                        for (std::size_t t = 0; t < size; ++t)
                            if (block[t] != 0)
                                a.kept.push_back(PairDistance(block[t], g.dimension));
                });
                pairs += count;
            }
            return pairs;
        },
        control);
    (void)n;
    for (Acc& a : accs) {
        scan.nonZero += a.nonZero;
        if (a.nonZero > 0) {
            scan.smallestSquared = std::min(scan.smallestSquared, std::bit_cast<double>(a.lo));
            scan.largestSquared = std::max(scan.largestSquared, std::bit_cast<double>(a.hi));
        }
        if (keepDistances)
            scan.distances.insert(scan.distances.end(), a.kept.begin(), a.kept.end());
    }
    scan.stopped = !completed;
    return scan;
}

DistanceClasses::DistanceClasses(Rule rule, int classCount, double low, double high,
                                  const std::function<double(int k)>& guess)
    : rule_(std::move(rule)), classCount_(classCount)
{
    zeroClass_ = rule_(0.0);
    if (!(low > 0) || !(low <= high) || !std::isfinite(high)) {
        lowClass_ = topClass_ = zeroClass_;
        return;
    }
    lowClass_ = rule_(low);
    topClass_ = rule_(high);
    const std::uint64_t highBits = Bits(high);
    std::uint64_t floorBits = Bits(low);  // the rule gives less than k here
    for (int k = lowClass_ + 1; k <= topClass_; ++k) {
        std::uint64_t lo = floorBits, hi = highBits;
        if (guess) {
            const double g = std::clamp(guess(k), low, high);
            std::uint64_t at = Bits(g);
            if (at > lo && at < hi) {
                std::uint64_t step = 1;
                if (rule_(std::bit_cast<double>(at)) >= k) {
                    hi = at;
                    while (hi - lo > step) {
                        const std::uint64_t c = hi - step;
                        if (rule_(std::bit_cast<double>(c)) < k) {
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
                        if (rule_(std::bit_cast<double>(c)) >= k) {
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
            if (rule_(std::bit_cast<double>(mid)) >= k)
                hi = mid;
            else
                lo = mid;
        }
        const double edge = std::bit_cast<double>(hi);
        const int reached = rule_(edge);
        edgeAt_.push_back(edge);
        classFrom_.push_back(reached);
        floorBits = hi;
        k = reached;
    }
    if (edgeAt_.empty())
        return;
    first_ = edgeAt_.front();
    last_ = edgeAt_.back();
    topClass_ = classFrom_.back();
    if (edgeAt_.size() < 2)
        return;

    // Cells of 2^-K of an octave; K so that neighbouring class steps mostly
    // fall into different cells.
    double smallestGap = std::numeric_limits<double>::infinity();
    for (std::size_t e = 1; e < edgeAt_.size(); ++e)
        smallestGap = std::min(smallestGap, std::log2(edgeAt_[e] / edgeAt_[e - 1]));
    int k = smallestGap > 0 ? static_cast<int>(std::ceil(std::log2(1.45 / smallestGap))) : 20;
    k = std::clamp(k, 0, 20);
    // The table covers [low, high] when that is small enough, so that one
    // comparison tells a squared sum inside it; else only the class steps.
    std::uint64_t from = Bits(first_), to = Bits(last_);
    for (;; --k) {
        shift_ = static_cast<unsigned>(52 - k);
        const std::uint64_t cells = (Bits(high) >> shift_) - (Bits(low) >> shift_) + 1;
        if (cells <= (1u << 12)) {
            from = Bits(low);
            to = Bits(high);
            break;
        }
        if ((to >> shift_) - (from >> shift_) + 1 <= (1u << 20) || k == 0)
            break;
    }
    baseCell_ = from >> shift_;
    const std::uint64_t cellCount = (to >> shift_) - baseCell_ + 1;
    cells_.resize(cellCount);
    cellCount_ = cellCount;
    std::size_t e = 0;
    const std::size_t edges = edgeAt_.size() - 1;  // the last step: see Lookup
    for (std::uint64_t c = 0; c < cellCount; ++c) {
        const std::uint64_t start = (baseCell_ + c) << shift_;
        const std::uint64_t end = start + (std::uint64_t{1} << shift_);
        while (e < edges && Bits(edgeAt_[e]) <= start)
            ++e;
        std::size_t inside = e;
        while (inside < edges && Bits(edgeAt_[inside]) < end)
            ++inside;
        Cell& cell = cells_[c];
        cell.before = e == 0 ? lowClass_ : classFrom_[e - 1];
        if (inside == e) {
            cell.step = 0;
        } else if (inside == e + 1) {
            cell.edge = edgeAt_[e];
            cell.step = classFrom_[e] - cell.before;
        } else {
            cell.before = -1;
        }
    }
}

int DistanceClasses::SlowClassify(double q) const
{
    if (q >= last_)
        return topClass_;
    const std::size_t at = static_cast<std::size_t>(std::upper_bound(edgeAt_.begin(), edgeAt_.end(), q) -
                                                    edgeAt_.begin());
    return at == 0 ? lowClass_ : classFrom_[at - 1];
}

DistanceCounts CountPairDistances(const double* x, std::size_t n, const PairGeometry& g,
                                  const DistanceClasses& classes, double shortLimitSquared,
                                  const PairPassControl& control)
{
    struct Acc {
        std::vector<std::uint64_t> counts;
        std::uint64_t shortCount = 0;
        std::vector<double> buffer;
    };
    (void)n;
    const std::size_t rows = RowCount(g);
    const std::uint64_t pairs = ComparedPairCount(g);
    std::vector<Acc> accs(Workers(control, rows, pairs));
    for (Acc& a : accs) {
        a.counts.assign(static_cast<std::size_t>(classes.ClassCount() + DistanceClasses::kSpareSlots), 0);
        a.buffer.resize(kBlock);
    }
    const bool completed = RunRows(
        rows, pairs, accs,
        [&](Acc& a, std::size_t from, std::size_t to) -> std::uint64_t {
            std::uint64_t pairs = 0;
            double* q = a.buffer.data();
            std::uint64_t* counts = a.counts.data();
            std::uint64_t shortCount = 0;
            for (std::size_t p = from; p < to; ++p) {
                std::size_t first = 0, count = 0;
                LaterVectors(g, p * g.spacing, first, count);
                if (count == 0)
                    continue;
                ForRowBlocks(x, g, p * g.spacing, first, count, q, [&](const double* block, std::size_t size) {
                    classes.CountBlock(block, size, counts, true);
                    for (std::size_t t = 0; t < size; ++t)
                        shortCount += block[t] <= shortLimitSquared && block[t] != 0;
                });
                pairs += count;
            }
            a.shortCount += shortCount;
            return pairs;
        },
        control);
    DistanceCounts result;
    result.counts.assign(static_cast<std::size_t>(classes.ClassCount()), 0);
    for (const Acc& a : accs) {
        for (std::size_t c = 0; c < result.counts.size(); ++c)
            result.counts[c] += a.counts[c];
        result.shortCount += a.shortCount;
    }
    result.stopped = !completed;
    return result;
}

bool CountPointDistances(const double* x, std::size_t n, const PairGeometry& g, const DistanceClasses& classes,
                         std::size_t firstPoint, std::size_t pointCount, std::uint32_t* rows,
                         std::size_t rowStride, const PairPassControl& control)
{
    struct Acc {
        std::vector<double> buffer;
    };
    (void)n;
    std::uint64_t work = 0;
    for (std::size_t p = 0; p < pointCount; ++p)
        work += ComparedVectorCount(g, (firstPoint + p) * g.spacing);
    std::vector<Acc> accs(Workers(control, pointCount, work));
    for (Acc& a : accs)
        a.buffer.resize(kBlock);
    return RunRows(
        pointCount, work, accs,
        [&](Acc& a, std::size_t from, std::size_t to) -> std::uint64_t {
            std::uint64_t pairs = 0;
            double* q = a.buffer.data();
            for (std::size_t p = from; p < to; ++p) {
                const std::size_t h = (firstPoint + p) * g.spacing;
                const std::size_t earlier = EarlierVectors(g, h);
                std::size_t first = 0, later = 0;
                LaterVectors(g, h, first, later);
                std::uint32_t* row = rows + p * rowStride;
                auto consume = [&](const double* block, std::size_t size) {
                    classes.CountBlock(block, size, row, false);
                };
                ForRowBlocks(x, g, h, 0, earlier, q, consume);
                ForRowBlocks(x, g, h, first, later, q, consume);
                pairs += earlier + later;
            }
            return pairs;
        },
        control);
}
