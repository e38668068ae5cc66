/*
 * Fits a proportional hazards (Cox) model by damped Newton steps on the partial likelihood,
 * treating events with one time as a block, and derives baseline survival, c-index and
 * correlations from it. The fit reads rows longest time first, so the rows already passed are the
 * risk set and running sums replace a search per event. OrderForCox and DescribeCoxPredictors must
 * therefore have run on the data before CoxFit; CoxSubModel keeps the order and the statistics, so
 * a sub-model needs neither again. Long loops ask the poll, and a stop or a failure comes back as
 * a code in the outcome, which callers must check before using its numbers.
 */
#include "stats/cox_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "numeric/TOutput.h"
#include "numeric/distributions.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_resampling.h"
#include "numeric/kernels_sorting.h"
#include "numeric/magnitude_scale.h"
#include "numeric/mean_deviation.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "numeric/pumped_step.h"
#include "numeric/text_functions.h"
#include "stats/report_text.h"

namespace {

constexpr int kPassLimit = 9999;
constexpr int kFullStepPass = 20;  // the step factor reaches 1 here; convergence is tested from then on
// Largest change of -2 log likelihood between two passes that counts as converged.
constexpr double kConverged = 1e-4;
// The iteration is given up once -2 log likelihood lies this far above that of the null model.
constexpr double kDivergence = 10;
// A pivot below this share of its own diagonal element before the elimination marks a predictor as
// dependent on the ones before it.
constexpr double kPivotShare = 1e-10;
// Measured on the standardised coefficients, so the limit means the same whatever unit a predictor
// has.
constexpr double kInfiniteStep = 0.01;
constexpr double kZOf95 = 1.96;
constexpr int kBootstrapRepetitions = 100;

// Tie codes: +2 opens a block of events with one time, +4 closes it.
bool Opens(int code) { return (code & 2) != 0; }
// Bit 1 is the event itself, so a lone event carries 1 + 2 + 4 = 7 and both opens and closes its
// block.
bool IsEvent(int code) { return (code & 1) != 0; }
bool Closes(int code) { return (code & 4) != 0; }

// Messages wait no longer than a few thousand rows of any loop over the
// rows. The loops that fill fresh memory touch it here first: at a million
// rows those page faults alone take tenths of a second, more on a busy
// machine, so the memory is reserved and filled row by row between polls.
constexpr int kRowsPerPump = 4096;

// Asks poll at percent, or serves messages where there is none; true to stop.
bool Polled(const ProgressPoll& poll, int percent)
{
    if (poll)
        return poll(percent);
    PumpMessages();
    return false;
}

// Adds the blocks of tied events to codes that hold 1 for an event, else 0.
void MarkTies(const CoxData& d, std::vector<int>& code)
{
    // Needs the rows in the order of OrderForCox, or tied events would not be adjacent. For times
    // 5, 3, 3, 2 with events 0, 1, 1, 1 the codes become 0, 3, 5, 7.
    const int n = d.n;
    for (int j = 0; j < n; ++j)
        if (code[j] == 1 && (j == 0 || code[j - 1] == 0 || d.time[j - 1] != d.time[j]))
            code[j] += 2;
    // The first loop has already added 2 to some events, so this one tests the event bit and not
    // the value 1.
    for (int j = n - 1; j >= 0; --j)
        if ((code[j] & 1) && (j == n - 1 || (code[j + 1] & 1) == 0 || d.time[j + 1] != d.time[j]))
            code[j] += 4;
}

// Hands the number of pairs used back through n. When no correlation can be formed the result is a
// marker value, so test it with Computed before using it as a number.
double Correlation(const Series& x, const Series& y, double& n)
{
    const StatRecord s = DescriptiveStatisticsKernels::Regress(x, y, -1, -1, 0, 0.0, 0, 0);
    n = s.n;
    return s.r;
}

bool Computed(double r) { return r != CoxFitOutcome::kNotComputableR; }

// Prints r with its sign turned: high risk goes with short survival, so a model that fits gives a
// negative r and the report shows it as positive agreement. The p value is taken from r as it
// came.
std::string RValue(const char* label, double r, double n)
{
    if (!Computed(r))
        return Format("%s\tnot computable\t%.0f\tnot computable\r\n", label, n);
    return Format("%s\t%lf\t%.0f\t%f\r\n", label, -r, n, CorrelationPValue(r, n));
}

// Dense ranks of v, ascending (equal values share a rank).
Series DenseRanks(const Series& v)
{
    std::vector<int> order(v.size());
    std::iota(order.begin(), order.end(), 0);
    RunPumpedStep(order.size(), [&] {
        std::stable_sort(order.begin(), order.end(), [&v](int a, int b) { return v[a] < v[b]; });
    });
    // Ranks start at 0 and leave no gaps: 7, 3, 7 gives 1, 0, 1.
    Series rank(v.size(), 0.0);
    double r = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && v[order[i]] != v[order[i - 1]])
            r += 1;
        rank[order[i]] = r;
    }
    return rank;
}

}  // namespace

