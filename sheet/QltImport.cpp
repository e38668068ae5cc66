/*
 * Turns an export into a sheet in one pass over its bytes: header block, names row, data rows,
 * clean-up. ReadQltFile has ReadUnchanged run ReadQltOnce on the open file. The names row adds
 * columns behind six fixed ones, while the data cells go through RowWiseColumns into separate
 * arrays, which are weighed against the memory budget and swapped into the sheet at the end.
 * CleanUp comes last because it needs the time-stamp columns filled. A refusal at one of these
 * stages gives back messages without the partly filled sheet.
 */
#include "sheet/QltImport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "numeric/message_pump.h"
#include "sheet/BufferedFileReader.h"
#include "sheet/RowWiseColumns.h"
#include "sheet/SafeFileName.h"
#include "sheet/memory_budget.h"
#include "sheet/sheet_limits.h"
#include "numeric/text_encoding.h"
#include "sheet/utf8_text.h"
#include "sheet/worksheet_number.h"

namespace {

constexpr std::size_t kHeaderLimit = 999;
constexpr std::size_t kFieldLimit = 199;
// Names and data stop at the same column, so a sheet that was imported
// saves as a work sheet that loads again.
constexpr std::size_t kMaxNamedColumn = kMaxDataColumns;
constexpr std::size_t kMaxColumn = kMaxDataColumns;
// A name keeps 59 characters; a UTF-8 character takes at most four bytes.
constexpr std::size_t kNameBytes = kMaxColumnNameLength * 4;
constexpr std::size_t kMaxRow = kMaxRows;
// A time stamp in the first field spreads over columns 1 to 6, so the field itself counts as
// column 6 and the first item is column 7.
constexpr std::size_t kFirstField = 6;     // 1-based column of a row's first field

const char* const kFixedNames[6] = {"Interp", "Tag", "Monat", "Jahr", "Stunde", "Minute"};

std::string ValueAfter(const std::string& header, const char* key)
{
    // The value runs from the key's end to the next ';', or to the header's end; a missing key
    // gives an empty string.
    const std::size_t at = header.find(key);
    if (at == std::string::npos)
        return std::string();
    const std::size_t start = at + std::strlen(key);
    const std::size_t end = header.find(';', start);
    return header.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The leading number of a part of a field (fields keep at most 199 characters).
double LeadingNumber(const char* text, std::size_t length)
{
    char copy[kFieldLimit + 2];
    length = std::min(length, kFieldLimit);
    std::memcpy(copy, text, length);
    return ParseLeadingNumber(copy, length);
}

// "1e999", "nan" and the like are no value an analysis can use: missing.
double ValueRule(const std::string& field)
{
    // An empty field does not get this far: endField skips it, and its cell becomes a gap if the
    // column later receives a value.
    if (field == " ")
        return kMissingValue;
    return StorableValue(LeadingNumber(field.data(), field.size()));
}

QltImportResult Refused(std::vector<std::string> messages)
{
    QltImportResult refused;
    refused.messages = std::move(messages);
    return refused;
}

bool IsSeparator(char c) { return c == ' ' || c == '.' || c == ':'; }

// Removes rows without a time stamp, then interpolated rows at both ends.
void CleanUp(ImportedSheet& sheet)
{
    const std::size_t rows = sheet.RowCount();
    std::vector<char> keep(rows, 1);
    // Column 0 is the interpolation mark and column 3 the year. An unusable time stamp has a
    // missing year, so its row goes here.
    for (std::size_t r = 0; r < rows; ++r)
        keep[r] = !IsMissing(sheet.Cell(r, 0)) && !IsMissing(sheet.Cell(r, 3));
    const auto interpolated = [&](std::size_t r) { return sheet.Cell(r, 0) > 0.0; };
    std::size_t first = 0;
    // Stops at the first row that is kept and not interpolated. With marks 1, 0, 1, 0, 1 the rows
    // 1 to 3 stay, including the interpolated one between two measured rows.
    while (first < rows && (!keep[first] || interpolated(first)))
        keep[first++] = 0;
    std::size_t last = rows;
    while (last > first && (!keep[last - 1] || interpolated(last - 1)))
        keep[--last] = 0;
    for (auto& column : sheet.columns) {
        auto& v = column.values;
        std::size_t out = 0;
        // Closes the gaps in place; out never passes r, so no value is overwritten before it is
        // read. The same row numbers go from every column, which keeps the rows aligned.
        for (std::size_t r = 0; r < v.size(); ++r)
            if (r >= rows || keep[r])
                v[out++] = v[r];
        v.resize(out);
    }
}

}  // namespace

// A part is stored when the separator behind it is reached: "x01.02.2003 14:05:00" gives 1, 1, 2,
// 2003, 14, 5, and the seconds are ignored.
bool ParseQltTimeStamp(const std::string& field, double parts[6])
{
    std::size_t n = std::min<std::size_t>(field.size(), 99);
    std::size_t i = 0;
    parts[0] = 0.0;
    if (i < n && field[i] == 'x') {
        parts[0] = 1.0;
        ++i;
    }
    // Parts whose separator never comes keep -1, such as hour and minute of "01.02.2003 14".
    for (int k = 1; k < 6; ++k)
        parts[k] = -1.0;
    int separators = 0;
    bool unusable = false;
    std::size_t partStart = i;
    for (; i < n; ++i) {
        if (!IsSeparator(field[i]))
            continue;
        if (separators < 5) {
            // Parts are truncated to whole numbers; one without a whole
            // number ("1e999", "nan", 1e19) spoils the time stamp.
            const double part = std::trunc(LeadingNumber(field.data() + partStart, i - partStart));
            // The negated comparison also catches NaN, which a plain "too large" test would let
            // through. Below 9.2e18 a part fits a signed 64-bit integer.
            unusable = unusable || !(std::fabs(part) < 9.2e18);
            parts[1 + separators] = part;
        }
        ++separators;
        partStart = i + 1;
    }
    if (unusable)
        for (int k = 1; k < 6; ++k)
            parts[k] = kMissingValue;
    // A decimal number such as "3.5" has one separator and stays an ordinary value. A spoiled time
    // stamp still returns true, so it is not read as a number instead.
    return separators >= 3;
}

namespace {

// One read of the export that in has open.
QltImportResult ReadQltOnce(BufferedFileReader& in, const std::string& path, const std::function<void(int)>& progress,
                            std::uint64_t cellsHeld)
{
    QltImportResult result;
    // This must come before the first step(), which divides by the size.
    if (in.Size() == 0) {
        result.messages.push_back("File is empty. Sorry.");
        return result;
    }
    const std::uint64_t size = in.Size();
    // The percentage is worked out only when the next whole percent is reached.
    int shownPercent = -1;
    std::uint64_t nextPercentAt = 0;
    const auto step = [&] {
        const std::uint64_t at = in.Position();
        if ((at & 4095) == 0)
            PumpMessages();
        if (at >= nextPercentAt) {
            const int percent = static_cast<int>(at * 100 / size);
            // Rounds up to the first position that shows the next percent. With 250 bytes, percent
            // 0 gives (250 + 99) / 100 = 3: position 2 is still 0 percent, position 3 is 1
            // percent.
            nextPercentAt = (static_cast<std::uint64_t>(percent + 1) * size + 99) / 100;
            if (progress && percent != shownPercent)
                progress(shownPercent = percent);
        }
    };

    // Header block up to the key that opens the names row.
    std::string header;
    int c = 0;
    const auto notATable = [&result] {
        result.messages = {"File is not a table. Sorry."};
        return Refused(result.messages);
    };
    // The length is tested before Get, so reaching the limit does not swallow a byte of what
    // follows.
    while (header.size() < kHeaderLimit && (c = in.Get()) >= 0) {
        step();
        if (c == '\0')
            return notATable();  // a binary file, not an export
        if (c == '\r')
            continue;
        header += static_cast<char>(c);
        if (header.size() >= 6 && header.compare(header.size() - 6, 6, "DATE:;") == 0)
            break;
    }
    // The export is Windows-1252 text; names inside the program are UTF-8.
    result.userName = Windows1252ToUtf8(ValueAfter(header, "UserName:;"));
    result.questionnaire = Windows1252ToUtf8(ValueAfter(header, "QUESTIONNAIRE:;"));
    // Each part has its own fallback, so "Mood" without a user gives "Mood_-_unknown.dat". The
    // outer call limits the joined name, because two parts of 200 bytes would make 403.
    result.outputPath = FolderOf(path) +
                        SafeFileName(SafeFileName(result.questionnaire, "unknown") + "_-_" +
                                         SafeFileName(result.userName, "unknown"),
                                     "unknown") +
                        ".dat";

    ImportedSheet& sheet = result.sheet;
    auto& columns = sheet.columns;
    for (const char* name : kFixedNames)
        columns.push_back({name, {}});

    // Names row.
    std::string name;
    const auto addName = [&]() -> bool {
        if (columns.size() + 1 > kMaxNamedColumn) {
            result.messages.push_back("Too many columns. Sorry.");
            return false;
        }
        // The cut comes after the conversion because it counts UTF-8 characters, while name holds
        // one byte for each character of the export.
        columns.push_back({Utf8Prefix(Windows1252ToUtf8(name), kMaxColumnNameLength), {}});
        name.clear();
        return true;
    };
    while ((c = in.Get()) >= 0) {
        step();
        if (c == '\r')
            continue;
        if (c == '\n')
            break;
        if (c == '\0')
            return notATable();
        if (c == ';') {
            if (!addName())
                return Refused(result.messages);
        } else if (name.size() < kNameBytes) {
            name += static_cast<char>(c);
        }
    }
    // A last name without a closing ';' is still pending here; a row that ends in ';' adds no
    // further column.
    if (!name.empty() && !addName())
        return Refused(result.messages);
    std::vector<char> isComment(columns.size(), 0);
    for (std::size_t k = 0; k < columns.size(); ++k)
        isComment[k] = columns[k].name.find("OMMENT") != std::string::npos;

    // Data rows; the names row's line end closed an empty first row.
    std::size_t row = 1;
    std::size_t column = kFirstField;
    std::string field;
    std::vector<Series> values;
    RowWiseColumns cells(values, kMissingValue, cellsHeld);
    bool fits = true;
    // col is 1-based, the column of Put 0-based. After one refused cell fits stays false and
    // nothing more is stored.
    const auto store = [&](std::size_t col, double value) { fits = fits && cells.Put(row, col - 1, value); };
    const auto notEnoughMemory = [&result] {
        result.messages = {kNotEnoughMemory};
        return Refused(result.messages);
    };
    // Both messages when both limits are passed, columns first.
    const auto limitsPassed = [&]() -> bool {
        const bool tooWide = column > kMaxColumn;
        const bool tooLong = row + 1 > kMaxRow;
        if (tooWide)
            result.messages.push_back("Too many columns. Sorry.");
        if (tooLong)
            result.messages.push_back("Too many rows. Sorry.");
        return tooWide || tooLong;
    };
    const auto endField = [&]() -> bool {
        // The limits are tested before the field is looked at, so even empty fields beyond the
        // last column refuse the file.
        if (limitsPassed())
            return false;
        if (!field.empty()) {
            double parts[6];
            // A first field that is no time stamp goes to column 6 as a number; the row then has
            // no interpolation mark and CleanUp removes it.
            if (column == kFirstField && ParseQltTimeStamp(field, parts)) {
                for (std::size_t k = 0; k < 6; ++k)
                    store(k + 1, parts[k]);
            } else if (column <= 11 || column > isComment.size() || !isComment[column - 1]) {
                // From column 12 on, text under a name containing "OMMENT" is not stored, as
                // digits in a remark would pass for a value. Columns beyond the names row are read
                // as numbers.
                store(column, ValueRule(field));
            }
        }
        field.clear();
        return true;
    };
    while ((c = in.Get()) >= 0) {
        step();
        if (c == '\r')
            continue;
        if (c == ';' || c == '\n') {
            if (!endField())
                return Refused(result.messages);
            // Tested before EndRow, so the waiting cells of a refused row never make a column
            // grow.
            if (!fits)
                return notEnoughMemory();
            if (c == ';') {
                ++column;
            } else {
                cells.EndRow();
                ++row;
                column = kFirstField;
            }
            continue;
        }
        // A decimal comma becomes a point, so "3,5" is read as 3.5. Characters past the limit are
        // dropped.
        if (field.size() < kFieldLimit)
            field += (c == ',') ? '.' : static_cast<char>(c);
    }
    // The last field of a text without a final line end has not been through endField.
    if (!field.empty()) {
        if (limitsPassed())
            return Refused(result.messages);
        store(column, ValueRule(field));
        if (!fits)
            return notEnoughMemory();
    }
    // Completes a last row without a line end; after a finished row nothing waits and the call
    // changes nothing.
    cells.EndRow();
    // Rows may be wider than the names row: the extra columns get default names before they
    // receive their values.
    for (std::size_t k = 0; k < values.size(); ++k) {
        while (columns.size() <= k)
            columns.push_back({ImportedSheet::DefaultName(columns.size() + 1), {}});
        columns[k].values.swap(values[k]);
    }
    // Row 0 never received a value, so where columns have data it holds only gaps and is removed
    // here too.
    CleanUp(sheet);
    result.ok = true;
    return result;
}

}  // namespace

QltImportResult ReadQltFile(const std::string& path, const std::function<void(int)>& progress,
                            std::uint64_t cellsHeld)
{
    BufferedFileReader in;
    QltImportResult result;
    const FileReadStatus status = ReadUnchanged(path, in, [&] {
        // What an earlier read held goes before this one grows its own.
        result = QltImportResult();
        result = ReadQltOnce(in, path, progress, cellsHeld);
    });
    // A failed read replaces whatever was parsed. With status Ok the result can still be a
    // refusal, which its ok and messages tell.
    if (status != FileReadStatus::Ok)
        return Refused({FileReadMessage(status)});
    return result;
}
