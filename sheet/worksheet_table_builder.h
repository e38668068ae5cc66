#pragma once
// The work-sheet reader's parser: walks the bytes of a file, or of a piece
// of one, field by field and hands every cell to a store of cells. Two
// stores take them: RowWiseColumns, which grows the columns row by row
// within the memory budget, and PlacedCells, which writes into columns
// made ready for the whole file beforehand.

#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "sheet/RowWiseColumns.h"
#include "sheet/worksheet_reader.h"

// A cell that the file leaves empty: it leaves the sheet's cell as it was.
inline constexpr double kNotInFile = std::numeric_limits<double>::quiet_NaN();

// A names row is there unless the file starts like a number.
inline bool StartsWithNamesRow(unsigned char first)
{
    return !((first >= '0' && first <= '9') || first == ',' || first == '-' || first == '.');
}

// Columns made ready for every row of the file (the empty cell's value
// until a cell comes) that the pieces of the file fill side by side, each in
// its own rows below the rows of the pieces before it. A cell right of the
// columns or below the piece's rows is refused: the file does not have the
// shape its first lines promised, or it changed since its line ends were
// counted.
class PlacedCells {
public:
    // The piece's rows are [firstRow, firstRow + rows) of the columns.
    // ends[c] becomes the piece's last row with a cell in column c, plus
    // one (0: none); it holds a count for every column.
    PlacedCells(std::vector<Series>& columns, std::size_t firstRow, std::size_t rows, std::size_t* ends)
        : rows_(rows), ends_(ends)
    {
        pieceRows_.reserve(columns.size());
        for (Series& column : columns)
            pieceRows_.push_back(column.data() + firstRow);
    }

    bool Put(std::size_t row, std::size_t column, double value)
    {
        if (column >= pieceRows_.size() || row >= rows_)
            return false;
        pieceRows_[column][row] = value;
        ends_[column] = row + 1;  // rows never go back
        return true;
    }
    void EndRow() {}
    void ReserveRows(std::size_t) {}

private:
    std::vector<double*> pieceRows_;  // each column's first row of the piece
    std::size_t rows_;
    std::size_t* ends_;
};

template <class Cells>
class WorkSheetTableBuilder {
public:
    // table receives the names (in the file's encoding); cells the cells.
    // firstRow and firstColumn place the first data cell for the sheet's
    // limits. dataOnly: the bytes start after the names row (a piece of a
    // file). fileSize guesses the rows that follow the first.
    WorkSheetTableBuilder(WorkSheetTable& table, Cells cells, long firstRow, long firstColumn,
                          unsigned long long fileSize, bool dataOnly = false)
        : table_(table),
          cells_(std::move(cells)),
          firstRow_(firstRow),
          firstColumn_(firstColumn),
          started_(dataOnly),
          fileSize_(fileSize)
    {
    }

    // bytes are the file's bytes from offset on.
    WorkSheetReadStatus Feed(const unsigned char* bytes, std::size_t count, unsigned long long offset);
    WorkSheetReadStatus Finish();

    // The line ends of the data fed so far, and whether anything but CR
    // came after the last of them (before Finish).
    std::size_t LineEnds() const { return static_cast<std::size_t>(row_); }
    bool RowBegun() const { return column_ > 0 || fieldLength_ > 0 || hasPlainValue_; }

private:
    WorkSheetReadStatus StoreName();
    WorkSheetReadStatus EndField();
    double FieldValue();
    void ReserveRows(unsigned long long firstRowEnd);

    WorkSheetTable& table_;
    Cells cells_;
    long firstRow_;
    long firstColumn_;
    bool started_ = false;
    bool inNames_ = false;
    bool skipLineFeed_ = false;
    std::string name_;
    static constexpr std::size_t kMaxFieldLength = 200;
    char field_[kMaxFieldLength + 1];
    std::size_t fieldLength_ = 0;
    // A plain number read at once at the field's start, stored at its end.
    bool hasPlainValue_ = false;
    double plainValue_ = 0;
    bool fed_ = false;
    long row_ = 0;     // relative to firstRow_
    long column_ = 0;  // relative to firstColumn_
    unsigned long long fileSize_;
    unsigned long long firstRowStart_ = 0;
};

extern template class WorkSheetTableBuilder<RowWiseColumns>;
extern template class WorkSheetTableBuilder<PlacedCells>;