bool OrderForCox(CoxData& data, const ProgressPoll& poll)
{
    const std::size_t n = static_cast<std::size_t>(data.n);
    const std::size_t k = static_cast<std::size_t>(data.k);
    // rows(begin, end) over [0, count) in blocks, the poll asked before each;
    // false once it asked to stop.
    const auto inBlocks = [&poll](std::size_t count, const auto& rows) {
        for (std::size_t begin = 0; begin < count; begin += kRowsPerPump) {
            if (Polled(poll, 0))
                return false;
            rows(begin, std::min(count, begin + kRowsPerPump));
        }
        return true;
    };
    // Longest time first, no event before an event at the same time, else
    // in row order: with events of 0 and 1, the rows without an event, then
    // those with one, each in row order, stably ordered by the time's
    // negative (a radix pass, a fraction of the comparison sort's time).
    // Other events, a time of NaN or one whose negative is the missing code
    // take the comparison sort.
    std::vector<std::uint32_t> byStatus;
    Series negative;
    byStatus.reserve(n);
    negative.reserve(n);
    // Two passes put the rows without an event ahead of those with one. A status other than 0 or 1
    // lands in neither pass, which leaves byStatus short and sends the data to the comparison
    // sort.
    for (double event : {0.0, 1.0})
        if (!inBlocks(n, [&](std::size_t begin, std::size_t end) {
                for (std::size_t i = begin; i < end; ++i)
                    if (data.status[i] == event) {
                        byStatus.push_back(static_cast<std::uint32_t>(i));
                        negative.push_back(-data.time[i]);
                    }
            }))
            return false;
    // Holds positions in byStatus, not row numbers. Times 2, 5, 5 with events 1, 1, 0 give
    // byStatus 2, 0, 1 and negatives -5, -2, -5, hence byTime 0, 2, 1 and the rows 2, 1, 0: the
    // censored 5, the event at 5, then the 2.
    std::vector<std::uint32_t> byTime;
    bool ordered = byStatus.size() == n;
    if (ordered) {
        // The sort's scratch may grow first: Stop is passed on to the step.
        const bool unstopped = RunStoppableStep(
            n,
            [&](const ProgressPoll& asked) {
                ordered = SortingKernels::StableAscendingOrder(negative, byTime, asked) && byTime.size() == n;
            },
            [&] { return poll && poll(0); });
        if (!unstopped || Polled(poll, 0))
            return false;
    }
    if (!ordered) {
        // With byStatus as the identity, byTime holds row numbers directly and the copying below
        // can look both paths up in the same way.
        byStatus.resize(n);
        std::iota(byStatus.begin(), byStatus.end(), 0);
        byTime = byStatus;
        RunPumpedStep(n, [&] {
            std::stable_sort(byTime.begin(), byTime.end(), [&data](std::uint32_t a, std::uint32_t b) {
                if (data.time[a] != data.time[b])
                    return data.time[a] > data.time[b];
                return data.status[a] < data.status[b];
            });
        });
    }
    // The rows in that order, into fresh columns that replace the data's
    // once all are there. The columns grow block by block within the room
    // reserved for them.
    Series time, status;
    std::vector<double> x;
    time.reserve(n);
    status.reserve(n);
    x.reserve(n * k);
    if (!inBlocks(n, [&](std::size_t begin, std::size_t end) {
            time.resize(end);
            status.resize(end);
            x.resize(end * k);
            for (std::size_t i = begin; i < end; ++i) {
                const std::size_t from = byStatus[byTime[i]];
                time[i] = data.time[from];
                status[i] = data.status[from];
                std::copy_n(data.x.begin() + static_cast<std::ptrdiff_t>(from * k), k,
                            x.begin() + static_cast<std::ptrdiff_t>(i * k));
            }
        }))
        return false;
    // Swapping last means that a stop during any earlier step leaves the data in its old order,
    // not half sorted.
    data.time.swap(time);
    data.status.swap(status);
    data.x.swap(x);
    return true;
}

// Takes the columns in the order given by predictors, whose entries are 0-based columns of data.
// The rows stay as they are, so means and deviations are copied instead of computed again; they
// must already be filled in data.
CoxData CoxSubModel(const CoxData& data, const std::vector<int>& predictors)
{
    CoxData sub;
    sub.n = data.n;
    sub.k = static_cast<int>(predictors.size());
    sub.status = data.status;
    sub.time = data.time;
    sub.x.resize(static_cast<std::size_t>(sub.n) * sub.k);
    for (int i = 0; i < sub.n; ++i)
        for (int j = 0; j < sub.k; ++j)
            sub.x[static_cast<std::size_t>(i) * sub.k + j] =
                data.x[static_cast<std::size_t>(i) * data.k + predictors[j]];
    // Names may be fewer than the columns and are then left empty, while means, meanLows and sds
    // are read without such a check.
    for (int p : predictors) {
        sub.names.push_back(p < static_cast<int>(data.names.size()) ? data.names[p] : std::string());
        sub.means.push_back(data.means[p]);
        sub.meanLows.push_back(data.meanLows[p]);
        sub.sds.push_back(data.sds[p]);
    }
    return sub;
}

