#pragma once
// Product-limit survival tables of an event and a time column, overall and
// per level of a factor, and the log-rank comparison of every pair of levels.

#include <vector>

#include "numeric/series.h"

struct KaplanMeierLevel {
    double value = 0;
    int n = 0, events = 0;
    Series events01;   // per sorted row: 1 where a row of the level had its event
    Series atRisk;     // per sorted row: the level's cases still at risk before the row
    Series survival;   // running product of (at risk - events) / at risk
};

struct LogRankPair {
    int a = 0, b = 0;          // level indexes
    double observedMinusExpected = 0;  // of level a
    double variance = 0;
    bool computable = false;   // some event and a positive variance
    double chiSquare = 0, p = 0;
};

struct KaplanMeierTables {
    // One row per case, time ascending, events before censored rows at equal times.
    Series time, event, factor, atRisk, survival;
    std::vector<KaplanMeierLevel> levels;  // ascending level values
    std::vector<LogRankPair> pairs;        // a < b in level order
};

// Event codes are 0 and 1. A last time above 0 cuts the follow-up: later
// times become that time and censored.
KaplanMeierTables KaplanMeier(Series time, Series event, Series factor, double lastTime);
