/*
 * Turns a series into box numbers once, then computes an entropy difference for each delay from
 * those numbers alone. The entry point checks its arguments, works on a copy of the series and
 * fills one set of tables that both entropy helpers share. The plain entropy has to come first,
 * because it stores the logarithm by which the conditional entropies are divided too. The count
 * tables are allocated once and cleared for each delay.
 */
#include "complexity/BoxMutualInformation.h"

#include <cmath>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/distributions.h"

namespace {

struct BoxTables {
    int boxes = 0;
    int values = 0;
    int largestDelay = 0;
    std::vector<std::int32_t> index;
    std::vector<std::int32_t> marginal;
    std::vector<std::int32_t> joint;  // row a, column b at a * boxes + b
    double logNonEmpty = 0;
};

// Needs at least two occupied boxes, since ln 1 = 0 would be the divisor. A nonzero range gives
// that: the minimum falls in box 0 and the maximum in the last.
double ShannonOfBoxes(BoxTables& t, std::int32_t& nonEmpty)
{
    std::vector<std::int32_t> counts(t.boxes, 0);
    for (int i = 0; i < t.values; ++i)
        ++counts[t.index[i]];
    nonEmpty = 0;
    double h = 0;
    for (std::int32_t c : counts) {
        if (c == 0)
            continue;
        ++nonEmpty;
        const double p = static_cast<double>(c) / t.values;
        h -= p * std::log(p);
    }
    t.logNonEmpty = std::log(static_cast<double>(nonEmpty));
    return h / t.logNonEmpty;
}

double ConditionalEntropy(BoxTables& t, int delay)
{
    std::fill(t.marginal.begin(), t.marginal.end(), 0);
    std::fill(t.joint.begin(), t.joint.end(), 0);
    // Starting at the largest delay keeps i - delay from going below 0 for every delay up to it.
    for (int i = t.largestDelay; i < t.values; ++i) {
        const std::int32_t a = t.index[i - delay];
        ++t.marginal[a];
        ++t.joint[static_cast<std::size_t>(a) * t.boxes + t.index[i]];
    }
    const double pairs = static_cast<double>(t.values - t.largestDelay);
    double sum = 0;
    for (int a = 0; a < t.boxes; ++a) {
        const std::int32_t m = t.marginal[a];
        if (m == 0)
            continue;
        const std::int32_t* row = t.joint.data() + static_cast<std::size_t>(a) * t.boxes;
        double h = 0;
        for (int b = 0; b < t.boxes; ++b) {
            if (row[b] == 0)
                continue;
            const double q = static_cast<double>(row[b]) / m;
            h -= q * std::log(q);
        }
        // Each row's entropy is weighted by its share of the pairs: counts 3 and 1 give h = 0.562,
        // and with 8 pairs the row adds 4/8 * 0.562 = 0.281.
        sum += (m / pairs) * h;
    }
    return sum / t.logNonEmpty;
}

}  // namespace

BoxMutualInformationResult BoxMutualInformation(const Series& series, Series& curve, std::int32_t boxes,
                                                std::int32_t largestDelay, const ProgressPoll& poll)
{
    BoxMutualInformationResult result;
    if (boxes < 2 || boxes > 2000) {
        result.failure = BoxMutualInformationResult::Failure::kBoxes;
        return result;
    }
    // A refused box count returns before this, so it leaves the caller's curve untouched.
    curve.clear();
    Series values(series);
    const int n = static_cast<int>(TDataVerwaltenNew::Describe(values, -1, -1, 0, 0).n);
    if (largestDelay < 1 || largestDelay >= n || largestDelay >= static_cast<int>(series.size())) {
        result.failure = BoxMutualInformationResult::Failure::kDelay;
        return result;
    }
    double minimum = 0, range = 0;
    CheckDataRange(values.data(), n, minimum, range, [&result](const std::string& line, bool warning) {
        result.rangeLine = line;
        result.rangeWarning = warning;
    });
    result.minimum = minimum;
    result.maximum = minimum + range;
    if (range == 0) {
        result.failure = BoxMutualInformationResult::Failure::kZeroRange;
        return result;
    }

    BoxTables t;
    t.boxes = boxes;
    t.values = n;
    t.largestDelay = largestDelay;
    t.index.resize(n);
    for (int i = 0; i < n; ++i) {
        const double v = values[i];
        // With 4 boxes, 0.5 goes to box 2; 1.0 would give 4, one past the end, so it joins box 3.
        t.index[i] = v < 1 ? static_cast<std::int32_t>(std::floor(boxes * v)) : boxes - 1;
    }
    t.marginal.assign(boxes, 0);
    t.joint.assign(static_cast<std::size_t>(boxes) * boxes, 0);

    result.shannon = ShannonOfBoxes(t, result.nonEmptyBoxes);
    curve.push_back(result.shannon);
    result.delay = 0;
    for (int delay = 1; delay <= largestDelay; ++delay) {
        if (poll && poll(static_cast<int>(100.0 * (delay - 1) / largestDelay))) {
            result.stopped = true;
            break;
        }
        curve.push_back(result.shannon - ConditionalEntropy(t, delay));
        // A minimum shows only once its right neighbour is known: 0.9, 0.4, 0.6 sets delay 1 while
        // delay 2 is handled. Equal neighbours don't count, nor can the largest delay be reported.
        if (result.delay == 0 && delay >= 2 && curve[delay - 2] > curve[delay - 1] && curve[delay] > curve[delay - 1])
            result.delay = delay - 1;
    }
    return result;
}
