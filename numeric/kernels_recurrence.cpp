#include "numeric/kernels_recurrence.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <functional>
#include <limits>
#include <cmath>
#include <utility>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/missing_value.h"
#include "numeric/parallel_chunks.h"
#include "numeric/recurrence_plot_bitmap.h"

namespace {

RecurrencePlotOutput& PlotOutput()
{
    static RecurrencePlotOutput output = StandardRecurrencePlotOutput(nullptr);
    return output;
}

// Vector rows per chunk of work: small enough to balance the triangular
// passes, large enough that taking a chunk costs nothing.
constexpr std::size_t kRowsPerChunk = 16;

// Below this many vector pairs a pass runs on the calling thread.
constexpr double kParallelPairs = 1 << 20;

inline bool WorthThreads(std::size_t vectors)
{
    return 0.5 * static_cast<double>(vectors) * static_cast<double>(vectors) >= kParallelPairs;
}

inline double Distance(const double* a, const double* b, int m)
{
    double sum = 0.0;
    for (int k = 0; k < m; ++k) {
        const double diff = a[k] - b[k];
        sum += diff * diff;
    }
    return std::sqrt(sum + 1e-19);
}

// The poll of the quantification that runs now (the interface thread runs
// one at a time), and once the poll asks to stop no further chunk of rows
// starts. The passes over the pairs share one bar: each pass moves it over
// its own span, within the span of its phase, so it never goes back. The
// radius search does not know how many passes it takes, so each of them
// takes half of what is left of its phase.
struct PassPoll {
    const ProgressPoll* poll = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> rowsDone{0};
    std::size_t rows = 1;
    double reached = 0.0;   // where the passes done so far brought the bar
    double phaseEnd = 100.0;
    bool halving = false;
    double from = 0.0, span = 100.0;  // the pass that runs now

