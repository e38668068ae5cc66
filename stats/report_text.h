#pragma once
// Text of report lines and table rows of the statistical dialogs.

#include <string>

// printf into a string of any length (rows hold names from the data).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One number in a printf format, or "not computable" when it has no
// finite value.
std::string Number(const char* format, double value);
// A table row: cells are plain text, so the line-break markup some row
// texts carry is left out, and the row ends in CR LF.
std::string RowText(std::string text);
