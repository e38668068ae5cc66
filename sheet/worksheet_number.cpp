#include "sheet/worksheet_number.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The exponent (-4 .. 8) of the power of ten at or below magnitude, which
// lies in [1e-4, 1e9); a magnitude next to a power of ten may get the one
// beside it, which the caller's range check notices.
int DecimalExponent(double magnitude)
{
    constexpr double kSteps[] = {1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    int e = -4;
    for (double step : kSteps)
        e += magnitude >= step;
    return e;
}

// The nine significant digits of "%.9g" for a value that they give back
// exactly: n with 1e8 <= n < 1e9 and n / 10^s == magnitude. A decimal of
// nine digits that rounds to the value lies within half a unit of its last
// binary place of it, far closer than half a unit of the ninth digit, so it
// is the rounding that "%.9g" prints. False for every other value.
bool NineDigitsOf(double magnitude, std::uint64_t& n, int& s)
{
    if (!(magnitude >= 1e-4 && magnitude < 1e9))
        return false;
    s = 8 - DecimalExponent(magnitude);
    const double scaled = std::nearbyint(magnitude * kExactPowersOfTen[s]);
    if (!(scaled >= 1e8 && scaled < 1e9))
        return false;
    n = static_cast<std::uint64_t>(scaled);
    return scaled / kExactPowersOfTen[s] == magnitude;
}

}  // namespace

double ParseLeadingNumber(char* text, std::size_t length)
{
    // Plain decimal text takes the fast path; everything strtod reads in
    // other forms goes to strtod itself.
    std::size_t i = text[0] == '-' ? 1 : 0;
    const bool plain = i < length && (IsDigit(text[i]) || text[i] == '.') &&
                       !(text[i] == '0' && i + 1 < length && (text[i + 1] | 0x20) == 'x');
    if (plain) {
        double value = 0;
        const auto r = std::from_chars(text, text + length, value, std::chars_format::general);
        if (r.ec == std::errc())
            return value;
    }
    text[length] = '\0';
    return strtod_l(text, nullptr, CLocale());
}

char* FormatWorkSheetNumber(char* out, double value)
{
    std::uint64_t n;
    int s;
    if (!NineDigitsOf(std::fabs(value), n, s)) {
        char* end = std::to_chars(out, out + kNumberTextBytes, value, std::chars_format::general, 9).ptr;
        for (char* p = out; p != end; ++p)
            if (*p == '.')
                *p = ',';
        return end;
    }
    char digits[9];
    for (int k = 8; k >= 0; --k, n /= 10)
        digits[k] = static_cast<char>('0' + n % 10);
    int kept = 9;  // "%g" drops trailing zeros of the fraction
    while (kept > 1 && digits[kept - 1] == '0' && kept > 9 - s)
        --kept;
    if (std::signbit(value))
        *out++ = '-';
    const int integerDigits = 9 - s;  // 1 .. 9, or below 1 for a value under 1
    if (integerDigits > 0) {
        std::memcpy(out, digits, static_cast<std::size_t>(integerDigits));
        out += integerDigits;
        if (kept > integerDigits) {
            *out++ = ',';
            std::memcpy(out, digits + integerDigits, static_cast<std::size_t>(kept - integerDigits));
            out += kept - integerDigits;
        }
        return out;
    }
    *out++ = '0';
    *out++ = ',';
    for (int k = integerDigits; k < 0; ++k)
        *out++ = '0';
    std::memcpy(out, digits, static_cast<std::size_t>(kept));
    return out + kept;
}
