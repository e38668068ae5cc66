#include "sheet/worksheet_writer.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "numeric/missing_value.h"
#include "numeric/parallel_chunks.h"
#include "numeric/pumped_step.h"
#include "platform/safe_file_replacement.h"
#include "sheet/column_store.h"
#include "sheet/sheet_progress.h"
#include "numeric/text_encoding.h"
#include "sheet/worksheet_number.h"
#include "sheet/worksheet_parallelism.h"

namespace {

constexpr std::size_t kFlushAt = 1 << 20;

// A name as one field: no TAB or line end inside, Windows-1252.
std::string NameField(const char* name)
{
    std::string field = Utf8ToWindows1252(name ? name : "", UnmappedCharacter::kQuestionMark);
    for (char& c : field)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return field;
}

// Appends rows [from, to) of the written columns: a missing cell is an
// empty field, every field but one of the sheet's last column ends with a
// TAB, and every row but the file's last ends with CR LF. Each row is put
// together in `row` (RowBytes() long) and appended whole.
struct RowFormatter {
    const std::vector<const Series*>& arrays;
    const std::vector<long>& written;
    long last;
    long rows;

    std::size_t RowBytes() const { return written.size() * (kNumberTextBytes + 1) + 2; }

    void operator()(long from, long to, std::string& out, char* row) const
    {
        const std::size_t columns = written.size();
        for (long r = from; r < to; ++r) {
            char* end = row;
            for (std::size_t k = 0; k < columns; ++k) {
                const Series& col = *arrays[k];
                if (r < static_cast<long>(col.size()) && !IsMissing(col[r]))
                    end = FormatWorkSheetNumber(end, StorableValue(col[r]));
                if (written[k] != last)
                    *end++ = '\t';
            }
            if (r + 1 < rows) {
                *end++ = '\r';
                *end++ = '\n';
            }
            out.append(row, end);
        }
    }
};

}  // namespace

