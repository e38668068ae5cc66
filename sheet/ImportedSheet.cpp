#include "sheet/ImportedSheet.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

std::size_t ImportedSheet::RowCount() const
{
    std::size_t rows = 0;
    for (const auto& column : columns) {
        std::size_t n = column.values.size();
        while (n > rows && IsMissing(column.values[n - 1]))
            --n;
        rows = std::max(rows, n);
    }
    return rows;
}

double ImportedSheet::Cell(std::size_t row, std::size_t column) const
{
    if (column >= columns.size() || row >= columns[column].values.size())
        return kMissingValue;
    return columns[column].values[row];
}

void ImportedSheet::SetCell(std::size_t row, std::size_t column, double value)
{
    while (columns.size() <= column)
        columns.push_back({DefaultName(columns.size() + 1), {}});
    auto& values = columns[column].values;
    if (values.size() <= row)
        values.resize(row + 1, kMissingValue);
    values[row] = StorableValue(value);
}

std::string ImportedSheet::DefaultName(std::size_t columnNumber)
{
    return "Item " + std::to_string(columnNumber);
}

double LeadingNumber(const char* text, std::size_t length)
{
    const char* p = text;
    const char* end = text + length;
    while (p < end && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p == end || *p == '+' || *p == '-')
        return 0.0;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(p, end, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Like strtod: overflow gives a huge value, underflow zero.
        value = (ptr - p > 0 && std::find(p, ptr, '-') != ptr) ? 0.0 : HUGE_VAL;
    } else if (ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}
