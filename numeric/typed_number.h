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

#include <string_view>

double TypedNumber(std::string_view text);

// The same for fields that take a decimal number only: sign, digits, one
// point and an exponent. Forms that strtod reads besides ("0x10", "inf",
// "nan") read 0 as any other word; a decimal number beyond the doubles
// reads as the largest double of its sign.
double TypedDecimalNumber(std::string_view text);

// The leading base-10 integer of the text (as strtol reads it), held to
// the range of int: a number beyond it reads as int's bound of its sign.
int TypedInteger(std::string_view text);
