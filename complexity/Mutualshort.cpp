/*
 * Estimates the mutual information between a series and its delayed copies by splitting the square
 * of their ranks into ever smaller quadrants, and returns the delay of the first local minimum.
 * Estimate picks a sample whose size is a power of two, sorts it to get ranks, pairs the ranks for
 * each delay and lets Partition sum over the square. Partition reads PartitionSize, HalvingSizes
 * and pairRanks_, so Estimate has to fill them before it calls it.
 */
#include "complexity/Mutualshort.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "numeric/TOutput.h"
#include "numeric/kernel_progress.h"
#include "numeric/pumped_step.h"

Mutualshort::Mutualshort() : InvLn2(1.0 / std::log(2.0)) {}

Mutualshort::~Mutualshort() = default;

namespace {

// From this many sorted values over all delays (about a tenth of a second)
// the estimate shows its progress with a Stop button.
constexpr long long kValuesWithProgress = 1LL << 21;

// Splits for descending order and moves each index along with its value. Needs lo < hi; with the
// first element as pivot the returned j is then below hi, so both parts hold something and the
// sort advances.
std::int32_t HoareSplit(double* values, std::int32_t* index, std::int32_t lo, std::int32_t hi)
{
    const double pivot = values[lo];
    std::int32_t i = lo - 1;
    std::int32_t j = hi + 1;
    for (;;) {
        do
            --j;
        while (pivot > values[j]);
        do
            ++i;
        while (values[i] > pivot);
        if (i >= j)
            return j;
        std::swap(values[i], values[j]);
        std::swap(index[i], index[j]);
    }
}

// Hoare's quicksort; the two parts of a split are disjoint, so sorting
// them in either order gives the same arrays.
void SortRange(double* values, std::int32_t* index, std::int32_t lo, std::int32_t hi)
{
    while (lo < hi) {
        const std::int32_t j = HoareSplit(values, index, lo, hi);
        // Recursing into the smaller part and looping on the larger keeps the depth within log2 of
        // the length, about 20 for a million values.
        if (j - lo < hi - j) {
            SortRange(values, index, lo, j);
            lo = j + 1;
        } else {
            SortRange(values, index, j + 1, hi);
            hi = j;
        }
    }
}

}  // namespace

void Mutualshort::QuickSort(double* values, std::int32_t* index, std::int32_t lo, std::int32_t hi)
{
    // A strictly monotone range is the split's quadratic case; its values
    // are distinct, so the one descending order (with its indexes) that any
    // sort must reach is known without sorting.
    bool falling = true, rising = true;
    for (std::int32_t k = lo; k < hi && (falling || rising); ++k) {
        falling = falling && values[k] > values[k + 1];
        rising = rising && values[k] < values[k + 1];
    }
    if (lo < hi && falling)
        return;
    if (lo < hi && rising) {
        std::reverse(values + lo, values + hi + 1);
        std::reverse(index + lo, index + hi + 1);
        return;
    }
    // Ranges with ties or mixed order arrive here; one with fewer than two elements leaves
    // SortRange at once.
    SortRange(values, index, lo, hi);
}

// Returns the sum for one cell, with both rank ranges half open. Ranks do not repeat along either
// axis, so a cell of side 2 holds at most two points and the recursion ends there at the latest.
double Mutualshort::Partition(int depth, std::int32_t xlo, std::int32_t xhi, std::int32_t ylo,
                              std::int32_t yhi) const
{
    std::int32_t count = 0;
    // The whole square holds every pair, so nothing has to be counted.
    if (depth == 0) {
        count = PartitionSize;
    } else {
        for (std::int32_t k = xlo; k < xhi; ++k) {
            const std::int32_t y = pairRanks_[k];
            count += (y >= ylo && y < yhi) ? 1 : 0;
        }
    }
    if (count <= 1)
        return 0.0;
    if (count == 2)
        return 4.0;
    const std::int32_t h = HalvingSizes[depth + 1];
    // Four points on the diagonal give 2 * 4 plus two quadrants of two points at 4 each, 16 in
    // all. Estimate turns that into 16 / 4 - log2(4) = 2 bits.
    double sum = 2.0 * count;
    // Bit 0 of code picks the upper half in x, bit 1 the upper half in y.
    for (int code = 0; code < 4; ++code) {
        const bool upperX = (code & 1) != 0;
        const bool upperY = code >= 2;
        sum += Partition(depth + 1, upperX ? xlo + h : xlo, upperX ? xhi : xhi - h, upperY ? ylo + h : ylo,
                         upperY ? yhi : yhi - h);
    }
    return sum;
}

