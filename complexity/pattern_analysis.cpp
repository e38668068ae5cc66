#include "complexity/pattern_analysis.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unordered_map>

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
    const std::int32_t time =
        !(t == t) ? 0 : static_cast<std::int32_t>(std::clamp(t, double(INT32_MIN), double(INT32_MAX)));
    if (t1 != t2 && (time < t1 || time > t2))
        return;
    std::int32_t therapist = 0, client = 0;
    for (int c = 0; c < 10; ++c)
        therapist = therapist * 2 + (group[1 + c] > 0);
    for (int c = 0; c < 7; ++c)
        client = client * 2 + (group[11 + c] > 0);
    lists.therapist.push_back({therapist, time, 0, 0});
    lists.client.push_back({client, time, 0, 0});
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
            take(negative ? -static_cast<double>(value) : static_cast<double>(value));
            return;
        }
    }
    // The run alone, commas as points, so strtod never reads past it.
    char run[kRunLimit + 1];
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
            carried_.assign(start, std::min(length, kRunLimit));
            return;
        }
        Number(start, std::min(length, kRunLimit), take);
    }
}

void CodingNumberScanner::Finish(const std::function<void(double)>& take)
{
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
    for (std::size_t at = 0; at + 18 <= numbers.size(); at += 18)
        AddRecord(numbers.data() + at, t1, t2, lists);
}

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

void ReadCodingRecords(std::string_view text, long t1, long t2, PatternLists& lists)
{
    // About 40 characters a record: the lists grow once or twice.
    for (PatternList* l : {&lists.therapist, &lists.client, &lists.joint})
        l->reserve(l->size() + text.size() / 40);
    CodingRecordReader reader(t1, t2, lists);
    reader.Feed(text.data(), text.data() + text.size());
    reader.Finish();
}

void ShellSortPatterns(PatternList& list, PatternKey key, bool descending)
{
    auto value = [key](const PatternRecord& r) {
        return key == PatternKey::kPattern ? r.Pattern : key == PatternKey::kTime ? r.Time : r.Count;
    };
    auto worse = [&](const PatternRecord& earlier, const PatternRecord& later) {
        return descending ? value(earlier) < value(later) : value(earlier) > value(later);
    };
    const std::size_t n = list.size();
    for (std::size_t gap = n / 2; gap > 0; gap /= 2)
        for (std::size_t i = gap; i < n; ++i) {
            const PatternRecord moving = list[i];
            std::size_t j = i;
            while (j >= gap && worse(list[j - gap], moving)) {
                list[j] = list[j - gap];
                j -= gap;
            }
            list[j] = moving;
        }
}

namespace {

PatternList FrequencyTable(const PatternList& series)
{
    PatternList sorted = series;
    ShellSortPatterns(sorted, PatternKey::kPattern, false);
    PatternList table;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j < sorted.size() && sorted[j].Pattern == sorted[i].Pattern)
            ++j;
        table.push_back({sorted[i].Pattern, 0, static_cast<std::int32_t>(table.size() + 1),
                         static_cast<std::int32_t>(j - i)});
        i = j;
    }
    ShellSortPatterns(table, PatternKey::kCount, true);
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i].Rank = static_cast<std::int32_t>(i + 1);
    return table;
}

void AssignRanks(PatternList& series, const PatternList& table)
{
    std::unordered_map<std::int32_t, std::int32_t> rank;
    for (const PatternRecord& r : table)
        rank[r.Pattern] = r.Rank;
    ShellSortPatterns(series, PatternKey::kTime, false);
    for (PatternRecord& r : series)
        r.Rank = rank[r.Pattern];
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

void BuildFrequencyTables(PatternLists& lists)
{
    lists.therapistFrequencies = FrequencyTable(lists.therapist);
    lists.clientFrequencies = FrequencyTable(lists.client);
    lists.jointFrequencies = FrequencyTable(lists.joint);
    AssignRanks(lists.therapist, lists.therapistFrequencies);
    AssignRanks(lists.client, lists.clientFrequencies);
    AssignRanks(lists.joint, lists.jointFrequencies);
}

std::string PatternBits(std::int32_t pattern, int digits)
{
    std::string bits(static_cast<std::size_t>(digits), '0');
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
        if (table[i].Count < 2)
            continue;
        remaining -= table[i].Count;
        const double log = std::log10(remaining);
        ranks.push_back(static_cast<double>(i + 1));
        logs.push_back(StorableValue(log));
        text += Format("%i\t%.0f\t%.4f\r\n", static_cast<int>(i + 1), remaining, log);
    }
    const StatRecord s = TDataVerwaltenNew::Regress(ranks, logs, 0, -1, 0, 0, 0, 0);
    text += Format("\r\nKomplexitätsmaß\r\n\r\n%.0f\t", s.n);
    if (s.n < 2)
        text += "not computable\r\n\r\n";
    else
        text += Format("%.4f\t%.4f\t%.4f\r\n\r\n", s.slope, s.intercept, s.r);
    return text;
}

std::string PatternResultsText(const PatternLists& lists)
{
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
