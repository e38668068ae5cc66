#include "sheet/worksheet_number.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
    char* end = std::to_chars(out, out + 31, value, std::chars_format::general, 9).ptr;
    for (char* p = out; p != end; ++p)
        if (*p == '.')
            *p = ',';
    return end;
}
