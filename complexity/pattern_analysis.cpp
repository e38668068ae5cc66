/*
 * Turns coded text into bit patterns over time and measures how often each pattern occurs.
 * CodingNumberScanner cuts the text into numbers, these are grouped by 18, and AddRecord appends
 * one record each to the therapist, client and joint series. BuildFrequencyTables derives ranked
 * tables from the series and writes the ranks back, and PatternResultsText relies on both.
 * SortPatternSeries and BuildFrequencyTables work on copies and move them in at the end, so a stop
 * by the poll leaves the lists as they were.
 */
#include "complexity/pattern_analysis.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/distributions.h"
#include "numeric/missing_value.h"

void PatternLists::Clear()
{
    for (PatternList* l : {&therapist, &client, &joint, &therapistFrequencies, &clientFrequencies, &jointFrequencies})
        l->clear();
}

namespace {

// The characters IsNumberChar accepts, as a table for the scan.
bool IsCodingNumberChar(char c)
{
    // Built once, on the first call. The cast below keeps the index within 0 to 255 where char is
    // signed.
    static const auto numberChar = [] {
        std::array<bool, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[c] = IsNumberChar(static_cast<char>(c));
        return table;
    }();
    return numberChar[static_cast<unsigned char>(c)];
}

// One group of 18 numbers: the time point and the 17 codes.
void AddRecord(const double* group, long t1, long t2, PatternLists& lists)
{
    const double t = std::trunc(group[0]);
    // NaN compares unequal to itself and becomes time 0; the clamp comes before the cast because
    // converting a double outside the int32 range is undefined.
    const std::int32_t time =
        !(t == t) ? 0 : static_cast<std::int32_t>(std::clamp(t, double(INT32_MIN), double(INT32_MAX)));
    // Equal bounds switch the filter off; otherwise both ends are included.
    if (t1 != t2 && (time < t1 || time > t2))
        return;
    std::int32_t therapist = 0, client = 0;
    // The first code ends up in the highest bit: with only the first and last of the ten set, the
    // result is 512 + 1 = 513.
    for (int c = 0; c < 10; ++c)
        therapist = therapist * 2 + (group[1 + c] > 0);
    for (int c = 0; c < 7; ++c)
        client = client * 2 + (group[11 + c] > 0);
    lists.therapist.push_back({therapist, time, 0, 0});
    lists.client.push_back({client, time, 0, 0});
    // Multiplying by 128 makes room for the client's 7 bits: 513 and 5 give 65669, from which both
    // parts can be read back.
    lists.joint.push_back({therapist * 128 + client, time, 0, 0});
}

}  // namespace

void CodingNumberScanner::Number(const char* start, std::size_t length, const std::function<void(double)>& take)
{
    if (*start == 'E' || *start == 'e')
        return;  // a letter of a word, not a number
    // Whole numbers of up to 15 digits (codes, time points) are exact
    // doubles: summed directly they give what strtod gives.
    const bool negative = *start == '-';
    const std::size_t digits = length - (negative ? 1 : 0);
    if (digits >= 1 && digits <= 15) {
        std::int64_t value = 0;
        const char* d = start + (negative ? 1 : 0);
        bool plain = true;
        for (std::size_t k = 0; k < digits && plain; ++k) {
            plain = d[k] >= '0' && d[k] <= '9';
            value = value * 10 + (d[k] - '0');
        }
        if (plain) {
            // Negating the double rather than the integer keeps "-0" as -0.0, which strtod would
            // give too.
            take(negative ? -static_cast<double>(value) : static_cast<double>(value));
            return;
        }
    }
    // The run alone, commas as points, so strtod never reads past it.
    char run[kRunLimit + 1];
    // Callers cut length to kRunLimit, which leaves room for the closing zero. "1,5" is read as
    // 1.5; a run such as "1,2,3" yields one number, 1.2, since strtod stops at the second point.
    for (std::size_t k = 0; k < length; ++k)
        run[k] = start[k] == ',' ? '.' : start[k];
    run[length] = '\0';
    take(std::strtod(run, nullptr));
}

