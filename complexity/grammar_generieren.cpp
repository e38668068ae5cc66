/*
 * Measures how far a sequence of values shrinks when repeated n-grams are swapped for new symbols.
 * EncodeSymbols turns the values into ids in sequence_ and keeps their texts in symbols_; Compress
 * then uses up sequence_ and appends its non-terminals to symbols_, so each compression needs a
 * fresh encoding first. SortedComplexity and SurrogateComplexity run that pair on a sorted copy
 * and on the series with its reorderings. They share the same work members, so on one object
 * neither may run inside the other.
 */
#include "complexity/grammar_generieren.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/mean_deviation.h"
#include "numeric/message_pump.h"

namespace {

constexpr int kFirstCode = 13;
constexpr std::size_t kSymbolSpace = 200;
// Three ids of 21 bits fill 63 bits, so orders up to 3 are counted by packed key and order 4 (84
// bits) goes to the map. Keys of different n-grams differ while ids stay below 2097152.
constexpr int kIdBits = 21;

double Log2(double m) { return std::log10(m) / std::log10(2.0); }

// Counts of packed n-gram keys: open addressing, cleared through the list
// of used slots, so one pass per rule costs time linear in the symbols.
class GramCounter {
public:
    // Keeps the table a power of two, which the mask in Add needs, and at least twice the expected
    // keys, so probing meets an empty slot. For 100 keys the size goes 64, 128, 256. A table
    // already big enough only has its used slots emptied; Add resets a count when it claims a
    // slot.
    void Reset(std::size_t expected)
    {
        std::size_t size = 64;
        while (size < 2 * expected)
            size *= 2;
        if (keys_.size() < size) {
            keys_.assign(size, kEmpty);
            counts_.assign(size, 0);
            firsts_.assign(size, 0);
            used_.clear();
            return;
        }
        for (std::size_t slot : used_)
            keys_[slot] = kEmpty;
        used_.clear();
    }
    // Adds one occurrence of key (first seen at position at).
    void Add(std::uint64_t key, std::int32_t at)
    {
        const std::size_t mask = keys_.size() - 1;
        std::size_t slot = (key * 0x9E3779B97F4A7C15ull) >> 20 & mask;
        while (keys_[slot] != kEmpty && keys_[slot] != key)
            slot = (slot + 1) & mask;
        if (keys_[slot] == kEmpty) {
            keys_[slot] = key;
            counts_[slot] = 0;
            firsts_[slot] = at;
            used_.push_back(slot);
        }
        ++counts_[slot];
    }
    // Calls f(count, first position) for every key counted.
    template <class F>
    void ForEach(F f) const
    {
        for (std::size_t slot : used_)
            f(counts_[slot], firsts_[slot]);
    }

private:
    // Three packed ids leave the top bit 0, so no key can equal this mark.
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
    std::vector<std::uint64_t> keys_;
    std::vector<std::int32_t> counts_;
    std::vector<std::int32_t> firsts_;
    std::vector<std::size_t> used_;
};

}  // namespace

grammar_generieren::grammar_generieren() = default;

grammar_generieren::~grammar_generieren() = default;

std::string grammar_generieren::TerminalText(double value)
{
    char text[400];
    // Rounds and pads to four characters: 7 gives "0007", -3 gives "-003", 12345 keeps its five
    // digits. Values that round alike become one symbol.
    std::snprintf(text, sizeof text, "%04.0f", value);
    // A value that rounds to zero from below prints "-000"; it is the symbol 0.
    if (text[0] == '-' && std::string(text + 1).find_first_not_of('0') == std::string::npos)
        return "0000";
    return text;
}

int grammar_generieren::EncodeSymbols(const Series& series)
{
    symbols_.clear();
    sequence_.clear();
    sequence_.reserve(series.size());
    std::unordered_map<std::string, std::int32_t> ids;
    for (std::size_t i = 0; i < series.size(); ++i) {
        const std::string text = TerminalText(series[i]);
        // The id offered is the index the text will get in symbols_, and try_emplace leaves a
        // known text's id alone: 5, 3, 5 becomes 0, 1, 0.
        auto [it, added] = ids.try_emplace(text, static_cast<std::int32_t>(symbols_.size()));
        if (added)
            symbols_.push_back({text, false});
        sequence_.push_back(it->second);
        if ((i & 4095) == 4095)
            PumpMessages();
    }
    return 1;
}

bool grammar_generieren::TextLess(const std::int32_t* a, const std::int32_t* b, int order) const
{
    std::string ta, tb;
    for (int i = 0; i < order; ++i) {
        ta += symbols_[a[i]].text;
        tb += symbols_[b[i]].text;
    }
    if (ta != tb)
        return ta < tb;  // byte by byte, as unsigned bytes
    // Reached only for equal concatenations: 12345, 6 and 1234, 50006 both read "123450006". The
    // first differing text decides, here "1234" before "12345".
    for (int i = 0; i < order; ++i)
        if (symbols_[a[i]].text != symbols_[b[i]].text)
            return symbols_[a[i]].text < symbols_[b[i]].text;
    return false;
}

