/*
 * Turns a range of sheet columns into one matrix in two stages: a checked read into separate
 * series, then a copy. The copy repeats none of the checks, so it belongs after a read that
 * returned kRead.
 */
#include "script/commands/matrix_columns.h"

#include <algorithm>

#include "numeric/Matrix.h"
#include "numeric/missing_value.h"
#include "script/commands/stoppable_matrix_step.h"
#include "sheet/column_store.h"

MatrixColumnsRead ReadMatrixColumns(ColumnStore& store, long first, long last, std::vector<Series>& columns,
                                    const std::function<bool(long done)>& goOn)
{
    columns.clear();
    // A single column (first 3, last 3) or a reversed range ends here, with columns already empty.
    if (last - first < 1)
        return MatrixColumnsRead::kUnfit;
    for (long c = first; c <= last; ++c) {
        if (!goOn(c - first))
            return MatrixColumnsRead::kStopped;
        Series column;
        store.GetColumn(column, c, 1, 1, -1, 0);
        // A missing cell would enter as the number 9999.991111.
        const bool fits = !column.empty() && (columns.empty() || column.size() == columns[0].size()) &&
                          std::none_of(column.begin(), column.end(), [](double x) { return IsMissing(x); });
        // The fit is decided before this move, which gives the values away.
        columns.push_back(std::move(column));
        if (!fits)
            return MatrixColumnsRead::kUnfit;
    }
    return MatrixColumnsRead::kRead;
}

bool CopyIntoMatrix(const std::vector<Series>& columns, Matrix& m, const std::function<bool()>& stopPressed)
{
    // The first length stands for all: 3 columns of 1000 rows count as 3000 cells.
    const std::size_t cells = columns.empty() ? 0 : columns[0].size() * columns.size();
    return MakeMatrixUnlessStopped(
        cells, [&](const ProgressPoll& poll) { return MatrixOfColumns(columns, poll); }, m, stopPressed);
}
