#include "sheet/worksheet_reader.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "numeric/parallel_chunks.h"
#include "sheet/RowWiseColumns.h"
#include "sheet/sheet_progress.h"
#include "sheet/utf8_text.h"
#include "numeric/text_encoding.h"
#include "sheet/worksheet_number.h"
#include "sheet/worksheet_parallelism.h"

namespace {

constexpr std::size_t kChunk = 1 << 18;
constexpr std::size_t kMaxFieldLength = 200;
constexpr double kNotInFile = std::numeric_limits<double>::quiet_NaN();
// A name is cut to its first characters once its encoding is known; UTF-8
// takes up to four bytes a character.
constexpr std::size_t kMaxNameBytes = 4 * static_cast<std::size_t>(kMaxColumnNameLength);

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The columns one worker parsed from a piece of the file.
struct ParsedPiece {
    WorkSheetTable cells;
    TextFileEncoding encoding;
    WorkSheetReadStatus status = WorkSheetReadStatus::Ok;
    std::size_t lineEnds = 0;
    std::size_t firstRow = 0;              // of the whole file's data
    bool contentAfterLastLineEnd = false;  // a byte other than CR

    void NoteLineEnds(const unsigned char* bytes, std::size_t count)
    {
        const auto* end = bytes + count;
        const auto* last = static_cast<const unsigned char*>(memrchr(bytes, '\n', count));
        if (last) {
            lineEnds += static_cast<std::size_t>(std::count(bytes, last + 1, '\n'));
            contentAfterLastLineEnd = false;
            bytes = last + 1;
        }
        contentAfterLastLineEnd =
            contentAfterLastLineEnd || std::find_if(bytes, end, [](unsigned char b) { return b != '\r'; }) != end;
    }
};

// pread until count bytes are in, or false.
bool ReadFully(int fd, unsigned char* into, std::size_t count, unsigned long long at)
{
    while (count > 0) {
        const ssize_t got = pread(fd, into, count, static_cast<off_t>(at));
        if (got <= 0)
            return false;
        into += got;
        count -= static_cast<std::size_t>(got);
        at += static_cast<unsigned long long>(got);
    }
    return true;
}

// Moves at just past the first line end at or after it (to total if none).
bool FindLineEnd(int fd, unsigned char* buffer, std::size_t size, unsigned long long total, unsigned long long& at)
{
    while (at < total) {
        const std::size_t want = static_cast<std::size_t>(std::min<unsigned long long>(size, total - at));
        if (!ReadFully(fd, buffer, want, at))
            return false;
        if (const void* lineEnd = std::memchr(buffer, '\n', want)) {
            at += static_cast<unsigned long long>(static_cast<const unsigned char*>(lineEnd) - buffer) + 1;
            return true;
        }
        at += want;
    }
    return true;
}

// A names row is there unless the file starts like a number.
bool StartsWithNamesRow(unsigned char first)
{
    return !((first >= '0' && first <= '9') || first == ',' || first == '-' || first == '.');
}

// The parser's state while it walks the bytes of one file.
class TableBuilder {
public:
    // dataOnly: the bytes start after the names row (a piece of a file).
    TableBuilder(WorkSheetTable& table, long firstRow, long firstColumn, unsigned long long fileSize,
                 std::uint64_t cellsHeld, bool dataOnly = false)
        : table_(table),
          cells_(table.columns, kNotInFile, cellsHeld),
          firstRow_(firstRow),
          firstColumn_(firstColumn),
          started_(dataOnly),
          fileSize_(fileSize)
    {
    }

    // bytes are the file's bytes from offset on.
    WorkSheetReadStatus Feed(const unsigned char* bytes, std::size_t count, unsigned long long offset);
    WorkSheetReadStatus Finish();

private:
    WorkSheetReadStatus StoreName();
    WorkSheetReadStatus EndField();
    void ReserveRows(unsigned long long firstRowEnd);

