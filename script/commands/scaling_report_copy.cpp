#include "script/commands/scaling_report_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "numeric/message_pump.h"
#include "numeric/text_encoding.h"
#include "platform/regular_file.h"

namespace {

constexpr std::size_t kBlock = 100;
// The file is read in chunks far larger than a block: a read per block
// cost more than the whole conversion.
constexpr std::size_t kReadChunk = 1 << 16;
// Each piece handed on is one write to the run text file.
constexpr std::size_t kWritePiece = 1 << 16;
// The longest UTF-8 sequence: a sequence that may run past the bytes read
// so far waits for the next chunk, so the text converts alike however the
// file is cut into chunks.
constexpr std::size_t kLongestSequence = 4;

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
// A converted word may be stored whole before only part of it is kept.
constexpr std::size_t kWordSlack = 8;

// The high bit of every zero byte of w, whose bytes are all below 0x80.
inline std::uint64_t ZeroBytes(std::uint64_t w)
{
    return ~(((w & ~kHighBits) + ~kHighBits) | w | ~kHighBits);
}

// Converts in[at, to) to out and returns where it stopped: at `to`, a few
// bytes past it when a UTF-8 sequence crosses `to`, or before it at a
// sequence that may run past `available` while more of the file is to come.
std::size_t ConvertBlock(const char* in, std::size_t at, std::size_t to, std::size_t available, bool atEnd,
                         char*& out)
{
    char* o = out;
    while (at < to) {
        // Eight plain characters at a time: "#" turned into TAB in the word,
        // the word stored up to its first line feed.
        if constexpr (std::endian::native == std::endian::little) {
            for (std::uint64_t w; to - at >= 8; ) {
                std::memcpy(&w, in + at, 8);
                if (w & kHighBits)
                    break;
                w ^= (ZeroBytes(w ^ (kOnes * '#')) >> 7) * ('#' ^ '\t');
                const std::uint64_t feeds = ZeroBytes(w ^ (kOnes * '\n'));
                std::memcpy(o, &w, 8);
                if (feeds == 0) {
                    o += 8;
                    at += 8;
                    continue;
                }
                const auto before = static_cast<std::size_t>(std::countr_zero(feeds) / 8);
                o += before;
                *o++ = '\r';
                *o++ = '\n';
                at += before + 1;
            }
            if (at == to)
                break;
        }
        const auto c = static_cast<unsigned char>(in[at]);
        if (c < 0x80) {
            if (c == '\n') {
                *o++ = '\r';
                *o++ = '\n';
            } else {
                *o++ = c == '#' ? '\t' : static_cast<char>(c);
            }
            ++at;
            continue;
        }
        if (!atEnd && available - at < kLongestSequence)
            break;
        std::size_t length = 0;
        const int byte = Utf8CharacterToWindows1252(std::string_view(in + at, available - at), length);
        *o++ = byte < 0 ? '?' : static_cast<char>(byte);
        at += length == 0 ? 1 : length;
    }
    out = o;
    return at;
}

// Like fread, a failed read ends the copy as the end of the file does.
std::size_t ReadChunk(int file, char* into, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(file, into, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            return 0;
    }
}

}  // namespace

bool CopyScalingReport(const std::string& path, const std::function<void(std::string_view)>& writeBytes,
                       std::string* refusal)
{
    // The engine's report of its largest problem, its input data printed
    // too, is some hundred MB; the run text file takes no more than this.
    constexpr std::size_t kLargestScalingReportBytes = std::size_t{1} << 30;
    // A FIFO at the report's name is never waited on.
    const int file = OpenRegularFile(path);
    if (file < 0)
        return false;
    struct stat info;
    if (fstat(file, &info) != 0) {
        ::close(file);
        return false;
    }
    if (static_cast<unsigned long long>(info.st_size) > kLargestScalingReportBytes) {
        if (refusal)
            *refusal = FileTooLargeMessage(path, kLargestScalingReportBytes);
        ::close(file);
        return false;
    }
    std::size_t unread = static_cast<std::size_t>(info.st_size);
    std::vector<char> in(kLongestSequence + kReadChunk);
    // Room for a piece and one more block in which every byte doubles.
    std::vector<char> text(kWritePiece + 2 * (kBlock + kLongestSequence) + kWordSlack);
    char* out = text.data();
    std::size_t kept = 0;          // bytes of a cut-off sequence, moved to the front
    std::size_t toNextBlock = 0;   // bytes left in the current block
    for (bool atEnd = false; !atEnd;) {
        const std::size_t got = ReadChunk(file, in.data() + kept, std::min(kReadChunk, unread));
        unread -= got;
        atEnd = got == 0;
        const std::size_t available = kept + got;
        std::size_t at = 0;
        while (at < available) {
            if (toNextBlock == 0) {
                PumpMessages();
                toNextBlock = kBlock;
            }
            const std::size_t to = std::min(available, at + toNextBlock);
            const std::size_t next = ConvertBlock(in.data(), at, to, available, atEnd, out);
            toNextBlock -= std::min(toNextBlock, next - at);
            at = next;
            if (static_cast<std::size_t>(out - text.data()) >= kWritePiece) {
                writeBytes(std::string_view(text.data(), static_cast<std::size_t>(out - text.data())));
                out = text.data();
            }
            if (at < to)
                break;  // a sequence waits for the next chunk
        }
        kept = available - at;
        std::memmove(in.data(), in.data() + at, kept);
    }
    if (out != text.data())
        writeBytes(std::string_view(text.data(), static_cast<std::size_t>(out - text.data())));
    ::close(file);
    return true;
}
