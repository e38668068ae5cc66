#include "sheet/SheetSearch.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "numeric/missing_value.h"
#include "sheet/column_store.h"
#include "sheet/worksheet_number.h"

namespace {

bool Matches(double cell, double value) { return IsMissing(value) ? IsMissing(cell) : cell == value; }

}  // namespace

double SearchTextValue(const std::string& text)
{
    if (text.find("MISSING") != std::string::npos)
        return kMissingValue;
    std::string buffer = text;
    return buffer.empty() ? 0.0 : ParseLeadingNumber(buffer.data(), buffer.size());
}

std::optional<SheetCell> FindCellValue(const ColumnStore& store, double value, long startColumn, long startRow,
                                       long columns, long rows)
{
    columns = std::min(columns, kStoreColumns);
    long counter = 0;
    for (long c = std::max(1L, startColumn); c <= columns; ++c) {
        // Cell by cell through the store: the pump may run other handlers.
        for (long r = c == startColumn ? std::max(1L, startRow) : 1; r <= rows; ++r) {
            if (Matches(store.GetCell(r - 1, c - 1), value))
                return SheetCell{r, c};
            PumpEvery(++counter);
        }
    }
    return std::nullopt;
}

long ReplaceCellValues(ColumnStore& store, double value, double replacement, long columns, long rows)
{
    columns = std::min(columns, kStoreColumns);
    ColumnStore::Reservation room(store);
    const bool missing = IsMissing(value);
    if (missing && rows > 0) {
        SheetGrowthPlan plan;
        for (long c = 1; c <= columns; ++c)
            plan.ExtendTo(c, rows);
        if (!room.Ask(plan))
            return -1;
    }
    // The columns that hold a cell to replace, each with room down to the
    // last row where the missing value is replaced (a short column grows
    // at once, not cell by cell), are prepared before the first cell
    // changes: the replacement then takes nothing more and ends. It starts
    // at each column's first match, so no cell is looked at twice.
    std::vector<std::pair<long, long>> changed;
    std::vector<long> firstMatch;
    for (long c = 1; c <= columns; ++c) {
        const Series& cells = std::as_const(store).ColumnArray(c);
        long found = -1;
        for (long from = 0; from < rows && found < 0; from += 4096) {
            const long end = std::min({rows, from + 4096, static_cast<long>(cells.size())});
            for (long r = from; r < end; ++r)
                if (Matches(cells[static_cast<std::size_t>(r)], value)) {
                    found = r;
                    break;
                }
            // Below its cells a column reads as missing.
            if (found < 0 && end < std::min(rows, from + 4096)) {
                if (missing)
                    found = std::max(end, from);
                break;
            }
            PumpMessages();
        }
        if (found >= 0) {
            changed.emplace_back(c, missing ? rows : 0);
            firstMatch.push_back(found);
        }
    }
    if (changed.empty())
        return 0;
    if (!store.PrepareRewrite(changed))
        return -1;
    const double stored = StorableValue(replacement);
    long replaced = 0;
    for (std::size_t k = 0; k < changed.size(); ++k) {
        // Blocks of 4096 rows between two pumps; the cells are had again
        // after each. Rows below the prepared cells are missing, and the
        // missing value is looked for only in columns grown to the last row.
        for (long from = firstMatch[k]; from < rows; from += 4096) {
            const std::span<double> cells = store.PreparedCells(changed[k].first);
            const long end = std::min({rows, from + 4096, static_cast<long>(cells.size())});
            if (end <= from)
                break;
            for (long r = from; r < end; ++r) {
                if (Matches(cells[static_cast<std::size_t>(r)], value)) {
                    cells[static_cast<std::size_t>(r)] = stored;
                    ++replaced;
                }
            }
            PumpMessages();
        }
    }
    return replaced;
}
