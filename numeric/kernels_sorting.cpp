#include "numeric/kernels_sorting.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "numeric/missing_value.h"
#include "numeric/random_source.h"
#include "numeric/work_poll.h"

namespace {

bool HasNaN(const double* a, int n)
{
    for (int i = 0; i < n; ++i)
        if (a[i] != a[i])
            return true;
    return false;
}

// True when both +0 and -0 occur: equal numbers that still print differently.
bool HasBothZeros(const double* a, int n)
{
    bool positive = false, negative = false;
    for (int i = 0; i < n; ++i)
        if (a[i] == 0)
            (std::signbit(a[i]) ? negative : positive) = true;
    return positive && negative;
}

bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

struct KeyedRow {
    double key;
    double first;
    std::uint32_t row;
};

// Unsigned image of a double whose integer order is the numeric order
// (finite values and infinities; -0 sorts just below +0).
std::uint64_t AscendingBits(double v)
{
    const std::uint64_t u = std::bit_cast<std::uint64_t>(v);
    return (u & 0x8000000000000000ull) ? ~u : (u | 0x8000000000000000ull);
}

double FromAscendingBits(std::uint64_t u)
{
    return std::bit_cast<double>((u & 0x8000000000000000ull) ? (u & 0x7fffffffffffffffull) : ~u);
}

// Same as AscendingBits, but -0 and +0 get one image, as they compare equal.
std::uint64_t AscendingBitsZerosEqual(double v) { return AscendingBits(v == 0 ? 0.0 : v); }

struct RowKey {
    std::uint64_t key;
    std::uint32_t row;
};

std::uint64_t KeyOf(double bits) { return std::bit_cast<std::uint64_t>(bits); }
std::uint64_t KeyOf(const RowKey& item) { return item.key; }

// Stable least-significant-digit radix sort on 11-bit digits of the 64-bit
// keys. Digits every item shares are skipped. The result is in `items`;
// `scratch` must be as long.
template <class Item>
void RadixSort(Item* items, Item* scratch, size_t n)
{
    constexpr int kBits = 11, kPasses = 6, kBuckets = 1 << kBits;
    std::vector<std::uint32_t> counts(static_cast<size_t>(kPasses) * kBuckets, 0);
    for (size_t i = 0; i < n; ++i) {
        const std::uint64_t k = KeyOf(items[i]);
        for (int p = 0; p < kPasses; ++p)
            ++counts[p * kBuckets + ((k >> (p * kBits)) & (kBuckets - 1))];
    }
    Item* from = items;
    Item* to = scratch;
    for (int p = 0; p < kPasses; ++p) {
        std::uint32_t* c = &counts[static_cast<size_t>(p) * kBuckets];
        if (n == 0 || c[(KeyOf(from[0]) >> (p * kBits)) & (kBuckets - 1)] == n)
            continue;
        std::uint32_t sum = 0;
        for (int b = 0; b < kBuckets; ++b) {
            const std::uint32_t here = c[b];
            c[b] = sum;
            sum += here;
        }
        for (size_t i = 0; i < n; ++i) {
            const Item item = from[i];
            to[c[(KeyOf(item) >> (p * kBits)) & (kBuckets - 1)]++] = item;
        }
        std::swap(from, to);
    }
    if (from != items)
        std::copy_n(from, n, items);
}

// Ascending or descending sort of doubles without NaN; equal values that
// differ in their bits (+0, -0) end up ordered by their bits. The keys live
// in the series' own storage while sorting (moves of doubles keep their bits).
// The scratch stays with the thread for the next sort: faulting in fresh
// pages costs several times the sort itself.
void RadixSortDoubles(double* a, size_t n, bool descending)
{
    const std::uint64_t flip = descending ? ~0ull : 0ull;
    for (size_t i = 0; i < n; ++i)
        a[i] = std::bit_cast<double>(AscendingBits(a[i]) ^ flip);
    thread_local std::vector<double> scratch;
    if (scratch.size() < n)
        scratch.resize(n);
    RadixSort(a, scratch.data(), n);
    for (size_t i = 0; i < n; ++i)
        a[i] = FromAscendingBits(std::bit_cast<std::uint64_t>(a[i]) ^ flip);
}

}  // namespace

