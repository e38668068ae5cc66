#include "script/commands/scaling_report_copy.h"

#include <cstdio>

#include "numeric/message_pump.h"

namespace {

constexpr std::size_t kReadBlock = 100;
// Each piece handed on is one write to the run text file.
constexpr std::size_t kWritePiece = 1 << 14;

}  // namespace

bool CopyScalingReport(const std::string& path, const std::function<void(std::string_view)>& write)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char block[kReadBlock];
    // Room for a piece and one more block in which every byte doubles.
    std::string text(kWritePiece + 2 * kReadBlock, '\0');
    std::size_t length = 0;
    for (;;) {
        PumpMessages();
        const std::size_t got = std::fread(block, 1, sizeof block, file);
        if (got == 0)
            break;
        char* out = text.data() + length;
        for (std::size_t i = 0; i < got; ++i) {
            const char c = block[i];
            if (c == '\n') {
                *out++ = '\r';
                *out++ = '\n';
            } else {
                *out++ = c == '#' ? '\t' : c;
            }
        }
        length = static_cast<std::size_t>(out - text.data());
        if (length >= kWritePiece) {
            write(std::string_view(text.data(), length));
            length = 0;
        }
    }
    if (length > 0)
        write(std::string_view(text.data(), length));
    std::fclose(file);
    return true;
}
