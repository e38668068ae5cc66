#pragma once
// Sheet columns read as the columns of a matrix (InputMatrix,
// Faktorstrukturvergleich): one column at a time, with Stop asked before
// each, so a read of many columns of a million rows ends soon after Stop.

#include <functional>
#include <vector>

#include "numeric/series.h"

class ColumnStore;
class Matrix;

enum class MatrixColumnsRead {
    kRead,     // every column, all of one length, no cell missing
    kUnfit,    // fewer than two columns, an empty one, lengths differ or a cell is missing
    kStopped,  // goOn said no before a column
};

// Reads columns first..last into columns (those read so far when it ends
// early; an unfit column is the last one kept). goOn(done) is asked before
// each column with the number read so far.
MatrixColumnsRead ReadMatrixColumns(ColumnStore& store, long first, long last, std::vector<Series>& columns,
                                    const std::function<bool(long done)>& goOn);

// The columns read as one matrix (MatrixOfColumns): every cell copied once
// more, on a worker while the windows are served. stopPressed is asked as
// it is made, and a Stop reaches the copy at its next poll. False, m
// unchanged, when Stop came before the copy ended.
bool CopyIntoMatrix(const std::vector<Series>& columns, Matrix& m, const std::function<bool()>& stopPressed);
