#pragma once
// The two decisions of the correlation-dimension run that follow rules of
// their own: which stretch of one dimension's ln C over ln l curve is its
// scaling region, and whether D2 levels off as the embedding dimension grows.
// Pure functions on plain arrays.

#include <functional>
#include <string>
#include <vector>

#include "dimension/d2_records.h"
#include "numeric/series.h"

// One dimension's curve: points (lnL[p], lnC[p]) with increasing lnL, the
// slope q from point q to point q + 1, and the start cut (the last point whose
// slope from its predecessor is 0 or above m; -1 when none).
struct CorrelationCurve {
    Series lnL;
    Series lnC;
    Series slopes;
    int startCut = -1;
};

// Local slopes and start cut of the points in `curve` (lnL and lnC set).
void ComputeCurveSlopes(CorrelationCurve& curve, int dimension);

enum class RegionOutcome {
    Found,      // logLMin and logLMax hold the new region
    Kept,       // the median slope is 0: the region stays as it was
    Widened,    // the first region was inverted and was widened by 0.01
    Inverted,   // still inverted after widening: the run ends
};

struct RegionSearch {
    RegionOutcome outcome = RegionOutcome::Kept;
    double logLMin = 0;
    double logLMax = 0;
};

// The intermediate values of the search, for the debug boxes: a caption and
// a text (captions "Info (1)..." and so on).
using RegionTrace = std::function<void(const std::string& caption, const std::string& text)>;

// Searches the scaling region of one dimension. `accuracy` is the number of
// distance bins of the run.
RegionSearch FindScalingRegion(const CorrelationCurve& curve, int accuracy, const RegionTrace& trace = {});

// Saturation of D2 over the dimensions start .. end; values[m] is D2(m),
// 0 for a dimension that was not computed.
SaturationRecord SaturationTest(const std::vector<double>& values, int start, int end);
