/*
 * Marks the values that meet a condition with 1, then carries such marks from the compact order of
 * an active selection back to sheet positions in one walk over its filter.
 */
#include "stats/case_selection.h"

#include <algorithm>

#include "numeric/missing_value.h"

Series CaseSelection::ConditionFilter(const Series& values, SelectionCondition condition, double value, long& count)
{
    Series filter(values.size(), 0.0);
    count = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double x = values[i];
        if (IsMissing(x))
            continue;
        // With kNone nothing hits, so the filter stays all 0.
        const bool hit = (condition == SelectionCondition::kEqual && x == value) ||
                         (condition == SelectionCondition::kBelow && x < value) ||
                         (condition == SelectionCondition::kAbove && x > value);
        if (hit) {
            filter[i] = 1;
            ++count;
        }
    }
    return filter;
}

Series CaseSelection::ToSheetRows(const Series& hits, const Series& activeFilter, long sheetRows)
{
    Series rows(static_cast<std::size_t>(std::max<long>(sheetRows, 0)), 0.0);
    std::size_t next = 0;
    for (std::size_t row = 0; row < activeFilter.size() && next < hits.size(); ++row) {
        if (activeFilter[row] != 1.0)
            continue;
        if (row >= rows.size())
            rows.resize(row + 1, 0.0);
        // With activeFilter 0 1 1 0 1 and hits 1 0 1 the rows become 0 1 0 0 1.
        rows[row] = hits[next++];
    }
    return rows;
}