    void Restart()
    {
        stop = false;
        reached = 0.0;
        phaseEnd = 100.0;
        halving = false;
    }
    // The next passes move the bar from start up to end.
    void Phase(double start, double end, bool halve)
    {
        reached = std::max(reached, start);
        phaseEnd = end;
        halving = halve;
    }
    void BeginPass(std::size_t count)
    {
        rowsDone = 0;
        rows = std::max<std::size_t>(count, 1);
        from = reached;
        span = (phaseEnd - reached) * (halving ? 0.5 : 1.0);
    }
    void EndPass() { reached = from + span; }
    int Percent() const
    {
        return static_cast<int>(from + span * static_cast<double>(rowsDone.load()) / static_cast<double>(rows));
    }
};

PassPoll& CurrentPoll()
{
    static PassPoll current;
    return current;
}

// RunInChunks over rows [0, count) under the current poll.
template <class Accumulator, class Body>
std::vector<Accumulator> RunPairPass(std::size_t count, const Accumulator& start, Body body, bool parallel)
{
    PassPoll& p = CurrentPoll();
    p.BeginPass(count);
    const std::function<void()> follow = [&p] {
        if (p.poll && !p.stop.load() && (*p.poll)(p.Percent()))
            p.stop = true;
    };
    struct PassEnd {
        PassPoll& p;
        ~PassEnd() { p.EndPass(); }
    } end{p};
    // Asked once before any row, so the bar shows where the pass starts
    // however far the workers get before the calling thread is next run.
    if (p.poll)
        follow();
    return RunInChunks(
        count, kRowsPerChunk, start,
        [&](Accumulator& acc, std::size_t begin, std::size_t end) {
            if (p.stop.load(std::memory_order_relaxed))
                return;
            body(acc, begin, end);
            p.rowsDone += end - begin;
        },
        parallel, p.poll ? follow : std::function<void()>());
}

// Visits every distinct pair (v < w) once; body(acc, v, w, distance).
template <class Accumulator, class Body>
std::vector<Accumulator> ForEachDistinctPair(const recurrence_detail::Embedding& e, const Accumulator& start,
                                             Body body)
{
    const int m = e.dimension;
    const double* data = e.components.data();
    const std::size_t count = e.count;
    return RunPairPass(count, start, [&](Accumulator& acc, std::size_t begin, std::size_t end) {
        for (std::size_t v = begin; v < end; ++v) {
            const double* a = data + v * m;
            for (std::size_t w = v + 1; w < count; ++w)
                body(acc, v, w, Distance(a, data + w * m, m));
        }
    }, WorthThreads(count));
}

// A distance as the distance list stores it, and whether the percentile takes it.
inline bool TakenKey(double d, std::uint64_t& key)
{
    const double stored = StorableValue(d);
    if (IsMissing(stored))
        return false;
    key = std::bit_cast<std::uint64_t>(stored);  // distances are positive: bit order is value order
    return true;
}

constexpr int kDigitBits = 16;
constexpr std::size_t kDigitValues = std::size_t(1) << kDigitBits;

struct Level0Scan {
    double largest = -1.0;
    std::uint64_t taken = 0;
    std::vector<std::uint64_t> histogram;
};

Level0Scan ScanLargestAndTopDigits(const recurrence_detail::Embedding& e, bool histogram)
{
    Level0Scan start;
    if (histogram)
        start.histogram.assign(kDigitValues, 0);
    auto parts = ForEachDistinctPair(e, start, [histogram](Level0Scan& acc, std::size_t, std::size_t, double d) {
        if (d > acc.largest)
            acc.largest = d;
        if (!histogram)
            return;
        std::uint64_t key;
        if (TakenKey(d, key)) {
            ++acc.taken;
            ++acc.histogram[key >> (64 - kDigitBits)];
        }
    });
    Level0Scan total = std::move(parts[0]);
    for (std::size_t p = 1; p < parts.size(); ++p) {
        total.largest = std::max(total.largest, parts[p].largest);
        total.taken += parts[p].taken;
        for (std::size_t b = 0; b < total.histogram.size(); ++b)
            total.histogram[b] += parts[p].histogram[b];
    }
    return total;
}

// Continues the radix selection from the histogram of the top digit.
double SelectFromTopDigits(const recurrence_detail::Embedding& e, std::vector<std::uint64_t> histogram,
                           std::uint64_t rank, std::size_t collectLimit)
{
    std::uint64_t prefix = 0;
    int fixedBits = 0;
    for (;;) {
        std::size_t digit = 0;
        while (rank >= histogram[digit]) {
            rank -= histogram[digit];
            ++digit;
        }
        const std::uint64_t candidates = histogram[digit];
        prefix = (prefix << kDigitBits) | digit;
        fixedBits += kDigitBits;
        if (fixedBits == 64)
            return std::bit_cast<double>(prefix);
        const int shift = 64 - fixedBits;
        if (candidates <= collectLimit) {
            auto parts = ForEachDistinctPair(e, std::vector<std::uint64_t>(),
                                             [&](std::vector<std::uint64_t>& acc, std::size_t, std::size_t, double d) {
                                                 std::uint64_t key;
                                                 if (TakenKey(d, key) && (key >> shift) == prefix)
                                                     acc.push_back(key);
                                             });
            std::vector<std::uint64_t> keys;
            keys.reserve(static_cast<std::size_t>(candidates));
            for (auto& p : parts)
                keys.insert(keys.end(), p.begin(), p.end());
            std::nth_element(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(rank), keys.end());
            return std::bit_cast<double>(keys[static_cast<std::size_t>(rank)]);
        }
        auto parts = ForEachDistinctPair(e, std::vector<std::uint64_t>(kDigitValues, 0),
                                         [&](std::vector<std::uint64_t>& acc, std::size_t, std::size_t, double d) {
                                             std::uint64_t key;
                                             if (TakenKey(d, key) && (key >> shift) == prefix)
                                                 ++acc[(key >> (shift - kDigitBits)) & (kDigitValues - 1)];
                                         });
        histogram = std::move(parts[0]);
        for (std::size_t p = 1; p < parts.size(); ++p)
            for (std::size_t b = 0; b < kDigitValues; ++b)
                histogram[b] += parts[p][b];
    }
}

// Number of taken distances not above v, and the smallest one above v.
std::pair<std::uint64_t, double> CountNotAboveAndNext(const recurrence_detail::Embedding& e, double v)
{
    using Acc = std::pair<std::uint64_t, double>;
    const double none = std::numeric_limits<double>::infinity();
    auto parts = ForEachDistinctPair(e, Acc{0, none}, [v](Acc& acc, std::size_t, std::size_t, double d) {
        std::uint64_t key;
        if (!TakenKey(d, key))
            return;
        const double stored = std::bit_cast<double>(key);
        if (stored <= v)
            ++acc.first;
        else if (stored < acc.second)
            acc.second = stored;
    });
    Acc total{0, none};
    for (const auto& p : parts) {
        total.first += p.first;
        total.second = std::min(total.second, p.second);
    }
    return total;
}

// Collecting up to this many distances (8 bytes each) ends the selection.
constexpr std::size_t kCollectLimit = std::size_t(1) << 22;

}  // namespace

