#pragma once
// Character counts of UTF-8 text: column names are limited in characters,
// not bytes.

#include <cstddef>
#include <string>
#include <string_view>

// Number of characters of UTF-8 text (continuation bytes not counted).
std::size_t Utf8Length(std::string_view text);

// The bytes of the first maxChars characters of UTF-8 text.
std::size_t Utf8PrefixBytes(std::string_view text, std::size_t maxChars);

// The first maxChars characters of UTF-8 text.
std::string Utf8Prefix(std::string_view text, std::size_t maxChars);
