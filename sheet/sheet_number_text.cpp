/*
 * Chooses a printf format by the size of a value and prints it with a decimal point in any locale.
 * SheetNumberText picks the format itself, through DecimalsFormat for ordinary fractions, while
 * FixedDecimalsText takes the number of decimals from its caller. Both print through Print.
 */
#include "sheet/sheet_number_text.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>

#include "numeric/missing_value.h"

namespace {

// printf with a decimal point whatever the process locale says.
std::string Print(const char* format, double x)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // uselocale switches the calling thread only, so other threads keep their locale; the previous
    // one must be put back before returning.
    const locale_t previous = uselocale(c);
    // The longest double has 309 integer digits, so sign, point and 8 decimals still fit.
    char text[400];
    std::snprintf(text, sizeof text, format, x);
    uselocale(previous);
    return text;
}

const char* DecimalsFormat(double integerPart)
{
    static const struct {
        double below;
        const char* format;
    } steps[] = {{1, "%.8f"},       {10, "%.7f"},      {100, "%.6f"},      {1000, "%.5f"},      {10000, "%.4f"},
                 {100000, "%.3f"}, {1000000, "%.2f"}, {10000000, "%.1f"}, {100000000, "%.0f"}};
    // The first bound above the integer part wins: 123.456 stops at 1000 and prints as 123.45600,
    // while 10.5 passes 10 and gets 6 decimals.
    for (const auto& s : steps)
        if (integerPart < s.below)
            return s.format;
    return "%E";
}

}  // namespace

std::string SheetNumberText(double x)
{
    if (x > 1e13)
        return Print("%.10g", x);
    // Whole numbers leave here, so 0 prints as "0" and never reaches the test for tiny fractions.
    if (x == std::floor(x))
        return Print("%.0f", x);
    const double a = std::fabs(std::trunc(x));
    if (a < 1 && std::fabs(x) < 0.0001)
        return Print("%E", x);
    return Print(DecimalsFormat(a), x);
}

std::string FixedDecimalsText(double x, int decimals)
{
    if (decimals < 0 || decimals > 9)
        return {};
    if (IsMissing(x))
        x = kMissingValue;
    if (decimals == 9)
        return Print("%.9g", x);
    const char formats[9][6] = {"%.0f", "%.1f", "%.2f", "%.3f", "%.4f", "%.5f", "%.6f", "%.7f", "%.8f"};
    return Print(formats[decimals], x);
}