namespace {

// Shell's method on a key with two companions; after each element taken,
// stop(moves) is told how many gaps it moved, and ends the sort (false)
// when it returns true.
template <class Stop>
bool ShellSortWithCompanionsUntil(double* key, double* first, double* second, int n, int order, Stop stop)
{
    auto lowerMovesUp = [order](double lowerKey, double lowerFirst, double takenKey, double takenFirst) {
        if (lowerKey == takenKey)
            return !(takenFirst >= lowerFirst);
        return order == 1 ? !(takenKey > lowerKey) : !(takenKey < lowerKey);
    };
    for (int gap = n / 2; gap > 0; gap /= 2) {
        for (int chain = 0; chain < gap; ++chain) {
            for (int i = chain + gap; i < n; i += gap) {
                const double k = key[i], f = first[i], s = second[i];
                int j = i;
                while (j >= gap && lowerMovesUp(key[j - gap], first[j - gap], k, f)) {
                    key[j] = key[j - gap];
                    first[j] = first[j - gap];
                    second[j] = second[j - gap];
                    j -= gap;
                }
                key[j] = k;
                first[j] = f;
                second[j] = s;
                if (stop((i - j) / gap))
                    return false;
            }
        }
    }
    return true;
}

}  // namespace

void SortingKernels::ShellSortWithCompanions(double* key, double* first, double* second, int n, int order)
{
    ShellSortWithCompanionsUntil(key, first, second, n, order, [](int) { return false; });
}

bool SortingKernels::PlainSortStandsIn(const double* a, int n) { return !HasNaN(a, n) && !HasBothZeros(a, n); }

int SortingKernels::Sort(Series& series, int mode)
{
    Sort(series, mode, ProgressPoll());
    return 1;
}

bool SortingKernels::Sort(Series& series, int mode, const ProgressPoll& poll)
{
    SeedRandomWhenPending();
    double* a = series.data();
    const int n = static_cast<int>(series.size());
    // Shell's method takes each element once per gap: the work of the whole
    // sort is about n times the number of gaps, each element taken a term
    // and each move another.
    std::int64_t gaps = 0;
    for (int gap = n / 2; gap > 0; gap /= 2)
        ++gaps;
    WorkPoll asking(poll, static_cast<std::int64_t>(n) * gaps);
    std::int64_t elements = 0;
    auto stop = [&asking, &elements](int moves) { return asking.Ask(1 + moves, ++elements); };
    if (mode == 3) {
        // Each comparison is one draw: an even draw stops the moving.
        return ShellSort(a, n, [](double, double) { return (RandomDraw() & 1) != 0; }, stop);
    }
    if (mode != 1 && mode != 2)
        return true;
    if (!PlainSortStandsIn(a, n)) {
        if (mode == 1)
            return ShellSort(a, n, [](double lower, double taken) { return !(lower <= taken); }, stop);
        return ShellSort(a, n, [](double lower, double taken) { return !(lower >= taken); }, stop);
    }
    // Without NaN and mixed zeros only the order of equal values could differ
    // from Shell's method, and such equal doubles cannot be told apart.
    RadixSortDoubles(a, static_cast<size_t>(n), mode == 2);
    return true;
}

bool SortingKernels::StableAscendingOrder(const Series& series, std::vector<std::uint32_t>& order,
                                         const ProgressPoll& poll)
{
    const auto stopped = [&poll] { return poll && poll(0); };
    // Kept with the thread, as the scratch of RadixSortDoubles: fresh pages
    // for a million rows cost more than their sort. Reserved at once and
    // grown within that in steps, so that stop is heard between them.
    thread_local std::vector<RowKey> items, scratch;
    const std::size_t length = series.size();
    if (items.size() < length) {
        constexpr std::size_t kGrowthStep = 1 << 16;
        items.reserve(length);
        scratch.reserve(length);
        while (items.size() < length) {
            if (stopped())
                return false;
            const std::size_t size = std::min(length, items.size() + kGrowthStep);
            items.resize(size);
            scratch.resize(size);
        }
    }
    if (stopped())
        return false;
    std::size_t n = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const double v = series[i];
        if (IsMissing(v))
            continue;
        if (v != v)
            return false;
        items[n++] = {AscendingBitsZerosEqual(v), static_cast<std::uint32_t>(i)};
    }
    // Stable: rows of equal keys stay in the order they came in.
    RadixSort(items.data(), scratch.data(), n);
    order.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = items[i].row;
    return true;
}

