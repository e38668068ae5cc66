/*
 * Reads and checks the column numbers of script commands: a list is read whole, then each number
 * is tested against a shared range, and a refused one is noted with its script line and left out
 * of the result.
 */
#include "script/commands/statistics_common.h"

#include <cmath>

#include "script/script_parameters.h"
#include "sheet/sheet_limits.h"

const IntRange& SheetColumnRange()
{
    static const IntRange range = IntBetween(1, kMaxDataColumns);
    return range;
}

const IntRange& OptionalColumnRange()
{
    static const IntRange range = IntBetween(0, kMaxDataColumns);
    return range;
}

std::vector<long> ColumnList(ScriptRun& run)
{
    std::vector<long> columns;
    const int before = run.LineNumber();
    const Series values = run.RealList();
    // The values stand on the lines after the "{" line, one per line.
    int line = before + 1;
    for (double v : values) {
        ++line;
        // NaN, infinities and magnitudes from 1e9 up become 0, which the range refuses, so the
        // cast never overflows. Fractions are cut: 3.7 gives column 3.
        const long c = std::isfinite(v) && std::fabs(v) < 1e9 ? static_cast<long>(v) : 0;
        if (!CheckValue(run, c, SheetColumnRange(), line))
            continue;
        columns.push_back(c);
    }
    return columns;
}

bool CheckValue(ScriptRun& run, long value, const IntRange& range, int line)
{
    if (range.Accepts(value))
        return true;
    run.NoteOutOfRange(std::to_string(value), range.text, line);
    return false;
}