void CodingNumberScanner::Feed(const char* p, const char* end, const std::function<void(double)>& take)
{
    // A run that the last piece ended in goes on here.
    if (!carried_.empty()) {
        while (p < end && IsCodingNumberChar(*p)) {
            // Characters past the limit are dropped but still consumed, so the rest of a long run
            // does not start a second number.
            if (carried_.size() < kRunLimit)
                carried_ += *p;
            ++p;
        }
        if (p == end)
            return;
        Number(carried_.data(), carried_.size(), take);
        carried_.clear();
    }
    while (p < end) {
        if (!IsCodingNumberChar(*p)) {
            ++p;
            continue;
        }
        const char* start = p;
        while (p < end && IsCodingNumberChar(*p))
            ++p;
        const std::size_t length = static_cast<std::size_t>(p - start);
        if (p == end) {
            // A run touching the end of the piece may continue in the next: "12" followed by "3 "
            // must give 123, not 12 and 3. Finish hands over the last one.
            carried_.assign(start, std::min(length, kRunLimit));
            return;
        }
        Number(start, std::min(length, kRunLimit), take);
    }
}

void CodingNumberScanner::Finish(const std::function<void(double)>& take)
{
    // Without this call a number that ends the text would be lost.
    if (!carried_.empty())
        Number(carried_.data(), carried_.size(), take);
    carried_.clear();
}

std::vector<double> CodingNumbers(std::string_view text)
{
    std::vector<double> numbers;
    CodingNumberScanner scanner;
    const auto take = [&numbers](double v) { numbers.push_back(v); };
    scanner.Feed(text.data(), text.data() + text.size(), take);
    scanner.Finish(take);
    return numbers;
}

void AddCodingRecords(const std::vector<double>& numbers, long t1, long t2, PatternLists& lists)
{
    // An incomplete group at the end is ignored: 40 numbers make 2 records and leave 4 unused.
    for (std::size_t at = 0; at + 18 <= numbers.size(); at += 18)
        AddRecord(numbers.data() + at, t1, t2, lists);
}

// take_ holds this object's address and a reference to lists, so a copied reader's callback would
// still fill the first object, and lists must outlive the reader. group_ and filled_ last across
// Feed calls, which lets a record span two pieces.
CodingRecordReader::CodingRecordReader(long t1, long t2, PatternLists& lists)
    : take_([this, t1, t2, &lists](double v) {
          group_[filled_++] = v;
          if (filled_ == 18) {
              AddRecord(group_, t1, t2, lists);
              filled_ = 0;
          }
      })
{
}

// Appends to whatever the lists already hold; it does not clear them first.
void ReadCodingRecords(std::string_view text, long t1, long t2, PatternLists& lists)
{
    // About 40 characters a record: the lists grow once or twice.
    for (PatternList* l : {&lists.therapist, &lists.client, &lists.joint})
        l->reserve(l->size() + text.size() / 40);
    CodingRecordReader reader(t1, t2, lists);
    reader.Feed(text.data(), text.data() + text.size());
    reader.Finish();
}

namespace {

// Counts the steps of a pass over the records (a record taken, moved or
// copied) and asks the poll after every kSortStepsPerPoll of them, with
// the share of the pass done; true when the poll said stop.
class StepPoll {
public:
    explicit StepPoll(ProgressPoll poll) : poll_(std::move(poll)) {}

