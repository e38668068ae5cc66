/*
 * Reads numbers from the start of a text, as doubles or as ints. TypedDecimalNumber first cuts out
 * the plain decimal part and passes it to TypedNumber, which converts it and replaces NaN and
 * infinities. TypedInteger maps the result of ScanTypedInteger to an int. Both routes use
 * ScanTypedExponent, so an incomplete exponent is left out of the number in either.
 */
#include "numeric/typed_number.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace {

locale_t CLocale()
{
    // Created once and kept for the whole run; with it the decimal sign is a point whatever locale
    // the program has set.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

using typed_text::IsBlank;
using typed_text::IsDigit;
using typed_text::SkipDigits;

}  // namespace

double TypedNumber(std::string_view text)
{
    // A string_view need not end in a null character, which strtod_l needs to find the end.
    const std::string copy(text);
    const double value = strtod_l(copy.c_str(), nullptr, CLocale());
    if (std::isnan(value))
        return 0.0;
    if (std::isinf(value))
        return std::copysign(std::numeric_limits<double>::max(), value);
    return value;
}

double TypedDecimalNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            ++digits;
        }
    }
    // Digits on either side of the point count, so ".5" and "5." pass while "." and "-" read 0.
    if (digits == 0)
        return 0.0;
    i = ScanTypedExponent(text, i).end;
    // Only the decimal number goes on: strtod would read "0x10" as 16.
    return TypedNumber(text.substr(start, i - start));
}

TypedExponent ScanTypedExponent(std::string_view text, std::size_t at)
{
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t e = at + 1;
        const bool negative = e < text.size() && text[e] == '-';
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        const std::size_t end = SkipDigits(text, e);
        // With "5e" or "5e+" no digit follows, so the number ends before the "e".
        if (end > e)
            return {e, end, negative};
    }
    return {at, at, false};
}

TypedIntegerText ScanTypedInteger(std::string_view text)
{
    using Kind = TypedIntegerText::Kind;
    TypedIntegerText n;
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t digits = i;
    i = SkipDigits(text, i);
    // The defaults stand: kNone, value 0, and start equal to end even after blanks or a sign.
    if (i == digits)
        return n;
    const std::size_t digitsEnd = i;
    const TypedExponent exponent = ScanTypedExponent(text, i);
    const std::size_t exponentDigits = exponent.digits;
    const bool exponentNegative = exponent.negative;
    i = exponent.end;
    n.start = start;
    n.end = i;
    n.negative = text[start] == '-';
    // Accumulate with a bound, so that any number of digits is safe.
    constexpr long long kBound = static_cast<long long>(INT_MAX) + 1;
    long long value = 0;
    for (std::size_t k = digits; k < digitsEnd; ++k) {
        value = value * 10 + (text[k] - '0');
        if (value > kBound) {
            n.kind = Kind::kTooLarge;
            return n;
        }
    }
    bool whole = true;
    // Zero stays zero under any exponent, so "0e99" is a number and not too large.
    if (exponentDigits < i && value != 0) {
        // Any exponent beyond 10 moves a nonzero value out of int or
        // leaves nothing of it; its digits are only counted that far.
        long power = 0;
        for (std::size_t k = exponentDigits; k < i && power <= 10; ++k)
            power = power * 10 + (text[k] - '0');
        for (long k = 0; k < power; ++k) {
            if (exponentNegative) {
                // "50e-1" divides 50 once without remainder and gives 5; "15e-1" leaves 5 over, so
                // whole turns false and the value is 1.
                whole = whole && value % 10 == 0;
                value /= 10;
            } else if ((value *= 10) > kBound) {
                n.kind = Kind::kTooLarge;
                return n;
            }
        }
    }
    if (n.negative)
        value = -value;
    // The sign decides here: 2147483648 passed the bound above but fits only when negative.
    if (value > INT_MAX || value < INT_MIN) {
        n.kind = Kind::kTooLarge;
        return n;
    }
    n.kind = whole ? Kind::kNumber : Kind::kNotWhole;
    n.value = static_cast<long>(value);
    return n;
}

int TypedInteger(std::string_view text)
{
    const TypedIntegerText n = ScanTypedInteger(text);
    // The scan leaves value at 0 in this case, so the bound comes from the sign alone.
    if (n.kind == TypedIntegerText::Kind::kTooLarge)
        return n.negative ? INT_MIN : INT_MAX;
    return static_cast<int>(n.value);
}