namespace recurrence_detail {

Embedding Embed(const Series& y, int spacing, int delay, int dimension)
{
    Embedding e;
    e.dimension = dimension;
    const long long n = static_cast<long long>(y.size());
    const long long last = n - static_cast<long long>(delay) * (dimension - 1);  // N
    if (last <= 0)
        return e;
    const long long s = spacing < 1 ? 1 : spacing;
    e.count = static_cast<std::size_t>((last + s - 1) / s);
    e.components.resize(e.count * static_cast<std::size_t>(dimension));
    for (std::size_t v = 0; v < e.count; ++v)
        for (int k = 0; k < dimension; ++k)
            e.components[v * dimension + k] = StorableValue(y[static_cast<std::size_t>(v * s + k * delay)]);
    return e;
}

double PairDistanceAtRank(const Embedding& e, std::uint64_t rank, std::size_t collectLimit)
{
    Level0Scan scan = ScanLargestAndTopDigits(e, true);
    if (rank >= scan.taken)
        return kMissingValue;
    return SelectFromTopDigits(e, std::move(scan.histogram), rank, collectLimit);
}

}  // namespace recurrence_detail

void RecurrenceKernels::SetPlotOutput(RecurrencePlotOutput output)
{
    PlotOutput() = output.choosePath ? std::move(output) : StandardRecurrencePlotOutput(nullptr);
}

void RecurrenceKernels::NeighbourRadius(const Series& series, double& largest, double& share, int spacing,
                                        int delay, int dimension)
{
    if (series.size() < 32 || delay < 1 || dimension < 1)
        return;
    const recurrence_detail::Embedding e = recurrence_detail::Embed(series, spacing, delay, dimension);
    const bool percentile = share != 0;
    Level0Scan scan = ScanLargestAndTopDigits(e, percentile);
    largest = scan.largest;
    if (!percentile)
        return;

    // The percentile of the list in which every distance occurs twice (once
    // per ordered pair): element b of that list is element b / 2 of the
    // distinct-pair distances, so nothing needs to be stored.
    const double taken = 2.0 * static_cast<double>(scan.taken);
    const double q = share > 1 ? share / 100.0 : share;
    const double b = taken * q;
    if (!(b >= 0) || !(b < taken)) {
        share = kMissingValue;
        return;
    }
    if (b != std::floor(b)) {
        const double k = std::ceil(b);
        share = k < taken ? SelectFromTopDigits(e, std::move(scan.histogram),
                                                static_cast<std::uint64_t>(k) / 2, kCollectLimit)
                          : kMissingValue;
        return;
    }
    if (b + 1 >= taken) {
        share = kMissingValue;
        return;
    }
    const std::uint64_t lowRank = static_cast<std::uint64_t>(b);
    const double low = SelectFromTopDigits(e, std::move(scan.histogram), lowRank / 2, kCollectLimit);
    double high = low;
    if ((lowRank + 1) / 2 != lowRank / 2) {
        const auto [notAbove, next] = CountNotAboveAndNext(e, low);
        high = notAbove > (lowRank + 1) / 2 ? low : next;
    }
    share = (low + high) / 2.0;
}

