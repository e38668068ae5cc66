#pragma once
// Sorting of series: ascending, descending or random order, and a key sort
// that moves two companion series along.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "numeric/progress_poll.h"
#include "numeric/series.h"

class SortingKernels {
public:
    // In place: mode 1 ascending, 2 descending, 3 random order; other modes
    // leave the series as it is. The missing code sorts as the number it is.
    // Seeds the random source at the first call in any mode. Returns 1.
    static int Sort(Series& series, int mode);
    // The same, asking poll as it goes where the sort can take long (the
    // random mode, and Shell's method for data with NaN or zeros of both
    // signs); the plain ordered sorts take hundredths of a second for a
    // million values and are not asked within. Results are those of Sort.
    // False when the poll asked to stop: the series is then partly sorted.
    static bool Sort(Series& series, int mode, const ProgressPoll& poll);
    // True when an ascending or descending Sort cannot be told apart from any
    // correct sort: no NaN, and not both +0 and -0.
    static bool PlainSortStandsIn(const double* a, int n);

    // Sorts key (order 1 ascending, 2 descending) and moves the first key.size()
    // elements of both companions along; equal keys come out in ascending order
    // of the first companion. The same vector may be passed more than once.
    // Returns 1 (0 when a companion is shorter than the key; nothing changes then).
    static int SortWithCompanions(Series& key, Series& first, Series& second, int order);
    // The same, asking poll as it goes where Shell's method takes over (ties
    // the row number decides, or NaN); the radix passes take hundredths of a
    // second for a million rows and are not asked within. False when the
    // poll asked to stop: the three series are then as they were.
    static bool SortWithCompanions(Series& key, Series& first, Series& second, int order, const ProgressPoll& poll);

    // The positions of the series' values, the missing code left out, in
    // ascending order of the values, equal values (+0 and -0 among them) in
    // the order of their positions. False, with order untouched, when a
    // value is NaN. Where a poll is given it is asked as the sort's scratch
    // first grows for a series this long (its fresh pages take a good part
    // of a second for tens of millions of bytes on a busy machine) and
    // before the sort; once it says stop the order is left untouched and
    // the result is false.
    static bool StableAscendingOrder(const Series& series, std::vector<std::uint32_t>& order,
                                     const ProgressPoll& poll = {});

    // Shell's method with the halving gap sequence, chains taken one after
    // another; `lowerMovesUp(lower, taken)` decides whether the lower element
    // moves one gap up. The random mode runs on it; the ordered modes use it
    // where a plain comparison sort could not stand in (NaN in the data).
    // Shell's method on a key with two companions (order 1 ascending, 2
    // descending, ties by the first companion); used where the data hold NaN.
    static void ShellSortWithCompanions(double* key, double* first, double* second, int n, int order);

    template <class MovesUp>
    static void ShellSort(double* a, int n, MovesUp lowerMovesUp)
    {
        ShellSort(a, n, lowerMovesUp, [](int) { return false; });
    }
    // The same; after each element taken, stop(moves) is told how many gaps
    // it moved, and ends the sort (false) when it returns true.
    template <class MovesUp, class Stop>
    static bool ShellSort(double* a, int n, MovesUp lowerMovesUp, Stop stop)
    {
        for (int gap = n / 2; gap > 0; gap /= 2) {
            for (int chain = 0; chain < gap; ++chain) {
                for (int i = chain + gap; i < n; i += gap) {
                    const double taken = a[i];
                    int j = i;
                    while (j >= gap && lowerMovesUp(a[j - gap], taken)) {
                        a[j] = a[j - gap];
                        j -= gap;
                    }
                    a[j] = taken;
                    if (stop((i - j) / gap))
                        return false;
                }
            }
        }
        return true;
    }
};
