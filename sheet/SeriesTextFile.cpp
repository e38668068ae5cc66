#include "sheet/SeriesTextFile.h"

#include <array>
#include <cctype>
#include <climits>
#include <string_view>
#include <vector>

#include "numeric/missing_value.h"
#include "numeric/text_encoding.h"
#include "sheet/BufferedFileReader.h"
#include "sheet/memory_budget.h"
#include "sheet/utf8_text.h"
#include "sheet/worksheet_number.h"

namespace {

constexpr int kEndOfText = 0x1A;  // Ctrl-Z ends a text file read in text mode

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

// Builds the label table from its insertions without moving records: each
// line inserts its text at its index, after blank records have extended a
// table that is too short. Inserting into the table itself moves every
// later record each time (a file of many lines with index 0 takes minutes);
// here the insertions are replayed from the last one back, each taking the
// free place that its position names, found in a Fenwick tree.
class LabelInsertions {
public:
    void Insert(std::size_t at, std::string text)
    {
        if (size_ < at) {
            steps_.push_back({size_, at + 2 - size_, {}});
            size_ = at + 2;
        }
        steps_.push_back({at, 0, std::move(text)});
        ++size_;
    }

    std::size_t Size() const { return size_; }

    void BuildInto(LabelTable& labels)
    {
        labels.assign(size_, " ");
        // free_[i] counts the free places in a Fenwick range; all start free.
        free_.assign(size_ + 1, 0);
        for (std::size_t i = 1; i <= size_; ++i)
            free_[i] = i & (~i + 1);
        for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
            if (step->blanks == 0) {
                labels[Take(step->at)] = std::move(step->text);
                continue;
            }
            // Blanks appended at the table's end hold the last free places.
            for (std::size_t k = 0; k < step->blanks; ++k)
                Take(step->at);
        }
        steps_.clear();
    }

private:
    struct Step {
        std::size_t at;      // position of an insertion, or the table's length before blanks
        std::size_t blanks;  // blank records appended, or 0 for an insertion
        std::string text;
    };

    // Marks the free place of rank at (0-based) as taken and returns it.
    std::size_t Take(std::size_t at)
    {
        std::size_t place = 0;
        std::size_t rank = at + 1;
        std::size_t step = 1;
        while (step * 2 <= size_)
            step *= 2;
        for (; step > 0; step /= 2) {
            if (place + step <= size_ && free_[place + step] < rank) {
                place += step;
                rank -= free_[place];
            }
        }
        for (std::size_t i = place + 1; i <= size_; i += i & (~i + 1))
            --free_[i];
        return place;
    }

    std::vector<Step> steps_;
    std::vector<std::size_t> free_;
    std::size_t size_ = 0;
};

long& LargestLabelIndexSetting()
{
    static long largest = kLargestLabelIndex;
    return largest;
}

}  // namespace

long LargestLabelIndex() { return LargestLabelIndexSetting(); }

void SetLargestLabelIndexForTesting(long largest) { LargestLabelIndexSetting() = largest; }

void SeriesNumberReader::EndToken()
{
    // "1e999" is no number an analysis can use: it is a missing value.
    if (hasDigit_)
        out_.push_back(StorableValue(ParseLeadingNumber(token_.data(), token_.size())));
    token_.clear();
    hasDigit_ = false;
}