int SortingKernels::SortWithCompanions(Series& key, Series& first, Series& second, int order)
{
    if (first.size() < key.size() || second.size() < key.size())
        return 0;
    SortWithCompanions(key, first, second, order, ProgressPoll());
    return 1;
}

bool SortingKernels::SortWithCompanions(Series& key, Series& first, Series& second, int order, const ProgressPoll& poll)
{
    const size_t n = key.size();
    if (first.size() < n || second.size() < n)
        return true;
    if (order != 1 && order != 2)
        return true;
    auto sortByShellsMethod = [&] {
        // Work on copies so that aliased arguments move once, and a stopped
        // sort leaves them as they were.
        std::vector<double> k(n), f(n), s(n);
        std::copy_n(key.begin(), n, k.begin());
        std::copy_n(first.begin(), n, f.begin());
        std::copy_n(second.begin(), n, s.begin());
        // Each element is taken once per gap, a term, and each move another.
        std::int64_t gaps = 0;
        for (size_t gap = n / 2; gap > 0; gap /= 2)
            ++gaps;
        WorkPoll asking(poll, static_cast<std::int64_t>(n) * gaps);
        std::int64_t elements = 0;
        if (!ShellSortWithCompanionsUntil(k.data(), f.data(), s.data(), static_cast<int>(n), order,
                                          [&asking, &elements](int moves) { return asking.Ask(1 + moves, ++elements); }))
            return false;
        std::copy(k.begin(), k.end(), key.begin());
        std::copy(f.begin(), f.end(), first.begin());
        std::copy(s.begin(), s.end(), second.begin());
        return true;
    };
    if (HasNaN(key.data(), static_cast<int>(n)) || HasNaN(first.data(), static_cast<int>(n)))
        return sortByShellsMethod();
    // Stable passes: rows start in row order, go by the first companion, then
    // by the key, so the row number is the last tie-break; where it decides
    // between rows that differ, Shell's method takes over (below).
    // Each pass over a million rows takes a tenth of a second or more: the
    // poll is asked between them.
    auto asked = [&poll] { return poll && poll(0); };
    std::vector<RowKey> order1(n), scratch(n);
    for (size_t i = 0; i < n; ++i)
        order1[i] = {AscendingBitsZerosEqual(first[i]), static_cast<std::uint32_t>(i)};
    RadixSort(order1.data(), scratch.data(), n);
    if (asked())
        return false;
    const std::uint64_t flip = order == 2 ? ~0ull : 0ull;
    for (RowKey& r : order1)
        r.key = AscendingBitsZerosEqual(key[r.row]) ^ flip;
    RadixSort(order1.data(), scratch.data(), n);
    if (asked())
        return false;
    std::vector<KeyedRow> rows(n);
    for (size_t i = 0; i < n; ++i)
        rows[i] = {key[order1[i].row], first[order1[i].row], order1[i].row};
    // Rows that tie on key and first companion but can still be told apart
    // (another second companion, or +0 against -0) come out in the order
    // Shell's method leaves them in, which no plain sort reproduces.
    for (size_t i = 1; i < n; ++i) {
        const KeyedRow& a = rows[i - 1];
        const KeyedRow& b = rows[i];
        if (a.key == b.key && a.first == b.first &&
            (!SameBits(a.key, b.key) || !SameBits(a.first, b.first) || !SameBits(second[a.row], second[b.row])))
            return sortByShellsMethod();
    }
    // The second companion is read before anything is written, since it may be
    // the key or the first companion itself.
    std::vector<double> secondBefore(second.begin(), second.begin() + n);
    for (size_t i = 0; i < n; ++i) {
        key[i] = rows[i].key;
        first[i] = rows[i].first;
    }
    for (size_t i = 0; i < n; ++i)
        second[i] = secondBefore[rows[i].row];
    return true;
}