namespace {

struct LineHistogram {
    std::vector<std::uint64_t> counts;  // counts[length]

    void Add(std::uint64_t length)
    {
        if (length >= counts.size())
            counts.resize(static_cast<std::size_t>(length) + 1, 0);
        ++counts[static_cast<std::size_t>(length)];
    }
    void Merge(const LineHistogram& other)
    {
        if (other.counts.size() > counts.size())
            counts.resize(other.counts.size(), 0);
        for (std::size_t k = 0; k < other.counts.size(); ++k)
            counts[k] += other.counts[k];
    }
    std::uint64_t Lines() const
    {
        std::uint64_t total = 0;
        for (auto c : counts)
            total += c;
        return total;
    }
    // Mean and largest length (0 and 0 without lines), as the statistics
    // record gives them: the lengths are whole numbers, so their sum is exact
    // in any order.
    void MeanAndMax(double& mean, double& largest) const
    {
        double sum = 0.0, lines = 0.0;
        largest = 0.0;
        for (std::size_t k = 0; k < counts.size(); ++k)
            if (counts[k]) {
                sum += static_cast<double>(k) * static_cast<double>(counts[k]);
                lines += static_cast<double>(counts[k]);
                largest = static_cast<double>(k);
            }
        mean = lines > 0 ? sum / lines : 0.0;
    }
    // Shannon entropy (bits) of the length frequencies, over the lengths in
    // ascending order as the sorted list would give them, divided by log2 of
    // the number of distinct lengths when that is above 0.
    double NormalisedEntropy() const
    {
        const double total = static_cast<double>(Lines());
        double entropy = 0.0;
        double distinct = 0.0;
        if (total >= 2) {
            double sum = 0.0;
            for (std::size_t k = 0; k < counts.size(); ++k)
                if (counts[k]) {
                    const double p = static_cast<double>(counts[k]) / total;
                    sum += p * std::log2(p);
                }
            entropy = -sum;
        }
        for (auto c : counts)
            if (c)
                distinct += 1;
        if (distinct > 0 && std::log2(distinct) > 0)
            entropy /= std::log2(distinct);
        return entropy;
    }
};

// Follows one row or diagonal: a run of consecutive recurrent pairs is a line
// when it holds at least two; its length goes to the sum and the histogram.
struct RunTracker {
    std::uint64_t run = 1;
    bool inRun = false;

    void Recurrent()
    {
        if (inRun)
            ++run;
        inRun = true;
    }
    void Broken(std::uint64_t& sum, LineHistogram& lines)
    {
        End(sum, lines);
        inRun = false;
    }
    void End(std::uint64_t& sum, LineHistogram& lines)
    {
        if (run > 1) {
            sum += run;
            lines.Add(run);
        }
        run = 1;
    }
};

struct RowPass {
    std::uint64_t verticalSum = 0;
    LineHistogram vertical;
};

struct DiagonalPass {
    std::uint64_t pairs = 0;
    std::uint64_t recurrent = 0;
    std::uint64_t diagonalSum = 0;
    LineHistogram diagonal;
};

// Pixels of the plot for vector indexes (i, j) with the halving scale w.
struct PlotRaster {
    RecurrencePlotImage image;
    double scale = 1.0;  // w
    double spacing = 1.0;
    double length = 0.0;  // n

