/*
 * Turns numbers into dialog text and typed text into integers; NumberOrNotComputable hands the
 * values it can print on to Format.
 */
#include "scaling/reliability/reliability_text.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "numeric/missing_value.h"

namespace reliability {

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring call uses up args, so the writing call needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    // An encoding error gives a negative length and ends, like empty output, in an empty string.
    if (length > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        text.assign(buffer.data(), static_cast<std::size_t>(length));
    }
    va_end(again);
    return text;
}

int ReadLeadingInteger(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i] - '0');
        // Clamping at each digit keeps the long long from overflowing however long the text is;
        // "-99999999999" gives -2147483647.
        if (value > INT_MAX)
            value = INT_MAX;
        ++i;
    }
    return static_cast<int>(negative ? -value : value);
}

std::string NumberOrNotComputable(const char* format, double value)
{
    if (IsMissing(value) || !std::isfinite(value))
        return "not computable";
    return Format(format, value);
}

}  // namespace reliability
