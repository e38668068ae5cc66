#pragma once
// Mutual information of a series and its delayed copy from box histograms:
// the values are rescaled to [0, 1] and cut into B boxes of equal width;
// for each delay t = 1..T the value is the normalised Shannon entropy of the
// boxes minus the normalised conditional entropy of a value's box given the
// box t steps earlier (units of ln K, K the number of non-empty boxes).
// Every delay uses the same N - T pairs, those whose later member lies at
// T or after. The result is the first delay with a strict local minimum.

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/progress_poll.h"
#include "numeric/series.h"

struct BoxMutualInformationResult {
    enum class Failure { kNone, kBoxes, kDelay, kZeroRange };

    // First strict local minimum of the curve, 0 when there is none, -1 on failure.
    std::int32_t delay = -1;
    Failure failure = Failure::kNone;
    std::int32_t nonEmptyBoxes = 0;
    double shannon = 0;
    double minimum = 0;
    double maximum = 0;
    // The data-range line (or its warning for a zero range), as the report writes it.
    std::string rangeLine;
    bool rangeWarning = false;
    // Stop ended the curve early: it holds the delays computed until then.
    bool stopped = false;
};

// The curve is emptied and receives T + 1 values (delay 0 first) on
// success. Refused: B outside 2..2000 (kBoxes), T below 1 or not below the
// number of valid values (kDelay), a zero data range (kZeroRange). poll,
// when given, is asked before every delay; true ends the curve there.
BoxMutualInformationResult BoxMutualInformation(const Series& series, Series& curve, std::int32_t boxes,
                                                std::int32_t largestDelay, const ProgressPoll& poll = {});
