// The QLT commands that prepare the time axis: "QLTTestTime" inserts one
// flagged empty row for every calendar day without a row, "QLTInterpolation"
// carries the row before into every flagged row.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "numeric/missing_value.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/commands/statistics_common.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/CalendarDate.h"
#include "sheet/column_store.h"
#include "sheet/sheet_limits.h"

namespace {

bool DateOf(const Series& d, const Series& m, const Series& y, std::size_t r, long date[3])
{
    const double parts[3] = {r < d.size() ? d[r] : kMissingValue, r < m.size() ? m[r] : kMissingValue,
                             r < y.size() ? y[r] : kMissingValue};
    for (int i = 0; i < 3; ++i) {
        if (IsMissing(parts[i]) || !(std::fabs(parts[i]) < 1e9))
            return false;
        date[i] = static_cast<long>(parts[i]);  // the conversion cuts toward zero, as trunc does
    }
    return true;
}

void InsertMissingDays(ScriptRun& run)
{
    ColumnStore& store = run.Store();
    Series& flags = ScriptDataSet(5);
    Series& day = ScriptDataSet(1);
    Series& month = ScriptDataSet(2);
    Series& year = ScriptDataSet(3);
    Series& inserted = ScriptDataSet(4);
    store.GetColumn(flags, 1, 1, 1, -1, 0);
    store.GetColumn(day, 2, 1, 1, -1, 0);
    store.GetColumn(month, 3, 1, 1, -1, 0);
    store.GetColumn(year, 4, 1, 1, -1, 0);
    inserted.clear();

    // Neighbouring rows of the sheet as it was are compared; an inserted
    // row is never compared. The day column grows by each block inserted.
    std::vector<std::pair<long, long>> blocks;
    long total = 0;
    const long n0 = static_cast<long>(day.size());
    // Each row's day number is worked out once and kept for the next pair.
    long date[3];
    bool previousValid = n0 > 0 && DateOf(day, month, year, 0, date);
    long previous = previousValid ? DayNumber(date[2], date[1], date[0]) : 0;
    for (long q = 0; q + 1 < n0; ++q) {
        const bool valid = DateOf(day, month, year, static_cast<std::size_t>(q + 1), date);
        const long current = valid ? DayNumber(date[2], date[1], date[0]) : 0;
        const bool pair = previousValid && valid;
        const long k = current - previous - 1;  // DayDifference from row q to row q + 1, less one
        previousValid = valid;
        previous = current;
        if (!pair)
            continue;
        if (k >= 1 && k < n0 + total) {
            blocks.emplace_back(q + 1, k);
            total += k;
        }
    }
    // The rows and the flag column, asked for once before anything changes.
    SheetGrowthPlan plan;
    for (const auto& [row, count] : blocks)
        plan.InsertRows(row, count);
    const long rows = store.GetNumRows();
    if (!run.Reserve(plan.StoreAt(1, rows + total)))
        return;
    // The rows inserted cannot be taken back: what the flags are read into
    // and stored with is had before, so that they are stored too. Under a
    // case selection the flags fill the filter's rows of column 1.
    inserted.assign(static_cast<std::size_t>(total), 1.0);
    flags.reserve(static_cast<std::size_t>(rows + total));
    day.reserve(static_cast<std::size_t>(rows + total));
    std::string name = "interp";
    const std::vector<std::pair<long, long>> flagColumn = {{1, store.SelectionActive() ? store.AddedLength(0) : 0}};
    ColumnStore::BusyScope busy(store);
    if (!store.HoldRewrite(flagColumn, static_cast<std::size_t>(store.GetNumColumns() + 2 + store.CountMarkedColumns())))
        return;
    store.InsertRowBlocks(blocks);

    store.GetColumn(flags, 1, 1, 1, -1, 0);
    store.GetColumn(day, 2, 1, 1, -1, 0);
    for (std::size_t r = 0; r + 1 < flags.size(); ++r)
        if (r >= day.size() || IsMissing(day[r]))
            flags[r] = 1;
    if (flags.empty() || !store.PrepareRewrite({{1, store.AddedLength(static_cast<long>(flags.size()))}}))
        return;
    store.RewriteColumn(1, flags, &name);
}

void CarryIntoFlaggedRows(ScriptRun& run)
{
    const int commandLine = run.LineNumber();
    const long column = run.Integer(ScriptBuffer::kLine, SheetColumnRange());
    if (!run.ParametersValid())
        return;
    ColumnStore& store = run.Store();
    Series& flags = ScriptDataSet(1);
    store.GetColumn(flags, column, 1, 1, -1, 0);
    const long columns = store.GetNumColumns();
    const auto flagged = [&flags](std::size_t r) { return !IsMissing(flags[r]) && std::trunc(flags[r]) == 1; };
    // Every column that ends above the last flagged row grows down to it,
    // and the flags go to column 1: asked for once before the first copy,
    // and grown at once instead of row by row.
    long last = 0;
    for (std::size_t r = 1; r < flags.size(); ++r)
        if (flagged(r))
            last = static_cast<long>(r);
    SheetGrowthPlan plan;
    if (last > 0)
        for (long c = 1; c <= columns; ++c)
            plan.ExtendTo(c, last + 1);
    if (!flags.empty())
        plan.StoreAt(1, static_cast<long>(flags.size()));
    if (!run.Reserve(plan))
        return;
    // A flagged first row has no row before it and stays as it is.
    if (!flags.empty() && flagged(0))
        run.Writef("Line %i: QLTInterpolation: the first row is flagged; it stays as it is\r\n", commandLine);
    // Every column the copies reach, grown down to the last flagged row,
    // and column 1 with room for the flags, prepared before the first copy:
    // the copies and the flags then take nothing more.
    std::vector<std::pair<long, long>> rewritten;
    if (last > 0)
        for (long c = 1; c <= columns; ++c)
            rewritten.emplace_back(c, last + 1);
    const long flagCells = store.AddedLength(static_cast<long>(flags.size()));
    if (!flags.empty()) {
        if (rewritten.empty())
            rewritten.emplace_back(1, flagCells);
        else
            rewritten.front().second = std::max(last + 1, flagCells);
    }
    std::string name = "interN";
    if (rewritten.empty() || !store.PrepareRewrite(rewritten))
        return;
    for (std::size_t r = 1; r < flags.size(); ++r)
        if (flagged(r))
            store.CopyRowCells(static_cast<long>(r) - 1, static_cast<long>(r), 0, 1, columns);
    if (!flags.empty())
        store.RewriteColumn(1, flags, &name);
}

}  // namespace

void RegisterQltTimeAxisCommands(ScriptKeywordTable& table)
{
    table.Set("QLTTestTime", InsertMissingDays);
    table.Set("QLTInterpolation", CarryIntoFlaggedRows);
}
