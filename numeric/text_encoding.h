#pragma once
// The program keeps its text in UTF-8; the files it writes are
// Windows-1252 with CR LF line ends, and the files it reads may use CR LF
// or LF.

#include <cstddef>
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

// The three bytes of a UTF-8 byte-order mark.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Decides the encoding of a text file that is read piece by piece: the file
// is UTF-8 when all of it is valid UTF-8 or when it starts with a UTF-8
// byte-order mark, otherwise Windows-1252.
class TextFileEncoding {
public:
    // The file's next bytes, in order.
    void Feed(const unsigned char* bytes, std::size_t count);
    void Feed(std::string_view bytes) { Feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()); }
    // The file's next count bytes, known to be ASCII (below 0x80): they
    // match no byte of the byte-order mark and end a pending character too
    // early, as Feed would find.
    void FeedAscii(std::size_t count)
    {
        if (count == 0)
            return;
        valid_ = valid_ && pending_ == 0;
        seen_ += count;
    }
    // The bytes `later` saw follow the ones this one saw; they start at a
    // character boundary (after a line end, say), so pieces of a file can be
    // looked at apart and joined in order.
    void Append(const TextFileEncoding& later)
    {
        if (later.seen_ == 0)
            return;
        valid_ = valid_ && pending_ == 0 && later.valid_;
        pending_ = later.pending_;
        low_ = later.low_;
        high_ = later.high_;
        seen_ += later.seen_;
    }
    // After the last piece: whether the file is UTF-8.
    bool IsUtf8() const { return markBytes_ == kUtf8ByteOrderMark.size() || (valid_ && pending_ == 0); }
    // A text of this file in UTF-8.
    std::string ToUtf8(std::string_view text) const
    {
        return IsUtf8() ? Utf8OrWindows1252ToUtf8(text) : Windows1252ToUtf8(text);
    }

private:
    std::size_t seen_ = 0;         // bytes fed so far
    std::size_t markBytes_ = 0;    // leading bytes that match the byte-order mark
    bool valid_ = true;
    int pending_ = 0;              // continuation bytes still expected
    unsigned char low_ = 0x80;     // range of the next continuation byte
    unsigned char high_ = 0xBF;
};

// Every lone LF becomes CR LF; existing CR LF pairs stay as they are.
std::string ToCrLfLineEnds(std::string_view text);