    WorkSheetTable& table_;
    RowWiseColumns cells_;
    long firstRow_;
    long firstColumn_;
    bool started_ = false;
    bool inNames_ = false;
    bool skipLineFeed_ = false;
    std::string name_;
    char field_[kMaxFieldLength + 1];
    std::size_t fieldLength_ = 0;
    long row_ = 0;     // relative to firstRow_
    long column_ = 0;  // relative to firstColumn_
    unsigned long long fileSize_;
    unsigned long long firstRowStart_ = 0;
};

// After the first data row, the file's size tells about how many rows
// follow; reserving them spares the columns their repeated growth.
void TableBuilder::ReserveRows(unsigned long long firstRowEnd)
{
    if (fileSize_ <= firstRowEnd || firstRowEnd <= firstRowStart_)
        return;
    const unsigned long long estimate = (fileSize_ - firstRowStart_) / (firstRowEnd - firstRowStart_);
    const unsigned long long rows = std::min<unsigned long long>(kMaxRows, estimate + estimate / 16 + 16);
    cells_.ReserveRows(static_cast<std::size_t>(rows));
}

WorkSheetReadStatus TableBuilder::StoreName()
{
    // One name for each of the sheet's columns, the last one included.
    if (firstColumn_ + static_cast<long>(table_.names.size()) >= kStoreColumns)
        return WorkSheetReadStatus::TooManyColumns;
    table_.names.push_back(name_);  // in the file's encoding until the whole file is read
    name_.clear();
    return WorkSheetReadStatus::Ok;
}

WorkSheetReadStatus TableBuilder::EndField()
{
    const long column = firstColumn_ + column_;
    const long row = firstRow_ + row_;
    // The sheet's last column is one the cursor reaches and Save writes, so
    // a file that fills it loads again.
    if (column >= kStoreColumns)
        return row >= kMaxRows ? WorkSheetReadStatus::TooManyColumnsAndRows : WorkSheetReadStatus::TooManyColumns;
    if (row >= kMaxRows)
        return WorkSheetReadStatus::TooManyRows;
    if (fieldLength_ > 0) {
        const double value = (fieldLength_ == 1 && field_[0] == ' ')
                                 ? kMissingValue
                                 : StorableValue(ParseLeadingNumber(field_, fieldLength_));
        fieldLength_ = 0;
        if (!cells_.Put(static_cast<std::size_t>(row_), static_cast<std::size_t>(column_), value))
            return WorkSheetReadStatus::NotEnoughMemory;
    }
    return WorkSheetReadStatus::Ok;
}

WorkSheetReadStatus TableBuilder::Feed(const unsigned char* bytes, std::size_t count, unsigned long long offset)
{
    auto status = WorkSheetReadStatus::Ok;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char b = bytes[i];
        if (!started_) {
            started_ = true;
            inNames_ = StartsWithNamesRow(b);
            table_.hasNames = inNames_;
        }
        if (inNames_) {
            if (b == '\t') {
                status = StoreName();
            } else if (b == '\r' || b == '\n') {
                if (!name_.empty())
                    status = StoreName();
                inNames_ = false;
                skipLineFeed_ = b == '\r';
                firstRowStart_ = offset + i + (skipLineFeed_ ? 2 : 1);
            } else if (name_.size() < kMaxNameBytes) {
                name_ += static_cast<char>(b);
            }
            if (status != WorkSheetReadStatus::Ok)
                return status;
            continue;
        }
        if (skipLineFeed_) {
            skipLineFeed_ = false;
            if (b == '\n')
                continue;
        }
        if (b == '\t') {
            status = EndField();
            ++column_;
        } else if (b == '\n') {
            status = EndField();
            cells_.EndRow();
            if (row_++ == 0)
                ReserveRows(offset + i + 1);
            column_ = 0;
        } else if (b == '\r') {
            continue;
        } else if (fieldLength_ < kMaxFieldLength) {
            field_[fieldLength_++] = b == ',' ? '.' : static_cast<char>(b);
        }
        if (status != WorkSheetReadStatus::Ok)
            return status;
    }
    return status;
}

WorkSheetReadStatus TableBuilder::Finish()
{
    if (inNames_ && !name_.empty())
        return StoreName();
    // The last field counts also without a line end after it; one that
    // lies beyond the sheet's limits is refused, not dropped.
    const auto status = fieldLength_ > 0 ? EndField() : WorkSheetReadStatus::Ok;
    cells_.EndRow();
    return status;
}

