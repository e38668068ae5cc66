#include "numeric/kernels_entropy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "numeric/kernel_range.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_sorting.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "numeric/work_poll.h"

namespace {

// Read rule: a stored NaN or infinity reads as the missing code.
double Read(const Series& s, size_t i) { return i < s.size() ? StorableValue(s[i]) : kMissingValue; }

constexpr int kSlots = 10;

// "1" followed by the ten slot digits, read as a number. The slots hold
// single digits, so the number is built directly; every key is a whole
// number below 2^53 and therefore exact.
double PatternKey(const int (&slots)[kSlots])
{
    double key = 1.0;
    for (int k = 0; k < kSlots; ++k)
        key = key * 10.0 + slots[k];
    return key;
}

// Dense ranks of the window values into the first slots: equal values share
// a rank, and the distinct values are numbered from the smallest (0) up.
// Every value takes part, however large: an ordinal pattern depends only on
// the order of the values, not on their units.
template <class T>
void RankWindow(const T* window, int n, int (&slots)[kSlots])
{
    bool ranked[kSlots] = {};
    for (int i = 0; i < n; ++i) {
        int first = -1;
        for (int k = 0; k < n; ++k)
            if (!ranked[k] && (first < 0 || window[k] < window[first]))
                first = k;
        if (first < 0)
            return;
        const T smallest = window[first];
        for (int k = 0; k < n; ++k)
            if (!ranked[k] && (k == first || window[k] == smallest)) {
                slots[k] = i;
                ranked[k] = true;
            }
    }
}

// Three-valued comparison symbol: `less`, `equal` or `greater` for a against b.
inline int Compare3(double a, double b, int less, int equal, int greater)
{
    return a < b ? less : (a == b ? equal : greater);
}

double EntropyOfCounts(const std::vector<double>& counts)
{
    double total = 0;
    for (double c : counts)
        total += c;
    if (total < 2)
        return 0.0;
    double sum = 0.0;
    for (double c : counts)
        if (c > 0) {
            const double p = c / total;
            sum += p * std::log2(p);
        }
    return -sum;
}

}  // namespace

double EntropyKernels::ShannonEntropy(const Series& series, int skipFlag, double skipValue, int maximumFlag)
{
    Series values;
    values.reserve(series.size());
    for (size_t i = 0; i < series.size(); ++i) {
        const double v = Read(series, i);
        if (IsTaken(v, skipFlag, skipValue))
            values.push_back(v);
    }
    SortingKernels::Sort(values, 1);
    const size_t n = values.size();
    if (maximumFlag) {
        size_t distinct = 1;
        for (size_t i = 1; i < n; ++i)
            if (values[i] != values[i - 1])
                ++distinct;
        return std::log2(static_cast<double>(distinct));
    }
    if (n < 2)
        return 0.0;
    double sum = 0.0;
    size_t run = 1;
    for (size_t i = 1; i <= n; ++i) {
        if (i < n && values[i] == values[i - 1]) {
            ++run;
            continue;
        }
        const double p = static_cast<double>(run) / static_cast<double>(n);
        sum += p * std::log2(p);
        run = 1;
    }
    return -sum;
}

namespace {

// Entropy of the pattern keys of every window of `order` consecutive values
// (as type T); `code` writes a window's symbols into the slots, which keep
// what earlier windows left in them. -1 for an order outside 1 .. 10 or
// longer than the series. stopAsked(terms) is told the work as it is done,
// one term per value of the series; NaN when it asked to stop.
template <class T, class Code, class StopAsked>
double PatternEntropy(const Series& series, int order, Code code, StopAsked stopAsked)
{
    const int length = static_cast<int>(series.size());
    if (order >= 11 || order < 1 || order > length)
        return -1;
    int slots[kSlots] = {};
    T window[kSlots];
    Series keys;
    keys.reserve(static_cast<size_t>(length - order + 1));
    for (int start = 0; start + order <= length; ++start) {
        if (stopAsked(1))
            return std::nan("");
        for (int k = 0; k < order; ++k)
            window[k] = static_cast<T>(Read(series, static_cast<size_t>(start + k)));
        code(window, slots);
        keys.push_back(PatternKey(slots));
    }
    if (stopAsked(order - 1))
        return std::nan("");
    return EntropyKernels::ShannonEntropy(keys, 0, 0.0, 0);
}

constexpr auto kNeverStop = [](int) { return false; };

// The codes of the two pattern entropies.
auto RankCode(int order)
{
    return [order](double* window, int(&slots)[kSlots]) { RankWindow(window, order, slots); };
}

auto SymbolCode(int order, int type)
{
    return [order, type](const float* v, int(&slots)[kSlots]) {
        if (type == 0) {
            for (int k = 0; k + 1 < order; ++k)
                slots[k] = Compare3(v[k], v[k + 1], 0, 1, 2);
        } else if (type == 1) {
            for (int k = 1; k < order; ++k)
                slots[k - 1] = Compare3(v[0], v[k], 0, 1, 2);
        } else if (type == 2) {
            double sum = 0.0;
            for (int k = 0; k < order; ++k)
                sum += v[k];
            const double mean = sum / order;
            for (int k = 0; k < order; ++k)
                slots[k] = Compare3(v[k], mean, 2, 1, 0);
        }
    };
}

}  // namespace

