/*
 * Runs a UTF-8 decoder over the bytes and keeps its state between calls, so a character cut in two
 * by the end of one piece is finished by the next. A lead byte sets how many continuation bytes
 * follow and the range of the first one, and each accepted continuation byte widens that range
 * again. Matching the byte-order mark is counted apart from validity, since a full mark settles
 * the answer even when later bytes are invalid.
 */
#include "platform/utf8_validity.h"

#include <cstdint>
#include <cstring>

namespace platform {

void Utf8Validity::Feed(const unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i, ++seen_) {
        // Past the byte-order mark nothing changes the answer after an
        // invalid byte, nor inside a run of plain ASCII: skip those fast.
        if (seen_ >= kUtf8ByteOrderMark.size()) {
            if (!valid_) {
                seen_ += count - i;
                return;
            }
            if (pending_ == 0) {
                // Leaves i on the first byte from 0x80 on and moves seen_ by the same distance, so
                // the decoding below starts there at the right position.
                std::size_t run = i;
                for (std::uint64_t word; run + 8 <= count; run += 8) {
                    std::memcpy(&word, bytes + run, 8);
                    if (word & 0x8080808080808080ULL)
                        break;
                }
                while (run < count && bytes[run] < 0x80)
                    ++run;
                seen_ += run - i;
                i = run;
                if (i == count)
                    return;
            }
        }
        const unsigned char b = bytes[i];
        // markBytes_ equals seen_ only while every earlier byte matched, so one mismatch ends the
        // count for good.
        if (seen_ < kUtf8ByteOrderMark.size() && markBytes_ == seen_ &&
            b == static_cast<unsigned char>(kUtf8ByteOrderMark[seen_]))
            ++markBytes_;
        if (!valid_)
            continue;
        if (pending_ > 0) {
            if (b < low_ || b > high_) {
                valid_ = false;
                continue;
            }
            --pending_;
            low_ = 0x80;
            high_ = 0xBF;
        } else if (b >= 0x80) {
            // The second byte's range rules out overlong forms, surrogates
            // and code points above U+10FFFF.
            if (b >= 0xC2 && b <= 0xDF) {
                pending_ = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                pending_ = 2;
                // E0 80 would be an overlong form and ED A0 would begin a surrogate, so both are
                // refused at the second byte.
                low_ = b == 0xE0 ? 0xA0 : 0x80;
                high_ = b == 0xED ? 0x9F : 0xBF;
            } else if (b >= 0xF0 && b <= 0xF4) {
                pending_ = 3;
                low_ = b == 0xF0 ? 0x90 : 0x80;
                high_ = b == 0xF4 ? 0x8F : 0xBF;
            } else {
                valid_ = false;
            }
        }
    }
}

}  // namespace platform
