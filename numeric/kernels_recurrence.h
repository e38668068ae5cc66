#pragma once
// Recurrence quantification of a series: the measures of its recurrence plot
// (which pairs of delay vectors lie within a radius of each other) and the
// radius choices the analyses offer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "numeric/progress_poll.h"
#include "numeric/series.h"

// Two-colour recurrence plot, one byte per pixel (1 = recurrent, black),
// `side` rows of `side` pixels, top row first.
struct RecurrencePlotImage {
    int side = 0;
    std::vector<std::uint8_t> black;
};

// Where a drawn plot goes. `choosePath` asks for the bitmap file and returns
// false when the user cancels (the run then stops); `deliver` puts the plot
// on the clipboard and writes the file. Without `choosePath` no plot is drawn.
struct RecurrencePlotOutput {
    std::function<bool(std::string& path)> choosePath;
    std::function<void(const RecurrencePlotImage& image, const std::string& path)> deliver;
};

class RecurrenceKernels {
public:
    // z-transforms `series` in place, then computes RR, DET, LAM, RATIO, L,
    // LMAX, TT, VMAX and ENTR. Radius modes: 1 h times the largest distance,
    // 2 and 4 the radius h, 3 the distance that the share h of all pairs does
    // not exceed. Fewer than 32 values give -1 everywhere; refused settings
    // (h <= 1e-19, another mode, delay or dimension below 1, a radius of
    // about 0) give 0 everywhere with `radius` untouched. `rowCounts`, when
    // given, receives the number of recurrent points of each row. poll,
    // when given, follows each pass over the pairs and may end the run:
    // then every measure is 0, `radius` untouched, and false is returned.
    static bool RecurrenceQuantification(Series& series, double& rr, double& det, double& lam, double& ratio,
                                         double& l, double& lmax, double& tt, double& vmax, double& entr,
                                         double& radius, int spacing, int delay, int dimension, double h,
                                         int mode, int saveBitmap, Series* rowCounts, const ProgressPoll& poll = {});

    // Largest distance between two delay vectors and, when `share` is not 0,
    // replaces `share` by the distance that this share of all ordered pairs
    // does not exceed (order-statistic percentile). Fewer than 32 values, or
    // a delay or dimension below 1, change nothing.
    static void NeighbourRadius(const Series& series, double& largest, double& share, int spacing, int delay,
                                int dimension);

private:
    // The quantification itself, under the poll its caller installed.
    static void Quantify(Series& series, double& rr, double& det, double& lam, double& ratio, double& l,
                         double& lmax, double& tt, double& vmax, double& entr, double& radius, int spacing,
                         int delay, int dimension, double h, int mode, int saveBitmap, Series* rowCounts);

public:
    // Installs the plot's way out (file dialog, clipboard, file); an empty
    // output restores the program's own, which asks without an owner window.
    static void SetPlotOutput(RecurrencePlotOutput output);
};

namespace recurrence_detail {

// Delay vectors of y: vector v holds y[v s + k tau], k = 0 .. m - 1,
// for v s < n - tau (m - 1); stored one after another.
struct Embedding {
    std::vector<double> components;
    std::size_t count = 0;
    int dimension = 0;
};

Embedding Embed(const Series& y, int spacing, int delay, int dimension);

// Element `rank` (0-based) of the ascending distances of the distinct vector
// pairs whose distance is a taken value (not missing after the storing rule),
// and the largest raw distance. Found by radix selection over the distances'
// bit patterns: each pass histograms one 16-bit digit of the candidates, and
// once a candidate set holds at most `collectLimit` distances they are
// collected and selected directly.
double PairDistanceAtRank(const Embedding& e, std::uint64_t rank, std::size_t collectLimit);

}  // namespace recurrence_detail