    bool Count(long steps, double share)
    {
        // The quota restarts at full size however far a large step overshot it, so one call asks
        // the poll at most once.
        untilPoll_ -= steps;
        if (untilPoll_ > 0)
            return false;
        untilPoll_ = kSortStepsPerPoll;
        return poll_ && poll_(static_cast<int>(100 * share));
    }

private:
    ProgressPoll poll_;
    long untilPoll_ = kSortStepsPerPoll;
};

// A copy of list, made in blocks between polls: a hundred million records
// take a second to copy. False when the poll said stop.
bool CopyOf(const PatternList& list, PatternList& copy, const ProgressPoll& poll)
{
    copy.clear();
    copy.reserve(list.size());
    StepPoll steps(poll);
    const std::size_t n = list.size();
    for (std::size_t at = 0; at < n;) {
        const std::size_t end = std::min(n, at + static_cast<std::size_t>(kSortStepsPerPoll));
        copy.insert(copy.end(), list.begin() + static_cast<std::ptrdiff_t>(at), list.begin() + static_cast<std::ptrdiff_t>(end));
        if (steps.Count(static_cast<long>(end - at), static_cast<double>(end) / static_cast<double>(n)))
            return false;
        at = end;
    }
    return true;
}

// The poll of a part of the work whose share of the bar is [from, from + width].
ProgressPoll PartOf(const ProgressPoll& poll, double from, double width)
{
    // An empty poll stays empty, so StepPoll can still see that there is none to ask.
    return poll ? PartOfPoll(poll, from, width) : ProgressPoll();
}

}  // namespace

bool ShellSortPatterns(PatternList& list, PatternKey key, bool descending, const ProgressPoll& poll)
{
    auto value = [key](const PatternRecord& r) {
        return key == PatternKey::kPattern ? r.Pattern : key == PatternKey::kTime ? r.Time : r.Count;
    };
    auto worse = [&](const PatternRecord& earlier, const PatternRecord& later) {
        return descending ? value(earlier) < value(later) : value(earlier) > value(later);
    };
    const std::size_t n = list.size();
    int passes = 0;
    // Counts the gaps first so that the share has a divisor: 10 records give gaps 5, 2, 1 and so 3
    // passes. Fewer than 2 records give no pass and no division.
    for (std::size_t gap = n / 2; gap > 0; gap /= 2)
        ++passes;
    int pass = 0;
    StepPoll steps(poll);
    for (std::size_t gap = n / 2; gap > 0; gap /= 2, ++pass)
        for (std::size_t i = gap; i < n; ++i) {
            // Held aside while worse records shift up into the hole. Equal keys do not shift, but
            // the sort is still not stable, because wide gaps can carry a record past its equals.
            const PatternRecord moving = list[i];
            std::size_t j = i;
            long moved = 0;
            while (j >= gap && worse(list[j - gap], moving)) {
                list[j] = list[j - gap];
                j -= gap;
                ++moved;
            }
            list[j] = moving;
            // The poll comes between two insertions, where every record is
            // in the list once.
            if (steps.Count(1 + moved, (pass + static_cast<double>(i) / static_cast<double>(n)) / passes))
                return false;
        }
    return true;
}

bool SortPatternSeries(PatternLists& lists, const ProgressPoll& poll)
{
    PatternList* const series[] = {&lists.therapist, &lists.client, &lists.joint};
    PatternList sorted[3];
    for (int k = 0; k < 3; ++k) {
        // The copy has width 0, so it can stop the run but does not move the bar.
        if (!CopyOf(*series[k], sorted[k], PartOf(poll, 100.0 * k / 3, 0)) ||
            !ShellSortPatterns(sorted[k], PatternKey::kPattern, false, PartOf(poll, 100.0 * k / 3, 100.0 / 3)))
            return false;
    }
    // Reached only after all three sorts succeeded, so a stop leaves every series in its old
    // order.
    for (int k = 0; k < 3; ++k)
        *series[k] = std::move(sorted[k]);
    return true;
}

