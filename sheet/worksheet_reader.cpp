#include "sheet/worksheet_reader.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "numeric/message_pump.h"
#include "numeric/parallel_chunks.h"
#include "numeric/text_encoding.h"
#include "platform/huge_pages.h"
#include "sheet/RowWiseColumns.h"
#include "sheet/memory_budget.h"
#include "platform/regular_file.h"
#include "sheet/separator_counts.h"
#include "sheet/sheet_progress.h"
#include "sheet/utf8_text.h"
#include "sheet/worksheet_parallelism.h"
#include "sheet/worksheet_table_builder.h"

namespace {

constexpr std::size_t kChunk = 1 << 18;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// One piece of a file for a worker thread: where it lies, what a first
// look at its bytes found, and (read the general way) its own columns.
struct FilePiece {
    unsigned long long start = 0;  // after a line end, or the data's start
    unsigned long long end = 0;    // after a line end, or the file's end
    TextFileEncoding encoding;
    std::size_t lineEnds = 0;
    std::size_t filledFields = 0;
    bool afterSeparator = true;            // it starts after a line end
    bool contentAfterLastLineEnd = false;  // a byte other than CR
    std::size_t firstLineFields = 0;       // its TABs plus one
    bool firstLineSeen = false;
    std::size_t firstRow = 0;  // of the whole file's data
    WorkSheetReadStatus status = WorkSheetReadStatus::Ok;
    WorkSheetTable cells;
    std::vector<std::size_t> columnEnds;  // of its cells in columns made ready for every row

    void Survey(const unsigned char* bytes, std::size_t count)
    {
        const auto* end = bytes + count;
        if (!firstLineSeen) {
            const auto* lineEnd = static_cast<const unsigned char*>(std::memchr(bytes, '\n', count));
            firstLineFields += static_cast<std::size_t>(std::count(bytes, lineEnd ? lineEnd : end, '\t'));
            firstLineSeen = lineEnd != nullptr;
        }
        if (CountLinesAndFields(bytes, count, afterSeparator, lineEnds, filledFields))
            encoding.FeedAscii(count);
        else
            encoding.Feed(bytes, count);
        const auto* last = static_cast<const unsigned char*>(memrchr(bytes, '\n', count));
        if (last) {
            contentAfterLastLineEnd = false;
            bytes = last + 1;
        }
        contentAfterLastLineEnd =
            contentAfterLastLineEnd || std::find_if(bytes, end, [](unsigned char b) { return b != '\r'; }) != end;
    }
    bool Empty() const { return end <= start; }
};

using FilePieces = std::vector<std::unique_ptr<FilePiece>>;

// Each worker thread reads into one buffer of its own, for every piece it
// takes and in both passes: memory touched first costs a page fault a page.
using ReadBuffer = std::vector<unsigned char>;

// A file is cut into this many pieces for each worker, which take them in
// turn: a worker that the system runs late, or a piece that is slower to
// parse, leaves less for the others to wait for.
constexpr unsigned kPiecesPerWorker = 4;

// Whether another program wrote the file since its pieces began: every
// worker asks before each buffer it reads, so that a file that keeps
// growing ends the pieces within a buffer of each worker (and the one pass
// reads it as it now is), however large it is.
class ChangeWatch {
public:
    ChangeWatch(int fd, const FileStamp& opened) : fd_(fd), opened_(opened) {}

