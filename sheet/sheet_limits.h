#pragma once
// Size limits of the work sheet.

#include <vector>

using Series = std::vector<double>;

inline constexpr long kStoreColumns = 10000;      // column arrays the store always holds
inline constexpr long kMaxDataColumns = 9999;     // columns the data operations fill
inline constexpr long kMaxRows = 1000000;         // rows a column may hold
inline constexpr long kMaxColumnNameLength = 59;  // characters of a column name
