#include "numeric/kernels_roc.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "numeric/kernel_progress.h"
#include "numeric/kernels_sorting.h"
#include "numeric/missing_value.h"
#include "numeric/roc_pair_sums.h"

namespace {

const char* const kProgressMessage = "ROC (Probability) ...";

// The pair sums with the progress's bar and Stop.
RocPairSums SumPairs(const std::vector<double>& neg1, const std::vector<double>& pos1,
                     const std::vector<double>& neg2, const std::vector<double>& pos2, bool two,
                     KernelProgress& progress)
{
    return SumRocPairs(neg1, pos1, neg2, pos2, two, [&progress](int percent) {
        progress.SetPosition(percent);
        return progress.StopPressed();
    });
}

// Area, and the variance terms of predictor a (and b for the covariance).
struct UTerms {
    double area[2] = {0, 0};
    double w[3] = {0, 0, 0};    // sum psi_a psi_b / (n0 n1) - A_a A_b
    double s10[3] = {0, 0, 0};  // same positive, other negative
    double s01[3] = {0, 0, 0};  // same negative, other positive
};

UTerms Terms(const RocPairSums& u, bool two)
{
    UTerms t;
    const double pairs = u.n0 * u.n1;
    const double sameNegTerms = pairs * (u.n0 - 1);
    const double samePosTerms = pairs * (u.n1 - 1);
    const int predictors = two ? 2 : 1;
    for (int p = 0; p < predictors; ++p)
        t.area[p] = (static_cast<double>(u.s[p]) / 2.0) / pairs;
    const int combos = two ? 3 : 1;
    for (int c = 0; c < combos; ++c) {
        const double ab = c == 2 ? t.area[0] * t.area[1] : t.area[c] * t.area[c];
        const double products = c == 2 ? static_cast<double>(u.cross) : static_cast<double>(u.q[c]);
        t.w[c] = (products / 4.0) / pairs - ab;
        t.s10[c] = (static_cast<double>(u.sameNeg[c]) / 4.0) / sameNegTerms - ab;
        t.s01[c] = (static_cast<double>(u.samePos[c]) / 4.0) / samePosTerms - ab;
    }
    return t;
}

double VarianceTerm(const UTerms& t, const RocPairSums& u, int c)
{
    return (t.w[c] + (u.n1 - 1) * t.s01[c] + (u.n0 - 1) * t.s10[c]) / ((u.n0 - 1) * (u.n1 - 1));
}

}  // namespace

