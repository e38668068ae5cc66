#pragma once
// Numbers of the work-sheet file: written "%.9g" with a decimal comma,
// read as the leading number of a field. Both ignore the process locale.

#include <cstddef>
#include <cstdint>

// The leading number of text[0..length) as strtod reads it in the C locale
// (white space, sign, decimal point, exponent, hex, inf and nan), 0 when
// the text does not start with a number. text[length] must be writable.
double ParseLeadingNumber(char* text, std::size_t length);

// 10^0 .. 10^22: every one a double exactly.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common field of a work-sheet file, read at once: an optional minus,
// then at most 19 digits with a decimal comma or point among them, worth at
// most 2^53 without it, up to a TAB, LF or CR LF within bytes[0..count).
// Returns the field's length and its value (the same double that
// ParseLeadingNumber gives), or 0 for any other field, which the caller
// reads through ParseLeadingNumber.
inline std::size_t ReadPlainNumberField(const unsigned char* bytes, std::size_t count, double& value)
{
    const bool negative = count > 0 && bytes[0] == '-';
    std::size_t i = negative ? 1 : 0;
    std::uint64_t digits = 0;
    std::size_t digitCount = 0;
    for (; i < count && static_cast<unsigned>(bytes[i] - '0') <= 9; ++i, ++digitCount)
        digits = digits * 10 + (bytes[i] - '0');
    std::size_t decimals = 0;
    if (i < count && (bytes[i] == ',' || bytes[i] == '.'))
        for (++i; i < count && static_cast<unsigned>(bytes[i] - '0') <= 9; ++i, ++decimals)
            digits = digits * 10 + (bytes[i] - '0');
    digitCount += decimals;
    // Up to 19 digits the integer cannot wrap. A CR ends the field only
    // before LF: a lone one is left out of the field and the field goes on.
    if (i >= count || digitCount == 0 || digitCount > 19 || digits > (std::uint64_t(1) << 53))
        return 0;
    if (!(bytes[i] == '\t' || bytes[i] == '\n' || (bytes[i] == '\r' && i + 1 < count && bytes[i + 1] == '\n')))
        return 0;
    // Both operands are doubles exactly, so the one rounding of the division
    // gives the correctly rounded value, as strtod does.
    const double magnitude = static_cast<double>(digits) / kExactPowersOfTen[decimals];
    value = negative ? -magnitude : magnitude;
    return i;
}

// The most characters FormatWorkSheetNumber writes.
inline constexpr std::size_t kNumberTextBytes = 32;

// Writes value as "%.9g" with its point turned into a comma; returns the
// end of the text written. out must hold kNumberTextBytes characters.
char* FormatWorkSheetNumber(char* out, double value);
