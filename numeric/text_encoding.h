#pragma once
// The program keeps its text in UTF-8; the files it writes are
// Windows-1252 with CR LF line ends, and the files it reads may use CR LF
// or LF.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/utf8_validity.h"

// What becomes of a character that Windows-1252 cannot hold.
enum class UnmappedCharacter {
    kQuestionMark,    // plain text files
    kHtmlReference,   // HTML files: "&#N;" keeps the character
};

// UTF-8 to Windows-1252. Invalid UTF-8 bytes are taken as Windows-1252
// bytes, so text read from a file goes back to it unchanged.
std::string Utf8ToWindows1252(std::string_view text, UnmappedCharacter unmapped);

// One character of that conversion, for writers that convert as they go:
// the UTF-8 sequence at the start of text (non-empty) gives its
// Windows-1252 byte, or -1 when Windows-1252 cannot hold the character.
// `length` is the sequence's length; 0 when the bytes there are not valid
// UTF-8 (a sequence cut off by the end of text included), and then the
// first byte stands for itself.
int Utf8CharacterToWindows1252(std::string_view text, std::size_t& length);

// Windows-1252 to UTF-8; the five unassigned bytes keep their code points.
std::string Windows1252ToUtf8(std::string_view bytes);

// Text of a file in either encoding to UTF-8: valid UTF-8 sequences are
// kept, every other byte is read as Windows-1252.
std::string Utf8OrWindows1252ToUtf8(std::string_view bytes);

using platform::kUtf8ByteOrderMark;

// Decides the encoding of a text file that is read piece by piece (see
// platform::Utf8Validity) and gives its text in UTF-8.
class TextFileEncoding : public platform::Utf8Validity {
public:
    void Append(const TextFileEncoding& later) { Utf8Validity::Append(later); }
    // A text of this file in UTF-8.
    std::string ToUtf8(std::string_view text) const
    {
        return IsUtf8() ? Utf8OrWindows1252ToUtf8(text) : Windows1252ToUtf8(text);
    }
};

// Every lone LF becomes CR LF; existing CR LF pairs stay as they are.
std::string ToCrLfLineEnds(std::string_view text);