FileReadStatus ReadSeriesNumbers(BufferedFileReader& in,
                                 const std::function<FileReadStatus(std::vector<double>& batch)>& take)
{
    // Bytes that start a token or end the text; between tokens the others
    // (blanks, line ends, letters, a sparse file's NUL bytes) are skipped
    // at table speed.
    static const auto matters = [] {
        std::array<bool, 256> table{};
        for (const char c : std::string_view("0123456789.,-eE\x1A"))
            table[static_cast<unsigned char>(c)] = true;
        return table;
    }();
    std::vector<double> batch;
    SeriesNumberReader numbers(batch);
    const char *p, *end;
    while (in.TakeBuffered(p, end)) {
        for (; p != end; ++p) {
            if (!numbers.InToken()) {
                while (p != end && !matters[static_cast<unsigned char>(*p)])
                    ++p;
                if (p == end)
                    break;
            }
            if (*p == static_cast<char>(kEndOfText)) {
                numbers.Finish();
                return take(batch);
            }
            numbers.Feed(*p);
        }
        if (const FileReadStatus status = take(batch); status != FileReadStatus::Ok)
            return status;
        batch.clear();
    }
    numbers.Finish();
    return take(batch);
}

FileReadStatus ReadSeriesText(const std::string& path, std::vector<double>& series, const ProgressPoll& poll,
                              std::size_t mostValues)
{
    BufferedFileReader in;
    in.SetPoll(poll);
    std::vector<double> read;
    const FileReadStatus status = ReadUnchanged(path, in, [&] {
        read.clear();
        return ReadSeriesNumbers(in, [&](std::vector<double>& batch) {
            const std::size_t count = read.size() + batch.size();
            if (count > mostValues)
                return FileReadStatus::TooLarge;
            if (!CellsFitMemoryBudget(count))
                return FileReadStatus::NoMemory;
            read.insert(read.end(), batch.begin(), batch.end());
            return FileReadStatus::Ok;
        });
    });
    if (status == FileReadStatus::Ok)
        series.insert(series.end(), read.begin(), read.end());
    return status;
}

FileReadStatus ReadIndexedText(const std::string& path, LabelTable& labels, const ProgressPoll& poll)
{
    constexpr std::size_t kIndexTextLimit = 64;
    // A label is cut to its first characters once the file's encoding is
    // known; UTF-8 takes up to four bytes a character.
    constexpr std::size_t kLabelByteLimit = 4 * kLabelTextLimit;
    const long largestIndex = LargestLabelIndex();
    BufferedFileReader in;
    in.SetPoll(poll);
    LabelTable read;
    const FileReadStatus status = ReadUnchanged(path, in, [&] {
        LabelInsertions insertions;
        std::size_t taken = 0;  // lines with an index in range
        TextFileEncoding encoding;
        std::string buffer;
        bool inText = false;
        long index = 0;
        const char *p, *end;
        bool atEndOfText = false;
        while (!atEndOfText && in.TakeBuffered(p, end)) {
            for (; p != end; ++p) {
                const char c = *p;
                if (c == static_cast<char>(kEndOfText)) {
                    atEndOfText = true;
                    break;
                }
                const auto byte = static_cast<unsigned char>(c);
                encoding.Feed(&byte, 1);
                if (!inText) {
                    if (c == '\t') {
                        if (buffer.compare(0, kUtf8ByteOrderMark.size(), kUtf8ByteOrderMark) == 0)
                            buffer.erase(0, kUtf8ByteOrderMark.size());
                        index = ParseIndex(buffer);
                        buffer.clear();
                        inText = true;
                    } else if (buffer.size() < kIndexTextLimit) {
                        buffer += c;
                    }
                    continue;
                }
                if (c != '\n' && c != '\r') {
                    if (buffer.size() < kLabelByteLimit)
                        buffer += c;
                    continue;
                }
                if (index >= 0 && index <= largestIndex) {
                    // More labels than a graph has points: the file is not read on.
                    if (++taken > kMostLabels)
                        return FileReadStatus::TooLarge;
                    insertions.Insert(static_cast<std::size_t>(index), buffer);  // still in the file's encoding
                }
                buffer.clear();
                inText = false;
            }
        }
        insertions.BuildInto(read);
        for (std::string& label : read)
            label = Utf8Prefix(encoding.ToUtf8(label), kLabelTextLimit);
        return FileReadStatus::Ok;
    });
    if (status == FileReadStatus::Ok)
        labels.swap(read);
    return status;
}
