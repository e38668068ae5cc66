#include "sheet/SeriesTextFile.h"

#include <cctype>
#include <climits>

#include "numeric/message_pump.h"
#include "numeric/text_encoding.h"
#include "sheet/BufferedFileReader.h"
#include "sheet/utf8_text.h"
#include "sheet/worksheet_number.h"

namespace {

constexpr int kEndOfText = 0x1A;  // Ctrl-Z ends a text file read in text mode

// Calls progress when the percentage of bytes read changes; pumps now and then.
class ReadProgress {
public:
    ReadProgress(const BufferedFileReader& in, const std::function<void(int)>& progress)
        : in_(in), progress_(progress)
    {
    }

    // The percentage is worked out only when the next whole percent is reached.
    void Step()
    {
        const std::uint64_t at = in_.Position();
        if ((at & 4095) == 0)
            PumpMessages();
        if (at >= nextPercentAt_ && in_.Size() > 0) {
            const int percent = static_cast<int>(at * 100 / in_.Size());
            nextPercentAt_ = (static_cast<std::uint64_t>(percent + 1) * in_.Size() + 99) / 100;
            if (progress_ && percent != shown_)
                progress_(shown_ = percent);
        }
    }

private:
    const BufferedFileReader& in_;
    const std::function<void(int)>& progress_;
    int shown_ = -1;
    std::uint64_t nextPercentAt_ = 0;
};

// Base-10 integer after leading white space; 0 without digits; saturates.
long ParseIndex(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = value > LONG_MAX / 20 ? LONG_MAX / 20 : value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

}  // namespace

void SeriesNumberReader::EndToken()
{
    if (hasDigit_)
        out_.push_back(ParseLeadingNumber(token_.data(), token_.size()));
    token_.clear();
    hasDigit_ = false;
}

bool ReadSeriesText(const std::string& path, std::vector<double>& series, const std::function<void(int)>& progress)
{
    BufferedFileReader in;
    if (!in.Open(path))
        return false;
    ReadProgress shown(in, progress);
    SeriesNumberReader numbers(series);
    int c;
    while ((c = in.Get()) >= 0 && c != kEndOfText) {
        numbers.Feed(static_cast<char>(c));
        shown.Step();
    }
    numbers.Finish();
    return true;
}

bool ReadIndexedText(const std::string& path, LabelTable& labels, const std::function<void(int)>& progress)
{
    constexpr std::size_t kIndexTextLimit = 64;
    // A label is cut to its first characters once the file's encoding is
    // known; UTF-8 takes up to four bytes a character.
    constexpr std::size_t kLabelByteLimit = 4 * kLabelTextLimit;
    BufferedFileReader in;
    if (!in.Open(path))
        return false;
    ReadProgress shown(in, progress);
    labels.clear();
    TextFileEncoding encoding;
    std::string buffer;
    bool inText = false;
    long index = 0;
    int c;
    while ((c = in.Get()) >= 0 && c != kEndOfText) {
        const auto byte = static_cast<unsigned char>(c);
        encoding.Feed(&byte, 1);
        shown.Step();
        if (!inText) {
            if (c == '\t') {
                if (buffer.compare(0, kUtf8ByteOrderMark.size(), kUtf8ByteOrderMark) == 0)
                    buffer.erase(0, kUtf8ByteOrderMark.size());
                index = ParseIndex(buffer);
                buffer.clear();
                inText = true;
            } else if (buffer.size() < kIndexTextLimit) {
                buffer += static_cast<char>(c);
            }
            continue;
        }
        if (c != '\n' && c != '\r') {
            if (buffer.size() < kLabelByteLimit)
                buffer += static_cast<char>(c);
            continue;
        }
        if (index >= 0 && index <= kLargestLabelIndex) {
            const auto at = static_cast<std::size_t>(index);
            if (labels.size() < at)
                labels.resize(at + 2, " ");
            labels.insert(labels.begin() + static_cast<std::ptrdiff_t>(at), buffer);  // still in the file's encoding
        }
        buffer.clear();
        inText = false;
    }
    for (std::string& label : labels)
        label = Utf8Prefix(encoding.ToUtf8(label), kLabelTextLimit);
    return true;
}
