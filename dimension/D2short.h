#pragma once
// The quiet D2 calculator: two runs of CalculateD2 without report, status,
// progress or message boxes (the first finds the scaling regions, the second
// fits every dimension inside their union), keeping the nine-value summary
// of the last window for its caller.

#include <vector>

#include "dimension/d2_records.h"
#include "numeric/series.h"

class D2short {
public:
    D2short();
    virtual ~D2short();

    void Reset();
    void CalculateWindow(const Series& series, int embeddingStart, int embeddingEnd, int delay, int spacing,
                         int focusPoints, double logLMin, double logLMax);
    void GetSummary(D2SummaryRecord& summary) const { summary = summary_; }

private:
    // Sized to each run, so any last dimension fits.
    std::vector<double> logLMinPerDim_;
    std::vector<double> logLMaxPerDim_;
    D2SummaryRecord summary_;
};
