#include "sheet/worksheet_table_builder.h"

#include <algorithm>

#include "numeric/missing_value.h"
#include "sheet/field_separators.h"
#include "sheet/worksheet_number.h"

namespace {

// A name is cut to its first characters once its encoding is known; UTF-8
// takes up to four bytes a character.
constexpr std::size_t kMaxNameBytes = 4 * static_cast<std::size_t>(kMaxColumnNameLength);

inline bool IsFieldSeparator(unsigned char b) { return b == '\t' || b == '\n' || b == '\r'; }

}  // namespace

// After the first data row, the file's size tells about how many rows
// follow; reserving them spares the columns their repeated growth.
template <class Cells>
void WorkSheetTableBuilder<Cells>::ReserveRows(unsigned long long firstRowEnd)
{
    if (fileSize_ <= firstRowEnd || firstRowEnd <= firstRowStart_)
        return;
    const unsigned long long estimate = (fileSize_ - firstRowStart_) / (firstRowEnd - firstRowStart_);
    const unsigned long long rows = std::min<unsigned long long>(kMaxRows, estimate + estimate / 16 + 16);
    cells_.ReserveRows(static_cast<std::size_t>(rows));
}

template <class Cells>
WorkSheetReadStatus WorkSheetTableBuilder<Cells>::StoreName()
{
    // One name for each of the sheet's columns, the last one included.
    if (firstColumn_ + static_cast<long>(table_.names.size()) >= kStoreColumns)
        return WorkSheetReadStatus::TooManyColumns;
    table_.names.push_back(name_);  // in the file's encoding until the whole file is read
    name_.clear();
    return WorkSheetReadStatus::Ok;
}

template <class Cells>
inline WorkSheetReadStatus WorkSheetTableBuilder<Cells>::EndField()
{
    const long column = firstColumn_ + column_;
    const long row = firstRow_ + row_;
    // The sheet's last column is one the cursor reaches and Save writes, so
    // a file that fills it loads again.
    if (column >= kStoreColumns)
        return row >= kMaxRows ? WorkSheetReadStatus::TooManyColumnsAndRows : WorkSheetReadStatus::TooManyColumns;
    if (row >= kMaxRows)
        return WorkSheetReadStatus::TooManyRows;
    if (!hasPlainValue_ && fieldLength_ == 0)
        return WorkSheetReadStatus::Ok;
    const double value = hasPlainValue_ ? plainValue_ : FieldValue();
    fieldLength_ = 0;
    hasPlainValue_ = false;
    return cells_.Put(static_cast<std::size_t>(row_), static_cast<std::size_t>(column_), value)
               ? WorkSheetReadStatus::Ok
               : WorkSheetReadStatus::NotEnoughMemory;
}

// The value of a field that is not a plain number (kept apart from the
// common path, which stays small enough to be inlined).
template <class Cells>
double WorkSheetTableBuilder<Cells>::FieldValue()
{
    return (fieldLength_ == 1 && field_[0] == ' ') ? kMissingValue
                                                    : StorableValue(ParseLeadingNumber(field_, fieldLength_));
}

template <class Cells>
WorkSheetReadStatus WorkSheetTableBuilder<Cells>::Feed(const unsigned char* bytes, std::size_t count, unsigned long long offset)
{
    auto status = WorkSheetReadStatus::Ok;
    if (!fed_) {
        fed_ = true;
        firstRowStart_ = offset;  // unless a names row follows
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!started_) {
            started_ = true;
            inNames_ = StartsWithNamesRow(bytes[i]);
            table_.hasNames = inNames_;
        }
        if (inNames_) {
            const unsigned char b = bytes[i];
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
            if (bytes[i] == '\n')
                continue;
        }
        // Most fields are plain numbers: read at once, they skip the copy
        // into field_ and the general parse, and one after another they are
        // stored right here. A cell past a limit, or one the store refuses,
        // goes on below, where EndField says why. Each field's end comes
        // from the separators found ahead, not from its digits, so the next
        // field's parse need not wait for them.
        if (fieldLength_ == 0 && !IsFieldSeparator(bytes[i])) {
            FieldSeparators separators(bytes, count, i);
            std::size_t end;
            while (separators.Next(end)) {
                // A plain field reaches up to the first separator after its start.
                if (!(count - i >= 32 && ReadShortNumberField(bytes + i, end - i, plainValue_)) &&
                    ReadPlainNumberField(bytes + i, count - i, plainValue_) == 0)
                    break;
                // Such a field ends in CR only before LF (checked above), and
                // both end the row: the LF is the next separator.
                if (bytes[end] == '\r')
                    separators.Next(end);
                i = end;
                const long row = row_, column = column_;
                if (firstColumn_ + column >= kStoreColumns || firstRow_ + row >= kMaxRows ||
                    !cells_.Put(static_cast<std::size_t>(row), static_cast<std::size_t>(column), plainValue_)) {
                    hasPlainValue_ = true;
                    break;
                }
                if (bytes[i] == '\t') {
                    column_ = column + 1;
                } else {
                    cells_.EndRow();
                    row_ = row + 1;
                    if (row == 0)
                        ReserveRows(offset + i + 1);
                    column_ = 0;
                }
                if (++i == count)
                    return status;
                if (IsFieldSeparator(bytes[i]))
                    break;
            }
        }
        const unsigned char b = bytes[i];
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

template <class Cells>
WorkSheetReadStatus WorkSheetTableBuilder<Cells>::Finish()
{
    if (inNames_ && !name_.empty())
        return StoreName();
    // The last field counts also without a line end after it; one that
    // lies beyond the sheet's limits is refused, not dropped.
    const auto status = fieldLength_ > 0 ? EndField() : WorkSheetReadStatus::Ok;
    cells_.EndRow();
    return status;
}

template class WorkSheetTableBuilder<RowWiseColumns>;
template class WorkSheetTableBuilder<PlacedCells>;
