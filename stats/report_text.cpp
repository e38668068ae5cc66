/*
 * Builds report strings by value, with the buffer sized to the formatted text.
 */
#include "stats/report_text.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Measuring the length uses up the argument list it reads, so it gets a copy and args stays
    // fresh for the writing pass.
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (size > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

std::string Number(const char* format, double value)
{
    if (!std::isfinite(value))
        return "not computable";
    return Format(format, value);
}

std::string RowText(std::string text)
{
    // The search resumes where the mark was cut, so back-to-back marks all go.
    for (std::size_t at = text.find("<br>"); at != std::string::npos; at = text.find("<br>", at))
        text.erase(at, 4);
    return text + "\r\n";
}
