#pragma once
// One statistic of successive windows of a series, the windows moving by a
// fixed step. Overlapping windows are not summed anew: values leave and
// enter sums of deviations from an anchor near them (the value nearest the
// mean of the window last summed in full), with a running bound on their
// round-off; a window whose spread that bound could blur, and every window
// after many updates, is summed in full again. A series with values near
// the ends of the doubles, whose squares leave them, has each window summed
// in full in units of a power of two of its own (numeric/magnitude_scale.h).
// Minima and maxima of
// overlapping windows come from a queue of the values that can still become
// the extreme.

#include <cmath>
#include <cstddef>
#include <vector>

#include "numeric/magnitude_scale.h"

#include "numeric/series.h"

// A sum with the round-off of each addition carried along (the error-free
// two-sum), and a bound of what remains: twice epsilon of the sum, plus
// epsilon squared times the terms' absolute sum per addition.
class CompensatedSum {
public:
    void Add(double v)
    {
        const double t = sum_ + v;
        const double back = t - sum_;
        carried_ += (sum_ - (t - back)) + (v - back);
        sum_ = t;
        sizes_ += v < 0 ? -v : v;
        terms_ += 1;
    }
    double Value() const { return sum_ + carried_; }
    double ErrorBound() const;

private:
    double sum_ = 0, carried_ = 0, sizes_ = 0, terms_ = 0;
};

class WindowStatistic {
public:
    // type 1 mean, 2 SD (divisor N - 1 above two values, N otherwise),
    // 3 minimum, 4 maximum, 5 sum of the values marked in `taken`; weighted:
    // the window's taken values count width, width - 1, ... times in their order.
    WindowStatistic(const Series& x, const std::vector<char>& taken, std::size_t width, std::size_t advance, int type,
                    bool weighted);

    // The statistic of the window [g, g + width); g runs 0, advance,
    // 2 advance, ... in order. NaN for a window without a taken value, and
    // for a mean, SD or sum of a window with a taken value that is not finite.
    double Next(std::size_t g);

private:
    double NextMoment(std::size_t g);
    double NextExtreme(std::size_t g);
    double WeightedMoment(std::size_t g) const;
    int WindowScale(std::size_t g) const;
    void SumInFull(std::size_t g);
    void Enter(std::size_t i);
    void Leave(std::size_t i);
    bool SpreadTrusted() const;
    // A value in the units of the window's sums, and a result back in the
    // units of the data (no call at all for ordinary magnitudes, as it runs
    // once a window).
    double Scaled(double v) const { return scale_ == 0 ? v : std::ldexp(v, -scale_); }
    double Back(double v) const { return scale_ == 0 ? v : ScaledBack(v, scale_); }

    const Series& x_;
    const std::vector<char>& taken_;
    std::size_t width_, advance_;
    int type_;
    bool weighted_;
    bool started_ = false;
    // Whether a taken value lies near the ends of the doubles; the exponent
    // of the power of two the window's sums are taken in (0 without).
    bool extremes_ = false;
    int scale_ = 0;

    // Sums of the window's finite taken values less the anchor, and of their
    // squares; updates since the last full sum.
    double count_ = 0, nonFinite_ = 0, anchor_ = 0;
    CompensatedSum sum1_, sum2_;
    std::size_t updates_ = 0;

    // Positions whose values may still become the extreme of a later window,
    // from front_ on; room for the positions of a window and a step is had
    // at the start (none for the other statistics), so that no window allocates.
    std::vector<std::size_t> candidates_;
    std::size_t front_ = 0;
    std::size_t queued_ = 0;  // positions before it have been offered to the queue
};
