#pragma once
// The program keeps its text in UTF-8; the files it writes are
// Windows-1252 with CR LF line ends, and the files it reads may use CR LF
// or LF.

#include <string>
#include <string_view>

// What becomes of a character that Windows-1252 cannot hold.
enum class UnmappedCharacter {
    kQuestionMark,    // plain text files
    kHtmlReference,   // HTML files: "&#N;" keeps the character
};

// UTF-8 to Windows-1252. Invalid UTF-8 bytes are taken as Windows-1252
// bytes, so text read from a file goes back to it unchanged.
std::string Utf8ToWindows1252(std::string_view text, UnmappedCharacter unmapped);

// Windows-1252 to UTF-8; the five unassigned bytes keep their code points.
std::string Windows1252ToUtf8(std::string_view bytes);

// Every lone LF becomes CR LF; existing CR LF pairs stay as they are.
std::string ToCrLfLineEnds(std::string_view text);