double EntropyKernels::PermutationEntropy(const Series& series, int order, const ProgressPoll& poll)
{
    if (!poll)
        return PatternEntropy<double>(series, order, RankCode(order), kNeverStop);
    // A pattern of n values is ranked in about n * n terms: at a million
    // values and n = 10 the patterns take a good part of a second.
    const std::int64_t patterns = static_cast<std::int64_t>(series.size());
    WorkPoll asking(poll, patterns);
    std::int64_t done = 0;
    return PatternEntropy<double>(series, order, RankCode(order), [&](int values) {
        done += values;
        return asking.Ask(static_cast<std::int64_t>(values) * order * order, done);
    });
}

double EntropyKernels::PermutationNumber(const Series& series, int order)
{
    const int length = static_cast<int>(series.size());
    if (order >= 11 || order < 1 || order > length)
        return -1;
    int slots[kSlots] = {};
    float window[kSlots];
    for (int k = 0; k < order; ++k)
        window[k] = static_cast<float>(Read(series, static_cast<size_t>(k)));
    RankWindow(window, order, slots);
    return PatternKey(slots);
}

namespace {

// The poll is asked by the work done, a window costing about its width,
// counted as its patterns are made: asking for each of many short windows
// would cost more than the windows, while one wide window alone (the whole
// series) may take half a second.
template <class WindowEntropy>
bool MovingWindows(const Series& series, Series& result, int width, WindowEntropy entropy, const ProgressPoll& poll)
{
    result.clear();
    const int length = static_cast<int>(series.size());
    if (width < 1 || length < width)
        return true;
    Series window(static_cast<size_t>(width));
    const int windows = length - width + 1;
    result.reserve(static_cast<size_t>(windows));
    WorkPoll asking(poll, windows);
    for (int start = 0; start + width <= length; ++start) {
        for (int k = 0; k < width; ++k)
            window[static_cast<size_t>(k)] = Read(series, static_cast<size_t>(start + k));
        bool stopped = false;
        const double h = entropy(window, [&](int terms) { return stopped = asking.Ask(terms, start); });
        if (stopped)
            return false;
        result.push_back(h);
    }
    return true;
}

}  // namespace

bool EntropyKernels::MovingPermutationEntropy(const Series& series, Series& result, int order, int width,
                                              const ProgressPoll& poll)
{
    return MovingWindows(
        series, result, width,
        [order](const Series& w, const auto& stopAsked) {
            return PatternEntropy<double>(w, order, RankCode(order), stopAsked);
        },
        poll);
}

void EntropyKernels::SteppedPermutationEntropy(const Series& series, Series& result, int order, int width,
                                               int stepFlag, int step, int skipFlag, double skipValue)
{
    result.clear();
    const int stride = stepFlag ? step : width;
    if (width < 1 || stride < 1)
        return;
    const int length = static_cast<int>(series.size());
    Series kept;
    kept.reserve(static_cast<size_t>(width));
    for (int start = 0; start <= length - width; start += stride) {
        kept.clear();
        for (int k = start; k < start + width; ++k)
            if (IsTaken(series[static_cast<size_t>(k)], skipFlag, skipValue))
                kept.push_back(series[static_cast<size_t>(k)]);
        result.push_back(kept.empty() ? kMissingValue : PermutationEntropy(kept, order));
    }
}

