#pragma once
// Text helpers of the reliability dialog: printf-style formatting into a
// string (C locale numbers), the dialog's reading of typed integers, and
// the text of a correlation that could not be computed.

#include <string>

namespace reliability {

// r[AM] of an item without selected other scales.
inline constexpr double kNoOtherScale = 99999999999.0;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Leading blanks skipped, an optional sign and digits taken, the rest
// ignored; empty or non-numeric text gives 0.
int ReadLeadingInteger(const std::string& text);

// The value in the format (one conversion), or "not computable" when it is
// the missing value or lies beyond the doubles.
std::string NumberOrNotComputable(const char* format, double value);

}  // namespace reliability