double RocKernels::RocAuc(Series& state, Series& predictor, double& aucEmpirical, double& aucU, double& sd)
{
    const std::size_t n = std::min(state.size(), predictor.size());
    // The curve is built in pieces between which Stop is heard; stopped there,
    // no area is computed and state and predictor stay as they were.
    KernelProgress progress(nullptr, kProgressMessage, KernelProgress::Buttons::kStop);
    const auto stopped = [&progress] {
        progress.SetPosition(0);
        return progress.StopPressed();
    };
    const auto stoppedInCurve = [&] {
        aucEmpirical = aucU = sd = kMissingValue;
        return kMissingValue;
    };
    const auto st = [&state](std::size_t i) { return StorableValue(state[i]); };
    const auto pr = [&predictor](std::size_t i) { return StorableValue(predictor[i]); };

    // Curve: one point per distinct predictor value v, the cases above
    // v - 1e-12 classified positive. Counting over the sorted values of each
    // state gives the counts of a full classification; as v rises the count
    // at or below v - 1e-12 only grows, so one walk along each state's
    // values finds them all.
    // Each vector is made at its size at once: at a million rows the memory
    // first touched is a good part of the time.
    std::size_t ofPositives = 0, ofNegatives = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (IsMissing(st(i)) || IsMissing(pr(i)))
            continue;
        ofPositives += st(i) > 0.9;
        ofNegatives += st(i) < 0.1;
    }
    std::vector<double> positives, negatives, thresholds(n);
    positives.reserve(ofPositives);
    negatives.reserve(ofNegatives);
    for (std::size_t i = 0; i < n; ++i)
        thresholds[i] = pr(i);
    if (stopped())
        return stoppedInCurve();
    for (std::size_t i = 0; i < n; ++i) {
        if (IsMissing(st(i)) || IsMissing(pr(i)))
            continue;
        if (st(i) > 0.9)
            positives.push_back(pr(i));
        else if (st(i) < 0.1)
            negatives.push_back(pr(i));
    }
    if (stopped())
        return stoppedInCurve();
    std::sort(positives.begin(), positives.end());
    if (stopped())
        return stoppedInCurve();
    std::sort(negatives.begin(), negatives.end());
    const ProgressPoll poll = [&stopped](int) { return stopped(); };
    if (stopped() || !SortingKernels::Sort(thresholds, 1, poll))
        return stoppedInCurve();
    thresholds.erase(std::unique(thresholds.begin(), thresholds.end()), thresholds.end());
    // The values of v at or below t, walked on from where the last t left off
    // (t never falls: the thresholds ascend and hold no NaN).
    auto above = [](const std::vector<double>& v, std::size_t& atOrBelow, double t) {
        while (atOrBelow < v.size() && !(t < v[atOrBelow]))
            ++atOrBelow;
        return static_cast<double>(v.size() - atOrBelow);
    };
    std::size_t positivesBelow = 0, negativesBelow = 0;
    Series xs{0.0}, ys{0.0};  // the curve starts at (0, 0)
    xs.reserve(thresholds.size() + 1);
    ys.reserve(thresholds.size() + 1);
    constexpr std::size_t kThresholdsBetweenPolls = 1 << 14;
    for (std::size_t k = 0; k < thresholds.size(); ++k) {
        if (k % kThresholdsBetweenPolls == 0 && stopped())
            return stoppedInCurve();
        const double t = thresholds[k] - 1e-12;
        const double tp = above(positives, positivesBelow, t), fn = static_cast<double>(positives.size()) - tp;
        const double fp = above(negatives, negativesBelow, t), tn = static_cast<double>(negatives.size()) - fp;
        const double sensitivity = tp == 0 ? 0.0 : tp / (tp + fn);
        const double specificity = tn == 0 ? 0.0 : tn / (tn + fp);
        ys.push_back(sensitivity);
        xs.push_back(1.0 - specificity);
    }
    if (stopped() || !SortingKernels::SortWithCompanions(xs, ys, ys, 1, poll))
        return stoppedInCurve();
    double area = 0.0;
    for (std::size_t k = 1; k < xs.size(); ++k)
        area += (xs[k] - xs[k - 1]) * (ys[k - 1] + ys[k]) / 2.0;

    // U statistic over the cases whose state is exactly 0 or 1 and whose
    // predictor is a value.
    std::vector<double> neg, pos;
    for (std::size_t i = 0; i < n; ++i) {
        if (IsMissing(pr(i)))
            continue;
        if (st(i) == 0.0)
            neg.push_back(pr(i));
        else if (st(i) == 1.0)
            pos.push_back(pr(i));
    }
    state = std::move(xs);
    predictor = std::move(ys);
    if (neg.size() < 2 || pos.size() < 2) {
        aucEmpirical = aucU = sd = kMissingValue;
        return kMissingValue;
    }
    const RocPairSums u = SumPairs(neg, pos, neg, pos, false, progress);
    aucEmpirical = area;
    if (u.stopped) {
        aucU = sd = kMissingValue;
        return area;
    }
    const UTerms t = Terms(u, false);
    aucU = t.area[0];
    sd = StorableValue(std::sqrt(VarianceTerm(t, u, 0)));
    return area;
}

int RocKernels::RocCompare(const Series& state, const Series& predictor1, const Series& predictor2, double& auc1,
                           double& auc2, double& sd1, double& sd2, double& covariance)
{
    const std::size_t n = std::min({state.size(), predictor1.size(), predictor2.size()});
    std::vector<double> neg1, neg2, pos1, pos2;
    for (std::size_t i = 0; i < n; ++i) {
        const double s = StorableValue(state[i]);
        const double a = StorableValue(predictor1[i]), b = StorableValue(predictor2[i]);
        if (IsMissing(a) || IsMissing(b))
            continue;
        if (s == 0.0) {
            neg1.push_back(a);
            neg2.push_back(b);
        } else if (s == 1.0) {
            pos1.push_back(a);
            pos2.push_back(b);
        }
    }
    if (neg1.size() < 2 || pos1.size() < 2) {
        auc1 = auc2 = sd1 = sd2 = covariance = kMissingValue;
        return 0;
    }
    KernelProgress progress(nullptr, kProgressMessage, KernelProgress::Buttons::kStop);
    const RocPairSums u = SumPairs(neg1, pos1, neg2, pos2, true, progress);
    if (u.stopped) {
        auc1 = auc2 = sd1 = sd2 = covariance = kMissingValue;
        return 0;
    }
    const UTerms t = Terms(u, true);
    auc1 = t.area[0];
    auc2 = t.area[1];
    sd1 = StorableValue(std::sqrt(VarianceTerm(t, u, 0)));
    sd2 = StorableValue(std::sqrt(VarianceTerm(t, u, 1)));
    covariance = StorableValue(VarianceTerm(t, u, 2));
    return 0;
}