    bool Changed()
    {
        if (changed_.load(std::memory_order_relaxed))
            return true;
        FileStamp now;
        if (StampOf(fd_, now) && now == opened_)
            return false;
        changed_ = true;
        return true;
    }

private:
    int fd_;
    FileStamp opened_;
    std::atomic<bool> changed_{false};
};

// The test hook after each buffer a worker read, one worker at a time.
void AfterBlockRead()
{
    const auto& hook = CurrentWorkSheetParallelism().afterBlockRead;
    if (!hook)
        return;
    static std::mutex oneAtATime;
    std::lock_guard<std::mutex> lock(oneAtATime);
    hook();
}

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
bool FindLineEnd(int fd, unsigned char* buffer, std::size_t size, unsigned long long total, unsigned long long& at,
                 ChangeWatch& watch)
{
    while (at < total) {
        const std::size_t want = static_cast<std::size_t>(std::min<unsigned long long>(size, total - at));
        if (watch.Changed() || !ReadFully(fd, buffer, want, at))
            return false;
        AfterBlockRead();
        if (const void* lineEnd = std::memchr(buffer, '\n', want)) {
            at += static_cast<unsigned long long>(static_cast<const unsigned char*>(lineEnd) - buffer) + 1;
            return true;
        }
        at += want;
    }
    return true;
}

// Finds piece k's bytes and looks at them once: it starts after the first
// line end at or after its share's start (piece 0 at the data's start) and
// ends with the first line end at or after the next share's start, so the
// pieces hold whole lines and meet exactly.
void SurveyPiece(int fd, ReadBuffer& readBuffer, unsigned long long total, const std::vector<unsigned long long>& share,
                 std::size_t k, FilePiece& piece, ChangeWatch& watch)
{
    const std::size_t readBytes = readBuffer.size();
    unsigned char* const buffer = readBuffer.data();
    unsigned long long at = share[k];
    if (k > 0 && !FindLineEnd(fd, buffer, readBytes, total, at, watch)) {
        piece.status = WorkSheetReadStatus::CannotOpen;
        return;
    }
    piece.start = at;
    const bool lastPiece = k + 2 == share.size();
    const unsigned long long next = share[k + 1];
    for (bool done = at >= total || (!lastPiece && at > next); !done;) {
        const std::size_t want = static_cast<std::size_t>(std::min<unsigned long long>(readBytes, total - at));
        if (watch.Changed() || !ReadFully(fd, buffer, want, at)) {
            piece.status = WorkSheetReadStatus::CannotOpen;
            return;
        }
        AfterBlockRead();
        std::size_t use = want;
        if (!lastPiece && at + want > next) {
            const std::size_t from = static_cast<std::size_t>(std::max(at, next) - at);
            if (const void* lineEnd = std::memchr(buffer + from, '\n', want - from)) {
                use = static_cast<std::size_t>(static_cast<const unsigned char*>(lineEnd) - buffer) + 1;
                done = true;
            }
        }
        piece.Survey(buffer, use);
        at += use;
        done = done || at >= total;
    }
    piece.end = at;
}

// Parses piece k's bytes with builder; bytesDone counts them for the progress bar.
template <class Builder>
WorkSheetReadStatus ParsePiece(int fd, const FilePiece& piece, ReadBuffer& readBuffer, Builder& builder,
                               std::atomic<unsigned long long>& bytesDone, ChangeWatch& watch)
{
    unsigned char* const buffer = readBuffer.data();
    for (unsigned long long at = piece.start; at < piece.end;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<unsigned long long>(readBuffer.size(), piece.end - at));
        if (watch.Changed() || !ReadFully(fd, buffer, want, at))
            return WorkSheetReadStatus::CannotOpen;
        AfterBlockRead();
        const auto status = builder.Feed(buffer, want, at - piece.start);
        if (status != WorkSheetReadStatus::Ok)
            return status;
        at += want;
        bytesDone += want;
    }
    // The rows were placed by the survey's line ends: bytes that no longer
    // end their lines there were written after it, and the file is read
    // again in one pass.
    if (builder.LineEnds() != piece.lineEnds || builder.RowBegun() != piece.contentAfterLastLineEnd)
        return WorkSheetReadStatus::CannotOpen;
    return builder.Finish();
}

// Runs job(buffer, k) for every piece k on the workers, each with a read
// buffer of readBytes of its own. A piece that finds too little memory
// says so in its status.
template <class Job>
void ForEveryPiece(FilePieces& pieces, unsigned workers, std::size_t readBytes,
                   const std::function<void()>& showProgress, Job job)
{
    RunInChunks(
        pieces.size(), 1, ReadBuffer(),
        [&](ReadBuffer& buffer, std::size_t k, std::size_t) {
            try {
                buffer.resize(readBytes);
                job(buffer, k);
            } catch (const std::bad_alloc&) {
                pieces[k]->status = WorkSheetReadStatus::NotEnoughMemory;
            }
        },
        true, showProgress, workers);
}

