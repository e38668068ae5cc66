#include "sheet/TableSplitter.h"

#include <algorithm>
#include <memory>
#include <set>

#include "numeric/parallel_chunks.h"
#include "numeric/stopped_run_note.h"
#include "sheet/BufferedFileReader.h"
#include "sheet/SafeFileName.h"
#include "platform/safe_file_replacement.h"
#include "sheet/sheet_limits.h"

namespace {

constexpr std::size_t kHeadingNameLimit = 95;
// A field keeps its first 499 bytes, so no line of the table is ever held whole.
constexpr std::size_t kFieldLimit = 499;
// Lines waiting for their column files, all files together.
constexpr std::size_t kPendingBytes = 8u << 20;
const char* const kCannotSave = "File could not be saved. Sorry.";
const char* const kNotATable = "File is not a table. Sorry.";
const char* const kTooManyColumns = "Too many columns. Sorry.";
const char* const kTooManyRows = "Too many rows. Sorry.";
const char* const kNoHeading = "The table has no heading line. Sorry.";
const char* const kRowTooWide = "A row of the table has more fields than the heading line. Sorry.";

// Walks the fields of a table byte by byte. A TAB ends a field, a LF ends
// the field and its line; CRs are dropped; a line without anything but CRs
// is no line at all. The last line counts also without a line end.
class FieldWalker {
public:
    explicit FieldWalker(BufferedFileReader& in, std::size_t fieldLimit) : in_(in), limit_(fieldLimit) {}

    enum class Event { Field, LineEnd, End, Nul };

    // Field: field() holds the field of column(); LineEnd: the line had
    // column() + 1 fields; Nul: a NUL byte was read (only when asked for).
    Event Next(bool refuseNul)
    {
        if (lineEnded_) {
            lineEnded_ = false;
            column_ = 0;
            content_ = false;
            return Event::LineEnd;
        }
        if (pendingTab_) {
            pendingTab_ = false;
            ++column_;
        }
        field_.clear();
        int c;
        while ((c = in_.Get()) >= 0) {
            if (c == 0 && refuseNul)
                return Event::Nul;
            if (c == '\r')
                continue;
            if (c == '\n') {
                if (!content_)
                    continue;  // a blank line
                lineEnded_ = true;
                return Event::Field;
            }
            content_ = true;
            if (c == '\t') {
                pendingTab_ = true;
                return Event::Field;
            }
            if (field_.size() < limit_)
                field_ += static_cast<char>(c);
        }
        if (content_) {
            content_ = false;
            lineEnded_ = true;
            return Event::Field;
        }
        return Event::End;
    }

    const std::string& field() const { return field_; }
    std::size_t column() const { return column_; }
    void SetLimit(std::size_t limit) { limit_ = limit; }

private:
    BufferedFileReader& in_;
    std::size_t limit_;
    std::string field_;
    std::size_t column_ = 0;
    bool content_ = false;
    bool pendingTab_ = false;
    bool lineEnded_ = false;
};

std::vector<ColumnFileText>*& ColumnFilesInMemory()
{
    static std::vector<ColumnFileText>* files = nullptr;
    return files;
}

struct ColumnFile {
    std::unique_ptr<SafeFileReplacement> file;  // none while the files are kept in memory
    std::string path;
    std::string pending;  // lines not yet written
    long lines = 0;       // data rows it has a line for, written or pending
};

bool Flush(ColumnFile& column)
{
    if (!column.file)
        return true;  // in memory, the lines stay pending until the end
    const bool written = column.file->Write(column.pending);
    column.pending.clear();
    column.file->Park();
    return written;
}

// The bar over a split: the first read, the making of the column files,
// the second read that fills them, and their sealing before they are moved.
// Each file made, filled or sealed is a step of its own that asks the poll:
// a table of thousands of headings makes thousands of files, each a few
// system calls (a sync when it is sealed).
constexpr double kMakingFrom = 20, kFillingFrom = 40, kSealingFrom = 70;

// Asks the poll at file k of count within the part [from, to) of the bar;
// true when it says stop.
bool StopAtFile(const ProgressPoll& poll, std::size_t k, std::size_t count, double from, double to)
{
    return poll && poll(static_cast<int>(from + (to - from) * static_cast<double>(k) / static_cast<double>(count)));
}

// Makes the lines of the column files. A file is given the empty lines of
// the rows that had no field for it when its next field comes, or at the
// end, so that a row costs its own fields and not a line in every file.
// Those lines cost no reading, and a row after many short ones may owe
// every file many of them: the poll is asked by the bytes made and written,
// not only as the table is read.
class ColumnLines {
public:
    // ask: the poll's ask in the part of the split under way (true: stop).
    ColumnLines(std::size_t flushAt, std::function<bool()> ask) : flushAt_(flushAt), ask_(std::move(ask)) {}

    void AskWith(std::function<bool()> ask) { ask_ = std::move(ask); }

