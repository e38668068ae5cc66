#pragma once
// Numbers typed into the edit fields of dialogs, read by one rule: the
// leading number of the text as the C library's strtod reads it in the C
// locale, so a field without one ("abc", a lone minus sign, an empty text)
// reads 0. A typed number is never NaN nor an infinity: "nan" reads 0 like
// any other word, and "inf" or a number beyond the doubles ("1e400") reads
// as the largest double of its sign, which every range refuses as it
// refuses 1e308. A range test written as "below the lowest or above the
// highest" therefore refuses every text it should, and no typed value can
// reach an integer conversion as NaN.

#include <cstddef>
#include <string_view>

// The characters typed numbers are read by, as the C locale has them.
namespace typed_text {
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
// The position after the digits that start at i.
inline std::size_t SkipDigits(std::string_view text, std::size_t i)
{
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    return i;
}
}  // namespace typed_text

double TypedNumber(std::string_view text);

// The same for fields that take a decimal number only: sign, digits, one
// point and an exponent. Forms that strtod reads besides ("0x10", "inf",
// "nan") read 0 as any other word; a decimal number beyond the doubles
// reads as the largest double of its sign.
double TypedDecimalNumber(std::string_view text);

// The leading integer of a text, as an integer field or a script line
// holds it: blanks, an optional sign, base-10 digits and an optional
// exponent ("1e9" is a thousand million, "50e-1" is 5, "4.9" is 4: the
// point ends it). What follows is no part of it.
struct TypedIntegerText {
    enum class Kind {
        kNumber,    // a number within int
        kNone,      // the text does not begin with one
        kTooLarge,  // beyond int
        kNotWhole,  // its exponent leaves a fraction ("5e-1")
    };
    Kind kind = Kind::kNone;
    // kNumber: the number; kNotWhole: the number truncated toward zero;
    // otherwise 0.
    long value = 0;
    bool negative = false;
    // Where the number stands in the text (sign and exponent included);
    // start == end when there is none.
    std::size_t start = 0;
    std::size_t end = 0;
};
TypedIntegerText ScanTypedInteger(std::string_view text);

// An exponent that starts at `at`: "e" or "E", an optional sign and at
// least one digit. end == at when there is none.
struct TypedExponent {
    std::size_t digits;  // where its digits start
    std::size_t end;     // where it ends
    bool negative = false;
};
TypedExponent ScanTypedExponent(std::string_view text, std::size_t at);

// The number of an integer field: the leading integer of the text by the
// rule above, so that "1e9" reads as the thousand million its range judges,
// not as 1. No number reads 0; one beyond int reads as int's bound of its
// sign (which every range refuses); a fraction left by the exponent is cut
// toward zero as "4.9" is.
int TypedInteger(std::string_view text);
