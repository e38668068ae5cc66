#pragma once
// How the sheet writes values: the grid cells, the status line and the
// cell editor use the number text below; GetCellText writes a value with
// a fixed number of decimals. Both print in the C locale.

#include <string>

// The number text of a value that is not missing: "%.10g" above 1e13,
// "%.0f" for whole numbers, otherwise decimals that shrink as the integer
// part grows, and "%E" for tiny fractions and from 1e8 on.
std::string SheetNumberText(double x);

// "%.0f" to "%.8f" for 0 to 8 decimals, "%.9g" for 9; nothing for other
// counts. A missing value is written as the number 9999.991111.
std::string FixedDecimalsText(double x, int decimals);
