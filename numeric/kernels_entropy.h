#pragma once
// Information measures of the series workspace: Shannon entropy of a value
// distribution, permutation and symbol-pattern entropies (also in moving
// windows), word codes for symbolic dynamics and the mutual information of
// two discrete series. Entropies are in bits and not normalised.

#include "numeric/progress_poll.h"
#include "numeric/series.h"
#include "numeric/stat_record.h"

class EntropyKernels {
public:
    // Entropy of the frequencies of the taken values (exact comparison); with
    // maximumFlag, log2 of the number of distinct values instead.
    static double ShannonEntropy(const Series& series, int skipFlag, double skipValue, int maximumFlag);

    // Entropy of the ordinal patterns of n consecutive values; -1 when n is
    // outside 1 .. 10 or longer than the series. poll, when given, follows
    // the patterns as they are made; NaN when it asked to stop.
    static double PermutationEntropy(const Series& series, int order, const ProgressPoll& poll = {});
    // Pattern key of the first n values (single precision); -1 as above.
    static double PermutationNumber(const Series& series, int order);
    // One permutation entropy per window of width w (starts 0 .. length - w).
    // poll, when given, follows the windows; when it asks to stop, result
    // holds the windows done and false is returned (as for the pattern
    // entropy below).
    static bool MovingPermutationEntropy(const Series& series, Series& result, int order, int width,
                                         const ProgressPoll& poll = {});
    // Windows of width w starting at 0, step, 2 step, ... (step = w without the
    // step flag); missing values and, with the skip flag, the skip value are
    // left out; kMissingValue for a window with nothing left. A width or step
    // below 1 gives an empty result.
    static void SteppedPermutationEntropy(const Series& series, Series& result, int order, int width, int stepFlag,
                                          int step, int skipFlag, double skipValue);

    // Entropy of the patterns of n - 1 or n three-valued symbols per window:
    // type 0 neighbours, 1 against the first value, 2 against the window mean.
    static double SymbolPatternEntropy(const Series& series, int order, int type);
    static bool MovingSymbolPatternEntropy(const Series& series, Series& result, int order, int width, int type,
                                           const ProgressPoll& poll = {});

    // One code per word of n values taken `lag` apart, starts 0, step, 2 step,
    // ...; words holding a missing value give no code. Types: 0 the values,
    // 1 ordinal ranks, 2 steps, 3 against the word mean, 4 against the first
    // value. Leaves the result untouched when the settings are refused.
    static void BuildWords(const Series& series, Series& result, int length, int lag, int step, int type);

    // Record with r = mutual information, meanX = H(X), meanY = H(Y), n = pairs
    // used, over [first, end); r is kMissingValue without a usable pair.
    // poll, when given, is asked between the stages (a pass or a sort of
    // the pairs each); when it asks to stop, r is kMissingValue.
    static StatRecord MutualInformation(const Series& x, const Series& y, int first, int end, int skipFlag,
                                        double skipValue, const ProgressPoll& poll = {});

    // Entropy of the steps up, level and down between valid neighbours.
    static double StepEntropy(const Series& series);
    // Entropy of eleven shape classes of valid consecutive triples.
    static double TripleShapeEntropy(const Series& series);
};
