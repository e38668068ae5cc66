#pragma once
// Box counting of a delay embedding on an integer grid of 2^32 cells per
// axis: the number of occupied boxes for box sizes of 2^k cells, k = 0 .. 32,
// from one sort of the vectors' interleaved bit codes.

#include <functional>
#include <vector>

#include "numeric/series.h"

inline constexpr int kBoxSizes = 33;

struct BoxCountSettings {
    int dimension = 1;
    int delay = 1;
    int spacing = 1;  // between the starts of successive vectors
};

// Vectors of a series of n values: floor((n - 1 - delay (m - 1)) / spacing)
// + 1; 0 when there is none (settings below 1 give 0 as well).
long long BoxVectorCount(long long n, const BoxCountSettings& s);

// One grid, shrunk by `offset` (1: the data fill the grid) and centred:
// r[k] = offset 2^k and n[k] the occupied boxes of that size. The values
// must lie within [minimum, maximum], minimum < maximum. Throws
// std::bad_alloc when the grid or the codes cannot be had. stopWanted, when
// given, is asked on the calling thread while the long phases run; once it
// says yes the run ends early and returns false (r and n then hold nothing).
bool BoxCountRun(const Series& series, const BoxCountSettings& s, double maximum, double minimum, double offset,
                 double* r, int* n, const std::function<bool()>& stopWanted = {});

// The pairs (log2 r, log2 n) of several runs in ascending log2 r; of equal
// keys the pair added later comes first.
class BoxCountPairs {
public:
    void Add(double log2r, double log2n);
    void Read(Series& logR, Series& logN) const;
    std::size_t Size() const { return pairs_.size(); }

private:
    struct Pair {
        double key, value;
        std::size_t order;
    };
    std::vector<Pair> pairs_;
};
