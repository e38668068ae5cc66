/*
 * Counts and cuts UTF-8 text by the bytes that start characters, so a cut never splits well-formed
 * ones.
 */
#include "sheet/utf8_text.h"

namespace {

bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

std::size_t Utf8Length(std::string_view text)
{
    std::size_t n = 0;
    for (char c : text)
        n += StartsCharacter(c);
    return n;
}

std::size_t Utf8PrefixBytes(std::string_view text, std::size_t maxChars)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (StartsCharacter(text[i])) {
            // Stopping only at the next starting byte keeps the last character's continuation
            // bytes: "éa" cut to 1 returns 2.
            if (chars == maxChars)
                return i;
            ++chars;
        }
    }
    return text.size();
}

std::string Utf8Prefix(std::string_view text, std::size_t maxChars)
{
    return std::string(text.substr(0, Utf8PrefixBytes(text, maxChars)));
}