std::size_t ByteOrderMarkLength(const unsigned char* bytes, std::size_t count)
{
    return count >= kUtf8ByteOrderMark.size() &&
                   std::memcmp(bytes, kUtf8ByteOrderMark.data(), kUtf8ByteOrderMark.size()) == 0
               ? kUtf8ByteOrderMark.size()
               : 0;
}

// The offset just after the names row that starts at begin (CR LF, LF or a
// lone CR); 0 when the row does not end within bytes[begin, end).
std::size_t NamesRowEnd(const unsigned char* bytes, std::size_t begin, std::size_t end, bool atEnd)
{
    for (std::size_t i = begin; i < end; ++i) {
        if (bytes[i] == '\n')
            return i + 1;
        if (bytes[i] == '\r') {
            if (i + 1 < end)
                return bytes[i + 1] == '\n' ? i + 2 : i + 1;
            return atEnd ? i + 1 : 0;  // the LF that may follow is not read yet
        }
    }
    return 0;
}

// The cells the joined columns hold: each column runs from the first row to
// its last cell, across the rows of pieces that left it empty.
std::uint64_t JoinedCells(const std::vector<std::unique_ptr<ParsedPiece>>& parsed)
{
    std::vector<std::uint64_t> length;
    for (const auto& piece : parsed) {
        const auto& columns = piece->cells.columns;
        if (length.size() < columns.size())
            length.resize(columns.size(), 0);
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (!columns[c].empty())
                length[c] = piece->firstRow + columns[c].size();
    }
    std::uint64_t cells = 0;
    for (std::uint64_t l : length)
        cells += l;
    return cells;
}

// Columns of the pieces, in order, joined into the table's columns: each
// piece's rows start where the line ends before it put them.
bool JoinPieces(std::vector<std::unique_ptr<ParsedPiece>>& parsed, WorkSheetTable& table)
{
    std::size_t columns = 0;
    for (const auto& piece : parsed)
        columns = std::max(columns, piece->cells.columns.size());
    table.columns.resize(columns);
    std::atomic<bool> failed{false};
    RunInChunks(
        columns, 1, 0,
        [&](int&, std::size_t c, std::size_t) {
            try {
                std::size_t length = 0;
                for (const auto& piece : parsed)
                    if (c < piece->cells.columns.size() && !piece->cells.columns[c].empty())
                        length = piece->firstRow + piece->cells.columns[c].size();
                Series& to = table.columns[c];
                to.reserve(length);
                for (const auto& piece : parsed) {
                    if (c >= piece->cells.columns.size() || piece->cells.columns[c].empty())
                        continue;
                    Series& from = piece->cells.columns[c];
                    to.resize(piece->firstRow, kNotInFile);
                    to.insert(to.end(), from.begin(), from.end());
                    Series().swap(from);
                }
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        },
        columns > 1);
    return !failed;
}

}  // namespace

WorkSheetReadStatus WorkSheetReader::Read(const std::string& path, WorkSheetTable& table,
                                          ProgressScope* progress) const
{
    table = WorkSheetTable();
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    struct stat info;
    if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))
        return WorkSheetReadStatus::CannotOpen;
    const unsigned long long total = static_cast<unsigned long long>(info.st_size);
    if (total == 0)
        return WorkSheetReadStatus::Empty;

    TextFileEncoding encoding;
    std::optional<WorkSheetReadStatus> status;
    if (WorkSheetBlocks() > 1 && total >= CurrentWorkSheetParallelism().threadedFromBytes)
        status = ReadInBlocks(file.get(), total, encoding, table, progress);
    if (!status) {
        // Anything unusual (a limit, the memory budget, a names row longer
        // than the first block) is read once more in one pass, which says
        // exactly why.
        table = WorkSheetTable();
        encoding = TextFileEncoding();
        std::rewind(file.get());
        status = ReadInOnePass(file.get(), total, encoding, table, progress);
    }
    if (*status != WorkSheetReadStatus::Ok) {
        table = WorkSheetTable();
        return *status;
    }
    for (std::string& name : table.names)
        name = Utf8Prefix(encoding.ToUtf8(name), kMaxColumnNameLength);
    return *status;
}

