#pragma once
// The case filter of a condition on one column: a row is selected when its
// value is below, above or equal to a number. A missing cell meets no
// condition.

#include "numeric/series.h"

enum class SelectionCondition { kNone, kBelow, kAbove, kEqual };

class CaseSelection {
public:
    // One 0/1 per value; count receives the number of 1s.
    static Series ConditionFilter(const Series& values, SelectionCondition condition, double value, long& count);
    // Spreads a filter over the values the column getter returned under an
    // active selection back to the sheet's rows: the i-th of them is the
    // i-th selected row. Rows outside the active selection are 0; the result
    // has one element per sheet row (at least as many as there are hits).
    static Series ToSheetRows(const Series& hits, const Series& activeFilter, long sheetRows);
};
