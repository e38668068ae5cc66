// Label files: the table equals the one that inserting each line's text at
// its index (after blank records extend a short table) gives, each text
// then read in the file's encoding and cut to its first characters.

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "numeric/text_encoding.h"
#include "sheet/SeriesTextFile.h"
#include "sheet/utf8_text.h"

namespace {

// The table as the rule states it, one insertion after the other.
LabelTable InsertOneByOne(const std::uint8_t* data, std::size_t size)
{
    LabelTable table;
    TextFileEncoding encoding;
    std::string buffer;
    bool inText = false;
    long index = 0;
    for (std::size_t k = 0; k < size && data[k] != 0x1A; ++k) {
        encoding.Feed(data + k, 1);
        const char c = static_cast<char>(data[k]);
        if (!inText) {
            if (c == '\t') {
                if (buffer.compare(0, kUtf8ByteOrderMark.size(), kUtf8ByteOrderMark) == 0)
                    buffer.erase(0, kUtf8ByteOrderMark.size());
                // The index is the leading integer of at most 64 bytes.
                std::size_t i = 0;
                while (i < buffer.size() && (buffer[i] == ' ' || (buffer[i] >= '\t' && buffer[i] <= '\r')))
                    ++i;
                bool negative = false;
                if (i < buffer.size() && (buffer[i] == '+' || buffer[i] == '-'))
                    negative = buffer[i++] == '-';
                long value = 0;
                for (; i < buffer.size() && buffer[i] >= '0' && buffer[i] <= '9'; ++i)
                    value = value > 100000000L ? 100000000L : value * 10 + (buffer[i] - '0');
                index = negative ? -value : value;
                buffer.clear();
                inText = true;
            } else if (buffer.size() < 64) {
                buffer += c;
            }
            continue;
        }
        if (c != '\n' && c != '\r') {
            if (buffer.size() < 4 * kLabelTextLimit)  // a character takes up to four bytes
                buffer += c;
            continue;
        }
        if (index >= 0 && index <= kLargestLabelIndex) {
            const auto at = static_cast<std::size_t>(index);
            if (table.size() < at)
                table.resize(at + 2, " ");
            table.insert(table.begin() + static_cast<std::ptrdiff_t>(at), buffer);
        }
        buffer.clear();
        inText = false;
    }
    for (std::string& label : table)
        label = Utf8Prefix(encoding.ToUtf8(label), kLabelTextLimit);
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LabelTable labels = {"left from before"};
    fuzz::Require(ReadIndexedText(fuzz::WriteScratchFile("input.txt", data, size), labels), "the file is read");
    fuzz::Require(labels == InsertOneByOne(data, size), "the table equals the one-by-one insertions");
    return 0;
}