std::int32_t Mutualshort::Estimate(const Series& series, std::int32_t maxLag, Series* curve, TOutput* report,
                                   std::int32_t continueAfterMinimum)
{
    const long total = static_cast<long>(series.size());
    // Too short to estimate: returns 1 and leaves the curve untouched.
    if (total < 20)
        return 1;

    // Finds the largest power of two n with n + maxLag <= total, by doubling one step too far and
    // halving. 1000 values and maxLag 70 stop at 1024 and give 512. A series too short for the
    // delay ends with 0.
    long n = 1;
    if (total >= static_cast<long>(maxLag) + 1) {
        while (n + maxLag <= total)
            n *= 2;
    }
    n /= 2;
    PartitionSize = static_cast<std::int32_t>(n);
    for (int i = 0; i < 25; ++i)
        HalvingSizes[i] = PartitionSize >> i;

    std::vector<double> values(n);
    std::vector<std::int32_t> index(n);
    for (long k = 0; k < n; ++k) {
        values[k] = series[k];
        index[k] = static_cast<std::int32_t>(k);
    }
    if (n > 0)
        RunPumpedStep(static_cast<std::size_t>(n),
                      [&] { QuickSort(values.data(), index.data(), 0, static_cast<std::int32_t>(n - 1)); });
    // Copied because index is refilled for each delay. Entry k is the position of the k-th largest
    // undelayed value.
    const std::vector<std::int32_t> byRankX = index;

    // No sample fits the largest delay (or none is asked for): no delay
    // has anything to compute.
    if (maxLag < 0 || n == 0)
        return 0;

    std::unique_ptr<KernelProgress> progress;
    // 32768 values and 71 delays make about 2.3 million, above the threshold of 2097152; 512
    // values stay far below it.
    if (static_cast<long long>(n) * (maxLag + 1LL) >= kValuesWithProgress)
        progress = std::make_unique<KernelProgress>(nullptr, "Mutual Information...", KernelProgress::Buttons::kStop);

    std::vector<std::int32_t> rankOfDelayed(n);
    pairRanks_.assign(n, 0);
    const double log2n = std::log(static_cast<double>(n)) * InvLn2;
    double last[3] = {0, 0, 0};
    std::int32_t minimum = 0;
    std::int32_t foundAt = -1;
    for (std::int32_t lag = 0; lag <= maxLag; ++lag) {
        if (progress) {
            progress->SetPosition(static_cast<int>(100.0 * lag / (maxLag + 1.0)));
            if (progress->StopPressed())
                return 0;
        }
        double value = 0;
        // One delay sorts and partitions the whole sample: long on a long
        // series, so the messages are served meanwhile.
        RunPumpedStep(static_cast<std::size_t>(n), [&] {
            for (long j = 0; j < n; ++j) {
                // j + lag stays inside the series because n + maxLag <= total.
                values[j] = series[j + lag];
                index[j] = static_cast<std::int32_t>(j);
            }
            if (n > 0)
                QuickSort(values.data(), index.data(), 0, static_cast<std::int32_t>(n - 1));
            // Inverts the sort, from the position at each rank to the rank at each position; the
            // next loop then looks up the delayed rank that belongs to each undelayed rank.
            for (long k = 0; k < n; ++k)
                rankOfDelayed[index[k]] = static_cast<std::int32_t>(k);
            for (long k = 0; k < n; ++k)
                pairRanks_[k] = rankOfDelayed[byRankX[k]];
            value = Partition(0, 0, PartitionSize, 0, PartitionSize) / static_cast<double>(n) - log2n;
        });
        if (report) {
            char line[64];
            std::snprintf(line, sizeof line, "%d %f\r\n", lag, value);
            report->AppendText(line);
        }
        if (curve)
            curve->push_back(value);

        // After the minimum only the curve and report lines go on. Without continueAfterMinimum
        // one more delay is still computed: a minimum at 5 is seen at 6, and the loop ends at 7.
        if (foundAt >= 0) {
            if (foundAt < lag && !continueAfterMinimum)
                break;
            continue;
        }
        last[0] = last[1];
        last[1] = last[2];
        last[2] = value;
        // From lag 2 on, the three slots hold real values and not the initial zeros. 1.2, 0.8, 0.9
        // at lags 4, 5, 6 give 5; equal neighbours do not count as a minimum.
        if (lag >= 2 && last[0] > last[1] && last[2] > last[1]) {
            minimum = lag - 1;
            foundAt = lag;
        }
    }
    if (progress)
        progress->SetPosition(100);
    // A minimum found is at least 1, so 0 clearly means none.
    return minimum;
}
