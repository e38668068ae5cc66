#pragma once
// Pairing of cases: each case of a key group gets the unused case of a match
// group that deviates least from it (a weighted sum of squared differences
// over the chosen variables), and, without regard to groups, the most
// similar other case of every case. Nothing here changes the sheet.

#include <limits>
#include <string>
#include <vector>

#include "numeric/progress_poll.h"
#include "numeric/series.h"

struct MatchingTable {
    Series label, group;             // per row, row r at index r - 1
    std::vector<Series> variables;   // the used variables' values per row (missing beyond a column's end)
    std::vector<int> columns;        // their sheet column numbers
    std::vector<double> weights;
};

struct GroupMatch {
    long keyRow = 0;
    double keyLabel = 0;
    long bestRow = 0;  // 0: no match
    double bestLabel = 0;
    double deviation = std::numeric_limits<double>::infinity();
    double largestTerm = -1;
    int largestColumn = 0;
};

struct TotalMatch {
    long row = 0;
    double label = 0;
    long bestRow = 0;  // 0: no match
    double bestLabel = 0;
    double deviation = std::numeric_limits<double>::infinity();
};

// Both pairings ask poll, when given, as they go through the cases; when it
// asks to stop, the result holds the cases done.
//
// Key cases in row order; a chosen match case is not chosen again. Rows with a
// missing value in a used variable take no part.
std::vector<GroupMatch> MatchGroups(const MatchingTable& table, double key, double match,
                                    const ProgressPoll& poll = {});
// For every row the other row of least deviation over the variables valid in both.
std::vector<TotalMatch> MatchAll(const MatchingTable& table, const ProgressPoll& poll = {});

// Report lines.
std::string GroupMatchText(const GroupMatch& m);
std::string TotalMatchText(const TotalMatch& m);