double EntropyKernels::SymbolPatternEntropy(const Series& series, int order, int type)
{
    return PatternEntropy<float>(series, order, SymbolCode(order, type), kNeverStop);
}

bool EntropyKernels::MovingSymbolPatternEntropy(const Series& series, Series& result, int order, int width,
                                                int type, const ProgressPoll& poll)
{
    return MovingWindows(
        series, result, width,
        [order, type](const Series& w, const auto& stopAsked) {
            return PatternEntropy<float>(w, order, SymbolCode(order, type), stopAsked);
        },
        poll);
}

namespace {

// Decimal code of a word: "0" followed by each symbol ("%i", or "0%i" below
// 10 when two digits per value are asked for), read back as a number.
double WordCodeText(const std::vector<long long>& symbols, bool twoDigits)
{
    std::string text = "0";
    char buffer[32];
    for (long long s : symbols) {
        std::snprintf(buffer, sizeof buffer, (twoDigits && s < 10) ? "0%lld" : "%lld", s);
        text += buffer;
    }
    return std::strtod(text.c_str(), nullptr);
}

// Truncation toward zero, kept inside the range of the symbol type.
long long TruncatedSymbol(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 9.0e18f)
        return 9000000000000000000LL;
    if (v <= -9.0e18f)
        return -9000000000000000000LL;
    return static_cast<long long>(v);
}

struct SymbolsHash {
    size_t operator()(const std::vector<long long>& v) const
    {
        size_t h = 1469598103934665603ULL;
        for (long long s : v)
            h = (h ^ static_cast<size_t>(s)) * 1099511628211ULL;
        return h;
    }
};

}  // namespace

void EntropyKernels::BuildWords(const Series& series, Series& result, int length, int lag, int step, int type)
{
    const long long size = static_cast<long long>(series.size());
    if (length > 16 || (type == 1 && length > 10) || length < 1 || lag < 1 ||
        size < static_cast<long long>(length) * lag)
        return;
    result.clear();
    const long long stride = step < 1 ? 1 : step;
    const long long lastStart = size - static_cast<long long>(length) * lag;
    const bool twoDigits = type == 0 && DescriptiveStatisticsKernels::Describe(series, -1, -1, 0, 0.0).maxX > 9;

    // Each word is kept as its exact symbol list; the decimal text code is
    // only what the caller sees, and only where it tells words apart.
    std::vector<std::vector<long long>> words;
    std::vector<long long> symbols;
    float w[16];
    int slots[kSlots];
    for (long long d = 0; d <= lastStart; d += stride) {
        bool complete = true;
        for (int k = 0; k < length; ++k) {
            const double x = Read(series, static_cast<size_t>(d + static_cast<long long>(k) * lag));
            if (IsMissing(x)) {
                complete = false;
                break;
            }
            w[k] = static_cast<float>(x);
        }
        if (!complete)
            continue;
        symbols.clear();
        switch (type) {
        case 1:
            std::fill(std::begin(slots), std::end(slots), 0);
            RankWindow(w, length, slots);
            symbols.assign(slots, slots + length);
            break;
        case 2:
            for (int k = 0; k + 1 < length; ++k)
                symbols.push_back(Compare3(w[k], w[k + 1], 1, 0, 2));
            break;
        case 3: {
            double sum = 0.0;
            for (int k = 0; k < length; ++k)
                sum += w[k];
            const double mean = sum / length;
            for (int k = 0; k < length; ++k)
                symbols.push_back(Compare3(w[k], mean, 2, 0, 1));
            break;
        }
        case 4:
            for (int k = 1; k < length; ++k)
                symbols.push_back(Compare3(w[k], w[0], 2, 0, 1));
            break;
        case 0:
            for (int k = 0; k < length; ++k)
                symbols.push_back(TruncatedSymbol(w[k]));
            break;
        default:
            break;
        }
        words.push_back(symbols);
    }

    // The decimal codes collide for negative values, values of more digits
    // than their group, and words longer than a double's 15 digits. Then
    // every word gets the number of its symbol list in order of first
    // appearance (1, 2, ...) instead, so equal codes always mean equal words.
    Series codes;
    codes.reserve(words.size());
    std::unordered_map<double, size_t> wordOfCode;
    bool collision = false;
    for (size_t i = 0; i < words.size() && !collision; ++i) {
        const double code = WordCodeText(words[i], twoDigits);
        auto [it, inserted] = wordOfCode.emplace(code, i);
        if (!inserted && words[it->second] != words[i])
            collision = true;
        codes.push_back(code);
    }
    if (collision) {
        codes.clear();
        std::unordered_map<std::vector<long long>, double, SymbolsHash> numberOf;
        for (const auto& word : words) {
            auto [it, inserted] = numberOf.emplace(word, static_cast<double>(numberOf.size() + 1));
            codes.push_back(it->second);
        }
    }
    for (double c : codes)
        result.push_back(StorableValue(c));
}

