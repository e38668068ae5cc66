#include "script/commands/regression_core.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "numeric/distributions.h"
#include "numeric/kernels_regression_weights.h"
#include "numeric/magnitude_scale.h"
#include "numeric/missing_value.h"
#include "numeric/stat_record.h"
#include "script/ScriptRun.h"
#include "script/Syntax.h"
#include "script/script_data_sets.h"
#include "sheet/column_store.h"
#include "sheet/sheet_limits.h"
#include "stats/report_text.h"

namespace {

constexpr int kSide = kCorrelationTableSide;
constexpr int kLargestPredictorCount = 15;
// 1 - R(i)^2 at or below this: the predictor is a combination of the others.
constexpr double kCollinear = 1e-12;

using Wide = long double;

// Moments of the valid pairs of two series over their common length, with
// the statistics record's own rules (variance over N for N <= 2, r only
// when both SDs are non-zero), in extended precision: the weights of
// strongly correlated predictors need more digits of r than a double has.
struct PairMoments {
    double n = 0;
    Wide meanX = 0, meanY = 0;
    Wide sdX = 0, sdY = 0;
    Wide r = kNotComputedCorrelation;
};

// Sums of squares and cross products about the means of the valid pairs,
// and the sums of the deviations from the means as rounded.
struct PairSums {
    double n = 0;
    Wide meanX = 0, meanY = 0;
    Wide sxx = 0, syy = 0, sxy = 0;
    Wide dx = 0, dy = 0;
};

Wide RecordVariance(Wide squares, double n) { return n > 2 ? squares / (n - 1) : squares / n; }

PairMoments FromSums(const PairSums& s)
{
    PairMoments m;
    m.n = s.n;
    if (s.n == 0)
        return m;
    m.meanX = s.meanX;
    m.meanY = s.meanY;
    m.sdX = std::sqrt(RecordVariance(s.sxx, s.n));
    m.sdY = std::sqrt(RecordVariance(s.syy, s.n));
    // Rounding may carry r of an exact line a hair beyond 1.
    if (m.sdX != 0 && m.sdY != 0)
        m.r = std::clamp<Wide>(s.sxy / std::sqrt(s.sxx * s.syy), -1, 1);
    return m;
}

// Runs f(pair, from, to) over blocks of rows for all pairs, so that every
// column is read from memory once per pass rather than once per pair;
// within a pair the rows come in their order.
template <class F>
void ForEachBlock(const std::vector<const Series*>& x, const std::vector<const Series*>& y, F f)
{
    constexpr std::size_t kBlock = 2048;
    std::size_t longest = 0;
    for (std::size_t p = 0; p < x.size(); ++p)
        longest = std::max(longest, std::min(x[p]->size(), y[p]->size()));
    for (std::size_t from = 0; from < longest; from += kBlock)
        for (std::size_t p = 0; p < x.size(); ++p)
            f(p, from, std::min({from + kBlock, x[p]->size(), y[p]->size()}));
}

// The sums of many pairs of series in two passes, in extended precision:
// the means, then the sums about them. A series far from 0 (a baseline of
// 1e6 with a small variation) keeps its digits, and one whose valid values
// are all equal gets sums of exactly 0. A series paired with itself is
// summed once.
void SumPairs(const std::vector<const Series*>& x, const std::vector<const Series*>& y, std::vector<PairSums>& sums)
{
    struct Totals {
        Wide sx = 0, sy = 0;
        double firstX = 0, firstY = 0;
        bool xVaries = false, yVaries = false;
    };
    std::vector<Totals> totals(x.size());
    sums.assign(x.size(), PairSums());
    ForEachBlock(x, y, [&](std::size_t p, std::size_t from, std::size_t to) {
        const double* a = x[p]->data();
        const double* b = y[p]->data();
        Totals t = totals[p];
        double n = sums[p].n;
        for (std::size_t i = from; i < to; ++i) {
            const double u = a[i], v = b[i];
            if (IsMissing(u) || IsMissing(v))
                continue;
            if (n == 0) {
                t.firstX = u;
                t.firstY = v;
            }
            n += 1;
            t.sx += u;
            t.sy += v;
            t.xVaries |= u != t.firstX;
            t.yVaries |= v != t.firstY;
        }
        totals[p] = t;
        sums[p].n = n;
    });
    for (std::size_t p = 0; p < x.size(); ++p) {
        const Totals& t = totals[p];
        PairSums& s = sums[p];
        if (s.n == 0)
            continue;
        s.meanX = t.xVaries ? t.sx / s.n : t.firstX;
        s.meanY = t.yVaries ? t.sy / s.n : t.firstY;
    }
    ForEachBlock(x, y, [&](std::size_t p, std::size_t from, std::size_t to) {
        const double* a = x[p]->data();
        const double* b = y[p]->data();
        PairSums s = sums[p];
        if (a == b) {
            for (std::size_t i = from; i < to; ++i) {
                if (IsMissing(a[i]))
                    continue;
                const Wide dx = a[i] - s.meanX;
                s.dx += dx;
                s.sxx += dx * dx;
            }
            s.syy = s.sxy = s.sxx;
            s.dy = s.dx;
        } else {
            for (std::size_t i = from; i < to; ++i) {
                const double u = a[i], v = b[i];
                if (IsMissing(u) || IsMissing(v))
                    continue;
                const Wide dx = u - s.meanX, dy = v - s.meanY;
                s.dx += dx;
                s.dy += dy;
                s.sxx += dx * dx;
                s.syy += dy * dy;
                s.sxy += dx * dy;
            }
        }
        sums[p] = s;
    });
    // Even in extended precision a mean of values near 1e15 is off by up to
    // 1e-4, and sums of squares about it are off by N times its square: in
    // their tenth digit for a spread of 20, which the intercept, near
    // 1e15 times a slope, shows. The deviations' own sums take that out of
    // the means and the sums.
    for (PairSums& s : sums) {
        if (s.n == 0)
            continue;
        s.meanX += s.dx / s.n;
        s.meanY += s.dy / s.n;
        s.sxx -= s.dx * s.dx / s.n;
        s.syy -= s.dy * s.dy / s.n;
        s.sxy -= s.dx * s.dy / s.n;
    }
}

bool AllFinite(const Wide* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

}  // namespace

RegressionOutcome RegressMultiple(ColumnStore& store, RegressionRecord& record, int k, long conditionColumn,
                                  double conditionValue)
{
    RegressionOutcome outcome;
    const int kk = std::clamp(k, 0, kLargestPredictorCount);
    const int C = kk + 1;
    const auto read = [&](Series& into, double column) {
        into.clear();
        const long c = static_cast<long>(column);
        if (c >= 1 && c <= kMaxDataColumns)
            store.GetColumnByGroup(into, c, 1, 1, -1, conditionColumn, conditionValue);
    };

    // Every column is read once; the pairs are formed from these copies.
    Series& criterion = ScriptDataSet(1);
    read(criterion, record[RegressionRecord::kCriterion]);
    // Whole columns without a case selection are used where they lie;
    // otherwise each is copied once with its condition.
    static const Series kNone;
    const bool inPlace = conditionColumn <= 0 && !store.SelectionActive();
    if (inPlace)
        store.Commit();
    std::vector<Series> copies(inPlace ? 0 : kk);
    std::vector<const Series*> predictors(kk);
    for (int i = 0; i < kk; ++i) {
        const long c = static_cast<long>(record[i]);
        if (inPlace) {
            predictors[i] = c >= 1 && c <= kMaxDataColumns ? &std::as_const(store).ColumnArray(c) : &kNone;
        } else {
            read(copies[i], record[i]);
            predictors[i] = &copies[i];
        }
    }

    Wide table[kSide * kSide] = {};
    Wide sd[kSide] = {}, mean[kSide] = {};
    double count[kSide] = {};
    bool noPair = false;
    bool predictorConstant = false;
    // Every pair the table needs: predictor with predictor, predictor with
    // the criterion.
    std::vector<const Series*> xs, ys;
    for (int i = 0; i < kk; ++i) {
        // The predictor with itself: its valid values.
        xs.push_back(predictors[i]);
        ys.push_back(predictors[i]);
        for (int j = i + 1; j < kk; ++j) {
            xs.push_back(predictors[i]);
            ys.push_back(predictors[j]);
        }
        xs.push_back(predictors[i]);
        ys.push_back(&criterion);
    }
    std::vector<PairSums> sums;
    SumPairs(xs, ys, sums);
    std::size_t pair = 0;
    for (int i = 0; i < kk; ++i) {
        const PairMoments own = FromSums(sums[pair++]);
        table[i * kSide + i] = 1;
        sd[i] = own.sdX;
        mean[i] = own.meanX;
        count[i] = own.n;
        predictorConstant = predictorConstant || (own.n > 0 && own.sdX == 0);
        for (int j = i + 1; j < kk; ++j) {
            const PairMoments m = FromSums(sums[pair++]);
            table[i * kSide + j] = m.r;
            count[i] = m.n;
            noPair = noPair || m.n == 0;
        }
        const PairMoments withCriterion = FromSums(sums[pair++]);
        table[i * kSide + kk] = withCriterion.r;
        sd[kk] = withCriterion.sdY;
        mean[kk] = withCriterion.meanY;
        count[kk] = withCriterion.n;
        noPair = noPair || withCriterion.n == 0;
    }
    ScriptDataSet(2).clear();
    gScriptScratchA.clear();
    if (kk > 0) {
        if (inPlace)
            read(gScriptScratchA, record[kk - 1]);
        else
            gScriptScratchA = *predictors[kk - 1];
    }

    double N = 0;
    for (int i = 0; i < C; ++i)
        if (count[i] > 0 && (N == 0 || count[i] < N))
            N = count[i];
    outcome.nOut = static_cast<int>(N) - C;

    bool tableComplete = true;
    for (int i = 0; i < kk; ++i)
        for (int j = i; j <= kk; ++j)
            tableComplete = tableComplete && table[i * kSide + j] != static_cast<Wide>(kNotComputedCorrelation);
    if (kk == 0 || noPair || N == 0) {
        outcome.reason = "no valid pair";
        return outcome;
    }
    if (predictorConstant) {
        outcome.reason = "predictor without variance";
        return outcome;
    }
    if (sd[kk] == 0) {
        outcome.reason = "criterion without variance";
        return outcome;
    }
    if (!tableComplete) {
        outcome.reason = "no variance within the valid pairs";
        return outcome;
    }

    // R(i), each predictor's multiple correlation with the others; the
    // elimination clamps a vanishing pivot, so a predictor the others
    // explain completely is caught here. Where the core gives no R(i) (a
    // table of pairwise correlations that is no correlation matrix), that
    // predictor has no standard error.
    Wide Ri[kSide] = {};
    bool RiComputed[kSide] = {};
    for (int i = 0; i < kk; ++i) {
        RiComputed[i] = kk == 1;
        if (kk == 1)
            continue;
        Wide moved[kSide * kSide];
        Wide others[kSide] = {};
        CopyMatrix20(table, moved, i, kk);
        RiComputed[i] = RegressionWeightsFromCorrelations(moved, others, kk) == 1;
        if (RiComputed[i])
            Ri[i] = others[kk - 1];
    }
    Wide weights[kSide] = {};
    bool collinear = !RegressionWeightsFromCorrelations(table, weights, C) || !AllFinite(weights, C);
    for (int i = 0; i < kk; ++i)
        collinear = collinear || (RiComputed[i] && !(1 - Ri[i] * Ri[i] > kCollinear));
    if (collinear) {
        outcome.reason = "predictors collinear";
        return outcome;
    }
    for (int i = 0; i < kSide; ++i)
        record[21 + i] = static_cast<double>(weights[i]);
    const Wide R = weights[kk];
    record[RegressionRecord::kR] = static_cast<double>(R);

    // Standard errors with the residual degrees of freedom N - k - 1. A
    // criterion and predictors of far apart magnitudes (1e300 and 1e-300)
    // have a b and SE beyond the doubles, but not T.
    const Wide residualDf = N - C;
    Wide intercept = mean[kk];
    for (int i = 0; i < kk; ++i) {
        const Wide d = (1 - Ri[i] * Ri[i]) * residualDf;
        const Wide ratio = sd[kk] / sd[i];
        const Wide b = ratio * weights[i];
        double se = RegressionRecord::kNoStandardError;
        if (RiComputed[i] && d > 0 && ratio * (1 - R * R) / d >= 0) {
            const Wide wideSe = std::sqrt((1 - R * R) / d) * ratio;
            se = InDoubles(wideSe);
            outcome.t[static_cast<std::size_t>(i)] = static_cast<double>(b / wideSe);
        }
        record[42 + i] = se;
        record[62 + i] = InDoubles(b);
        outcome.weights[static_cast<std::size_t>(i)] = b;
        intercept -= b * mean[i];
    }
    record[RegressionRecord::kIntercept] = InDoubles(intercept);
    outcome.intercept = intercept;
    outcome.computed = true;
    return outcome;
}

RegressionOutcome Syntax::MultipleRegression(ColumnStore& store, RegressionRecord& record, int k, int& nOut,
                                             long conditionColumn, double conditionValue)
{
    RegressionOutcome outcome = RegressMultiple(store, record, k, conditionColumn, conditionValue);
    nOut = outcome.nOut;
    return outcome;
}

Series PredictionValues(ColumnStore& store, const RegressionRecord& record, const RegressionOutcome& outcome,
                        long conditionColumn, double conditionValue)
{
    const long rows = store.GetNumRows();
    Series values(static_cast<std::size_t>(std::max(rows, 0L)), kMissingValue);
    if (!outcome.computed)
        return values;
    // The cells are read straight from the column arrays; a row beyond a
    // column's end reads as missing.
    static const Series kNone;
    const auto column = [&](long c) -> const Series& {
        return c >= 1 && c <= kMaxDataColumns ? std::as_const(store).ColumnArray(c) : kNone;
    };
    const auto cell = [](const Series& s, long i) {
        return i < static_cast<long>(s.size()) ? s[static_cast<std::size_t>(i)] : kMissingValue;
    };
    std::vector<const Series*> columns;
    std::vector<double> weights;
    std::vector<long double> wideWeights;
    bool held = Computable(record[RegressionRecord::kIntercept]);
    for (int j = 0; j < RegressionRecord::kPredictors; ++j) {
        if (!(record[j] > 0))
            continue;
        columns.push_back(&column(static_cast<long>(record[j])));
        weights.push_back(record[62 + j]);
        wideWeights.push_back(outcome.weights[static_cast<std::size_t>(j)]);
        held = held && Computable(weights.back());
    }
    const Series& condition = column(conditionColumn);
    // A model whose b or intercept the doubles do not hold predicts in long
    // double; an ordinary one as the doubles round.
    const auto predicted = [&](long i, auto intercept, const auto& w) {
        auto value = intercept;
        for (std::size_t j = 0; j < columns.size(); ++j) {
            const double x = cell(*columns[j], i);
            if (IsMissing(x))
                return kMissingValue;
            value += x * w[j];
        }
        const double back = InDoubles(value);
        return Computable(back) ? back : kMissingValue;
    };
    for (long i = 0; i < rows; ++i) {
        if (conditionColumn > 0 && !(cell(condition, i) == conditionValue))
            continue;
        values[static_cast<std::size_t>(i)] = held ? predicted(i, record[RegressionRecord::kIntercept], weights)
                                                   : predicted(i, outcome.intercept, wideWeights);
    }
    return values;
}

void WriteRegressionLines(ScriptRun& run, const RegressionRecord& record, const RegressionOutcome& outcome,
                          int commandLine)
{
    ColumnStore& store = run.Store();
    const auto name = [&](double column) {
        std::string text;
        store.CopyColumnName(static_cast<long>(column), text);
        return text;
    };
    if (!outcome.computed) {
        run.Writef("Line %i: %s: not computable (%s)\r\n", commandLine, run.Keyword(), outcome.reason.c_str());
        return;
    }
    for (int s = 0; s < RegressionRecord::kPredictors; ++s) {
        if (!(record[s] > 0))
            continue;
        const double se = record.StandardError(s + 1);
        if (se == 0)
            continue;
        const double beta = record.Beta(s + 1);
        const double b = record.Weight(s + 1);
        if (se == RegressionRecord::kNoStandardError || outcome.nOut < 1) {
            run.Write(name(record[s]) + Format(" \tbeta%i=%lf \tb%i=", s + 1, beta, s + 1) + Number("%lf", b) +
                      " \tSEB = not computable \tT= not computable \tp = not computable\r\n");
            continue;
        }
        const double t = outcome.t[static_cast<std::size_t>(s)];
        const double p = 2 * (1 - TDistributionCdf(t, outcome.nOut));
        run.Write(name(record[s]) + Format(" \tbeta%i=%lf \tb%i=", s + 1, beta, s + 1) + Number("%lf", b) +
                  " \tSEB = " + Number("%lf", se) + Format(" \tT= %lf \tp = %lf\r\n", t, p));
    }
    run.Write("\r\n");
    run.Write(name(record[RegressionRecord::kCriterion]) + Format(" \tR=%lf\r\nIntercept=", record[RegressionRecord::kR]) +
              Number("%lf", record[RegressionRecord::kIntercept]));
}
