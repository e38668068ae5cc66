#pragma once
// Whether a file's bytes, looked at piece by piece, are UTF-8: the file is
// UTF-8 when all of it is valid UTF-8 or when it starts with a UTF-8
// byte-order mark, otherwise Windows-1252, as the program reads every text
// file.

#include <cstddef>
#include <string_view>

namespace platform {

// The three bytes of a UTF-8 byte-order mark.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

class Utf8Validity {
public:
    // The file's next bytes, in order.
    void Feed(const unsigned char* bytes, std::size_t count);
    void Feed(const char* bytes, std::size_t count) { Feed(reinterpret_cast<const unsigned char*>(bytes), count); }
    void Feed(std::string_view bytes) { Feed(bytes.data(), bytes.size()); }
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
    void Append(const Utf8Validity& later)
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

private:
    std::size_t seen_ = 0;         // bytes fed so far
    std::size_t markBytes_ = 0;    // leading bytes that match the byte-order mark
    bool valid_ = true;
    int pending_ = 0;              // continuation bytes still expected
    unsigned char low_ = 0x80;     // range of the next continuation byte
    unsigned char high_ = 0xBF;
};

}  // namespace platform
