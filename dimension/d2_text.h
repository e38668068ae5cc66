#pragma once
// printf-style formatting into a string for the report lines and status
// texts of the dimension analyses (numbers in the C locale).

#include <cstdarg>
#include <cstdio>
#include <string>

inline std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline std::string Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}