namespace {

// std::sort's order, made in runs sorted apart and merged pass by pass,
// asking stopAsked between runs and merges: a million pairs sorted at once
// are a tenth of a second that a Stop would wait for. Elements that compare
// equal may lie otherwise than std::sort leaves them. False when it was
// asked to stop (v then holds its elements in some order).
template <class T, class StopAsked>
bool SortAskingBetweenRuns(std::vector<T>& v, std::vector<T>& buffer, StopAsked stopAsked)
{
    constexpr std::ptrdiff_t kRun = std::ptrdiff_t{1} << 16;
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(v.size());
    for (std::ptrdiff_t at = 0; at < n; at += kRun) {
        if (stopAsked())
            return false;
        std::sort(v.begin() + at, v.begin() + std::min(n, at + kRun));
    }
    if (n <= kRun)
        return true;
    // Each merge appends to the buffer, so that its fresh pages are touched
    // a merge at a time.
    buffer.reserve(v.size());
    for (std::ptrdiff_t width = kRun; width < n; width *= 2) {
        buffer.clear();
        for (std::ptrdiff_t at = 0; at < n; at += 2 * width) {
            if (stopAsked())
                return false;
            const std::ptrdiff_t mid = std::min(n, at + width), end = std::min(n, at + 2 * width);
            std::merge(v.begin() + at, v.begin() + mid, v.begin() + mid, v.begin() + end, std::back_inserter(buffer));
        }
        v.swap(buffer);
    }
    return true;
}

}  // namespace

