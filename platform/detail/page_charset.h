#pragma once
// The character set the view reads a page in. The program writes its text
// files in Windows-1252; a page that declares its character set is read in
// it, any other is UTF-8 when it starts with a UTF-8 byte order mark or all
// of it is valid UTF-8, and Windows-1252 otherwise, as the program reads
// every text file.

#include <QByteArray>

#include <cstddef>

#include "platform/utf8_validity.h"

namespace platform::detail {

// What the leading bytes of an HTML page declare (a meta charset or a
// content type's charset=): UTF-8 or another set, which the view reads as
// Windows-1252.
enum class DeclaredCharset { kNone, kUtf8, kOther };
DeclaredCharset CharsetDeclared(const QByteArray& leadingBytes);

// Decides from a file's bytes, fed in order in pieces of any length,
// whether it is read as UTF-8.
class Utf8Check : public Utf8Validity {
public:
    using Utf8Validity::Feed;
    void Feed(const QByteArray& bytes) { Feed(bytes.constData(), static_cast<std::size_t>(bytes.size())); }
};

// Whether bytes, a whole file, are read as UTF-8 (see Utf8Check).
bool IsUtf8File(const QByteArray& bytes);

// Where the last character wholly within the first size bytes of a UTF-8
// text ends: size, or before a character cut at its end. A piece of a page
// that ends there holds each character whole.
std::size_t WholeCharactersEnd(const char* bytes, std::size_t size);

}  // namespace platform::detail
