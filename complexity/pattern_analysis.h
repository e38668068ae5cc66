#pragma once
// Pattern analysis of coded therapy sessions: each time point's 17
// two-valued codes (10 of the therapist, 7 of the client) become a
// therapist, a client and a joint pattern; the pattern series are sorted,
// their frequencies counted and ranked, and the frequency distribution
// summarised by a regression of the log of the records left over the rank.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/progress_poll.h"

struct PatternRecord {
    std::int32_t Pattern = 0;
    std::int32_t Time = 0;
    std::int32_t Rank = 0;
    std::int32_t Count = 0;
};

using PatternList = std::vector<PatternRecord>;

struct PatternLists {
    PatternList therapist, client, joint;
    PatternList therapistFrequencies, clientFrequencies, jointFrequencies;
    void Clear();
};

inline constexpr int kTherapistDigits = 10;
inline constexpr int kClientDigits = 7;

// The numbers of a coding file's text: maximal runs of digits, '.', ',',
// '-', 'E' and 'e' (a comma is a decimal point), read by strtod (the
// longest valid prefix; none gives 0) as far as their first kRunLimit
// characters. A run that starts with 'E' or 'e' is a word's letter and
// gives no number; a run at the very end counts.
std::vector<double> CodingNumbers(std::string_view text);

// The same numbers of a text that comes in pieces (a file read buffer by
// buffer): a run cut by a piece's end goes on in the next piece.
class CodingNumberScanner {
public:
    // A run is read by its first characters: no code or time point is
    // longer, and a run beyond them holds no number the analysis can use.
    static constexpr std::size_t kRunLimit = 1000;

    void Feed(const char* p, const char* end, const std::function<void(double)>& take);
    // Ends a run still open at the end of the text.
    void Finish(const std::function<void(double)>& take);

private:
    static void Number(const char* start, std::size_t length, const std::function<void(double)>& take);
    std::string carried_;
};

// Groups of 18 numbers of a text that comes in pieces, as ReadCodingRecords
// reads one text.
class CodingRecordReader {
public:
    CodingRecordReader(long t1, long t2, PatternLists& lists);
    void Feed(const char* p, const char* end) { scanner_.Feed(p, end, take_); }
    void Finish() { scanner_.Finish(take_); }

private:
    CodingNumberScanner scanner_;
    double group_[18];
    int filled_ = 0;
    std::function<void(double)> take_;
};

// Groups of 18 numbers (time point, then 17 codes) into the three pattern
// series; with t1 != t2 only time points t1 <= t <= t2 are taken. Time
// points clamp to 32 bits. An incomplete last group is dropped.
void AddCodingRecords(const std::vector<double>& numbers, long t1, long t2, PatternLists& lists);
// Both steps in one pass over a coding file's text.
void ReadCodingRecords(std::string_view text, long t1, long t2, PatternLists& lists);

// Shell sort with the gap halved each pass; equal keys keep the order the
// gap sequence gives them. A series of a hundred million records sorts for
// minutes: poll, when given, hears how far the sort has come after every
// kSortStepsPerPoll steps (a record taken or moved) and may end it; false
// then, with the records in an order of no use.
enum class PatternKey { kPattern, kTime, kCount };
inline constexpr long kSortStepsPerPoll = 1 << 20;
bool ShellSortPatterns(PatternList& list, PatternKey key, bool descending, const ProgressPoll& poll = {});

// The three series sorted by pattern, each on a copy: they replace the
// series only when all three are sorted, so a sort that the poll ends
// leaves the lists as they were (false).
bool SortPatternSeries(PatternLists& lists, const ProgressPoll& poll = {});

// Frequency tables of the three series (each pattern once, counted on a
// copy sorted by pattern), sorted by count descending and ranked; the series
// go back to time order and every record gets its pattern's rank. Made
// beside the lists, which they replace only when all are made: a run that
// the poll ends leaves the lists as they were (false).
bool BuildFrequencyTables(PatternLists& lists, const ProgressPoll& poll = {});

// Row texts: series rows on screen "(%i)\t%i.\t%s" and in the file
// "%i\t%i\t%s"; table rows "%i.\t%i (%.2f%%)\t%.2f%%\t%s" with the running
// share S (updated).
std::string PatternBits(std::int32_t pattern, int digits);
std::string ScreenSeriesRow(const PatternRecord& r, int index, int digits);
std::string FileSeriesRow(const PatternRecord& r, int digits);
std::string TableRow(const PatternRecord& r, double records, double& runningShare, int digits);

// The complexity measure of a frequency table (sorted by count, descending)
// with N records: one line per pattern counted twice or more, then the
// regression of log10(records left) over the rank.
std::string ComplexityMeasure(const PatternList& table, int records);

// The whole results file (UTF-8; written as Windows-1252).
std::string PatternResultsText(const PatternLists& lists);
