/*
 * Fills the gaps of a series, or measures how well its known values can be predicted, by averaging
 * the targets of the delay vectors nearest to each reference vector. The pass marks the gaps, then
 * for one reference at a time collects candidates inside the radius, takes the nearest with
 * gap-free targets and predicts the reference's target from them. Filled values go straight back
 * into the series, so the result depends on the order of the references. Totals per position
 * become means in a closing loop. The status functions only format the counters.
 */
#include "dimension/missing_value_prediction.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "dimension/d2_text.h"

namespace {

// Added to the squared distance before the root, so identical vectors get about 3.2e-10 instead of
// 0 and the weight 1 / d stays finite.
constexpr double kDistanceFloor = 1e-19;

double Share(int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0.0; }

}  // namespace

// Rounds end / spacing up. With n = 10, dimension 3, delay 1, spacing 2 and lag 1 there are 8
// vectors, end is 6, and (6 + 1) / 2 gives 3 references, at 0, 2 and 4.
long long PredictionReferenceCount(long long n, const PredictionSettings& s)
{
    const long long vectors = n - static_cast<long long>(s.dimension - 1) * s.delay;
    const long long end = vectors - static_cast<long long>(s.spacing) * s.lag;
    return end <= 0 ? 0 : (end + s.spacing - 1) / s.spacing;
}

std::string PredictionStatusFirst(const PredictionPass& p)
{
    return Printf("Missing = %i  N-Predicted: %i (%.2f%%)", p.missingFound, p.predicted,
                  Share(p.predicted, p.predicted + p.nonPredicted));
}

std::string PredictionStatusSecond(const PredictionPass& p)
{
    return Printf("N-Non-Predicted: %i (%.2f%%)", p.nonPredicted, Share(p.nonPredicted, p.predicted + p.nonPredicted));
}

