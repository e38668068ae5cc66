/*
 * Turns script lines into column lists, loads columns into the numbered data sets, plans the sheet
 * growth of moving-window results and formats a result series as one text group. The column list
 * from the first helper is what the window planner takes. Loaded data stays in the shared data
 * sets, so a later load into the same number replaces it.
 */
#include "script/commands/nonlinear_common.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/mean_deviation.h"
#include "script/ScriptRun.h"
#include "script/script_data_sets.h"
#include "sheet/column_store.h"

std::vector<long> NonlinearColumns(ScriptRun& run, bool allowStartEnd)
{
    const IntRange range = IntBetween(1, kMaxDataColumns);
    const std::string line = run.NextLine(ScriptBuffer::kLine);
    std::vector<long> columns;
    if (allowStartEnd && line.find("STARTEND") != std::string::npos) {
        const long first = run.Integer(ScriptBuffer::kLine, range);
        const long last = run.Integer(ScriptBuffer::kLine, range);
        // A first above the last, such as 5 and 3, gives an empty list without a refusal.
        if (run.ParametersValid())
            for (long c = first; c <= last; ++c)
                columns.push_back(c);
        return columns;
    }
    if (line.find("ALL") != std::string::npos) {
        const long count = run.Store().GetNumColumns();
        for (long c = 1; c <= count; ++c)
            columns.push_back(c);
        return columns;
    }
    const long c = run.IntegerOf(line, range);
    if (run.ParametersValid())
        columns.push_back(c);
    return columns;
}

Series& ReadIntoDataSet(ScriptRun& run, int n, long column, long first, long last)
{
    Series& values = ScriptDataSet(n);
    values.clear();
    run.Store().GetColumn(values, column, 1, first, last, 0);
    return values;
}

SheetGrowthPlan WindowColumns(ScriptRun& run, const std::vector<long>& columns, long width, long each)
{
    SheetGrowthPlan plan;
    for (const long c : columns) {
        const long n = run.Store().ValuesRead(c);
        // Ten values and a width of 7 give 10 - 7 + 1 = 4 window starts; a shorter column adds
        // nothing to the plan.
        if (width >= 1 && n >= width)
            plan.Append(n - width + 1, each);
    }
    return plan;
}

std::string WindowSummary(const std::string& label, const Series& result)
{
    const StatRecord r = TDataVerwaltenNew::Describe(result, -1, -1, 0, 0.0);
    const double extreme = DeviationFrom(std::max(std::fabs(r.minX), std::fabs(r.maxX)), MeanOfX(r));
    const double z = r.sdX != 0 ? extreme / r.sdX : extreme;
    char text[128];
    std::snprintf(text, sizeof text, "\t%0.6f\t%0.6f\t%0.6f\t", r.meanX, r.sdX, z);
    return label + text;
}
