#include "sheet/worksheet_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <sys/stat.h>

#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "sheet/RowWiseColumns.h"
#include "sheet/sheet_progress.h"
#include "sheet/utf8_text.h"
#include "numeric/text_encoding.h"
#include "sheet/worksheet_number.h"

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

// A names row is there unless the file starts like a number.
bool StartsWithNamesRow(unsigned char first)
{
    return !((first >= '0' && first <= '9') || first == ',' || first == '-' || first == '.');
}

// The parser's state while it walks the bytes of one file.
class TableBuilder {
public:
    TableBuilder(WorkSheetTable& table, long firstRow, long firstColumn, unsigned long long fileSize,
                 std::uint64_t cellsHeld)
        : table_(table),
          cells_(table.columns, kNotInFile, cellsHeld),
          firstRow_(firstRow),
          firstColumn_(firstColumn),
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
    if (firstColumn_ + static_cast<long>(table_.names.size()) + 1 >= kStoreColumns)
        return WorkSheetReadStatus::TooManyColumns;
    table_.names.push_back(name_);  // in the file's encoding until the whole file is read
    name_.clear();
    return WorkSheetReadStatus::Ok;
}

WorkSheetReadStatus TableBuilder::EndField()
{
    const long column = firstColumn_ + column_;
    const long row = firstRow_ + row_;
    // The sheet's data fill columns 1 to 9,999; a file that filled column
    // 10,000 would save with a names row that no load accepts.
    if (column >= kMaxDataColumns)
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

    TableBuilder builder(table, firstRow_, firstColumn_, total, cellsHeld_);
    TextFileEncoding encoding;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kChunk]);
    unsigned long long consumed = 0;
    std::size_t got;
    while ((got = std::fread(buffer.get(), 1, kChunk, file.get())) > 0) {
        std::size_t skip = 0;
        if (consumed == 0) {
            // Binary data is no work sheet, however its bytes would parse.
            if (std::memchr(buffer.get(), 0, got))
                return WorkSheetReadStatus::NotWorkSheet;
            if (got >= kUtf8ByteOrderMark.size() &&
                std::memcmp(buffer.get(), kUtf8ByteOrderMark.data(), kUtf8ByteOrderMark.size()) == 0)
                skip = kUtf8ByteOrderMark.size();
        }
        encoding.Feed(buffer.get(), got);
        const auto status = builder.Feed(buffer.get() + skip, got - skip, consumed + skip);
        if (status != WorkSheetReadStatus::Ok) {
            table = WorkSheetTable();
            return status;
        }
        consumed += got;
        PumpMessages();
        if (progress)
            progress->Update(consumed, std::max(total, consumed));
    }
    auto status = std::ferror(file.get()) ? WorkSheetReadStatus::CannotOpen : builder.Finish();
    if (status != WorkSheetReadStatus::Ok)
        table = WorkSheetTable();
    for (std::string& name : table.names)
        name = Utf8Prefix(encoding.ToUtf8(name), kMaxColumnNameLength);
    return status;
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
