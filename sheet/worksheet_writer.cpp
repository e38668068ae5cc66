#include "sheet/worksheet_writer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/missing_value.h"
#include "sheet/SafeFileReplacement.h"
#include "sheet/column_store.h"
#include "sheet/sheet_progress.h"
#include "numeric/text_encoding.h"
#include "sheet/worksheet_number.h"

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

}  // namespace

bool WorkSheetWriter::Write(ColumnStore& store, const std::string& path, bool onlyMarked, ProgressScope* progress)
{
    store.Commit();
    SafeFileReplacement file(path);
    if (!file.IsOpen())
        return false;

    const long last = store.GetNumColumns();
    std::vector<long> written;
    for (long c = 1; c <= last; ++c)
        if (!onlyMarked || store.ColumnTable()[c - 1].Marked)
            written.push_back(c);

    std::string out;
    out.reserve(kFlushAt + (1 << 16));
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

    std::vector<const Series*> arrays;
    for (long c : written)
        arrays.push_back(&store.ColumnArray(c));
    char number[32];
    for (long r = 0; r < rows; ++r) {
        for (std::size_t k = 0; k < written.size(); ++k) {
            const Series& col = *arrays[k];
            if (r < static_cast<long>(col.size()) && !IsMissing(col[r]))
                out.append(number, FormatWorkSheetNumber(number, StorableValue(col[r])));
            if (written[k] != last)
                out += '\t';
        }
        if (r + 1 < rows)
            out += "\r\n";
        if (out.size() >= kFlushAt) {
            if (!file.Write(out))
                return false;
            out.clear();
        }
        if (progress && (r & 1023) == 0)
            progress->Update(r, rows);
    }
    if (progress)
        progress->Update(rows, rows);
    return file.Write(out) && file.Commit();
}