    void Mark(std::size_t i, std::size_t j)
    {
        const long long x = static_cast<long long>(std::floor(static_cast<double>(i) * scale / spacing + 0.5));
        const long long y =
            static_cast<long long>(std::floor((length - static_cast<double>(j)) * scale / spacing + 0.5));
        if (x < 0 || y < 0 || x >= image.side || y >= image.side)
            return;
        std::atomic_ref<std::uint8_t>(image.black[static_cast<std::size_t>(y * image.side + x)])
            .store(1, std::memory_order_relaxed);
    }
};

}  // namespace

bool RecurrenceKernels::RecurrenceQuantification(Series& series, double& rr, double& det, double& lam,
                                                 double& ratio, double& l, double& lmax, double& tt, double& vmax,
                                                 double& entr, double& radius, int spacing, int delay,
                                                 int dimension, double h, int mode, int saveBitmap,
                                                 Series* rowCounts, const ProgressPoll& poll)
{
    auto setAll = [&](double v) { rr = det = lam = ratio = l = lmax = tt = vmax = entr = v; };
    setAll(-1.0);
    const std::size_t n = series.size();
    if (n < 32)
        return true;
    TDataVerwaltenNew::ZTransform(series, -1, -1, 0, 0.0, 0);
    setAll(0.0);
    if (h <= 1e-19 || delay < 1 || dimension < 1)
        return true;
    struct PollScope {
        explicit PollScope(const ProgressPoll& poll)
        {
            CurrentPoll().poll = poll ? &poll : nullptr;
            CurrentPoll().Restart();
        }
        ~PollScope() { CurrentPoll().poll = nullptr; }
        bool Stopped() const { return CurrentPoll().stop.load(); }
    } scope(poll);
    Quantify(series, rr, det, lam, ratio, l, lmax, tt, vmax, entr, radius, spacing, delay, dimension, h, mode,
             saveBitmap, rowCounts);
    if (!scope.Stopped())
        return true;
    setAll(0.0);
    return false;
}

