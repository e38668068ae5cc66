#pragma once
// Windows-1252 on disk, UTF-8 inside the program.

#include <cstddef>
#include <string>
#include <string_view>

// Every byte as its Windows-1252 character; the five unassigned bytes map
// to the C1 control of the same number.
std::string Cp1252ToUtf8(std::string_view bytes);

// Characters without a Windows-1252 form, and broken UTF-8, become '?'.
std::string Utf8ToCp1252(std::string_view text);

// Number of characters of UTF-8 text (continuation bytes not counted).
std::size_t Utf8Length(std::string_view text);

// The first maxChars characters of UTF-8 text.
std::string Utf8Prefix(std::string_view text, std::size_t maxChars);
