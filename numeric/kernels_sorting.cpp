#include "numeric/kernels_sorting.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "numeric/random_source.h"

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

}  // namespace

void SortingKernels::ShellSortWithCompanions(double* key, double* first, double* second, int n, int order)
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
            }
        }
    }
}

bool SortingKernels::PlainSortStandsIn(const double* a, int n) { return !HasNaN(a, n) && !HasBothZeros(a, n); }

int SortingKernels::Sort(Series& series, int mode)
{
    SeedRandomWhenPending();
    double* a = series.data();
    const int n = static_cast<int>(series.size());
    if (mode == 3) {
        // Each comparison is one draw: an even draw stops the moving.
        ShellSort(a, n, [](double, double) { return (RandomDraw() & 1) != 0; });
        return 1;
    }
    if (mode != 1 && mode != 2)
        return 1;
    if (!PlainSortStandsIn(a, n)) {
        if (mode == 1)
            ShellSort(a, n, [](double lower, double taken) { return !(lower <= taken); });
        else
            ShellSort(a, n, [](double lower, double taken) { return !(lower >= taken); });
        return 1;
    }
    // Without NaN and mixed zeros only the order of equal values could differ
    // from Shell's method, and such equal doubles cannot be told apart.
    if (mode == 1)
        std::sort(series.begin(), series.end());
    else
        std::sort(series.begin(), series.end(), std::greater<double>());
    return 1;
}

int SortingKernels::SortWithCompanions(Series& key, Series& first, Series& second, int order)
{
    const size_t n = key.size();
    if (first.size() < n || second.size() < n)
        return 0;
    if (order != 1 && order != 2)
        return 1;
    auto sortByShellsMethod = [&] {
        // Work on copies so that aliased arguments move once.
        std::vector<double> k(n), f(n), s(n);
        std::copy_n(key.begin(), n, k.begin());
        std::copy_n(first.begin(), n, f.begin());
        std::copy_n(second.begin(), n, s.begin());
        ShellSortWithCompanions(k.data(), f.data(), s.data(), static_cast<int>(n), order);
        std::copy(k.begin(), k.end(), key.begin());
        std::copy(f.begin(), f.end(), first.begin());
        std::copy(s.begin(), s.end(), second.begin());
        return 1;
    };
    if (HasNaN(key.data(), static_cast<int>(n)) || HasNaN(first.data(), static_cast<int>(n)))
        return sortByShellsMethod();
    std::vector<KeyedRow> rows(n);
    for (size_t i = 0; i < n; ++i)
        rows[i] = {key[i], first[i], static_cast<std::uint32_t>(i)};
    // The row number as last key makes the order total; where it decides
    // between rows that differ, Shell's method takes over (below).
    if (order == 1)
        std::sort(rows.begin(), rows.end(), [](const KeyedRow& a, const KeyedRow& b) {
            if (a.key != b.key)
                return a.key < b.key;
            return a.first < b.first || (a.first == b.first && a.row < b.row);
        });
    else
        std::sort(rows.begin(), rows.end(), [](const KeyedRow& a, const KeyedRow& b) {
            if (a.key != b.key)
                return a.key > b.key;
            return a.first < b.first || (a.first == b.first && a.row < b.row);
        });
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
    return 1;
}
