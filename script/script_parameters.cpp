/*
 * Turns the start of a script parameter line into a number with a status, and builds the ranges
 * such a value is tested against. Both readers return the default result, status kNone and value
 * 0, when no number begins the line. Otherwise they keep the token as written, even when the
 * status refuses its value. DelaysFor, SpanFrom and UpToLongestSeries all end in IntBetween, which
 * also writes the range's text.
 */
#include "script/script_parameters.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cfloat>

#include "numeric/typed_number.h"
#include "sheet/sheet_limits.h"
#include "sheet/utf8_text.h"

namespace {

using typed_text::IsBlank;
using typed_text::IsDigit;
using typed_text::SkipDigits;

std::size_t SkipBlanks(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    return i;
}

bool CommaAndDigitAt(std::string_view line, std::size_t i)
{
    return i + 1 < line.size() && line[i] == ',' && IsDigit(line[i + 1]);
}

}  // namespace

ScriptNumber ReadScriptInteger(std::string_view line)
{
    // The rule of the dialogs' integer fields: "1e9" is a thousand million
    // there and here.
    const TypedIntegerText typed = ScanTypedInteger(line);
    ScriptNumber n;
    if (typed.kind == TypedIntegerText::Kind::kNone)
        return n;
    // Set before the status is chosen, so a refused "5e-1" can still be quoted.
    n.token = std::string(line.substr(typed.start, typed.end - typed.start));
    n.commaFollows = CommaAndDigitAt(line, typed.end);
    switch (typed.kind) {
    case TypedIntegerText::Kind::kTooLarge:
        n.status = ScriptNumberStatus::kTooLarge;
        break;
    case TypedIntegerText::Kind::kNotWhole:
        n.status = ScriptNumberStatus::kNotWhole;
        break;
    default:
        n.status = ScriptNumberStatus::kNumber;
        n.integer = typed.value;
        n.real = static_cast<double>(typed.value);
        break;
    }
    return n;
}

ScriptNumber ReadScriptReal(std::string_view line)
{
    ScriptNumber n;
    std::size_t i = SkipBlanks(line);
    const std::size_t start = i;
    if (i < line.size() && (line[i] == '+' || line[i] == '-'))
        ++i;
    const std::size_t mantissa = i;
    i = SkipDigits(line, i);
    bool anyDigit = i > mantissa;
    if (i < line.size() && line[i] == '.') {
        const std::size_t fraction = i + 1;
        const std::size_t end = SkipDigits(line, fraction);
        // One digit on either side of the point is enough: "5." and ".5" are numbers, a lone "."
        // is not.
        if (anyDigit || end > fraction) {
            anyDigit = true;
            i = end;
        }
    }
    if (!anyDigit)
        return n;
    const TypedExponent exponent = ScanTypedExponent(line, i);
    i = exponent.end;
    const bool negativeExponent = exponent.negative;
    n.token = std::string(line.substr(start, i - start));
    n.commaFollows = CommaAndDigitAt(line, i);
    std::string_view number(n.token);
    // std::from_chars accepts no leading plus; the token keeps it.
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // Overflow and underflow share this error code, so the sign of the exponent separates them:
    // "1e-400" becomes 0, "1e400" is kTooLarge.
    if (result.ec == std::errc::result_out_of_range) {
        // Too small to hold is 0; too large cannot be read.
        if (!negativeExponent) {
            n.status = ScriptNumberStatus::kTooLarge;
            return n;
        }
        value = 0;
    } else if (result.ec != std::errc() || !(value >= -DBL_MAX && value <= DBL_MAX)) {
        n.status = ScriptNumberStatus::kTooLarge;
        return n;
    }
    n.status = ScriptNumberStatus::kNumber;
    n.real = value;
    return n;
}

bool HoldsMissingWord(std::string_view line) { return line.find("MISSING") != std::string_view::npos; }

IntRange IntBetween(long lo, long hi)
{
    // With hi below lo, Accepts refuses every value, since no extra value is set here.
    IntRange r{lo, hi, hi < lo ? std::string("none") : std::to_string(lo) + ".." + std::to_string(hi)};
    return r;
}

IntRange UpToLongestSeries(long lo) { return IntBetween(lo, kMaxRows); }

IntRange DelaysFor(long dimension, long lo)
{
    // Dimension 1 would divide by zero below.
    if (dimension <= 1 || dimension > kMaxRows)
        return UpToLongestSeries(lo);
    // Dimension 3 gives 999999 / 2 = 499999, and 2 * 499999 = 999998 still stays below 10^6.
    const long long reach = static_cast<long long>(kMaxRows) - 1;
    return IntBetween(lo, static_cast<long>(reach / (static_cast<long long>(dimension) - 1)));
}

IntRange SpanFrom(long first, long count)
{
    // Summed in 64 bits, then capped at INT_MAX: first 5 and count 10 end at 14. A count of 0 ends
    // below first, giving an empty range.
    const long long last = static_cast<long long>(first) + count - 1;
    return IntBetween(first, static_cast<long>(std::min<long long>(last, INT_MAX)));
}

const IntRange& AnyInteger()
{
    static const IntRange range{INT_MIN, INT_MAX, "an integer within " + std::to_string(INT_MIN) + ".." +
                                                      std::to_string(INT_MAX)};
    return range;
}

const RealRange& AnyReal()
{
    static const RealRange range{-DBL_MAX, DBL_MAX, "a finite number"};
    return range;
}

std::size_t ScriptLineLength(std::string_view line) { return Utf8Length(line); }

std::string CutScriptLine(std::string_view line, std::size_t maxChars)
{
    // A UTF-8 text never has more characters than bytes, so this many bytes surely fit; a longer
    // line may still fit and is left to Utf8Prefix.
    if (line.size() <= maxChars)
        return std::string(line);
    return Utf8Prefix(line, maxChars);
}