bool WorkSheetWriter::Write(ColumnStore& store, const std::string& path, bool onlyMarked, ProgressScope* progress,
                            LinkAtName atLink)
{
    store.Commit();
    SafeFileReplacement file(path, atLink);
    if (!file.IsOpen())
        return false;

    const long last = store.GetNumColumns();
    std::vector<long> written;
    for (long c = 1; c <= last; ++c)
        if (!onlyMarked || store.ColumnTable()[c - 1].Marked)
            written.push_back(c);

    // The names row goes out first: what follows is written from buffers
    // of a fixed size, had before the first row.
    std::string out;
    long rows = 0;
    for (long c : written) {
        std::string name = NameField(store.GetColumnName(c));
        // A file that starts like a number is read without a names row;
        // a leading space keeps the names row (and every row) in place.
        const bool looksLikeNumber =
            !name.empty() && std::string_view("0123456789,-.").find(name[0]) != std::string_view::npos;
        if (c == written.front() && looksLikeNumber)
            name.insert(0, 1, ' ');
        out += name;
        if (c != last)
            out += '\t';
        rows = std::max(rows, store.GetColumnLength(c));
    }
    out += "\r\n";
    store.SetRowCount(rows);

    // Read through the const access: the writable one notes the cells as
    // changed (a save inside a command would leave it no way back) and
    // copies a column that rows left.
    const ColumnStore& cells = store;
    std::vector<const Series*> arrays;
    arrays.reserve(written.size());
    for (long c : written)
        arrays.push_back(&cells.ColumnArray(c));
    const RowFormatter format{arrays, written, last, rows};

    // The row-at-a-time path's buffers: a save needs no more than these
    // beyond the sheet, so a sheet that fits can always be saved.
    const std::size_t rowBytes = format.RowBytes();
    const long rowsAtOnce = std::clamp(static_cast<long>((std::size_t{1} << 16) / rowBytes), 1L, 1024L);
    const std::size_t chunkBytes = static_cast<std::size_t>(rowsAtOnce) * rowBytes;
    const std::unique_ptr<char[]> row(new char[rowBytes]);
    if (!file.Write(out))
        return false;
    out.clear();
    out.reserve(kFlushAt + chunkBytes);

    // Rows before this one are in the file; whether the blocks wrote them all.
    long done = 0;
    bool inBlocks = false;

    // A block holds so many cells at most, so that a wide sheet's blocks are
    // formatted as soon as a narrow one's: Stop is looked at between them.
    constexpr long kCellsPerBlock = 1L << 18;
    const long columnsWritten = std::max(1L, static_cast<long>(written.size()));
    const long perBlock =
        std::clamp(kCellsPerBlock / columnsWritten, 1L, std::max(1L, CurrentWorkSheetParallelism().rowsPerBlock));
    const unsigned pieces = WorkSheetBlocks();
    if (pieces > 1 && rows > perBlock) {
        // Worker threads format consecutive blocks of rows while the calling
        // thread writes the blocks formatted before; blocks are written in
        // order, so the file is the same as from one thread. Where the blocks
        // or the workers cannot be had, the rows not yet written go out one
        // buffer at a time below.
        bool writeFailed = false;
        std::vector<std::string>* unwritten = nullptr;
        // A block of a wide sheet is tens of megabytes: the windows are
        // served between the slices written.
        constexpr std::size_t kSlice = std::size_t{1} << 22;
        const auto writeUnwritten = [&] {
            if (!unwritten)
                return;
            std::vector<std::string>* group = unwritten;
            unwritten = nullptr;
            for (const std::string& block : *group)
                for (std::size_t at = 0; at < block.size() && !writeFailed; at += kSlice) {
                    writeFailed = !file.Write(block.data() + at, std::min(kSlice, block.size() - at));
                    PumpMessages();
                }
        };
        long r = 0;
        try {
            std::vector<std::string> blocks[2] = {std::vector<std::string>(pieces), std::vector<std::string>(pieces)};
            // Room for a block's rows at a typical 16 bytes a cell spares the
            // strings their repeated growth.
            for (auto& group : blocks)
                for (std::string& block : group)
                    block.reserve(static_cast<std::size_t>(perBlock) * (written.size() * 16 + 2));
            std::atomic<bool> outOfMemory{false};
            const long step = perBlock * static_cast<long>(pieces);
            for (long group = 0; r < rows; r += step, ++group) {
                std::vector<std::string>& formatting = blocks[group % 2];
                try {
                    RunInChunks(
                        pieces, 1, 0,
                        [&](int&, std::size_t k, std::size_t) {
                            const long from = std::min(rows, r + perBlock * static_cast<long>(k));
                            formatting[k].clear();
                            try {
                                const std::unique_ptr<char[]> buffer(new char[rowBytes]);
                                format(from, std::min(rows, from + perBlock), formatting[k], buffer.get());
                            } catch (const std::bad_alloc&) {
                                outOfMemory = true;
                            }
                        },
                        true, writeUnwritten);
                } catch (const std::bad_alloc&) {
                    outOfMemory = true;
                } catch (const std::system_error&) {
                    outOfMemory = true;  // no worker could be started
                }
                writeUnwritten();
                if (writeFailed)
                    return false;
                done = r;
                if (outOfMemory)
                    break;
                unwritten = &formatting;
                if (progress) {
                    progress->Update(r, rows);
                    if (progress->Stopped())
                        return false;
                }
            }
            writeUnwritten();
            if (writeFailed)
                return false;
            if (!outOfMemory) {
                done = rows;
                inBlocks = true;
            }
        } catch (const std::bad_alloc&) {
            // The blocks could not be had: nothing of the rows was written.
        }
    }

    for (long r = done; r < rows; r += rowsAtOnce) {
        if (out.size() + chunkBytes > out.capacity()) {
            if (!file.Write(out))
                return false;
            out.clear();
        }
        format(r, std::min(rows, r + rowsAtOnce), out, row.get());
        if (progress) {
            progress->Update(r, rows);
            if (progress->Stopped())
                return false;
        }
    }
    if (progress)
        progress->Update(rows, rows);
    if (!file.Write(out))
        return false;
    if (inBlocks) {
        // Syncing a large file to the disk takes a while of its own.
        bool committed = false;
        RunPumpedStep([&] { committed = file.Commit(); });
        return committed;
    }
    return file.Commit();
}
