#pragma once
// Name and mark of one sheet column.

#include <cstdint>
#include <string>

struct ColumnRecord {
    std::int32_t Marked = 0;  // nonzero while the column's header button is pressed
    std::string Name;         // UTF-8, at most kMaxColumnNameLength characters
};
