/*
 * Gathers the columns flagged in a store's column table and words the refusals for commands that
 * find none, or none they can use. Both NothingMarked forms end in one test on a count.
 * MarkedColumnsLeftOut collects names while a command runs, and Say turns them into a single
 * message afterwards.
 */
#include "sheet/marked_columns.h"

#include <algorithm>

#include "numeric/missing_value.h"
#include "numeric/setting_refusal.h"
#include "sheet/column_store.h"

std::vector<long> MarkedColumns(const ColumnStore& store)
{
    std::vector<long> columns;
    const ColumnRecord* table = store.ColumnTable();
    // Column numbers start at 1 and table indexes at 0: marks in table[0] and table[2] give {1,
    // 3}.
    for (long c = 1; c <= kMaxDataColumns; ++c)
        if (table[c - 1].Marked)
            columns.push_back(c);
    return columns;
}

bool NothingMarked(long marked, platform::Window* owner)
{
    if (marked > 0)
        return false;
    SayMissingSetting(owner, "marked column");
    return true;
}

bool NothingMarked(const ColumnStore& store, platform::Window* owner)
{
    return NothingMarked(store.CountMarkedColumns(), owner);
}

void MarkedColumnsLeftOut::Say(platform::Window* owner) const
{
    if (names_.empty())
        return;
    std::string what = names_.size() == 1 ? "marked column " : "marked columns ";
    for (std::size_t i = 0; i < names_.size(); ++i)
        what += (i ? ", " : "") + names_[i];
    // A column without values fits no command: the need says more only
    // where a column with values was left out too.
    if (!unfit_)
        SayInvalidSetting(owner, what + " without values");
    else
        SayInvalidSetting(owner, what + " (" + (need_.empty() ? "values that give a result" : need_) + ")");
}

std::string SplineNeed(const std::vector<double>& x, const std::vector<double>& y, bool twoColumns)
{
    // Only rows present in both series can pair, so 8 and 5 values count as 5 rows.
    const std::size_t n = std::min(x.size(), y.size());
    std::size_t pairs = 0;
    for (std::size_t i = 0; i < n; ++i)
        pairs += !IsMissing(x[i]) && !IsMissing(y[i]);
    // With enough rows and pairs, the point limit is the only need left to name.
    if (n >= 6 && pairs >= 2)
        return "a result of at most a million values";
    return twoColumns ? "at least 6 rows, 2 of them with values in both" : "at least 6 values, 2 of them valid";
}