    // The field of row (from 0) in column; false when a write failed or the
    // poll said stop (Stopped()).
    bool Add(ColumnFile& column, const std::string& field, long row)
    {
        if (!EmptyLinesUpTo(column, row))
            return false;
        column.pending.append(field).append("\r\n");
        ++column.lines;
        return Settle(column, field.size() + 2);
    }

    // Empty lines for the rows before row that column has none for yet.
    bool EmptyLinesUpTo(ColumnFile& column, long row)
    {
        static const std::string kEmptyLines = [] {
            std::string lines;
            for (int k = 0; k < kEmptyLinesAtOnce; ++k)
                lines += "\r\n";
            return lines;
        }();
        while (column.lines < row) {
            const long count = std::min<long>(row - column.lines, kEmptyLinesAtOnce);
            column.pending.append(kEmptyLines, 0, static_cast<std::size_t>(2 * count));
            column.lines += count;
            if (!Settle(column, static_cast<std::size_t>(2 * count)))
                return false;
        }
        return true;
    }

    bool Stopped() const { return stopped_; }

private:
    // A write costs about as much as making this many bytes of lines.
    static constexpr std::size_t kWriteCost = 16u << 10;
    static constexpr std::size_t kWorkPerAsk = 1u << 20;
    static constexpr int kEmptyLinesAtOnce = 4096;

    bool Settle(ColumnFile& column, std::size_t made)
    {
        work_ += made;
        if (column.pending.size() >= flushAt_) {
            if (!Flush(column))
                return false;
            work_ += kWriteCost;
        }
        if (work_ < kWorkPerAsk)
            return true;
        work_ = 0;
        stopped_ = ask_ && ask_();
        return !stopped_;
    }

    std::size_t flushAt_;
    std::function<bool()> ask_;
    std::size_t work_ = 0;
    bool stopped_ = false;
};

// headingsRead: the headings of a table read through, none while it is read.
SplitResult Stopped(std::size_t headingsRead = 0)
{
    SplitResult result;
    result.stopped = true;
    result.headingsRead = headingsRead;
    return result;
}

// One read of the table that in has open, in two passes: the column files
// written whole but not yet moved over their targets (result.ok), or why
// nothing was written.
SplitResult SplitOnce(BufferedFileReader& in, const std::string& path, const ProgressPoll& poll,
                      std::vector<ColumnFile>& columns)
{
    SplitResult result;
    in.SetPoll(poll ? PartOfPoll(poll, 0, kMakingFrom) : ProgressPoll());

    // First pass: the headings (no more than the sheet has columns, no NUL
    // byte: a binary file is no table), no row may hold more fields than
    // there are headings, and no column file more lines than a column has
    // rows. Nothing is written before this pass is through.
    std::vector<std::string> headings;
    {
        FieldWalker walker(in, kFieldLimit);
        bool headingLine = true;
        long rows = 0;
        for (;;) {
            const auto event = walker.Next(headingLine);
            if (event == FieldWalker::Event::Nul) {
                result.message = kNotATable;
                return result;
            }
            if (event == FieldWalker::Event::End)
                break;
            if (event == FieldWalker::Event::LineEnd) {
                if (!headingLine && ++rows > kMaxRows) {
                    result.message = kTooManyRows;
                    return result;
                }
                headingLine = false;
                walker.SetLimit(0);  // data fields are only counted here
                continue;
            }
            if (headingLine) {
                if (walker.column() >= static_cast<std::size_t>(kMaxDataColumns)) {
                    result.message = kTooManyColumns;
                    return result;
                }
                headings.push_back(walker.field());
            } else {
                if (walker.column() >= headings.size()) {
                    result.message = kRowTooWide;
                    return result;
                }
            }
        }
    }
    if (in.Stopped())
        return Stopped();
    if (headings.empty()) {
        result.message = kNoHeading;
        return result;
    }

    const std::string folder = FolderOf(path);
    const std::string ownName = path.substr(folder.size());
    std::set<std::string> taken;
    std::map<std::string, int> nextSuffix;
    columns.resize(headings.size());
    for (std::size_t k = 0; k < headings.size(); ++k) {
        if (StopAtFile(poll, k, headings.size(), kMakingFrom, kFillingFrom))
            return Stopped(headings.size());  // the temporary files made so far go with their writers
        const std::string base = SafeFileName(headings[k], "Column " + std::to_string(k + 1), kHeadingNameLimit);
        const std::string name = folder + UniqueFileName(base, ".txt", taken, ownName, &nextSuffix);
        columns[k].path = name;
        if (ColumnFilesInMemory())
            continue;
        columns[k].file = std::make_unique<SafeFileReplacement>(name);
        if (!columns[k].file->IsOpen()) {
            result.message = kCannotSave;
            return result;  // the temporary files made so far go with their writers
        }
        columns[k].file->Park();
    }
    const std::size_t flushAt = std::max<std::size_t>(1024, kPendingBytes / columns.size());

    // Second pass: one line per data row in every column file.
    if (!in.Rewind()) {
        result.message = kFileCannotBeOpened;
        return result;
    }
    // The last lines and flush of every file end the filling.
    const double flushFrom = kFillingFrom + 0.8 * (kSealingFrom - kFillingFrom);
    const ProgressPoll fillPoll = poll ? PartOfPoll(poll, kFillingFrom, flushFrom - kFillingFrom) : ProgressPoll();
    int shown = 0;  // the share of the table read, as the reader last told it
    ProgressPoll readPoll;
    if (fillPoll)
        readPoll = [&fillPoll, &shown](int percent) {
            shown = percent;
            return fillPoll(percent);
        };
    in.SetPoll(readPoll);
    // The reader keeps no poll that asks through this pass's locals.
    struct ForgetPoll {
        BufferedFileReader& in;
        ~ForgetPoll() { in.SetPoll(ProgressPoll()); }
    } forget{in};
    ColumnLines lines(flushAt, [&fillPoll, &shown] { return fillPoll && fillPoll(shown); });
    const auto notMade = [&] {
        if (lines.Stopped())
            return Stopped(headings.size());
        result.message = kCannotSave;
        return result;
    };
    FieldWalker walker(in, kFieldLimit);
    bool headingLine = true;
    long rows = 0;  // data rows ended
    for (;;) {
        const auto event = walker.Next(false);
        if (event == FieldWalker::Event::End)
            break;
        if (event == FieldWalker::Event::Field) {
            if (!headingLine && !lines.Add(columns[walker.column()], walker.field(), rows))
                return notMade();
            continue;
        }
        if (headingLine)
            headingLine = false;
        else
            ++rows;
    }
    if (in.Stopped())
        return Stopped(headings.size());
    // Short rows leave empty lines to the files of the columns they lacked.
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const auto ask = [&poll, k, &columns, flushFrom] {
            return StopAtFile(poll, k, columns.size(), flushFrom, kSealingFrom);
        };
        if (ask())
            return Stopped(headings.size());
        lines.AskWith(ask);
        if (!lines.EmptyLinesUpTo(columns[k], rows) || !Flush(columns[k]))
            return notMade();
    }
    result.ok = true;
    return result;
}

