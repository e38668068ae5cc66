#pragma once
// Product-limit survival tables of an event and a time column, overall and
// per level of a factor, and the log-rank comparison of every pair of levels.
// A long run takes the tables a step at a time: the sorted rows first, then
// each level's table, then each comparison, so that it can be asked to stop
// between steps and keep what it has.

#include <cstddef>
#include <vector>

#include "numeric/progress_poll.h"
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
    Series levelValues;                    // the factor's values, ascending
    std::vector<KaplanMeierLevel> levels;  // ascending level values
    std::vector<LogRankPair> pairs;        // a < b in level order
};

// Event codes are 0 and 1. A last time above 0 cuts the follow-up: later
// times become that time and censored.
KaplanMeierTables KaplanMeier(Series time, Series event, Series factor, double lastTime);

// The steps of KaplanMeier. The sorted rows with the overall table and the
// level values (no level tables, no comparisons); asks poll between its
// steps, and gives no rows once it says stop:
KaplanMeierTables KaplanMeierRows(Series time, Series event, Series factor, double lastTime,
                                  const ProgressPoll& poll = {});
// The table of the level of that value over the sorted rows.
KaplanMeierLevel KaplanMeierLevelTable(const KaplanMeierTables& rows, double value);

// The log-rank comparisons of the levels of the sorted rows. A pair is
// summed over the distinct times at which either level has an event (the
// other times add nothing), in time order, so its work is that of its two
// levels' rows and not of all the times.
class LogRankTests {
public:
    explicit LogRankTests(const KaplanMeierTables& rows);
    LogRankPair Compare(int a, int b) const;
    // Work of Compare(a, b) in terms: the rows of both levels.
    std::size_t Work(int a, int b) const;

private:
    struct EventTime {
        std::size_t time;  // index of the distinct time
        double events;     // of the level at that time
    };
    std::vector<std::size_t> start_;                 // first sorted row of each distinct time
    std::vector<std::vector<std::size_t>> rows_;     // sorted rows of each level, ascending
    std::vector<std::vector<EventTime>> eventTimes_; // per level, ascending
};