WorkSheetReadStatus WorkSheetReader::ReadInOnePass(std::FILE* file, unsigned long long total,
                                                   TextFileEncoding& encoding, WorkSheetTable& table,
                                                   ProgressScope* progress) const
{
    TableBuilder builder(table, firstRow_, firstColumn_, total, cellsHeld_);
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kChunk]);
    unsigned long long consumed = 0;
    std::size_t got;
    while ((got = std::fread(buffer.get(), 1, kChunk, file)) > 0) {
        std::size_t skip = 0;
        if (consumed == 0) {
            // Binary data is no work sheet, however its bytes would parse.
            if (std::memchr(buffer.get(), 0, got))
                return WorkSheetReadStatus::NotWorkSheet;
            skip = ByteOrderMarkLength(buffer.get(), got);
        }
        encoding.Feed(buffer.get(), got);
        const auto status = builder.Feed(buffer.get() + skip, got - skip, consumed + skip);
        if (status != WorkSheetReadStatus::Ok)
            return status;
        consumed += got;
        PumpMessages();
        if (progress)
            progress->Update(consumed, std::max(total, consumed));
    }
    return std::ferror(file) ? WorkSheetReadStatus::CannotOpen : builder.Finish();
}

// Cuts the data after the names row into pieces, one per worker thread:
// piece k starts after the first line end at or after its share of the
// bytes, so every piece holds whole lines and the pieces meet exactly. Each
// worker reads and parses its piece into columns of its own; the columns
// are then joined in row order. nullopt: read the file in one pass.
std::optional<WorkSheetReadStatus> WorkSheetReader::ReadInBlocks(std::FILE* file, unsigned long long total,
                                                                 TextFileEncoding& encoding, WorkSheetTable& table,
                                                                 ProgressScope* progress) const
{
    const int fd = fileno(file);
    const std::size_t headLength = static_cast<std::size_t>(std::min<unsigned long long>(total, kChunk));
    std::unique_ptr<unsigned char[]> head(new unsigned char[headLength]);
    if (!ReadFully(fd, head.get(), headLength, 0))
        return std::nullopt;
    // Binary data is no work sheet, however its bytes would parse.
    if (std::memchr(head.get(), 0, headLength))
        return WorkSheetReadStatus::NotWorkSheet;
    std::size_t dataStart = ByteOrderMarkLength(head.get(), headLength);
    if (dataStart < headLength && StartsWithNamesRow(head[dataStart])) {
        const std::size_t lineEnd = NamesRowEnd(head.get(), dataStart, headLength, headLength == total);
        if (lineEnd == 0)
            return std::nullopt;  // a names row longer than the first block
        TableBuilder names(table, firstRow_, firstColumn_, total, cellsHeld_);
        const auto status = names.Feed(head.get() + dataStart, lineEnd - dataStart, dataStart);
        if (status != WorkSheetReadStatus::Ok)
            return status;
        dataStart = lineEnd;
    }
    encoding.Feed(head.get(), dataStart);

    const unsigned count = WorkSheetBlocks();
    const std::size_t readBytes = std::max<std::size_t>(CurrentWorkSheetParallelism().readBytes, 1);
    const unsigned long long data = total - dataStart;
    std::vector<unsigned long long> nominal(count + 1);
    for (unsigned k = 0; k <= count; ++k)
        nominal[k] = dataStart + data / count * k + (k == count ? data % count : 0);
    // Each piece may take its share of the memory budget.
    const std::uint64_t limit = CellAllowance::CellLimit();
    const std::uint64_t share = cellsHeld_ < limit ? (limit - cellsHeld_) / count : 0;
    std::vector<std::unique_ptr<ParsedPiece>> parsed;
    for (unsigned k = 0; k < count; ++k)
        parsed.push_back(std::make_unique<ParsedPiece>());
    std::atomic<unsigned long long> bytesDone{dataStart};

    RunInChunks(
        count, 1, 0,
        [&](int&, std::size_t k, std::size_t) {
            ParsedPiece& piece = *parsed[k];
            try {
                std::unique_ptr<unsigned char[]> buffer(new unsigned char[readBytes]);
                // Where the piece starts: the data's start, or after a line end.
                unsigned long long at = nominal[k];
                if (k > 0 && !FindLineEnd(fd, buffer.get(), readBytes, total, at)) {
                    piece.status = WorkSheetReadStatus::CannotOpen;
                    return;
                }
                TableBuilder builder(piece.cells, 0, firstColumn_, nominal[k + 1] - nominal[k] + 1, limit - share,
                                     true);
                const unsigned long long next = nominal[k + 1];
                for (bool last = at >= total || (k + 1 < count && at > next); !last;) {
                    const std::size_t want = static_cast<std::size_t>(std::min<unsigned long long>(readBytes, total - at));
                    if (!ReadFully(fd, buffer.get(), want, at)) {
                        piece.status = WorkSheetReadStatus::CannotOpen;
                        return;
                    }
                    std::size_t use = want;
                    // The piece ends with the first line end at or after the next piece's share.
                    if (k + 1 < count && at + want > next) {
                        const std::size_t from = static_cast<std::size_t>(std::max(at, next) - at);
                        if (const void* lineEnd = std::memchr(buffer.get() + from, '\n', want - from)) {
                            use = static_cast<std::size_t>(static_cast<const unsigned char*>(lineEnd) - buffer.get()) + 1;
                            last = true;
                        }
                    }
                    piece.encoding.Feed(buffer.get(), use);
                    piece.status = builder.Feed(buffer.get(), use, at - nominal[k]);
                    if (piece.status != WorkSheetReadStatus::Ok)
                        return;
                    piece.NoteLineEnds(buffer.get(), use);
                    at += use;
                    bytesDone += use;
                    last = last || at >= total;
                }
                piece.status = builder.Finish();
            } catch (const std::bad_alloc&) {
                piece.status = WorkSheetReadStatus::NotEnoughMemory;
            }
        },
        true, [&] {
            if (progress)
                progress->Update(bytesDone.load(), total);
        });

    unsigned long long rows = 0;
    bool contentAfterLastLineEnd = false;
    for (const auto& piece : parsed) {
        if (piece->status != WorkSheetReadStatus::Ok)
            return std::nullopt;
        piece->firstRow = rows;
        rows += piece->lineEnds;
        if (piece->lineEnds > 0 || piece->contentAfterLastLineEnd)
            contentAfterLastLineEnd = piece->contentAfterLastLineEnd;
        encoding.Append(piece->encoding);
    }
    // A line end past the sheet's last row, or anything but CR after the
    // file's last line end in a row past it, passes the limit.
    const unsigned long long nextRow = static_cast<unsigned long long>(firstRow_) + rows;
    const auto lastRow = static_cast<unsigned long long>(kMaxRows);
    if (nextRow > lastRow || (nextRow == lastRow && contentAfterLastLineEnd))
        return std::nullopt;
    // Each piece weighed only its own rows; a cell far below the others
    // makes its column long across the pieces before it.
    if (!CellAllowance(cellsHeld_).Fits(JoinedCells(parsed)))
        return std::nullopt;
    if (!JoinPieces(parsed, table))
        throw std::bad_alloc();
    if (progress)
        progress->Update(total, total);
    return WorkSheetReadStatus::Ok;
}

std::vector<std::string> WorkSheetReader::Messages(WorkSheetReadStatus status)
{
    switch (status) {
    case WorkSheetReadStatus::CannotOpen:
        return {"File could not be opened. Sorry."};
    case WorkSheetReadStatus::Empty:
        return {"File is empty. Sorry."};
    case WorkSheetReadStatus::NotWorkSheet:
        return {"File is not a work sheet. Sorry."};
    case WorkSheetReadStatus::TooManyColumns:
        return {"Too many columns. Sorry."};
    case WorkSheetReadStatus::TooManyRows:
        return {"Too many rows. Sorry."};
    case WorkSheetReadStatus::TooManyColumnsAndRows:
        return {"Too many columns. Sorry.", "Too many rows. Sorry."};
    case WorkSheetReadStatus::NotEnoughMemory:
        return {kNotEnoughMemory};
    case WorkSheetReadStatus::Ok:
        break;
    }
    return {};
}
