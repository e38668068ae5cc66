/*
 * Maps work over several columns onto one progress bar counted in columns: the caller asks Next
 * before each column, hands the poll from Within to that column's kernel, and calls NoteIfStopped
 * after the loop.
 */
#include "app/marked_column_walk.h"

#include <utility>

#include "numeric/TOutput.h"
#include "numeric/stopped_run_note.h"
#include "sheet/column_store.h"

MarkedColumnWalk::MarkedColumnWalk(platform::Window* owner, const std::string& text, std::size_t columns,
                                   double terms)
    : progress_(owner, text, static_cast<long long>(columns), terms >= kShownTerms), columns_(columns)
{
}

bool MarkedColumnWalk::Next(std::size_t k) { return progress_.Continue(static_cast<long long>(k)); }

ProgressPoll MarkedColumnWalk::Within(std::size_t k)
{
    // A count of zero divides by 1 instead. With 4 columns, k = 2 and percent = 50 give (200 + 50)
    // / 4 = 62.5, passed on as 62.
    const double columns = static_cast<double>(columns_ > 0 ? columns_ : 1);
    // The poll captures this, so it must not outlive the walk.
    return [this, k, columns](int percent) {
        return progress_.Poll(static_cast<int>((100.0 * static_cast<double>(k) + percent) / columns));
    };
}

void MarkedColumnWalk::NoteStop(TOutput& report, std::size_t done, const std::string& items) const
{
    SendCtrlEnd(report);
    AppendStoppedRunNote(report, static_cast<long long>(done), static_cast<long long>(columns_), items);
}

void MarkedColumnWalk::NoteIfStopped(TOutput& report, std::size_t done, const std::string& items)
{
    if (progress_.FinallyStopped())
        NoteStop(report, done, items);
}

double MarkedColumnWalk::Values(const ColumnStore& store, const std::vector<long>& columns)
{
    double values = 0;
    // Numbers outside 1 to kStoreColumns add nothing; a column listed twice counts twice.
    for (long c : columns)
        if (c >= 1 && c <= kStoreColumns)
            values += static_cast<double>(std::as_const(store).ColumnArray(c).size());
    return values;
}
