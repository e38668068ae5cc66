#pragma once
// Readers of plain series files (every number of a text, in order) and of
// indexed label files (an index, a TAB and a text on each line).

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "sheet/BufferedFileReader.h"

// Turns a stream of characters into numbers. A token is a run of the
// characters 0-9 . , - E e (and + right after E or e, so that 1e+5 is one
// number); a comma reads as a decimal point; a token without any digit
// gives no value.
class SeriesNumberReader {
public:
    explicit SeriesNumberReader(std::vector<double>& out) : out_(out) {}

    void Feed(char c)
    {
        if (IsNumberChar(c)) {
            if (token_.size() < kTokenLimit)
                token_ += (c == ',') ? '.' : c;
            hasDigit_ = hasDigit_ || (c >= '0' && c <= '9');
        } else if (!token_.empty()) {
            EndToken();
        }
    }

    // Ends a token still open at the end of the text.
    void Finish()
    {
        if (!token_.empty())
            EndToken();
    }

private:
    static constexpr std::size_t kTokenLimit = 1000;

    bool IsNumberChar(char c) const
    {
        if ((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-' || c == 'e' || c == 'E')
            return true;
        return c == '+' && !token_.empty() && (token_.back() == 'e' || token_.back() == 'E');
    }

    void EndToken();

    std::vector<double>& out_;
    std::string token_;
    bool hasDigit_ = false;
};

// Appends every number of the file to series. Unless the status is Ok
// (the file cannot be opened, or another program kept writing it while it
// was read) series stays as it was. progress gets 0 to 100 when the
// percentage changes.
FileReadStatus ReadSeriesText(const std::string& path, std::vector<double>& series,
                    const std::function<void(int)>& progress = {});

// Appends every number of a text already read to series, as ReadSeriesText
// reads them from a file.
void ParseSeriesText(const std::string& text, std::vector<double>& series);

// Label table: record i is the label of data point i.
using LabelTable = std::vector<std::string>;

inline constexpr long kLargestLabelIndex = 1000000;
inline constexpr std::size_t kLabelTextLimit = 199;

// The largest index a label file may use: kLargestLabelIndex, or a smaller
// one set for a harness that reads thousands of label files a minute,
// where a table of a million records would take seconds to check.
long LargestLabelIndex();
void SetLargestLabelIndexForTesting(long largest);

// Reads "index TAB text" lines into labels (emptied first, UTF-8, at most
// kLabelTextLimit characters each); gaps hold " ". The file is UTF-8 when it
// is valid UTF-8 or starts with a byte-order mark, otherwise Windows-1252.
// Indexes below 0 or above LargestLabelIndex() are skipped. Unless the
// status is Ok, labels stay as they were.
FileReadStatus ReadIndexedText(const std::string& path, LabelTable& labels, const std::function<void(int)>& progress = {});