StatRecord EntropyKernels::MutualInformation(const Series& x, const Series& y, int first, int end, int skipFlag,
                                             double skipValue, const ProgressPoll& poll)
{
    StatRecord record;
    // Asked between the stages; a stop leaves no mutual information.
    auto stopped = [&poll, &record](int percent) {
        if (!poll || !poll(percent))
            return false;
        record.r = kMissingValue;
        return true;
    };
    const int begin = first < 0 ? 0 : first;
    int stop = static_cast<int>(std::min(x.size(), y.size()));
    if (end != -1 && end > begin && end < stop)
        stop = end;

    // A run over many pairs of long columns calls this again and again on
    // one thread: the work vectors stay with the thread, as fresh pages cost
    // more than the sorts. A call made from a message pumped below takes
    // vectors of its own.
    struct WorkVectors {
        Series xs, ys, sorted, mergedValues;
        std::vector<std::pair<double, double>> pairs, mergedPairs, xCounts, yCounts;
    };
    thread_local WorkVectors kept;
    thread_local bool keptInUse = false;
    WorkVectors own;
    WorkVectors& work = keptInUse ? own : kept;
    struct Release {
        bool& inUse;
        const bool mine;
        ~Release()
        {
            if (mine)
                inUse = false;
        }
    } release{keptInUse, !keptInUse};
    keptInUse = true;
    Series &xs = work.xs, &ys = work.ys, &sorted = work.sorted;
    std::vector<std::pair<double, double>>& pairs = work.pairs, &xCounts = work.xCounts, &yCounts = work.yCounts;
    xs.clear();
    ys.clear();
    pairs.clear();
    // The first long pair touches the vectors' fresh pages here: asked as
    // it goes, as the sorts are.
    for (int i = begin; i < stop; ++i) {
        if (((i - begin) & 0xffff) == 0xffff && stopped(5))
            return record;
        const double a = Read(x, static_cast<size_t>(i));
        const double b = Read(y, static_cast<size_t>(i));
        if (!IsTaken(a, skipFlag, skipValue) || !IsTaken(b, skipFlag, skipValue))
            continue;
        xs.push_back(a);
        ys.push_back(b);
        pairs.emplace_back(a, b);
    }
    const size_t n = pairs.size();
    if (stopped(5))
        return record;
    record.meanX = ShannonEntropy(xs, 0, 0.0, 0);
    if (stopped(20))
        return record;
    record.meanY = ShannonEntropy(ys, 0, 0.0, 0);
    record.n = static_cast<double>(n);
    if (n == 0) {
        record.r = kMissingValue;
        return record;
    }

    // Exact counts of every value and of every occurring pair; the sum runs
    // over the x values ascending and, within each, the y values ascending,
    // leaving out pairs that never occur, as a table of all combinations would.
    auto countsOf = [&work, &stopped](const Series& values, Series& v, std::vector<std::pair<double, double>>& counts,
                                      int percent) {
        v.assign(values.begin(), values.end());
        if (!SortAskingBetweenRuns(v, work.mergedValues, [&] { return stopped(percent); }))
            return false;
        counts.clear();
        for (size_t i = 0; i < v.size();) {
            size_t j = i;
            while (j < v.size() && v[j] == v[i])
                ++j;
            counts.emplace_back(v[i], static_cast<double>(j - i));
            i = j;
        }
        return true;
    };
    if (stopped(35) || !countsOf(xs, sorted, xCounts, 35))
        return record;
    if (stopped(50) || !countsOf(ys, sorted, yCounts, 50))
        return record;
    if (stopped(65))
        return record;
    auto countOf = [](const std::vector<std::pair<double, double>>& counts, double v) {
        auto it = std::lower_bound(counts.begin(), counts.end(), v,
                                   [](const std::pair<double, double>& e, double key) { return e.first < key; });
        return it->second;
    };
    if (!SortAskingBetweenRuns(pairs, work.mergedPairs, [&] { return stopped(65); }) || stopped(80))
        return record;
    const double total = static_cast<double>(n);
    double sum = 0.0;
    for (size_t i = 0; i < n;) {
        size_t j = i;
        while (j < n && pairs[j].first == pairs[i].first && pairs[j].second == pairs[i].second) {
            ++j;
            if ((j & 4095u) == 0)
                PumpMessages();
        }
        const double pab = static_cast<double>(j - i) / total;
        const double pa = countOf(xCounts, pairs[i].first) / total;
        const double pb = countOf(yCounts, pairs[i].second) / total;
        sum += pab * std::log2(pab / (pa * pb));
        i = j;
    }
    record.r = sum;
    return record;
}

double EntropyKernels::StepEntropy(const Series& series)
{
    std::vector<double> counts(3, 0.0);
    for (size_t i = 1; i < series.size(); ++i) {
        const double a = Read(series, i - 1), b = Read(series, i);
        if (IsMissing(a) || IsMissing(b))
            continue;
        counts[static_cast<size_t>(Compare3(b, a, 0, 1, 2))] += 1;
    }
    return EntropyOfCounts(counts);
}

double EntropyKernels::TripleShapeEntropy(const Series& series)
{
    // Classes: flat-flat, flat-up, down-flat, up-up, down-down, then up-down
    // and down-up each by whether the third value ends below, level with or
    // above the first. Flat-down and up-flat triples fall in no class.
    std::vector<double> counts(11, 0.0);
    for (size_t i = 2; i < series.size(); ++i) {
        const double a = Read(series, i - 2), b = Read(series, i - 1), c = Read(series, i);
        if (IsMissing(a) || IsMissing(b) || IsMissing(c))
            continue;
        const int first = Compare3(b, a, 0, 1, 2);   // 0 down, 1 flat, 2 up
        const int second = Compare3(c, b, 0, 1, 2);
        const int end = Compare3(c, a, 0, 1, 2);     // third against first
        int cls = -1;
        if (first == 1 && second == 1) cls = 0;
        else if (first == 1 && second == 2) cls = 1;
        else if (first == 0 && second == 1) cls = 2;
        else if (first == 2 && second == 2) cls = 3;
        else if (first == 0 && second == 0) cls = 4;
        else if (first == 2 && second == 0) cls = 5 + end;
        else if (first == 0 && second == 2) cls = 8 + end;
        if (cls >= 0)
            counts[static_cast<size_t>(cls)] += 1;
    }
    return EntropyOfCounts(counts);
}
