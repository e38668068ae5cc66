#pragma once
// Grammar complexity of a series of whole numbers: each value becomes a
// terminal symbol; the most frequent repeated n-gram (two, then three
// symbols) is replaced again and again by a new non-terminal symbol, one
// rule per replacement, until no n-gram repeats often enough. The
// complexity is the length of what remains (a run of m equal non-terminals
// counting as one symbol plus log2 m) plus the cost of the rules.
//
// Symbols are ids, so n-grams are tuples: a terminal's text ("%04.0f" of
// the value) may be longer than four characters, and text concatenations
// of different n-grams could coincide. Ties between equally frequent
// n-grams still go to the greatest n-gram in the byte order of the
// symbols' texts (concatenated; equal concatenations by the texts in turn).
//
// The engine pumps messages while it works and writes only its two error
// messages, through the writer it is given.

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/distributions.h"
#include "numeric/progress_poll.h"
#include "numeric/series.h"
#include "numeric/stat_record.h"

struct GrammarSurrogateResult {
    double complexity = 0;  // GC of the series
    double mean = 0;        // AM of the surrogates' GC
    double sd = 0;
    double z = 0;           // (AM - GC) / SD, 0 when SD is 0
    int surrogates = 0;     // reorderings made (fewer than asked after a stop)
};

class grammar_generieren {
public:
    // Below this many values compressed in all (surrogates times length), a
    // run ends too soon to need a progress dialog.
    static constexpr double kValuesWithProgress = 100000;

    grammar_generieren();
    virtual ~grammar_generieren();

    // One terminal symbol per value, in order; returns 1.
    int EncodeSymbols(const Series& series);
    // Compresses the encoded symbols with n-gram orders start + 1 .. end and
    // returns the complexity; -1 after the symbol-space error (an n-gram
    // text of 200 characters or more), and -1 when the poll, given, ended
    // it (it is asked with the share percent as the compression pumps).
    // Consumes the encoded symbols.
    std::int32_t Compress(const ReportLineWriter& report, int start, int end, const ProgressPoll& poll = {},
                          int percent = 0);

    // The complexity of the values in ascending order; -1 (not computed)
    // when the poll, given, ends the run before or during it.
    std::int32_t SortedComplexity(const Series& series, const ReportLineWriter& report, int start, int end,
                                  const ProgressPoll& poll = {});
    // The complexity of the series and of n random reorderings (each from
    // the one before); a surrogate whose compression fails is left out.
    // poll, when given, is asked before each reordering and as each
    // compression pumps, and may end the run early: the statistics then
    // cover the reorderings finished, and a series whose own compression
    // was cut short has the complexity -1. Returns z.
    double SurrogateComplexity(const Series& series, const ReportLineWriter& report, int n,
                               GrammarSurrogateResult& result, int start, int end, const ProgressPoll& poll = {});

    // Statistics of the last surrogate run's complexities.
    const StatRecord& SurrogateStatistics() const { return statistics_; }

    // Text of a terminal symbol: the value rounded, "%04.0f" (-0 gives "0000").
    static std::string TerminalText(double value);

private:
    struct Symbol {
        std::string text;
        bool nonTerminal = false;
    };
    // The cost of a rule whose right side is the n-gram: count and log part.
    void RuleCosts(const std::int32_t* gram, int order, std::int64_t& count, double& logs) const;
    std::int32_t NewNonTerminal(int& slow, int& fast, bool& setExhausted);
    // Byte order of the n-grams' texts; equal concatenations by the texts in turn.
    bool TextLess(const std::int32_t* a, const std::int32_t* b, int order) const;

    std::vector<Symbol> symbols_;           // by id
    std::vector<std::int32_t> sequence_;    // the symbol ids being compressed
    Series work_;
    Series second_;
    StatRecord statistics_;
    bool stopped_ = false;  // the last compression was ended by its poll
};