void grammar_generieren::RuleCosts(const std::int32_t* gram, int order, std::int64_t& count, double& logs) const
{
    // Starts from one unit per symbol; a run of m equal non-terminals then gives back m - 1 and
    // adds log2 m. X X Y costs 2 with a log part of 1, while three equal terminals cost the full
    // 3.
    count = order;
    logs = 0;
    int u = 0;
    while (u < order - 1) {
        int m = 1;
        if (symbols_[gram[u]].nonTerminal)
            while (u + m < order && gram[u + m] == gram[u])
                ++m;
        if (m >= 2) {
            count -= m - 1;
            logs += Log2(m);
            u += m;
        } else {
            ++u;
        }
    }
}

std::int32_t grammar_generieren::NewNonTerminal(int& slow, int& fast, bool& setExhausted)
{
    // Steps from 47 straight to 58, leaving out the ASCII digits. As the step comes before the
    // text is built, the first symbol uses codes 13 and 14; the 232nd wraps fast to 13 and moves
    // slow to 14.
    auto step = [](int code) { return code + 1 == 48 ? 58 : code + 1; };
    fast = step(fast);
    if (fast >= 255) {
        fast = kFirstCode;
        slow = step(slow);
        if (slow >= 255) {
            slow = 255;
            // The symbol is still made, with code 255; the flag lets Compress finish this last
            // replacement and then end.
            setExhausted = true;
        }
    }
    std::string text = "AA";
    text += static_cast<char>(static_cast<unsigned char>(slow));
    text += static_cast<char>(static_cast<unsigned char>(fast));
    symbols_.push_back({text, true});
    return static_cast<std::int32_t>(symbols_.size() - 1);
}

std::int32_t grammar_generieren::Compress(const ReportLineWriter& report, int start, int end, const ProgressPoll& poll,
                                          int percent)
{
    stopped_ = false;
    int slow = kFirstCode, fast = kFirstCode;
    std::int64_t ruleCount = 0;
    double ruleLogs = 0;
    bool setExhausted = false;
    bool finished = false;
    GramCounter counter;
    std::map<std::vector<std::int32_t>, std::pair<std::int32_t, std::int32_t>> longGrams;
    std::vector<std::int32_t> replaced;
    for (int order = start + 1; order <= end && !finished; ++order) {
        const std::size_t I = static_cast<std::size_t>(std::max(order, 1));
        // Orders up to 2 need at least three separate occurrences, longer ones two.
        const std::int64_t threshold = I <= 2 ? 2 : 1;
        std::int64_t failedCount = 0;
        while (true) {
            const std::size_t n = sequence_.size();
            if (n < I) {
                failedCount = 0;
                break;
            }
            // Overlapping counts of every n-gram; the symbol space is checked on the way.
            const bool packed = I * kIdBits <= 64;
            if (packed)
                counter.Reset(n - I + 1);
            else
                longGrams.clear();
            for (std::size_t k = 0; k + I <= n; ++k) {
                std::size_t length = 0;
                std::uint64_t key = 0;
                for (std::size_t j = 0; j < I; ++j) {
                    const std::int32_t id = sequence_[k + j];
                    length += symbols_[id].text.size();
                    key = key << kIdBits | static_cast<std::uint64_t>(id);
                }
                if (length >= kSymbolSpace) {
                    if (report)
                        report("<br>Erorr!!!!! Cancelling because of a limited space for symbols.<br>", true);
                    return -1;
                }
                if (packed) {
                    counter.Add(key, static_cast<std::int32_t>(k));
                } else {
                    auto& entry = longGrams[std::vector<std::int32_t>(sequence_.begin() + k, sequence_.begin() + k + I)];
                    if (entry.first++ == 0)
                        entry.second = static_cast<std::int32_t>(k);
                }
                if ((k & 4095) == 4095) {
                    if (!poll) {
                        PumpMessages();
                    } else if (poll(percent)) {
                        stopped_ = true;
                        sequence_.clear();
                        return -1;
                    }
                }
            }
            // The most frequent n-gram; of equally frequent ones the greatest text.
            std::int32_t best = 0, bestAt = -1;
            // Ties are settled by text, so the winner does not depend on the order of visits,
            // which differs between the hash table and the map. On the first call best is 0, so
            // bestAt is set before TextLess ever uses it.
            auto consider = [&](std::int32_t count, std::int32_t at) {
                if (count > best || (count == best && bestAt >= 0 &&
                                     TextLess(sequence_.data() + bestAt, sequence_.data() + at, static_cast<int>(I)))) {
                    best = count;
                    bestAt = at;
                }
            };
            if (packed)
                counter.ForEach(consider);
            else
                for (const auto& [gram, entry] : longGrams)
                    consider(entry.first, entry.second);
            if (best <= threshold) {
                failedCount = best;
                break;
            }
            const std::vector<std::int32_t> candidate(sequence_.begin() + bestAt, sequence_.begin() + bestAt + I);
            auto matches = [&](std::size_t k) { return std::equal(candidate.begin(), candidate.end(), sequence_.begin() + k); };
            // Scans from the left and skips past each match, exactly as the replacement below
            // does. In 5 5 5 5 the pair 5 5 occurs 3 times overlapping but 2 times separately,
            // which is too few at order 2.
            std::int64_t separate = 0;
            for (std::size_t k = 0; k + I <= n;)
                if (matches(k)) {
                    ++separate;
                    k += I;
                } else {
                    ++k;
                }
            if (separate <= threshold) {
                failedCount = separate;
                break;
            }
            const std::int32_t symbol = NewNonTerminal(slow, fast, setExhausted);
            if (setExhausted && report)
                report("Erorr!!!!! Cancelling because of a limited symbol set.\r\n", false);
            std::int64_t count = 0;
            double logs = 0;
            RuleCosts(candidate.data(), static_cast<int>(I), count, logs);
            ruleCount += count;
            ruleLogs += logs;
            replaced.clear();
            // The length test must come before matches, which would otherwise read past the end
            // for the last symbols.
            for (std::size_t r = 0; r < n;)
                if (r + I <= n && matches(r)) {
                    replaced.push_back(symbol);
                    r += I;
                } else {
                    replaced.push_back(sequence_[r++]);
                }
            sequence_.swap(replaced);
            if (setExhausted) {
                failedCount = 1;
                break;
            }
        }
        // A longer n-gram can repeat only if its shorter parts do, so the next order is tried only
        // when this one failed with a count of 2 or more.
        if (failedCount < 2)
            finished = true;
    }
    // Runs of equal non-terminals count as one symbol plus log2 of their length.
    std::int64_t length = 0;
    double runLogs = 0;
    for (std::size_t i = 0; i < sequence_.size();) {
        std::size_t m = 1;
        if (symbols_[sequence_[i]].nonTerminal)
            while (i + m < sequence_.size() && sequence_[i + m] == sequence_[i])
                ++m;
        if (m >= 2)
            runLogs += Log2(static_cast<double>(m));
        ++length;
        i += m;
    }
    sequence_.clear();
    // The log parts are summed before they are truncated. For 1 2 1 2 1 2 the pair becomes X X X:
    // rule 2, remaining run 1, log2 3 = 1.58 cut to 1, total 4.
    return static_cast<std::int32_t>(length + ruleCount + static_cast<std::int64_t>(std::trunc(runLogs + ruleLogs)));
}

