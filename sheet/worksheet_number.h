#pragma once
// Numbers of the work-sheet file: written "%.9g" with a decimal comma,
// read as the leading number of a field. Both ignore the process locale.

#include <cstddef>

// The leading number of text[0..length) as strtod reads it in the C locale
// (white space, sign, decimal point, exponent, hex, inf and nan), 0 when
// the text does not start with a number. text[length] must be writable.
double ParseLeadingNumber(char* text, std::size_t length);

// Writes value as "%.9g" with its point turned into a comma; returns the
// end of the text written. out must hold 32 characters.
char* FormatWorkSheetNumber(char* out, double value);
