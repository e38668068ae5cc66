#pragma once
// The correlation dimension D2 of a series over a range of embedding
// dimensions: correlation integral per dimension, D2 as the slope of ln C
// over ln l in a scaling region, ln C at one length for the entropy K2, and
// the saturation of D2 as m grows. Reports to the report buffer when one is
// given.

#include <string>
#include <vector>

#include "dimension/d2_records.h"
#include "numeric/series.h"

class TOutput;

namespace platform {
class Static;
class Window;
}  // namespace platform

// What a caller adds to the run besides the settings.
struct D2RunOptions {
    D2Curve* curve = nullptr;                    // receives the last dimension's points
    platform::Window* progressParent = nullptr;  // owner of the progress dialog and of the run's boxes
    bool parallel = true;                        // worker threads in the pair loops
    int threads = 0;                             // how many; 0: as many as the machine offers
};

// Run types.
inline constexpr int kD2SeriesItself = 0;
inline constexpr int kD2ShuffledSurrogate = 1;
inline constexpr int kD2PhaseSurrogate = 2;

// The most distance bins a run allocates.
inline constexpr int kLargestAccuracy = 1 << 24;

// The name of the first setting a run cannot work with ("delay", ...), empty
// when all can be used. Pointwise runs also need focus points.
std::string InvalidD2Setting(const D2Settings& settings, bool pointwise);

// Computes D2 for every dimension embeddingStart .. embeddingEnd (see the
// records). The region arrays grow to embeddingEnd + 1 elements when they are
// shorter. A run that ends early (too few values, a setting it cannot use,
// stop, no non-zero distance, an inverted region) returns all zeros.
// quiet 1: no message boxes; showProgress 1: a progress dialog per dimension.
D2Result CalculateD2(const Series& series, D2Settings& settings, std::vector<double>& logLMinPerDim,
                     std::vector<double>& logLMaxPerDim, D2SummaryRecord& summary, int runType, TOutput* output,
                     platform::Static* statusLine, int quiet, int showProgress, const D2RunOptions& options = {});
