/*
 * Computes one D2 summary per window by running CalculateD2 twice over the same scaling-region
 * arrays, so that what the first pass leaves in them is what the second works from.
 * CalculateWindow writes the summary, GetSummary copies it out, and Reset refills the arrays and
 * clears the summary.
 */
#include "dimension/D2short.h"

#include "dimension/correlation_dimension.h"
#include "numeric/message_pump.h"

D2short::D2short() { Reset(); }

D2short::~D2short() = default;

void D2short::Reset()
{
    logLMinPerDim_.assign(200, kNoRegion);
    logLMaxPerDim_.assign(200, kNoRegion);
    summary_.Clear();
}

void D2short::CalculateWindow(const Series& series, int embeddingStart, int embeddingEnd, int delay, int spacing,
                              int focusPoints, double logLMin, double logLMax)
{
    summary_.Clear();
    summary_[0] = delay;
    D2Settings s;
    s.seriesCount = s.vectorSpacing = spacing;
    s.embeddingStart = embeddingStart;
    s.embeddingEnd = embeddingEnd;
    s.tau = delay;
    s.noRegionTest = 1;
    s.logLMin = logLMin;
    s.logLMax = logLMax;
    s.logLForK2 = 0;
    s.accuracy = 120;
    s.gradient1 = 0.23;
    s.gradient2 = 0.13;
    s.gradient3 = 0.23;
    s.pValidPoints = 0.6;
    s.minCorrInScaling = 0;
    s.focusPoints = focusPoints;
    s.theilerWindow = 3;

    D2SummaryRecord pass;
    CalculateD2(series, s, logLMinPerDim_, logLMaxPerDim_, pass, kD2SeriesItself, nullptr, nullptr, 1, 0);
    // A stopped pass gives no value; the second pass would clear the Stop.
    if (StopRequested())
        return;
    s.fixedScalingRegion = 1;
    const D2Result r =
        CalculateD2(series, s, logLMinPerDim_, logLMaxPerDim_, pass, kD2SeriesItself, nullptr, nullptr, 1, 0);
    // A d2 of 0 counts as no result: entries 1 to 6 then stay as Clear left them, while 7, 8 and
    // the delay in entry 0 are filled in either way.
    if (r.d2 != 0) {
        summary_[1] = r.saturationStart;
        summary_[2] = r.saturationEnd;
        summary_[3] = r.d2;
        summary_[4] = r.d2Spread;
        summary_[5] = r.saturationSlope;
        summary_[6] = r.saturationCorrelation;
    }
    summary_[7] = pass[7];
    summary_[8] = pass[8];
    summary_[0] = s.tau;
}