// Fills the mean and the standard deviation (divisor n, not n - 1) of each predictor, which CoxFit
// uses to standardise. Without rows they stay 0, and CoxFit then reports the first predictor as
// constant.
void DescribeCoxPredictors(CoxData& data)
{
    data.means.assign(static_cast<std::size_t>(data.k), 0.0);
    data.meanLows.assign(static_cast<std::size_t>(data.k), 0.0);
    data.sds.assign(static_cast<std::size_t>(data.k), 0.0);
    if (data.n == 0)
        return;
    const auto at = [&data](int i, int j) { return data.x[static_cast<std::size_t>(i) * data.k + j]; };
    for (int j = 0; j < data.k; ++j) {
        // A column near the ends of the doubles is summed in units of a
        // power of two, in which neither its sum nor its squares leave them.
        double largest = 0;
        for (int i = 0; i < data.n; ++i)
            largest = std::max(largest, std::fabs(at(i, j)));
        // With an exponent of 0 the values are taken as they are; otherwise they are divided by
        // 2^e, which changes only the exponent, and the results are multiplied back.
        const int e = MagnitudeScale(largest);
        const auto scaled = [e](double v) { return e == 0 ? v : std::ldexp(v, -e); };
        const HeldMoments moments = HeldMomentsOf([&](auto take) {
            for (int i = 0; i < data.n; ++i)
                take(scaled(at(i, j)));
        });
        data.means[j] = ScaledBack(moments.mean.high, e);
        // The part of the mean that did not fit into one double. CoxFit subtracts both parts, so a
        // column of large values with a small spread keeps its deviations.
        data.meanLows[j] = std::ldexp(moments.mean.low, e);
        // Rounding can leave the sum of squares slightly below 0, which would turn the root into
        // NaN.
        data.sds[j] = ScaledBack(std::sqrt(std::max(moments.squares, 0.0) / data.n), e);
    }
}

// Does the sorting once, so that Concordance can be called repeatedly with other weights at the
// cost of one pass over the rows.
CoxConcordancePairs::CoxConcordancePairs(const Series& time, const Series& status, const Series& lp)
    : time_(time), status_(status)
{
    const int n = static_cast<int>(time.size());
    // Risk ranks: 1-based positions of the distinct lp values, ascending.
    const Series rank = DenseRanks(lp);
    rank_.resize(rank.size());
    for (std::size_t i = 0; i < rank.size(); ++i) {
        // Ranks start at 1 because the tree in Concordance cannot hold an index 0: its lowest set
        // bit is 0 and the loop would not advance.
        rank_[i] = static_cast<int>(rank[i]) + 1;
        ranks_ = std::max(ranks_, rank_[i]);
    }
    order_.resize(static_cast<std::size_t>(n));
    std::iota(order_.begin(), order_.end(), 0);
    RunPumpedStep(order_.size(),
                  [&] { std::sort(order_.begin(), order_.end(), [&time](int a, int b) { return time[a] > time[b]; }); });
}

// Share of usable pairs in which the row that lived longer has the lower risk, ties in risk
// counting one half. Walks from the longest time down and keeps the weight of the rows known to
// outlive the current time in a Fenwick tree over the risk ranks, so a row costs the logarithm of
// the ranks instead of a scan. Weights count copies of a row; nullptr means one each.
double CoxConcordancePairs::Concordance(const Series* weights) const
{
    const int n = static_cast<int>(order_.size());
    const Series& time = time_;
    const Series& status = status_;
    const std::vector<int>& order = order_;
    const int ranks = ranks_;
    std::vector<double> tree(static_cast<std::size_t>(ranks) + 1, 0.0);
    // Each slot sums a stretch of ranks as long as its lowest set bit. With 8 ranks, adding at
    // rank 5 touches slots 5, 6 and 8.
    auto add = [&tree, ranks](int at, double w) {
        for (int i = at; i <= ranks; i += i & -i)
            tree[i] += w;
    };
    // The sum up to rank 7 reads slots 7, 6 and 4, that is rank 7, ranks 5 to 6 and ranks 1 to 4.
    auto below = [&tree](int at) {  // weight at ranks 1..at
        double s = 0;
        for (int i = at; i > 0; i -= i & -i)
            s += tree[i];
        return s;
    };
    double counted = 0, concordant = 0, inTree = 0;
    auto weight = [weights](int i) { return weights ? (*weights)[i] : 1.0; };
    for (int g = 0; g < n;) {
        int end = g;
        while (end < n && time[order[end]] == time[order[g]])
            ++end;
        // Censored rows at this time outlive its events; rows of later times too.
        for (int i = g; i < end; ++i)
            if (!(status[order[i]] > 0) && weight(order[i]) != 0) {
                add(rank_[order[i]], weight(order[i]));
                inTree += weight(order[i]);
            }
        // Events are compared before any event of this time enters the tree, so two events at the
        // same time form no pair, nor do copies of one row in a weighted sample.
        for (int i = g; i < end; ++i) {
            const int row = order[i];
            const double w = weight(row);
            if (!(status[row] > 0) || w == 0)
                continue;
            const int at = rank_[row];
            const double lower = below(at - 1), same = below(at) - lower;
            // For times 5 and 3, both events, with lp 0.2 and 0.9 the ranks are 1 and 2. The row
            // at 5 meets an empty tree; the row at 3 finds weight 1 in it, all at a lower rank, so
            // counted and concordant are both 1 and the index is 1.
            counted += w * inTree;
            concordant += w * (lower + 0.5 * same);
        }
        for (int i = g; i < end; ++i)
            if (status[order[i]] > 0 && weight(order[i]) != 0) {
                add(rank_[order[i]], weight(order[i]));
                inTree += weight(order[i]);
            }
        g = end;
    }
    // Without a usable pair, for example when no event is outlived by another row, the result is
    // the missing code, which callers must test for.
    return counted > 0 ? concordant / counted : kMissingValue;
}

