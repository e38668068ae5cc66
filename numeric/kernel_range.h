#pragma once
// Range rules shared by the workspace kernels.

#include <algorithm>

#include "numeric/missing_value.h"

struct IndexRange {
    int begin = 0;
    int end = 0;  // exclusive
    bool Empty() const { return begin >= end; }
};

// 0-based (from, to): from = -1 is the start; to is exclusive and used only
// when from < to <= length, otherwise the range runs to the end.
inline IndexRange KernelRange(int from, int to, int length)
{
    IndexRange r;
    r.begin = std::max(from, 0);
    r.end = (from < to && to <= length) ? to : length;
    return r;
}

// 1-based inclusive (from, to) turned into 0-based [begin, end): from <= 0 is
// the first element; to < 0, beyond the length or <= from is the last.
inline IndexRange OneBasedRange(int from, int to, int length)
{
    IndexRange r;
    const int first = from <= 0 ? 1 : from;
    const int last = (to < 0 || to > length || to <= from) ? length : to;
    r.begin = first - 1;
    r.end = last;
    return r;
}

// True when a value is taken: not missing and, with the skip flag, not the skip value.
inline bool IsTaken(double x, int skipFlag, double skipValue)
{
    return !IsMissing(x) && !(skipFlag && x == skipValue);
}
