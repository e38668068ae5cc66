#pragma once
// Helpers the script's nonlinear command families share: the column lines
// with "ALL" and "STARTEND", reading a column into a data set, and the
// summary group of a result series.

#include <string>
#include <vector>

#include "numeric/series.h"
#include "sheet/sheet_growth_plan.h"

class ScriptRun;

// Column lines of the nonlinear commands: a number 1..9999 (a column beyond
// the last reads as an empty series), "ALL" for every column counted once
// now, or "STARTEND" followed by a first and a last column line. Refused
// numbers are noted and leave the list empty.
std::vector<long> NonlinearColumns(ScriptRun& run, bool allowStartEnd);

// Data set n holds rows first..last (last -1: to the end) of the column.
Series& ReadIntoDataSet(ScriptRun& run, int n, long column, long first = 1, long last = -1);

// What moving windows of `width` values add: `each` columns of a value for
// every window start of each column whose values (as ReadIntoDataSet reads
// them) fill a window.
SheetGrowthPlan WindowColumns(ScriptRun& run, const std::vector<long>& columns, long width, long each = 1);

// Mean, SD and z = (max(|min|, |max|) - mean) / SD of the valid values
// (without the division when SD is 0), as "\t%0.6lf" fields after label.
std::string WindowSummary(const std::string& label, const Series& result);