// Parses every piece on the workers, each into the column sink that
// makeColumns(piece) gives its builder. Ok, or the first failed piece's status.
template <class MakeColumns>
WorkSheetReadStatus ParseEveryPiece(int fd, FilePieces& pieces, unsigned workers, std::size_t readBytes,
                                    long firstColumn, std::atomic<unsigned long long>& bytesDone,
                                    const std::function<void()>& showProgress, ChangeWatch& watch,
                                    MakeColumns makeColumns)
{
    ForEveryPiece(pieces, workers, readBytes, showProgress, [&](ReadBuffer& buffer, std::size_t k) {
        FilePiece& piece = *pieces[k];
        WorkSheetTableBuilder builder(piece.cells, makeColumns(piece), 0, firstColumn, piece.end - piece.start, true);
        piece.status = ParsePiece(fd, piece, buffer, builder, bytesDone, watch);
    });
    for (const auto& piece : pieces)
        if (piece->status != WorkSheetReadStatus::Ok)
            return piece->status;
    return WorkSheetReadStatus::Ok;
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
std::uint64_t JoinedCells(const FilePieces& pieces)
{
    std::vector<std::uint64_t> length;
    for (const auto& piece : pieces) {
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
// piece's rows start where the line ends before it put them, the rows
// between taking emptyCell.
bool JoinPieces(FilePieces& pieces, WorkSheetTable& table, unsigned workers, double emptyCell)
{
    std::size_t columns = 0;
    for (const auto& piece : pieces)
        columns = std::max(columns, piece->cells.columns.size());
    table.columns.resize(columns);
    std::atomic<bool> failed{false};
    RunInChunks(
        columns, (columns + workers - 1) / workers, 0,
        [&](int&, std::size_t begin, std::size_t end) {
            for (std::size_t c = begin; c < end; ++c) {
                try {
                    std::size_t length = 0;
                    for (const auto& piece : pieces)
                        if (c < piece->cells.columns.size() && !piece->cells.columns[c].empty())
                            length = piece->firstRow + piece->cells.columns[c].size();
                    Series& to = table.columns[c];
                    to.reserve(length);
                    PreferHugePages(to.data(), to.capacity() * sizeof(double));
                    for (const auto& piece : pieces) {
                        if (c >= piece->cells.columns.size() || piece->cells.columns[c].empty())
                            continue;
                        Series& from = piece->cells.columns[c];
                        to.resize(piece->firstRow, emptyCell);
                        to.insert(to.end(), from.begin(), from.end());
                        Series().swap(from);
                    }
                } catch (const std::bad_alloc&) {
                    failed = true;
                }
            }
        },
        columns > 1, {}, workers);
    return !failed;
}

// The columns are made ready for every row of the file, as wide as its
// widest first line, filled with emptyCell, and the pieces parsed straight
// into them. Ok, or the status of a piece that failed: NotEnoughMemory also
// when a cell lies outside that shape.
WorkSheetReadStatus ReadInPlace(int fd, FilePieces& pieces, unsigned workers, std::size_t readBytes, std::size_t rows,
                                std::size_t width, long firstColumn, double emptyCell, WorkSheetTable& table,
                                std::atomic<unsigned long long>& bytesDone, const std::function<void()>& showProgress,
                                ChangeWatch& watch)
{
    std::vector<Series> columns(width);
    std::atomic<bool> outOfMemory{false};
    const auto eachColumn = [&](auto job) {
        RunInChunks(
            width, (width + workers - 1) / workers, 0,
            [&](int&, std::size_t begin, std::size_t end) {
                for (std::size_t c = begin; c < end; ++c) {
                    try {
                        job(columns[c], c);
                    } catch (const std::bad_alloc&) {
                        outOfMemory = true;
                    }
                }
            },
            width > 1, {}, workers);
    };
    // No huge pages asked for here: where the system first compacts memory
    // for them, the first touch of the fresh columns waits far longer than
    // the small pages' faults cost (loads of 100 MB took up to 60 ms more).
    eachColumn([&](Series& column, std::size_t) { column.resize(rows, emptyCell); });
    if (outOfMemory)
        return WorkSheetReadStatus::NotEnoughMemory;

    const auto parsed = ParseEveryPiece(fd, pieces, workers, readBytes, firstColumn, bytesDone, showProgress, watch,
                                        [&](FilePiece& piece) {
                                            piece.columnEnds.assign(width, 0);
                                            return PlacedCells(columns, piece.firstRow,
                                                               piece.lineEnds + (piece.contentAfterLastLineEnd ? 1 : 0),
                                                               piece.columnEnds.data());
                                        });
    if (parsed != WorkSheetReadStatus::Ok)
        return parsed;

    // Each column ends with its last cell, and holds no more room than
    // that, as when it grew row by row.
    std::vector<std::size_t> lengths(width, 0);
    for (const auto& piece : pieces)
        for (std::size_t c = 0; c < width; ++c)
            if (piece->columnEnds[c] > 0)
                lengths[c] = piece->firstRow + piece->columnEnds[c];
    eachColumn([&](Series& column, std::size_t c) {
        const std::size_t length = lengths[c];
        if (length < column.size()) {
            column.resize(length);
            column.shrink_to_fit();
        }
    });
    if (outOfMemory)
        throw std::bad_alloc();
    while (!columns.empty() && columns.back().empty())
        columns.pop_back();
    table.columns = std::move(columns);
    return WorkSheetReadStatus::Ok;
}

// True when every cell of the table lies inside the sheet, the table's
// first cell placed at (firstRow, firstColumn).
bool WithinLimits(const WorkSheetTable& table, long firstRow, long firstColumn)
{
    if (firstColumn + static_cast<long>(table.columns.size()) > kStoreColumns)
        return false;
    for (const Series& column : table.columns)
        if (firstRow + static_cast<long long>(column.size()) > kMaxRows)
            return false;
    return true;
}

}  // namespace

WorkSheetReadStatus WorkSheetReader::Read(const std::string& path, WorkSheetTable& table,
                                          ProgressScope* progress) const
{
    // A FIFO, socket or device is refused before anything waits on it.
    const OpenedRegularFile opened(path);
    if (!opened.IsOpen()) {
        table = WorkSheetTable();
        return WorkSheetReadStatus::CannotOpen;
    }
    return Read(opened.Descriptor(), table, progress);
}

WorkSheetReadStatus WorkSheetReader::Read(int fd, WorkSheetTable& table, ProgressScope* progress) const
{
    table = WorkSheetTable();
    // A stream of its own on the caller's open file: the copy shares it,
    // and closes only itself.
    const int opened = fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (opened < 0)
        return WorkSheetReadStatus::CannotOpen;
    std::unique_ptr<std::FILE, FileCloser> file(fdopen(opened, "rb"));
    if (!file) {
        close(opened);
        return WorkSheetReadStatus::CannotOpen;
    }
    const auto refuse = [&](WorkSheetReadStatus status) {
        table = WorkSheetTable();
        return status;
    };
    // Another program may write the file while it is read. What was read
    // counts only when the file's size and times after the read are those
    // before it; otherwise the file is read again as it now is, a few times
    // at most, and part of a file is never taken for the file.
    constexpr int kMostReads = 3;
    for (int read = 0; read < kMostReads; ++read) {
        FileStamp before;
        if (!StampOf(fd, before))
            return refuse(WorkSheetReadStatus::CannotOpen);
        if (before.size == 0)
            return refuse(WorkSheetReadStatus::Empty);
        TextFileEncoding encoding;
        std::optional<WorkSheetReadStatus> status;
        if (read == 0 && WorkSheetBlocks() > 1 && before.size >= CurrentWorkSheetParallelism().threadedFromBytes) {
            status = ReadInBlocks(file.get(), before, encoding, table, progress);
            // The pieces may have given up because the file changed: the
            // one pass below reads it as it now is.
            if (!status && !StampOf(fd, before))
                return refuse(WorkSheetReadStatus::CannotOpen);
            if (!status && before.size == 0)
                return refuse(WorkSheetReadStatus::Empty);
        }
        if (!status) {
            // Anything unusual (a limit, the memory budget, a names row longer
            // than the first block) is read once more in one pass, which says
            // exactly why.
            table = WorkSheetTable();
            encoding = TextFileEncoding();
            std::rewind(file.get());
            status = ReadInOnePass(file.get(), before.size, encoding, table, progress);
        }
        FileStamp after;
        if (!StampOf(fd, after))
            return refuse(WorkSheetReadStatus::CannotOpen);
        if (!(after == before)) {
            table = WorkSheetTable();
            continue;
        }
        if (*status != WorkSheetReadStatus::Ok)
            return refuse(*status);
        for (std::string& name : table.names)
            name = Utf8Prefix(encoding.ToUtf8(name), kMaxColumnNameLength);
        return WorkSheetReadStatus::Ok;
    }
    return refuse(WorkSheetReadStatus::ChangedWhileRead);
}

WorkSheetReadStatus WorkSheetReader::ReadInOnePass(std::FILE* file, unsigned long long total,
                                                   TextFileEncoding& encoding, WorkSheetTable& table,
                                                   ProgressScope* progress) const
{
    WorkSheetTableBuilder builder(table, RowWiseColumns(table.columns, emptyCell_, cellsHeld_), firstRow_, firstColumn_,
                                  total);
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kChunk]);
    unsigned long long consumed = 0;
    const auto& afterRead = CurrentWorkSheetParallelism().afterOnePassRead;
    // No further than the size the file had before the read, and not on
    // once another program wrote to it: a file that keeps growing ends the
    // read at its next chunk, and the check after the read sees the change.
    FileStamp opened;
    const bool stamped = StampOf(fileno(file), opened);
    for (;;) {
        FileStamp now;
        if (stamped && consumed > 0 && !(StampOf(fileno(file), now) && now == opened))
            break;
        const std::size_t want =
            consumed < total ? static_cast<std::size_t>(std::min<unsigned long long>(kChunk, total - consumed)) : 0;
        const std::size_t got = want > 0 ? std::fread(buffer.get(), 1, want, file) : 0;
        if (afterRead)
            afterRead(got == 0);
        if (got == 0)
            break;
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
    if (std::ferror(file))
        return WorkSheetReadStatus::CannotOpen;
    // Nothing read is an empty file, whatever its size said before.
    return consumed == 0 ? WorkSheetReadStatus::Empty : builder.Finish();
}

// Cuts the data after the names row into pieces, a few for each worker
// thread, and looks at each once: its line ends give every piece its first row.
// When the file keeps the shape of its first lines (no row wider than the
// widest of them) and fills at least every other of those cells, the
// columns are made ready for all rows and the workers parse their pieces
// straight into them. Otherwise each worker parses its piece into columns
// of its own, which are then joined in row order. nullopt: read the file in
// one pass, also when its bytes changed after they were counted.
std::optional<WorkSheetReadStatus> WorkSheetReader::ReadInBlocks(std::FILE* file, const FileStamp& before,
                                                                 TextFileEncoding& encoding, WorkSheetTable& table,
                                                                 ProgressScope* progress) const
{
    const int fd = fileno(file);
    const unsigned long long total = before.size;
    ChangeWatch watch(fd, before);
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
        WorkSheetTableBuilder names(table, RowWiseColumns(table.columns, emptyCell_, cellsHeld_), firstRow_,
                                    firstColumn_, total);
        const auto status = names.Feed(head.get() + dataStart, lineEnd - dataStart, dataStart);
        if (status != WorkSheetReadStatus::Ok)
            return status;
        dataStart = lineEnd;
    }
    encoding.Feed(head.get(), dataStart);

    const unsigned count = WorkSheetBlocks() * kPiecesPerWorker;
    const unsigned workers = CurrentWorkSheetParallelism().piecesOnCallingThread ? 1 : WorkSheetBlocks();
    const std::size_t readBytes = std::max<std::size_t>(CurrentWorkSheetParallelism().readBytes, 1);
    const unsigned long long data = total - dataStart;
    std::vector<unsigned long long> share(count + 1);
    for (unsigned k = 0; k <= count; ++k)
        share[k] = dataStart + data / count * k + (k == count ? data % count : 0);
    FilePieces pieces;
    for (unsigned k = 0; k < count; ++k)
        pieces.push_back(std::make_unique<FilePiece>());
    ForEveryPiece(pieces, workers, readBytes, {}, [&](ReadBuffer& buffer, std::size_t k) {
        SurveyPiece(fd, buffer, total, share, k, *pieces[k], watch);
    });

    if (CurrentWorkSheetParallelism().afterSurvey)
        CurrentWorkSheetParallelism().afterSurvey();
    unsigned long long rows = 0;
    std::uint64_t filledFields = 0;
    bool contentAfterLastLineEnd = false;
    std::size_t widestFirstLine = 0;
    for (const auto& piece : pieces) {
        if (piece->status != WorkSheetReadStatus::Ok)
            return std::nullopt;
        piece->firstRow = rows;
        rows += piece->lineEnds;
        filledFields += piece->filledFields;
        if (piece->lineEnds > 0 || piece->contentAfterLastLineEnd)
            contentAfterLastLineEnd = piece->contentAfterLastLineEnd;
        if (!piece->Empty())
            widestFirstLine = std::max(widestFirstLine, piece->firstLineFields + 1);
        encoding.Append(piece->encoding);
    }
    // A line end past the sheet's last row, or anything but CR after the
    // file's last line end in a row past it, passes the limit.
    const unsigned long long nextRow = static_cast<unsigned long long>(firstRow_) + rows;
    const auto lastRow = static_cast<unsigned long long>(kMaxRows);
    if (nextRow > lastRow || (nextRow == lastRow && contentAfterLastLineEnd))
        return std::nullopt;
    const unsigned long long fileRows = rows + (contentAfterLastLineEnd ? 1 : 0);

    std::atomic<unsigned long long> bytesDone{dataStart};
    const auto showProgress = [&] {
        if (progress)
            progress->Update(std::min(bytesDone.load(), total), total);
    };
    // Columns made ready for every row are worth their room when at least
    // every other cell holds something; a sparse file (a wide sheet of one
    // long column beside short ones) grows its columns by its cells instead.
    auto placed = WorkSheetReadStatus::NotEnoughMemory;
    const std::uint64_t cells = fileRows * widestFirstLine;
    if (firstColumn_ + static_cast<long>(widestFirstLine) <= kStoreColumns && cells <= 2 * filledFields &&
        CellAllowance(cellsHeld_).Fits(cells))
        placed = ReadInPlace(fd, pieces, workers, readBytes, fileRows, widestFirstLine, firstColumn_, emptyCell_, table,
                             bytesDone, showProgress, watch);
    if (placed != WorkSheetReadStatus::Ok && placed != WorkSheetReadStatus::NotEnoughMemory)
        return std::nullopt;  // a limit, which the one pass names exactly
    if (placed != WorkSheetReadStatus::Ok) {
        // Each piece may take its share of the memory budget.
        const std::uint64_t limit = CellAllowance::CellLimit();
        const std::uint64_t held = limit - (cellsHeld_ < limit ? (limit - cellsHeld_) / count : 0);
        bytesDone = dataStart;
        const auto parsed = ParseEveryPiece(fd, pieces, workers, readBytes, firstColumn_, bytesDone, showProgress, watch,
                                            [&](FilePiece& piece) {
                                                return RowWiseColumns(piece.cells.columns, emptyCell_, held);
                                            });
        if (parsed != WorkSheetReadStatus::Ok)
            return std::nullopt;
        // Each piece weighed only its own rows; a cell far below the others
        // makes its column long across the pieces before it.
        if (!CellAllowance(cellsHeld_).Fits(JoinedCells(pieces)))
            return std::nullopt;
        if (!JoinPieces(pieces, table, workers, emptyCell_))
            throw std::bad_alloc();
    }
    // A file that grew or shrank meanwhile is read again in one pass, and
    // whatever happened, no table beyond the sheet's limits leaves here.
    struct stat info;
    if (fstat(fd, &info) != 0 || static_cast<unsigned long long>(info.st_size) != total ||
        !WithinLimits(table, firstRow_, firstColumn_))
        return std::nullopt;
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
    case WorkSheetReadStatus::ChangedWhileRead:
        return {"File changed while it was read. Sorry."};
    case WorkSheetReadStatus::Ok:
        break;
    }
    return {};
}
