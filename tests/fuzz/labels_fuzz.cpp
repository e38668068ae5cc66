// Label files: the table equals the one that inserting each line's text at
// its index (after blank records extend a short table) gives, each text
// then read in the file's encoding and cut to its first characters. A file
// that changes while it is read is read as it now is or refused; a FIFO,
// socket or device is refused at once.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "numeric/text_encoding.h"
#include "sheet/SeriesTextFile.h"
#include "sheet/utf8_text.h"

namespace {

// Indexes up to 4,095, so that no input builds a table of a million records;
// the rule at the largest index is the same for any largest index.
const bool kSmallTables = (SetLargestLabelIndexForTesting(4095), true);
// A few hundred lines, texts cut at their limit among them; a file of
// many more lines takes the reader seconds here and finds nothing new.
const bool kShortInputs = fuzz::SetLongestFuzzInput(16384);

// A list that takes insertions anywhere in about the square root of its
// length: records in blocks of at most 2 * kBlock, each insertion walking
// the block lengths and moving only the records of one block. The records
// are numbers of texts, so a move copies a few bytes.
class BlockList {
public:
    std::size_t size() const { return size_; }

    // Appends count records of text number value.
    void Append(std::size_t count, std::uint32_t value)
    {
        while (count > 0) {
            if (blocks_.empty() || blocks_.back().size() >= 2 * kBlock)
                blocks_.emplace_back();
            std::vector<std::uint32_t>& last = blocks_.back();
            const std::size_t n = std::min(count, 2 * kBlock - last.size());
            last.insert(last.end(), n, value);
            size_ += n;
            count -= n;
        }
    }

    void Insert(std::size_t at, std::uint32_t value)
    {
        std::size_t b = 0;
        while (b + 1 < blocks_.size() && at > blocks_[b].size()) {
            at -= blocks_[b].size();
            ++b;
        }
        if (blocks_.empty())
            blocks_.emplace_back();
        std::vector<std::uint32_t>& block = blocks_[b];
        block.insert(block.begin() + static_cast<std::ptrdiff_t>(at), value);
        ++size_;
        if (block.size() > 2 * kBlock) {
            std::vector<std::uint32_t> upper(block.begin() + kBlock, block.end());
            block.resize(kBlock);
            blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
        }
    }

    std::vector<std::uint32_t> Flat() const
    {
        std::vector<std::uint32_t> all;
        all.reserve(size_);
        for (const auto& block : blocks_)
            all.insert(all.end(), block.begin(), block.end());
        return all;
    }

private:
    static constexpr std::size_t kBlock = 1024;
    std::vector<std::vector<std::uint32_t>> blocks_;
    std::size_t size_ = 0;
};

// The table as the rule states it, one insertion after the other.
LabelTable InsertOneByOne(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> texts{" "};  // text number 0 is the blank record
    BlockList table;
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
        if (index >= 0 && index <= LargestLabelIndex()) {
            const auto at = static_cast<std::size_t>(index);
            if (table.size() < at)
                table.Append(at + 2 - table.size(), 0);
            table.Insert(at, static_cast<std::uint32_t>(texts.size()));
            texts.push_back(buffer);
        }
        buffer.clear();
        inText = false;
    }
    LabelTable labels;
    labels.reserve(table.size());
    for (std::uint32_t k : table.Flat())
        labels.push_back(Utf8Prefix(encoding.ToUtf8(texts[k]), kLabelTextLimit));
    return labels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)kSmallTables;
    (void)kShortInputs;
    const auto outcome = [](FileReadStatus status, const LabelTable& table) {
        std::string text = std::to_string(static_cast<int>(status)) + ":";
        for (const std::string& label : table)
            text += label + "\t";
        return text;
    };
    std::vector<fuzz::Check> checks = fuzz::ChangingFileChecks(
        "input.txt", data, size,
        {[=](const std::string& path) {
             LabelTable read = {"kept unless the file is read whole"};
             const FileReadStatus status = ReadIndexedText(path, read);
             return outcome(status, read);
         },
         [=](const std::string&) { return outcome(FileReadStatus::CannotOpen, {"kept unless the file is read whole"}); },
         outcome(FileReadStatus::Changed, {"kept unless the file is read whole"}),
         {}});
    checks.push_back([=] {
        LabelTable labels = {"left from before"};
        fuzz::Require(ReadIndexedText(fuzz::WriteScratchFile("input.txt", data, size), labels) == FileReadStatus::Ok,
                      "the file is read");
        fuzz::Require(labels == InsertOneByOne(data, size), "the table equals the one-by-one insertions");
    });
    fuzz::RunOneCheck(data, size, checks);
    return 0;
}