std::int32_t grammar_generieren::SortedComplexity(const Series& series, const ReportLineWriter& report, int start,
                                                  int end, const ProgressPoll& poll)
{
    if (poll && poll(100))
        return -1;
    second_ = series;
    TDataVerwaltenNew::Sort(second_, 1);
    EncodeSymbols(second_);
    const std::int32_t complexity = Compress(report, start, end, poll, 100);
    second_.clear();
    return complexity;
}

double grammar_generieren::SurrogateComplexity(const Series& series, const ReportLineWriter& report, int n,
                                               GrammarSurrogateResult& result, int start, int end,
                                               const ProgressPoll& poll)
{
    result = GrammarSurrogateResult{};
    second_.clear();
    work_ = series;
    EncodeSymbols(work_);
    // A stop in here sets stopped_, so the loop below makes no reordering and gc stays -1.
    const double gc = Compress(report, start, end, poll, 0);
    for (int i = 0; i < n && !stopped_; ++i) {
        const int percent = static_cast<int>(100.0 * i / n);
        if (poll) {
            if (poll(percent))
                break;
        } else {
            PumpMessages();
        }
        TDataVerwaltenNew::Sort(work_, 3);
        EncodeSymbols(work_);
        const std::int32_t c = Compress(report, start, end, poll, percent);
        if (stopped_)
            break;  // a surrogate cut short is not counted
        // Counts reorderings whose compression was not stopped, even a failed one whose -1 is kept
        // out of second_, so the statistics can rest on fewer values.
        result.surrogates = i + 1;
        if (c > 0)
            second_.push_back(c);
    }
    statistics_ = TDataVerwaltenNew::Describe(second_, -1, -1, 0, 0);
    result.complexity = gc;
    result.mean = statistics_.meanX;
    result.sd = statistics_.sdX;
    // The sign is turned so that a series that compresses better than its reorderings scores above
    // 0: GC 40 against mean 50 and SD 5 gives 2.
    result.z = result.sd > 0 ? -DeviationFrom(gc, MeanOfX(statistics_)) / result.sd : 0;
    return result.z;
}