double CoxConcordance(const Series& time, const Series& status, const Series& lp, const Series* weights)
{
    return CoxConcordancePairs(time, status, lp).Concordance(weights);
}

std::string CoxFailureText(const CoxFitOutcome& fit, const CoxData& data)
{
    // Falls back to the predictor's 1-based number when it has no name.
    auto name = [&data](int p) {
        return p >= 0 && p < static_cast<int>(data.names.size()) ? data.names[p] : std::to_string(p + 1);
    };
    switch (fit.failure) {
    case CoxFailure::kNoEvent:
        return "no event";
    case CoxFailure::kConstantPredictor:
        return "predictor " + name(fit.failedPredictor) + " is constant";
    case CoxFailure::kSingular:
        return "predictor " + name(fit.failedPredictor) + " depends on the others";
    case CoxFailure::kNoConvergence:
        return "no convergence in 9998 passes";
    case CoxFailure::kDiverged:
        return "the iteration diverged";
    case CoxFailure::kNotFinite:
        return "the likelihood is not finite";
    case CoxFailure::kStopped:
        return "stopped by the user";
    case CoxFailure::kNone:
        break;
    }
    return "";
}

// Rows must be ordered longest time first with censored rows ahead of events at the same time, and
// means, meanLows and sds must be filled. Iterates on standardised predictors, then turns
// coefficients and errors back into the units of the data. A null report works like quiet:
// everything is computed and nothing is written.
CoxFitOutcome CoxFit(const CoxData& data, TOutput* report, const CoxFitOptions& options)
{
    CoxFitOutcome fit;
    const int n = data.n, k = data.k;
    const bool quiet = options.quiet || report == nullptr;
    const int detail = options.detail;
    TOutput* out = quiet ? nullptr : report;
    // A detail of -1 leaves the survival tables and a one-line c-index, 0 leaves out the survival
    // tables, and other values write both groups.
    const bool fullBlocks = out && detail != -1;  // descriptive .. coefficients, model test
    const bool survivalBlocks = out && detail != 0;

    if (fullBlocks) {
        out->TableRow("", kTableOpen);
        out->TableRow("Descriptive Stats...\t \t \r\n", kTableHeader);
        out->TableRow("Variable\tAM\tSD\r\n", kTableHeader);
        for (int j = 0; j < k; ++j)
            out->TableRow(Format("%s\t%f\t%f\r\n", data.names[j].c_str(), data.means[j], data.sds[j]), kTableData);
        out->TableRow("", kTableClose);
    }
    auto fail = [&](CoxFailure why, int predictor) {
        fit.failure = why;
        fit.failedPredictor = predictor;
        fit.result = ModelFitResult{};
        if (out)
            out->AppendStyled(Format("Cox model not computable: %s.", CoxFailureText(fit, data).c_str()),
                              kReportWarning);
        return fit;
    };
    // The negated test also catches a deviation of NaN. Standardising divides by this value, so
    // the check has to come before it.
    for (int j = 0; j < k; ++j)
        if (!(data.sds[j] > 0)) {
            fit.failure = CoxFailure::kConstantPredictor;
            fit.failedPredictor = j;
            if (out)
                out->AppendStyled(Format("Invalid setting: predictor %s is constant. Sorry.", data.names[j].c_str()),
                                  kReportWarning);
            return fit;
        }

    // Maps done out of total onto the percent range from..to. Pass 10 of 20 in the range 0 to 40
    // gives 20. The range 0 to 40 belongs to the iteration, 40 to 60 to the baseline, 60 to 80 to
    // the predictions and 80 to 100 to the concordance.
    auto tick = [&options](long long done, long long total, int from, int to) {
        return Polled(options.progress, from + static_cast<int>((to - from) * done / std::max(total, 1LL)));
    };
    // Resets the result and closes a table still open in the report. Vectors already filled stay
    // in the outcome, so failure must be looked at first.
    auto stopped = [&] {
        fit.failure = CoxFailure::kStopped;
        fit.result = ModelFitResult{};
        if (out && out->TableOpen())
            out->TableRow("", kTableClose);
        return fit;
    };

    // Events, standardised predictors and the baseline's factors, polled as
    // the first pass is.
    std::vector<int> code;
    std::vector<double> z, a;
    code.reserve(static_cast<std::size_t>(n));
    z.reserve(static_cast<std::size_t>(n) * k);
    a.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (i % kRowsPerPump == 0 && tick(1, kFullStepPass, 0, 40))
            return stopped();
        // Any status above 0 counts as an event here and in the concordance.
        code.push_back(data.status[i] > 0 ? 1 : 0);
        for (int j = 0; j < k; ++j) {
            const std::size_t at = static_cast<std::size_t>(i) * k + j;
            // Values of both signs near the largest double are apart by
            // more than it: their difference is taken in halves.
            const double d = DeviationFrom(data.x[at], data.means[j], data.meanLows[j]);
            z.push_back(std::isfinite(d) ? d / data.sds[j] : (data.x[at] / 2 - data.means[j] / 2) / data.sds[j] * 2);
        }
        a.push_back(1);
    }
    MarkTies(data, code);

    if (fullBlocks) {
        out->TableRow("", kTableOpen);
        out->TableRow("Iteration History...\t \r\n", kTableHeader);
    }
    // Without an event the likelihood has no terms and there is nothing to maximise.
    if (std::none_of(code.begin(), code.end(), [](int c) { return IsEvent(c); }))
        return fail(CoxFailure::kNoEvent, -1);

    const int w1 = k + 1;
    std::vector<double> b(static_cast<std::size_t>(k), 0.0);
    // Each row of system holds the k entries of the information matrix followed by the gradient,
    // hence the width k + 1. lastStep outlives the loop for the check on infinite coefficients.
    std::vector<double> system(static_cast<std::size_t>(k) * w1), s1(static_cast<std::size_t>(k)),
        s2(static_cast<std::size_t>(k) * k), r(static_cast<std::size_t>(k)), diagonal(static_cast<std::size_t>(k)),
        lastStep(static_cast<std::size_t>(k), 0.0);
    // 1e30 marks that no pass has finished yet; the first pass runs with b at 0 and so yields the
    // null model's likelihood.
    double s = 0, previous = 1e30, null2LL = 0, model2LL = 0;
    for (int pass = 1;; ++pass) {
        // Tested before the pass starts, so 9998 passes are completed at most, the number the
        // failure text names.
        if (pass >= kPassLimit)
            return fail(CoxFailure::kNoConvergence, -1);
        // null2LL is still 0 in the first pass, which keeps the test from comparing the 1e30
        // marker.
        if (null2LL > 0 && previous - null2LL > kDivergence)
            return fail(CoxFailure::kDiverged, -1);
        const int passPercent = std::min(pass, kFullStepPass);
        if (tick(passPercent, kFullStepPass, 0, 40))
            return stopped();
        std::fill(system.begin(), system.end(), 0.0);
        std::fill(s1.begin(), s1.end(), 0.0);
        std::fill(s2.begin(), s2.end(), 0.0);
        double s0 = 0, ll = 0, d = 0;
        for (int j = 0; j < n; ++j) {
            // Asks at the end of a stretch of rows, since the start of the pass has just been
            // polled.
            if (j % kRowsPerPump == kRowsPerPump - 1 && tick(passPercent, kFullStepPass, 0, 40))
                return stopped();
            const double* zj = z.data() + static_cast<std::size_t>(j) * k;  // z is empty without predictors
            double eta = 0;
            for (int i = 0; i < k; ++i)
                eta += zj[i] * b[i];
            const double w = std::exp(eta);
            // Rows that do not close a block keep the factor 1 and leave the baseline unchanged.
            a[j] = 1;
            // s0, s1 and s2 are the sums of w, w z and w z z' over the rows so far, that is over
            // everyone still at risk at this row's time. They are not reset between blocks. Of s2
            // only the lower triangle is filled.
            s0 += w;
            for (int i = 0; i < k; ++i) {
                const double wz = w * zj[i];
                s1[i] += wz;
                double* row = &s2[static_cast<std::size_t>(i) * k];
                for (int l = 0; l <= i; ++l)
                    row[l] += wz * zj[l];
            }
            const int c = code[j];
            if (Opens(c)) {
                d = 0;
                std::fill(r.begin(), r.end(), 0.0);
            }
            if (IsEvent(c)) {
                d += 1;
                for (int i = 0; i < k; ++i)
                    r[i] += zj[i];
            }
            // Likelihood terms are added at the block's last row, when s0 holds all rows with this
            // time. The tied events thus share one risk set (Breslow's treatment of ties).
            if (Closes(c)) {
                double br = 0;
                for (int i = 0; i < k; ++i)
                    br += b[i] * r[i];
                ll += br - d * std::log(s0);
                for (int i = 0; i < k; ++i) {
                    // Gradient: the events' predictor sum less d times the weighted mean of the
                    // risk set.
                    system[static_cast<std::size_t>(i) * w1 + k] += r[i] - d * s1[i] / s0;
                    for (int l = 0; l <= i; ++l) {
                        // Weighted covariance of two predictors within the risk set, times the
                        // number of events. It is symmetric, so the value is mirrored into the
                        // upper triangle, which the elimination reads as well.
                        const double h = d * (s2[static_cast<std::size_t>(i) * k + l] / s0 - s1[i] * s1[l] / (s0 * s0));
                        system[static_cast<std::size_t>(i) * w1 + l] += h;
                        if (l != i)
                            system[static_cast<std::size_t>(l) * w1 + i] += h;
                    }
                }
                // Factor by which baseline survival falls at this time. With b at 0 and four rows
                // at risk, one event gives 1 - 1/4 = 0.75 and two tied events give exp(-2/4),
                // about 0.607. Every pass overwrites it, so the values of the last pass remain. A
                // single event in the first row is alone at risk and gives 0.
                a[j] = d == 1 ? std::pow(1 - w / s0, 1 / w) : std::exp(-d / s0);
            }
        }
        const double m2LL = -2 * ll;
        // Large coefficients can overflow exp, and the infinity or NaN reaches the likelihood;
        // going on would spoil the coefficients.
        if (!std::isfinite(m2LL))
            return fail(CoxFailure::kNotFinite, -1);
        if (previous == 1e30) {
            null2LL = m2LL;
            if (fullBlocks) {
                out->TableRow("-2 Log Likelihood\t\r\n", kTableHeader);
                out->TableRow(Format("Null Model\t%f\r\n", m2LL), kTableData);
            }
        }
        // Gauss-Jordan elimination without pivoting: the inverse and the Newton step.
        for (int i = 0; i < k; ++i)
            diagonal[i] = system[static_cast<std::size_t>(i) * w1 + i];
        // The inverse replaces the matrix in place while the last column becomes the Newton step.
        // With k = 1, the row 4 | 2 turns into 0.25 | 0.5: variance 0.25 and step 0.5.
        for (int i = 0; i < k; ++i) {
            double* rowI = &system[static_cast<std::size_t>(i) * w1];
            const double p = rowI[i];
            // The pivot is what remains of a predictor's information once the earlier ones are
            // taken out. The predictor reported is therefore the later one of a dependent set. The
            // negated comparison rejects NaN as well.
            if (!(std::fabs(p) > kPivotShare * std::fabs(diagonal[i])) || !std::isfinite(p))
                return fail(CoxFailure::kSingular, i);
            rowI[i] = 1;
            for (int c = 0; c < w1; ++c)
                rowI[c] /= p;
            for (int l = 0; l < k; ++l) {
                if (l == i)
                    continue;
                double* rowL = &system[static_cast<std::size_t>(l) * w1];
                const double f = rowL[i];
                rowL[i] = 0;
                for (int c = 0; c < w1; ++c)
                    rowL[c] -= f * rowI[c];
            }
        }
        // Steps are damped at first, 0.05 of the Newton step in pass 1 and about 0.5 in pass 10,
        // to keep a poor first direction from throwing the coefficients far off.
        s = std::min(1.0, s + 0.05);
        for (int i = 0; i < k; ++i) {
            lastStep[i] = s * system[static_cast<std::size_t>(i) * w1 + k];
            b[i] += lastStep[i];
        }
        fit.passes = pass;
        // m2LL belongs to the coefficients before the step just added, so the reported likelihood,
        // the inverse and the baseline factors are those of the point one step back. At
        // convergence that step is normally tiny.
        if (pass >= kFullStepPass && std::fabs(previous - m2LL) <= kConverged) {
            model2LL = m2LL;
            break;
        }
        previous = m2LL;
    }
    fit.result.NullMinus2LL = null2LL;
    fit.result.ModelMinus2LL = model2LL;
    // Likelihood ratio against the model without predictors, with one degree of freedom per
    // predictor.
    fit.result.ChiSquare = null2LL - model2LL;
    fit.result.Df = k;
    fit.p = ChiSquarePValue(fit.result.ChiSquare, k);
    fit.significant = ChiSquarePApprox(fit.result.ChiSquare, k) < 0.05;
    if (fullBlocks) {
        out->TableRow(Format("Converged\t%f\r\n", model2LL), kTableData);
        out->TableRow(Format("Chi Square\t%f\r\n", fit.result.ChiSquare), kTableData);
        out->TableRow(Format("df\t%.0f\r\n", static_cast<double>(k)), kTableData);
        out->TableRow(Format("p\t%f\r\n", fit.p), kTableData);
        out->TableRow("", kTableClose);
    }

    fit.b.resize(static_cast<std::size_t>(k));
    fit.se.resize(static_cast<std::size_t>(k));
    fit.mayBeInfinite.assign(static_cast<std::size_t>(k), false);
    for (int i = 0; i < k; ++i) {
        const double inverse = system[static_cast<std::size_t>(i) * w1 + i];
        // b is the effect of one standard deviation: 0.6 with a deviation of 2 becomes 0.3 per
        // unit of the predictor.
        fit.b[i] = b[i] / data.sds[i];
        // A negative diagonal element has no real root; the error is then NaN and runs on into the
        // p value and the limits.
        fit.se[i] = inverse >= 0 ? std::sqrt(inverse) / data.sds[i] : std::nan("");
        // The likelihood has settled while the coefficient still moves, as happens when a
        // predictor separates the events perfectly and the estimate drifts without end.
        fit.mayBeInfinite[i] = std::fabs(lastStep[i]) > kInfiniteStep;
    }
    if (fullBlocks) {
        out->TableRow("", kTableOpen);
        out->TableRow("Var\tCoeff.\tStdErr\tp\tLo95%\tHi95%\tHazard Ratio\tLo95%\tHi95%\r\n", kTableHeader);
        for (int i = 0; i < k; ++i) {
            // Limits are formed for the coefficient and then raised with exp, so those of the
            // hazard ratio are not symmetric. A coefficient of 0.5 with an error of 0.2 gives
            // 0.108 to 0.892, and a ratio of 1.649 with 1.114 to 2.440.
            const double bi = fit.b[i], se = fit.se[i];
            out->TableRow(data.names[i] + "\t" + Number("%f", bi) + "\t" + Number("%f", se) + "\t" +
                              Number("%f", NormalTwoSidedP(std::fabs(bi / se))) + "\t" +
                              Number("%f", bi - kZOf95 * se) + "\t" + Number("%f", bi + kZOf95 * se) + "\t" +
                              Number("%f", std::exp(bi)) + "\t" + Number("%f", std::exp(bi - kZOf95 * se)) + "\t" +
                              Number("%f", std::exp(bi + kZOf95 * se)) + "\r\n",
                          kTableData);
        }
        out->TableRow("", kTableClose);
    }
    if (out)
        for (int i = 0; i < k; ++i)
            if (fit.mayBeInfinite[i])
                out->AppendStyled(Format("Warning: coefficient of %s may be infinite.", data.names[i].c_str()),
                                  kReportWarning);

    // Baseline survivor function at the predictor means, shortest time first.
    if (survivalBlocks) {
        out->AppendText("\r\nBaseline Survivor Function (at predictor means)...\r\n\r\n");
        out->TableRow("", kTableOpen);
        out->TableRow("Time\tSurvival\r\n", kTableHeader);
    }
    double survival = 1;
    // Runs backwards because the rows are stored longest time first. Factors of 0.9 and 0.8 give
    // survival 0.9 and then 0.72.
    for (int j = n - 1; j >= 0; --j) {
        if (j % kRowsPerPump == 0 && tick(n - 1 - j, n, 40, 60))
            return stopped();
        survival *= a[j];
        // A block of tied events has its factor in one row, so each event time yields one point.
        // After the loop maxTime is the longest event time.
        if (a[j] < 1) {
            fit.baselineTime.push_back(data.time[j]);
            fit.baselineSurvival.push_back(survival);
            fit.maxTime = data.time[j];
            if (survivalBlocks)
                out->TableRow(Format("%f\t%f\r\n", data.time[j], survival), kTableData);
        }
    }
    fit.maxSurvival = survival;
    if (survivalBlocks)
        out->TableRow("", kTableClose);

    // Uses the standardised predictors, so an lp of 0 stands for a row at the predictor means, the
    // same point the baseline describes.
    fit.lp.assign(static_cast<std::size_t>(n), 0.0);
    for (int j = 0; j < n; ++j) {
        double eta = 0;
        for (int i = 0; i < k; ++i)
            eta += z[static_cast<std::size_t>(j) * k + i] * b[i];
        fit.lp[j] = eta;
    }
    bool modelTableOpen = false;
    if (options.extended) {
        if (survivalBlocks)
            out->AppendText(Format("\r\n\r\nMaximum Time: %f\t%f\r\n", fit.maxTime, fit.maxSurvival));
        // Rows run from the longest time down, so rank 0 is the longest survival. A change of
        // event status at one time also starts a new rank: times 5, 3, 3, 3 with events 0, 0, 1, 1
        // get 0, 1, 2, 2.
        Series timeRank(static_cast<std::size_t>(n), 0.0);
        for (int j = 1; j < n; ++j)
            timeRank[j] = timeRank[j - 1] +
                          ((data.time[j] != data.time[j - 1] || (data.status[j] > 0) != (data.status[j - 1] > 0)) ? 1 : 0);
        // Survival at the longest event time, the baseline raised to the hazard ratio. With a
        // baseline of 0.5 and twice the mean hazard the prediction is 0.5^2 = 0.25.
        fit.predicted.resize(static_cast<std::size_t>(n));
        for (int j = 0; j < n; ++j)
            fit.predicted[j] = std::pow(fit.maxSurvival, std::exp(fit.lp[j]));
        if (survivalBlocks) {
            out->TableRow("", kTableOpen);
            out->TableRow("Time\tStatus\tBasline\tPredicted Survival\r\n", kTableHeader);
            for (int j = 0; j < n; ++j) {
                if (j % kRowsPerPump == 0 && tick(j, n, 60, 80))
                    return stopped();
                out->TableRow(Format("%f\t%.0f\t%f\t%f\r\n", data.time[j], data.status[j] > 0 ? 1.0 : 0.0,
                                     fit.maxSurvival, fit.predicted[j]),
                              kTableData);
            }
            out->TableRow("", kTableClose);
        }
        // Concordance: predicted survival falls as lp rises, so lp orders the pairs.
        // The orders of the rows by time and by risk are the same in every repetition.
        if (tick(0, 1, 80, 100))
            return stopped();
        const CoxConcordancePairs pairs(data.time, data.status, fit.lp);
        if (tick(0, 1, 80, 100))
            return stopped();
        double c0 = 0;
        RunPumpedStep(static_cast<std::size_t>(n), [&] { c0 = pairs.Concordance(nullptr); });
        // Entry 0 is the index of the data itself; the repetitions follow it, and code below
        // relies on that position.
        fit.cIndex.push_back(c0);
        if (!options.bootTest) {
            Series rows(static_cast<std::size_t>(n)), drawn, counts(static_cast<std::size_t>(n));
            std::iota(rows.begin(), rows.end(), 0.0);
            for (int rep = 1; rep <= kBootstrapRepetitions; ++rep) {
                double c = 0;
                RunPumpedStep(static_cast<std::size_t>(n), [&] {
                    // Draws row numbers with replacement, and the number of times a row was drawn
                    // becomes its weight. The model is not fitted again, so the spread reflects
                    // the choice of rows at fixed coefficients.
                    ResamplingKernels::BootstrapSample(rows, drawn);
                    std::fill(counts.begin(), counts.end(), 0.0);
                    for (double d : drawn)
                        counts[static_cast<std::size_t>(d)] += 1;
                    c = pairs.Concordance(&counts);
                });
                fit.cIndex.push_back(c);
                if (tick(rep, kBootstrapRepetitions, 80, 100))
                    return stopped();
            }
        }
        const double c = fit.cIndex[0];
        if (fullBlocks) {
            out->TableRow("", kTableOpen);
            out->TableRow("Model Test\tValue\tN\tp-1-sided\r\n", kTableHeader);
            modelTableOpen = true;
            out->TableRow("c-index\t" + Number("%f", IsMissing(c) ? std::nan("") : c) + "\t \t \r\n", kTableData);
            if (!options.bootTest) {
                // The spread is taken over the whole list, the index of the data included, while
                // the limits are centred on that index and not on the mean of the repetitions.
                const StatRecord spread = DescriptiveStatisticsKernels::Describe(fit.cIndex, 1, -1, 0, 0);
                const double t = TQuantile(0.05, spread.n);
                out->TableRow(Format("SD(c-index)\t%f\t%.0f\t \r\n", spread.sdX, spread.n), kTableData);
                out->TableRow(Format("CI(c-index)\t%f\t%.0f\t \r\n", c + t * spread.sdX, spread.n), kTableData);
                out->TableRow(Format("CI(c-index)\t%f\t%.0f\t \r\n", c - t * spread.sdX, spread.n), kTableData);
            }
        }
        if (out && detail == -1) {
            std::string line = IsMissing(c) ? std::string("not computable") : Format("%f", c);
            ToDecimalComma(line);
            out->AppendText(line + (fit.significant ? "\t*\r\n" : "\t\r\n"));
        }
        // Ranks of the predicted survival: ascending survival is descending lp.
        Series negated(fit.lp);
        for (double& v : negated)
            v = -v;
        // Both rankings run in opposite directions when the model fits: a short time has a high
        // timeRank and a high risk a low rank. The correlation is then negative, and RValue turns
        // it.
        fit.rankR = Correlation(timeRank, DenseRanks(negated), fit.rankN);
        if (fullBlocks)
            out->TableRow(RValue("r(rank)", fit.rankR, fit.rankN), kTableData);
    }
    fit.r = Correlation(fit.lp, data.time, fit.rN);
    // Stored with the sign turned, so larger means a better fit; 0 stands in when no correlation
    // could be formed.
    fit.result.FitR = Computed(fit.r) ? -fit.r : 0;
    if (fullBlocks) {
        // The extended part may already have opened this table, and the row below then joins it.
        if (!modelTableOpen) {
            out->TableRow("", kTableOpen);
            out->TableRow("Model Test\tValue\tN\tp-1-sided\r\n", kTableHeader);
        }
        out->TableRow(RValue("r(prediction with survival time)", fit.r, fit.rN), kTableData);
        out->TableRow("", kTableClose);
    }
    if (options.bootTest && options.test) {
        if (fullBlocks)
            out->AppendText("\r\nModel-Test (boot)...\r\n");
        const CoxData& t = *options.test;
        // Scores the test rows with the coefficients in data units. The mean is not subtracted,
        // since a constant shift does not change a correlation. Columns are matched by position,
        // so the test data must list its predictors in the same order; its rows may come in any
        // order.
        Series score(static_cast<std::size_t>(t.n), 0.0);
        for (int j = 0; j < t.n; ++j)
            for (int i = 0; i < k && i < t.k; ++i)
                score[j] += t.x[static_cast<std::size_t>(j) * t.k + i] * fit.b[i];
        double nTest = 0;
        const double rTest = Correlation(score, t.time, nTest);
        fit.result.BootFitR = Computed(rTest) ? -rTest : 0;
    }
    return fit;
}