namespace {

// Every pattern has 17 bits at most (10 of the therapist's codes, 7 of the
// client's): a rank is looked up by the pattern itself.
constexpr std::int32_t kPatternValues = 1 << 17;

// Empty when the poll ended the sorts.
std::optional<PatternList> FrequencyTable(const PatternList& series, const ProgressPoll& poll)
{
    // Sorting brings equal patterns together, and each run becomes one table record: 5, 3, 5 gives
    // 3 once and 5 twice, and after the sort by count 5 has rank 1.
    PatternList sorted;
    if (!CopyOf(series, sorted, PartOf(poll, 0, 0)) ||
        !ShellSortPatterns(sorted, PatternKey::kPattern, false, PartOf(poll, 0, 80)))
        return std::nullopt;
    PatternList table;
    StepPoll steps(PartOf(poll, 80, 10));
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j < sorted.size() && sorted[j].Pattern == sorted[i].Pattern)
            ++j;
        table.push_back({sorted[i].Pattern, 0, static_cast<std::int32_t>(table.size() + 1),
                         static_cast<std::int32_t>(j - i)});
        if (steps.Count(static_cast<long>(j - i), static_cast<double>(j) / static_cast<double>(sorted.size())))
            return std::nullopt;
        i = j;
    }
    // Swapping with a temporary gives the memory back before the next sort, which clear() need not
    // do.
    PatternList().swap(sorted);
    if (!ShellSortPatterns(table, PatternKey::kCount, true, PartOf(poll, 90, 10)))
        return std::nullopt;
    // Replaces the provisional ranks. Patterns with equal counts still get different ranks, by
    // where the sort left them.
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i].Rank = static_cast<std::int32_t>(i + 1);
    return table;
}

// The series sorted by time, each record with the rank of its pattern in
// the table (of several table records of one pattern, the last one's).
bool AssignRanks(PatternList& series, const PatternList& table, const ProgressPoll& poll)
{
    // Rank 0 stands for a pattern absent from the table. The range tests here and below guard the
    // index.
    std::vector<std::int32_t> rank(kPatternValues, 0);
    for (const PatternRecord& r : table)
        if (r.Pattern >= 0 && r.Pattern < kPatternValues)
            rank[static_cast<std::size_t>(r.Pattern)] = r.Rank;
    if (!ShellSortPatterns(series, PatternKey::kTime, false, PartOf(poll, 0, 95)))
        return false;
    StepPoll steps(PartOf(poll, 95, 5));
    for (std::size_t i = 0; i < series.size(); ++i) {
        PatternRecord& r = series[i];
        r.Rank = r.Pattern >= 0 && r.Pattern < kPatternValues ? rank[static_cast<std::size_t>(r.Pattern)] : 0;
        if (steps.Count(1, static_cast<double>(i + 1) / static_cast<double>(series.size())))
            return false;
    }
    return true;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

}  // namespace

bool BuildFrequencyTables(PatternLists& lists, const ProgressPoll& poll)
{
    PatternList* const series[] = {&lists.therapist, &lists.client, &lists.joint};
    PatternList* const tables[] = {&lists.therapistFrequencies, &lists.clientFrequencies, &lists.jointFrequencies};
    // One series at a time, so that no more than the copies of the three
    // series are held beside them.
    PatternList madeTables[3], ranked[3];
    for (int k = 0; k < 3; ++k) {
        // Each series moves a third of the bar: its table the first half, its ranks the second.
        const double from = 100.0 * k / 3, half = 100.0 / 6;
        // For the second series the table covers about 33 to 50 percent of the bar and the ranks
        // 50 to 67.
        std::optional<PatternList> table = FrequencyTable(*series[k], PartOf(poll, from, half));
        if (!table)
            return false;
        madeTables[k] = std::move(*table);
        if (!CopyOf(*series[k], ranked[k], PartOf(poll, from + half, 0)) ||
            !AssignRanks(ranked[k], madeTables[k], PartOf(poll, from + half, half)))
            return false;
    }
    for (int k = 0; k < 3; ++k) {
        *tables[k] = std::move(madeTables[k]);
        *series[k] = std::move(ranked[k]);
    }
    return true;
}

