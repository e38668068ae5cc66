#pragma once
// Readers of plain series files (every number of a text, in order) and of
// indexed label files (an index, a TAB and a text on each line).

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "sheet/BufferedFileReader.h"
#include "sheet/sheet_limits.h"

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

    // True while a token is open: only then can a character other than a
    // digit, '.', ',', '-', 'E' or 'e' matter.
    bool InToken() const { return !token_.empty(); }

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
// series stays as it was: the file cannot be opened, another program kept
// writing it while it was read, the poll said stop, it holds more than
// mostValues numbers (a column's rows unless the caller's command takes
// another count: TooLarge), or its numbers would pass the memory budget.
// The poll hears how far the read has come as it goes.
FileReadStatus ReadSeriesText(const std::string& path, std::vector<double>& series, const ProgressPoll& poll = {},
                              std::size_t mostValues = kMaxRows);

// One pass of ReadSeriesText's rule over the file that in has open, from
// where it stands: the numbers go in order to take, a buffer's numbers at
// a time (the batch is emptied after each call), and a status other than
// Ok from take ends the pass with it.
FileReadStatus ReadSeriesNumbers(BufferedFileReader& in,
                                 const std::function<FileReadStatus(std::vector<double>& batch)>& take);

// Label table: record i is the label of data point i.
using LabelTable = std::vector<std::string>;

inline constexpr long kLargestLabelIndex = 1000000;
inline constexpr std::size_t kLabelTextLimit = 199;
// The most lines with an index in range a label file may give: one for each
// index, and a little over; more can come only from repeated indexes,
// beyond any graph. Each line adds one record to the table, and a gap before
// an index two blank ones more, so the table stays below twice this.
inline constexpr std::size_t kMostLabels = kLargestLabelIndex + 3;

// The largest index a label file may use: kLargestLabelIndex, or a smaller
// one set for a harness that reads thousands of label files a minute,
// where a table of a million records would take seconds to check.
long LargestLabelIndex();
void SetLargestLabelIndexForTesting(long largest);

// Reads "index TAB text" lines into labels (emptied first, UTF-8, at most
// kLabelTextLimit characters each); gaps hold " ". The file is UTF-8 when it
// is valid UTF-8 or starts with a byte-order mark, otherwise Windows-1252.
// Indexes below 0 or above LargestLabelIndex() are skipped; a file with
// more than kMostLabels lines in range is refused (TooLarge), as is one the
// poll stopped. Unless the status is Ok, labels stay as they were.
FileReadStatus ReadIndexedText(const std::string& path, LabelTable& labels, const ProgressPoll& poll = {});
