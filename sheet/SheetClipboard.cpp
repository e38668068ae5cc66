#include "sheet/SheetClipboard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "numeric/data_folders.h"
#include "numeric/missing_value.h"
#include "numeric/text_encoding.h"
#include "platform/clipboard_text.h"
#include "sheet/BufferedFileReader.h"
#include "sheet/RowWiseColumns.h"
#include "sheet/column_store.h"
#include "sheet/sheet_questions.h"
#include "sheet/worksheet_files.h"
#include "sheet/worksheet_number.h"
#include "sheet/worksheet_writer.h"

namespace {

// The progress moves (and messages are pumped) once per this many characters.
constexpr std::size_t kProgressStep = 4096;

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes of the copy file read and converted at a time.
constexpr std::size_t kReadPiece = 1 << 20;

// Bytes of the copy file as UTF-8: most are ASCII and stay as they are.
void AppendAsUtf8(std::string_view bytes, std::string& out)
{
    unsigned char high = 0;
    for (char c : bytes)
        high |= static_cast<unsigned char>(c);
    if (high < 0x80)
        out.append(bytes);
    else
        out += Windows1252ToUtf8(bytes);
}

// The copy file as the clipboard wants it: CR LF read as LF, UTF-8. It is
// read and handed to the clipboard's text a piece at a time, so the progress
// moves and Stop is heard; false when the file could not be read or Stop
// was pressed. Only a regular file is read, and only as far as it was long
// when it was opened.
bool ReadCopyFile(const std::string& path, std::unique_ptr<platform::ClipboardTextBuilder>& text,
                  ProgressScope& progress, std::string& refusal)
{
    BufferedFileReader in(kReadPiece);
    if (!in.Open(path))
        return false;
    // The file holds the sheet the program has just written. Its text is
    // held three times over (read, on the clipboard, and as the clipboard's
    // copy), so no more than a third of the memory budget is read.
    const std::uint64_t largestCopyBytes = MemoryBudgetBytes() / 3;
    const unsigned long long size = in.Size();
    if (size > largestCopyBytes) {
        refusal = FileTooLargeMessage(path, static_cast<std::size_t>(largestCopyBytes));
        return false;
    }
    text = std::make_unique<platform::ClipboardTextBuilder>(static_cast<std::size_t>(size));
    std::string piece(kReadPiece, '\0'), utf8;
    utf8.reserve(2 * kReadPiece + 1);
    bool heldCr = false;  // a CR that ended the last piece: its LF may start this one
    unsigned long long done = 0;
    while (in.Remaining() > 0) {
        const auto got = static_cast<std::size_t>(std::min<unsigned long long>(piece.size(), in.Remaining()));
        if (!in.Read(piece.data(), got))
            return false;
        const std::string_view bytes(piece.data(), got);
        utf8.clear();
        if (heldCr && bytes[0] != '\n')
            utf8 += '\r';
        heldCr = false;
        std::size_t from = 0;
        for (std::size_t k = bytes.find('\r'); k != std::string_view::npos; k = bytes.find('\r', k + 1)) {
            if (k + 1 < got && bytes[k + 1] != '\n')
                continue;  // a CR of its own stays
            AppendAsUtf8(bytes.substr(from, k - from), utf8);
            from = k + 1;
            heldCr = k + 1 == got;
        }
        AppendAsUtf8(bytes.substr(from), utf8);
        text->Append(utf8);
        done += got;
        progress.Update(done, size);
        if (progress.Stopped())
            return false;
    }
    if (heldCr)  // the file's last byte
        text->Append("\r");
    return true;
}

}  // namespace

namespace {

// text[length] must be writable: the number is read in place.
double CellValue(char* text, std::size_t length)
{
    if (length == 0 || (length == 1 && text[0] == '-'))
        return kMissingValue;
    const double value = ParseLeadingNumber(text, length);
    if (value == 0.0 && std::memchr(text, '0', length) == nullptr)
        return kMissingValue;
    return StorableValue(value);
}

}  // namespace

