#include "sheet/SheetSearch.h"

#include <algorithm>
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
    // changes: the replacement then takes nothing more and ends.
    std::vector<std::pair<long, long>> changed;
    long counter = 0;
    for (long c = 1; c <= columns; ++c) {
        for (long r = 1; r <= rows; ++r) {
            PumpEvery(++counter);
            if (Matches(store.GetCell(r - 1, c - 1), value)) {
                changed.emplace_back(c, missing ? rows : 0);
                break;
            }
        }
    }
    if (changed.empty())
        return 0;
    if (!store.PrepareRewrite(changed))
        return -1;
    long replaced = 0;
    for (const auto& [c, cells] : changed) {
        for (long r = 1; r <= rows; ++r) {
            if (Matches(store.GetCell(r - 1, c - 1), value)) {
                store.SetCell(r - 1, c - 1, replacement);
                ++replaced;
            }
            PumpEvery(++counter);
        }
    }
    return replaced;
}