// The temporary files of a split that did not end in its files: thousands
// of them take the system a good part of a second to remove, which workers
// share while the windows are served.
void RemoveTemporaries(std::vector<ColumnFile>& columns)
{
    constexpr std::size_t kFilesPerChunk = 256;
    RunInChunks<int>(
        columns.size(), kFilesPerChunk, 0,
        [&columns](int&, std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k)
                columns[k].file.reset();
        },
        columns.size() > 2 * kFilesPerChunk);
    columns.clear();
}

}  // namespace

void KeepColumnFilesInMemoryForTesting(std::vector<ColumnFileText>* files) { ColumnFilesInMemory() = files; }

SplitResult SplitTableFile(const std::string& path, const ProgressPoll& poll)
{
    if (ColumnFilesInMemory())
        ColumnFilesInMemory()->clear();
    BufferedFileReader in;
    std::vector<ColumnFile> columns;
    SplitResult result;
    // The column files of a read that met a changing table are removed
    // unread; only a table read whole and unchanged replaces any file.
    const FileReadStatus status = ReadUnchanged(path, in, [&] {
        columns.clear();
        result = SplitOnce(in, path, poll, columns);
    });
    if (status != FileReadStatus::Ok) {
        RemoveTemporaries(columns);
        // Stopped in the second read, the split had read the table through once.
        const std::size_t headingsRead = status == FileReadStatus::Stopped ? result.headingsRead : 0;
        result = SplitResult();
        result.stopped = status == FileReadStatus::Stopped;
        result.headingsRead = headingsRead;
        result.message = FileReadMessage(status);
        return result;
    }
    if (!result.ok) {
        RemoveTemporaries(columns);
        return result;
    }
    result.ok = false;
    if (ColumnFilesInMemory()) {
        for (auto& column : columns) {
            ColumnFilesInMemory()->push_back({column.path, std::move(column.pending)});
            result.files.push_back(column.path);
        }
        result.ok = true;
        return result;
    }
    // Every file is synced, asking the poll as it goes, before the first is
    // moved: a stop or a failure up to the last sync leaves every old file
    // as it was and removes the temporary ones. The moves are renames only.
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (StopAtFile(poll, k, columns.size(), kSealingFrom, 100)) {
            const std::size_t headings = columns.size();
            RemoveTemporaries(columns);
            return Stopped(headings);
        }
        if (!columns[k].file->Seal()) {
            RemoveTemporaries(columns);
            result.message = kCannotSave;
            return result;
        }
    }
    for (auto& column : columns) {
        if (!column.file->Commit()) {
            result.message = kCannotSave;
            result.files.clear();
            return result;
        }
        result.files.push_back(column.file->Target());
    }
    result.ok = true;
    return result;
}

std::string StoppedSplitText(const SplitResult& result)
{
    if (result.headingsRead == 0)
        return StoppedRunText(0, 1, "files", "read; nothing written");
    const std::string written =
        StoppedRunText(0, static_cast<long long>(result.headingsRead), "column files", "written");
    return kStoppedRunNoteStart + std::string("1 of 1 file read; ") +
           written.substr(std::string(kStoppedRunNoteStart).size());
}
