#pragma once
// Reads a work-sheet file (tab-separated, optional names row, decimal comma
// or point; UTF-8 when the file is valid UTF-8 or starts with a byte-order
// mark, otherwise Windows-1252) into a table that is not yet part of the sheet,
// so that a file that cannot be read leaves the sheet as it was.

#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/regular_file.h"
#include "sheet/sheet_limits.h"

class ProgressScope;
class TextFileEncoding;

// Cells of the file, relative to the place the reader was given. A cell
// that the file leaves empty holds NaN: it leaves the sheet's cell as it
// was (or what the reader was told to put there); every other cell holds
// a storable value.
struct WorkSheetTable {
    bool hasNames = false;
    std::vector<std::string> names;  // UTF-8, in column order
    std::vector<Series> columns;
};

enum class WorkSheetReadStatus {
    Ok,
    CannotOpen,
    Empty,
    NotWorkSheet,  // the file's first block holds NUL bytes (a binary file)
    TooManyColumns,
    TooManyRows,
    TooManyColumnsAndRows,
    NotEnoughMemory,
    ChangedWhileRead  // another program kept writing the file while it was read
};

class WorkSheetReader {
public:
    // firstRow and firstColumn (0-based) place the file's first data cell
    // in the sheet; they decide when the sheet's limits are passed.
    // cellsHeld are the cells the sheet holds beside the file's while it is
    // read; together they must fit the memory budget.
    WorkSheetReader(long firstRow, long firstColumn, std::uint64_t cellsHeld = 0)
        : firstRow_(firstRow), firstColumn_(firstColumn), cellsHeld_(cellsHeld)
    {
    }

    // What the cells the file leaves empty hold in the table in place of
    // NaN: a table whose columns replace the sheet's whole takes them
    // missing as it is read, without another pass over its cells.
    void SetEmptyCell(double value) { emptyCell_ = value; }

    // A file that another program writes meanwhile is read again as it now
    // is, a few times at most, and then refused (ChangedWhileRead). table
    // is empty unless the status is Ok.
    WorkSheetReadStatus Read(const std::string& path, WorkSheetTable& table, ProgressScope* progress) const;
    // The same of the file open at fd (a descriptor of OpenRegularFile,
    // which the caller keeps): every read, the later ones too, is of that
    // file, whatever its name leads to meanwhile.
    WorkSheetReadStatus Read(int fd, WorkSheetTable& table, ProgressScope* progress) const;

    // The warning texts for a status, in the order they are shown.
    static std::vector<std::string> Messages(WorkSheetReadStatus status);

private:
    WorkSheetReadStatus ReadInOnePass(std::FILE* file, unsigned long long total, TextFileEncoding& encoding,
                                      WorkSheetTable& table, ProgressScope* progress) const;
    std::optional<WorkSheetReadStatus> ReadInBlocks(std::FILE* file, const FileStamp& before,
                                                    TextFileEncoding& encoding, WorkSheetTable& table,
                                                    ProgressScope* progress) const;

    long firstRow_;
    long firstColumn_;
    std::uint64_t cellsHeld_;
    double emptyCell_ = std::numeric_limits<double>::quiet_NaN();
};
