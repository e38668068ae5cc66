/*
 * Converts text between UTF-8 and Windows-1252 and turns line ends into CR LF. The conversions
 * share one strict decoder and one table for the bytes 0x80 to 0x9F, read forwards by index and
 * backwards by search. A byte that does not start a valid sequence is handled alone and decoding
 * resumes at the next one, so malformed input neither stops a conversion nor loses bytes.
 */
#include "numeric/text_encoding.h"

#include <array>
#include <cstring>
#include <cstdint>

namespace {

// Code points of the bytes 0x80 to 0x9F; the unassigned ones map to
// themselves so that every byte survives a round trip.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int ByteForCodePoint(char32_t cp)
{
    // In these two ranges the byte equals the code point. Code points 0x80 to 0x9F go through the
    // table instead, where 0x81 is found but 0x85 is not and gives -1.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    // U+2122 stands at index 25, so its byte is 0x80 + 25 = 0x99.
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == cp)
            return static_cast<int>(0x80 + i);
    return -1;
}

// Decodes one UTF-8 sequence at text[pos]; returns its length, or 0 when
// the bytes there are not valid UTF-8.
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& cp)
{
    // The caller must pass a pos inside the text. On a return of 0, cp may hold a partial value
    // and must not be used.
    const auto b0 = static_cast<unsigned char>(text[pos]);
    std::size_t len = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (pos + len > text.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[pos + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Indexed by length, the smallest code point that needs that many bytes. It rejects overlong
    // forms: C0 80 decodes to 0, below 0x80. Surrogates and values above 0x10FFFF are refused too.
    const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Writes at most three bytes, so cp must be below 0x10000; the table and the single bytes passed
// in here stay under that.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string Utf8ToWindows1252(std::string_view text, UnmappedCharacter unmapped)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Plain ASCII passes as it is, a run at a time.
        std::size_t run = pos;
        for (std::uint64_t word; run + 8 <= text.size(); run += 8) {
            // The copy avoids an unaligned read. The mask tests the top bit of all eight bytes, so
            // byte order does not matter.
            std::memcpy(&word, text.data() + run, 8);
            if (word & 0x8080808080808080ULL)
                break;
        }
        // Finishes the run byte by byte, either up to the non-ASCII byte in the word that ended
        // the loop or through a tail shorter than eight.
        while (run < text.size() && static_cast<unsigned char>(text[run]) < 0x80)
            ++run;
        out.append(text, pos, run - pos);
        pos = run;
        if (pos == text.size())
            break;
        char32_t cp = 0;
        const std::size_t len = DecodeUtf8(text, pos, cp);
        if (len == 0) {
            out += text[pos++];
            continue;
        }
        pos += len;
        // A character without a byte, such as U+03B1, becomes "&#945;" or a question mark, as the
        // caller chose.
        const int byte = ByteForCodePoint(cp);
        if (byte >= 0)
            out += static_cast<char>(byte);
        else if (unmapped == UnmappedCharacter::kHtmlReference)
            out += "&#" + std::to_string(static_cast<std::uint32_t>(cp)) + ";";
        else
            out += '?';
    }
    return out;
}

int Utf8CharacterToWindows1252(std::string_view text, std::size_t& length)
{
    char32_t cp = 0;
    length = DecodeUtf8(text, 0, cp);
    if (length == 0)
        return static_cast<unsigned char>(text[0]);
    return ByteForCodePoint(cp);
}

std::string Windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        // Without the unsigned cast, bytes from 0x80 up could be negative where char is signed and
        // would pass the ASCII test.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else if (b < 0xA0)
            AppendUtf8(out, kHighControls[b - 0x80]);
        else
            AppendUtf8(out, b);
    }
    return out;
}

std::string Utf8OrWindows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        char32_t cp = 0;
        const std::size_t len = DecodeUtf8(bytes, pos, cp);
        if (len == 0) {
            // Only one byte is converted, since a valid sequence may begin right after it.
            out += Windows1252ToUtf8(bytes.substr(pos++, 1));
            continue;
        }
        out.append(bytes.substr(pos, len));
        pos += len;
    }
    return out;
}


std::string ToCrLfLineEnds(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    // Whole runs up to each line feed at a time.
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t lf = text.find('\n', from);
        // A last line without a line feed is copied as it is and gets no line end.
        if (lf == std::string_view::npos) {
            out.append(text, from);
            break;
        }
        out.append(text, from, lf - from);
        // The test for 0 keeps the look back inside the text. In "a\n\nb" the second line feed
        // follows another line feed, so it gets its own CR.
        if (lf == 0 || text[lf - 1] != '\r')
            out += '\r';
        out += '\n';
        from = lf + 1;
    }
    return out;
}
