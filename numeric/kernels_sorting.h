#pragma once
// Sorting of series: ascending, descending or random order, and a key sort
// that moves two companion series along.

#include "numeric/series.h"

class SortingKernels {
public:
    // In place: mode 1 ascending, 2 descending, 3 random order; other modes
    // leave the series as it is. The missing code sorts as the number it is.
    // Seeds the random source at the first call in any mode. Returns 1.
    static int Sort(Series& series, int mode);
    // True when an ascending or descending Sort cannot be told apart from any
    // correct sort: no NaN, and not both +0 and -0.
    static bool PlainSortStandsIn(const double* a, int n);

    // Sorts key (order 1 ascending, 2 descending) and moves the first key.size()
    // elements of both companions along; equal keys come out in ascending order
    // of the first companion. The same vector may be passed more than once.
    // Returns 1 (0 when a companion is shorter than the key; nothing changes then).
    static int SortWithCompanions(Series& key, Series& first, Series& second, int order);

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
                }
            }
        }
    }
};