PredictionPass PredictMissingValues(Series& x, const PredictionSettings& s, const PredictionSink& sink)
{
    PredictionPass out;
    const int n = static_cast<int>(x.size());
    const int m = s.dimension, tau = s.delay, step = s.spacing;
    const int vectors = n - (m - 1) * tau;
    const long long offset = static_cast<long long>(step) * s.lag;  // F
    out.sums.assign(n, kMissingValue);
    Series counts(n, 0.0);
    for (int i = 0; i < n; ++i)
        if (x[i] == s.code) {
            out.sums[i] = kPredictionGapMark;
            ++out.missingFound;
        }
    // A series without gaps switches the pass to predicting known values, whatever the setting
    // asks for.
    out.missingOnly = s.missingOnly && out.missingFound > 0;
    if (PredictionReferenceCount(n, s) <= 0)
        return out;
    // The check above has shown the offset to be smaller than the number of vectors, so narrowing
    // it to int loses nothing.
    const int F = static_cast<int>(offset);
    const int references = vectors - F;

    // Reads the live series: a gap filled earlier counts as a known value from then on, while its
    // mark in sums still tells that it was a gap.
    auto isCode = [&](int i) { return x[i] == s.code; };
    std::vector<double> buffer(m, 0.0), error(m, 0.0);
    std::vector<char> compared(m, 1);
    // Candidates inside the radius of one reference as (distance, position);
    // taken in that order, they are what repeated nearest searches with
    // used marks would give.
    std::vector<std::pair<double, int>> near;
    near.reserve(static_cast<std::size_t>(std::min(vectors, 1 << 16)));

    auto proceed = [&sink](long long done) {
        if (sink.proceed)
            return sink.proceed(done);
        PumpMessages();
        return !StopRequested();
    };
    // referencesDone advances in the loop's step, so a break on a stop leaves out the reference
    // that was not worked on.
    for (int P = 0; P < references; P += step, ++out.referencesDone) {
        if (!proceed(out.referencesDone)) {
            out.stopped = true;
            break;
        }
        std::fill(buffer.begin(), buffer.end(), 0.0);
        std::fill(error.begin(), error.end(), 0.0);
        int k = 0;
        double weights = 0;
        bool search = true;
        int excluded = -1;  // component e, left out of the distance
        // A reference whose target vector has no gap needs no search in this mode. At lag 0 the
        // target vector is the reference itself, so its first gap is left out of the distance;
        // compared, it would make the reference unusable, as a second gap still does.
        if (out.missingOnly) {
            int first = -1;
            for (int j = 0; j < m && first < 0; ++j)
                if (isCode(P + F + j * tau))
                    first = j;
            search = first >= 0;
            if (search && !s.forecast && s.lag == 0)
                excluded = first;
        }
        if (search) {
            std::fill(compared.begin(), compared.end(), 1);
            if (excluded >= 0)
                compared[excluded] = 0;
            bool referenceUsable = true;
            for (int j = 0; j < m; ++j)
                if (compared[j] && isCode(P + j * tau))
                    referenceUsable = false;
            near.clear();
            if (referenceUsable)
                for (int Q = 0; Q < vectors; Q += step) {
                    if (Q == P || isCode(Q))
                        continue;
                    double sum = 0;
                    bool usable = true;
                    for (int j = 0; j < m && usable; ++j) {
                        if (!compared[j])
                            continue;
                        const double b = x[Q + j * tau];
                        if (b == s.code)
                            usable = false;
                        const double d = x[P + j * tau] - b;
                        sum += d * d;
                    }
                    if (!usable)
                        continue;
                    const double d = std::sqrt(sum + kDistanceFloor);
                    // Taken before the radius test, so it also covers candidates that are too far
                    // away to be neighbours.
                    out.largestDistance = std::max(out.largestDistance, d);
                    if (d < s.radius)
                        near.emplace_back(d, Q);
                }
            // Sorted a block at a time: usually only the first hundred are needed.
            std::size_t sorted = 0;
            // With 500 candidates the blocks are 200, 200 and 100. Equal distances are taken in
            // order of position, because pairs compare by their second member next.
            for (std::size_t i = 0; i < near.size() && k < kMostPredictionNeighbours; ++i) {
                if (i == sorted) {
                    const std::size_t block = std::min<std::size_t>(near.size() - i, 2 * kMostPredictionNeighbours);
                    std::partial_sort(near.begin() + i, near.begin() + i + block, near.end());
                    sorted = i + block;
                }
                const auto [d, Q] = near[i];
                const long long target = Q + offset;
                // The last index read below is target + (m - 1) * tau, which this bound keeps
                // inside the series.
                if (!s.hasCode || target + static_cast<long long>(m) * tau >= n)
                    continue;
                bool clean = true;
                for (int j = 0; j < m && clean; ++j)
                    clean = !isCode(static_cast<int>(target) + j * tau);
                if (!clean)
                    continue;
                ++k;
                // Distances 0.5 and 2 give weights 2 and 0.5; with target values 1 and 6 the
                // prediction is (2 + 3) / 2.5 = 2.
                const double w = s.forecast ? 1.0 : 1.0 / d;
                for (int j = 0; j < m; ++j)
                    buffer[j] += w * x[static_cast<int>(target) + j * tau];
                weights += w;
            }
        }
        double squares = 0;
        for (int j = 0; j < m; ++j) {
            const int T = P + F + j * tau;
            double p = 0;
            if (k > 0)
                p = buffer[j] / (s.forecast ? k : weights);
            if (s.hasCode && isCode(T)) {
                if ((!out.missingOnly || k > 0) && sink.line)
                    sink.line(Printf("***%i.%i:%f (%.0f) - Original: %f\r\n", P + s.lag, j + 1, p,
                                     static_cast<double>(k), x[T]));
                // Fewer than m neighbours leave the gap as it is. The report line has to come
                // before the write, since it prints the old value of x[T].
                if (k >= m) {
                    x[T] = p;
                    ++out.predicted;
                } else {
                    ++out.nonPredicted;
                }
                if (sink.counts)
                    sink.counts(out);
            } else if (!out.missingOnly) {
                if (sink.line)
                    sink.line(Printf("%i.%i:%f (%.0f) - Original: %f\r\n", P + s.lag, j + 1, p,
                                     static_cast<double>(k), x[T]));
                if (k >= m) {
                    // A gap filled earlier in this pass keeps its mark.
                    if (out.sums[T] != kPredictionGapMark) {
                        if (out.sums[T] == kMissingValue)
                            out.sums[T] = 0;
                        // Several references can reach the same position through different
                        // components, so a total and a count are kept for it.
                        out.sums[T] += p;
                        counts[T] += 1;
                    }
                    squares += (p - x[T]) * (p - x[T]);
                }
            }
        }
        // One entry per finished reference keeps the errors in step with the reference positions,
        // even when nothing could be compared.
        out.errors.push_back(k >= m && squares > 0 ? std::sqrt(squares) : kMissingValue);
    }
    // Also runs after a stop, so the marks and raw totals of a partial pass are turned into
    // missing values and means as well.
    for (int i = 0; i < n; ++i) {
        if (out.sums[i] == kPredictionGapMark || counts[i] == 0)
            out.sums[i] = kMissingValue;
        else
            out.sums[i] /= counts[i];
    }
    return out;
}