PastedTable ReadPastedTable(std::string_view text, ProgressScope* progress, std::uint64_t cellsHeld)
{
    PastedTable table;
    RowWiseColumns cells(table.columns, kMissingValue, cellsHeld);
    // The cell's bytes; a cell too long to be stored is only counted on.
    char cell[kPasteCellChars * 4 + 1];
    std::size_t length = 0;
    std::size_t chars = 0;
    long column = 1, row = 1;

    // Missing cells are not stored: a column's end reads as missing anyway.
    auto store = [&]() -> bool {
        bool stored = true;
        if (chars < kPasteCellChars && column <= kPasteColumns && row <= kPasteRows) {
            const double value = CellValue(cell, length);
            if (static_cast<long>(table.columns.size()) < column)
                table.columns.resize(static_cast<std::size_t>(column));
            if (!IsMissing(value))
                stored = cells.Put(static_cast<std::size_t>(row - 1), static_cast<std::size_t>(column - 1), value);
        }
        length = 0;
        chars = 0;
        return stored;
    };
    const auto refuse = [&table] {
        table.columns.clear();
        table.fitsMemory = false;
        return table;
    };

    const std::size_t n = text.size();
    for (std::size_t k = 0; k < n; ++k) {
        if (progress && k % kProgressStep == 0)
            progress->Update(k, n);
        const char c = text[k];
        switch (c) {
        case '\t':
            if (!store())
                return refuse();
            ++column;
            break;
        case '\n':
            if (!store())
                return refuse();
            cells.EndRow();
            column = 1;
            ++row;
            break;
        case '\r':
            break;
        default:
            if (!IsContinuationByte(c))
                ++chars;
            if (length + 1 == sizeof cell)
                chars = kPasteCellChars;  // stray continuation bytes: too long all the same
            else if (chars < kPasteCellChars)
                cell[length++] = c == ',' ? '.' : c;
            break;
        }
    }
    // The last line needs no line end; an empty rest after a line end is no cell.
    if (chars > 0 && !store())
        return refuse();
    cells.EndRow();
    if (progress)
        progress->Update(n, n);
    return table;
}

SheetClipboard::SheetClipboard(ColumnStore& store, WorkSheetFiles& files) : store_(store), files_(files) {}

int SheetClipboard::Copy(int onlyMarked)
{
    if (store_.IsBusy())
        return 0;
    const std::string path = GetAppDataFolder() + "copy.txt";
    ColumnStore::BusyScope busy(store_);
    ProgressScope scope(&progress, "Copying to the clipboard...", ProgressScope::Buttons::kStop);
    // Formatting the numbers is half the work, reading them back the rest.
    scope.SetStage(0, 50);
    // The file is the program's own: a link at its name is replaced, not
    // written through, and a FIFO or folder there is refused and left alone.
    const bool written = WorkSheetWriter::Write(store_, path, onlyMarked != 0, &scope, LinkAtName::Replace);
    std::unique_ptr<platform::ClipboardTextBuilder> text;
    std::string refusal;
    bool read = false;
    if (written) {
        scope.SetStage(50, 100);
        read = ReadCopyFile(path, text, scope, refusal);
        std::remove(path.c_str());
    }
    // Stopped: the clipboard keeps what it held.
    if (scope.Stopped())
        return 0;
    if (!written) {
        if (store_.Questions())
            store_.Questions()->Warn("File could not be saved. Sorry.\n" + path);
        return 0;
    }
    if (!refusal.empty() && store_.Questions())
        store_.Questions()->Warn(refusal);
    return read && text->Set() ? 1 : 0;
}

int SheetClipboard::Paste()
{
    if (store_.IsBusy())
        return 0;
    store_.Commit();
    const auto text = platform::GetClipboardText();
    if (!text)
        return 0;
    if (store_.GetNumColumns() > 0 &&
        !(store_.Questions() && store_.Questions()->AskYesNo("Work-sheet is not empty. Override?")))
        return 0;

    ColumnStore::BusyScope busy(store_);
    PastedTable table;
    try {
        ProgressScope scope(&progress, "Loading from clipboard...");
        table = ReadPastedTable(*text, &scope, store_.CellsHeld());
    } catch (const std::bad_alloc&) {
        table = PastedTable();
        table.fitsMemory = false;
    }
    if (!table.fitsMemory) {
        // The sheet stays as it was.
        if (store_.Questions())
            store_.Questions()->Warn(kNotEnoughMemory);
        return 0;
    }
    store_.Clear();
    for (std::size_t k = 0; k < table.columns.size(); ++k)
        store_.ColumnArray(static_cast<long>(k) + 1).swap(table.columns[k]);
    store_.SetRowCount(store_.GetNumRows());
    store_.SetModified();
    store_.Notify(SheetChangeKind::Data);  // the cursor stands on the first cell since the clearing
    store_.SyncModifiedMark();
    return 1;
}
