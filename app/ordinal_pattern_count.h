#pragma once
// The exhaustive count behind command 11411: for every word of `length`
// values, each from 1 to `values` (the first value varying slowest), the
// ordinal-rank code of the word is formed (the ranks number the distinct
// values from the smallest, 0, upwards; the code reads the ranks as the
// digits of a decimal number), and the different codes are counted.
//
// The codes are marked in a bit set that is allocated page by page as codes
// reach it, instead of one byte per possible code; codes of 9,900,000,000
// or more end the count early.

#include <cstdint>
#include <functional>

struct OrdinalCountResult {
    double distinctCodes = 0;
    int endedEarly = 0;    // 1 when a code reached the limit
    bool stopped = false;  // the caller's poll asked to stop
};

class OrdinalPatternCounter {
public:
    static constexpr std::uint64_t kCodeLimit = 9'900'000'000ULL;
    // Words between two polls.
    static constexpr std::uint64_t kPollInterval = 1 << 14;

    // length 1 to 10, values 1 to 10.
    OrdinalPatternCounter(int length = 10, int values = 10);

    // onFirstValue runs when the first position takes its next value (1 to
    // values); poll runs every kPollInterval words with the share done
    // (0 to 1) and returns true to stop.
    OrdinalCountResult Run(const std::function<void(int firstValue)>& onFirstValue,
                           const std::function<bool(double done)>& poll) const;

private:
    int length_;
    int values_;
};