void RecurrenceKernels::Quantify(Series& series, double& rr, double& det, double& lam, double& ratio, double& l,
                                 double& lmax, double& tt, double& vmax, double& entr, double& radius, int spacing,
                                 int delay, int dimension, double h, int mode, int saveBitmap, Series* rowCounts)
{
    const std::size_t n = series.size();
    const int s = spacing < 1 ? 1 : spacing;

    // The radius search takes the bar up to 40 %, the rows to 75 %.
    const bool searchesRadius = mode == 1 || mode == 3;
    CurrentPoll().Phase(0.0, 40.0, true);
    double base = -1.0, factor = 1.0;
    if (mode == 1) {
        double share = 0.0;
        NeighbourRadius(series, base, share, s, delay, dimension);
        factor = h;
    } else if (mode == 3) {
        double largest = -1.0, share = h;
        NeighbourRadius(series, largest, share, s, delay, dimension);
        base = share;
    } else if (mode == 2 || mode == 4) {
        base = h;
    }
    if (base <= std::sqrt(1e-19) || CurrentPoll().stop.load())
        return;
    const double r = base * factor;

    const recurrence_detail::Embedding e = recurrence_detail::Embed(series, s, delay, dimension);
    const std::size_t count = e.count;
    const int m = e.dimension;
    const double* data = e.components.data();

    PlotRaster raster;
    std::string plotPath;
    const bool drawPlot = saveBitmap && PlotOutput().choosePath;
    if (drawPlot) {
        if (!PlotOutput().choosePath(plotPath))
            return;
        long long u = static_cast<long long>(n) / s, shrunk = u;
        double w = 1.0;
        while (shrunk > 3000) {
            shrunk /= 2;
            w /= 2;
        }
        raster.scale = w;
        raster.spacing = s;
        raster.length = static_cast<double>(n);
        raster.image.side = static_cast<int>(static_cast<double>(u) * w);
        raster.image.black.assign(static_cast<std::size_t>(raster.image.side) * raster.image.side, 0);
    }

    // Rows: recurrent points per row and the vertical lines. A run goes on
    // across the main diagonal, which is itself neither counted nor a break.
    std::vector<std::uint64_t> perRow(count, 0);
    if (searchesRadius)
        CurrentPoll().Phase(40.0, 75.0, false);
    else
        CurrentPoll().Phase(0.0, 65.0, false);
    auto rowParts = RunPairPass(count, RowPass{}, [&](RowPass& acc, std::size_t begin, std::size_t end) {
        for (std::size_t v = begin; v < end; ++v) {
            const double* a = data + v * m;
            std::uint64_t recurrentInRow = 0;
            RunTracker line;
            for (std::size_t w = 0; w < count; ++w) {
                if (w == v) {
                    if (drawPlot && Distance(a, a, m) <= r)
                        raster.Mark(v * s, w * s);
                    continue;
                }
                if (Distance(a, data + w * m, m) <= r) {
                    if (drawPlot)
                        raster.Mark(v * s, w * s);
                    ++recurrentInRow;
                    line.Recurrent();
                } else {
                    line.Broken(acc.verticalSum, acc.vertical);
                }
            }
            perRow[v] = recurrentInRow;
            line.End(acc.verticalSum, acc.vertical);
        }
    }, WorthThreads(count));
    RowPass rows = std::move(rowParts[0]);
    for (std::size_t p = 1; p < rowParts.size(); ++p) {
        rows.verticalSum += rowParts[p].verticalSum;
        rows.vertical.Merge(rowParts[p].vertical);
    }
    if (CurrentPoll().stop.load())
        return;
    if (drawPlot && PlotOutput().deliver)
        PlotOutput().deliver(raster.image, plotPath);

    radius = r;

    // Diagonals of the upper triangle, offsets 1 .. count - 1 in vector steps.
    CurrentPoll().Phase(0.0, 100.0, false);
    auto diagonalParts =
        RunPairPass(count > 0 ? count - 1 : 0, DiagonalPass{},
                    [&](DiagonalPass& acc, std::size_t begin, std::size_t end) {
                        for (std::size_t k = begin + 1; k <= end; ++k) {
                            RunTracker line;
                            for (std::size_t a = 0; a + k < count; ++a) {
                                ++acc.pairs;
                                if (Distance(data + a * m, data + (a + k) * m, m) <= r) {
                                    line.Recurrent();
                                    ++acc.recurrent;
                                } else {
                                    line.Broken(acc.diagonalSum, acc.diagonal);
                                }
                            }
                            line.End(acc.diagonalSum, acc.diagonal);
                        }
                    },
                    WorthThreads(count));
    DiagonalPass diagonals = std::move(diagonalParts[0]);
    for (std::size_t p = 1; p < diagonalParts.size(); ++p) {
        diagonals.pairs += diagonalParts[p].pairs;
        diagonals.recurrent += diagonalParts[p].recurrent;
        diagonals.diagonalSum += diagonalParts[p].diagonalSum;
        diagonals.diagonal.Merge(diagonalParts[p].diagonal);
    }

    const std::uint64_t R = diagonals.recurrent, P = diagonals.pairs;
    if (R == 0 || P == 0)
        return;
    rr = static_cast<double>(R) / static_cast<double>(P);
    det = static_cast<double>(diagonals.diagonalSum) / static_cast<double>(R);
    ratio = det / rr;
    lam = static_cast<double>(rows.verticalSum) / (2.0 * static_cast<double>(R));
    entr = diagonals.diagonal.NormalisedEntropy();
    diagonals.diagonal.MeanAndMax(l, lmax);
    rows.vertical.MeanAndMax(tt, vmax);
    if (rowCounts) {
        rowCounts->clear();
        rowCounts->reserve(count);
        for (std::uint64_t c : perRow)
            rowCounts->push_back(static_cast<double>(c));
    }
}