std::string PatternBits(std::int32_t pattern, int digits)
{
    std::string bits(static_cast<std::size_t>(digits), '0');
    // Bit 0 goes to the rightmost place: 5 in 7 digits reads 0000101. Bits beyond the given digits
    // are left out.
    for (int i = 0; i < digits; ++i)
        if (pattern >> i & 1)
            bits[static_cast<std::size_t>(digits - 1 - i)] = '1';
    return bits;
}

std::string ScreenSeriesRow(const PatternRecord& r, int index, int digits)
{
    return Format("(%i)\t%i.\t", index, r.Time) + PatternBits(r.Pattern, digits) + "\r\n";
}

std::string FileSeriesRow(const PatternRecord& r, int digits)
{
    return Format("%i\t%i\t", r.Time, r.Rank) + PatternBits(r.Pattern, digits) + "\r\n";
}

std::string TableRow(const PatternRecord& r, double records, double& runningShare, int digits)
{
    const double share = r.Count / records * 100;
    // runningShare must start at 0 for each table, and the rows must come in rank order. Counts 6,
    // 3, 1 of 10 records bring it to 60, 90 and 100.
    runningShare += share;
    return Format("%i.\t%i (%.2f%%)\t%.2f%%\t", r.Rank, r.Count, share, runningShare) +
           PatternBits(r.Pattern, digits) + "\r\n";
}

std::string ComplexityMeasure(const PatternList& table, int records)
{
    std::string text;
    Series ranks, logs;
    double remaining = records;
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Patterns seen once are skipped. Counts 5, 3, 1, 1 of 10 records leave 5 and then 2, so
        // ranks 1 and 2 are paired with logs 0.6990 and 0.3010.
        if (table[i].Count < 2)
            continue;
        remaining -= table[i].Count;
        const double log = std::log10(remaining);
        ranks.push_back(static_cast<double>(i + 1));
        // When every record belongs to a repeated pattern, remaining reaches 0 and its log is
        // minus infinity, so the value passes through StorableValue before the regression.
        logs.push_back(StorableValue(log));
        text += Format("%i\t%.0f\t%.4f\r\n", static_cast<int>(i + 1), remaining, log);
    }
    const StatRecord s = TDataVerwaltenNew::Regress(ranks, logs, 0, -1, 0, 0, 0, 0);
    text += Format("\r\nKomplexitätsmaß\r\n\r\n%.0f\t", s.n);
    // A line needs at least two points.
    if (s.n < 2)
        text += "not computable\r\n\r\n";
    else
        text += Format("%.4f\t%.4f\t%.4f\r\n\r\n", s.slope, s.intercept, s.r);
    return text;
}

std::string PatternResultsText(const PatternLists& lists)
{
    // AddRecord gives each of the three series one record at a time, so one size serves both
    // tables. Empty lists produce no rows, and so no share is divided by 0.
    const double records = static_cast<double>(lists.therapist.size());
    std::string text = "Klientin Musterzeitreihe\r\n\r\n";
    for (const PatternRecord& r : lists.client)
        text += FileSeriesRow(r, kClientDigits);
    text += "\r\n\r\nTherapeut Musterzeitreihe\r\n\r\n";
    for (const PatternRecord& r : lists.therapist)
        text += FileSeriesRow(r, kTherapistDigits);
    double share = 0;
    text += "\r\n\r\nKlientin\r\n\r\n";
    for (const PatternRecord& r : lists.clientFrequencies)
        text += TableRow(r, records, share, kClientDigits);
    share = 0;
    text += "\r\n\r\nTherapeut\r\n\r\n";
    for (const PatternRecord& r : lists.therapistFrequencies)
        text += TableRow(r, records, share, kTherapistDigits);
    text += "\r\n\r\nKlientin\r\n";
    text += ComplexityMeasure(lists.clientFrequencies, static_cast<int>(records));
    text += "Therapeut\r\n";
    text += ComplexityMeasure(lists.therapistFrequencies, static_cast<int>(records));
    return text;
}
