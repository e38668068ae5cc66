#include "script/commands/regression_core.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "numeric/distributions.h"
#include "numeric/kernels_regression_weights.h"
#include "numeric/missing_value.h"
#include "numeric/stat_record.h"
#include "script/ScriptRun.h"
#include "script/Syntax.h"
#include "script/script_data_sets.h"
#include "sheet/column_store.h"
#include "sheet/sheet_limits.h"

namespace {

constexpr int kSide = kCorrelationTableSide;
constexpr int kLargestPredictorCount = 15;
// 1 - R(i)^2 at or below this: the predictor is a combination of the others.
constexpr double kCollinear = 1e-12;

// Moments of the valid pairs of two series over their common length, with
// the statistics record's own formulas (variance over N for N <= 2, r only
// when both SDs are non-zero).
struct PairMoments {
    double n = 0;
    double meanX = 0, meanY = 0;
    double sdX = 0, sdY = 0;
    double r = kNotComputedCorrelation;
};

double RecordVariance(double sum, double sumSquares, double n, double& populationVariance)
{
    populationVariance = (sumSquares - sum * sum / n) / n;
    if (!(populationVariance >= 0))
        return 0;
    return n > 2 ? populationVariance * n / (n - 1) : populationVariance;
}

// Running sums of the valid pairs of two series.
struct PairSums {
    double n = 0, sx = 0, sxx = 0, sy = 0, syy = 0, sxy = 0;
};

PairMoments FromSums(const PairSums& s)
{
    PairMoments m;
    const double n = s.n;
    m.n = n;
    if (n == 0)
        return m;
    m.meanX = s.sx / n;
    m.meanY = s.sy / n;
    double vx = 0, vy = 0;
    const double varianceX = RecordVariance(s.sx, s.sxx, n, vx);
    const double varianceY = RecordVariance(s.sy, s.syy, n, vy);
    m.sdX = std::sqrt(varianceX);
    m.sdY = std::sqrt(varianceY);
    if (m.sdX != 0 && m.sdY != 0) {
        const double sdXn = n > 2 ? std::sqrt((n - 1) * varianceX / n) : m.sdX;
        const double sdYn = n > 2 ? std::sqrt((n - 1) * varianceY / n) : m.sdY;
        m.r = (s.sxy - s.sy * s.sx / n) / n / (sdXn * sdYn);
    }
    return m;
}

// The sums of many pairs of series in one pass over blocks of rows, so that
// every column is read from memory once rather than once per pair; within
// a pair the rows are summed in their order.
void SumPairs(const std::vector<const Series*>& x, const std::vector<const Series*>& y, std::vector<PairSums>& sums)
{
    constexpr std::size_t kBlock = 2048;
    sums.assign(x.size(), PairSums());
    std::size_t longest = 0;
    for (std::size_t p = 0; p < x.size(); ++p)
        longest = std::max(longest, std::min(x[p]->size(), y[p]->size()));
    for (std::size_t from = 0; from < longest; from += kBlock)
        for (std::size_t p = 0; p < x.size(); ++p) {
            const std::size_t to = std::min({from + kBlock, x[p]->size(), y[p]->size()});
            const double* a = x[p]->data();
            const double* b = y[p]->data();
            PairSums s = sums[p];
            for (std::size_t i = from; i < to; ++i) {
                const double u = a[i], v = b[i];
                if (IsMissing(u) || IsMissing(v))
                    continue;
                s.n += 1;
                s.sx += u;
                s.sxx += u * u;
                s.sxy += u * v;
                s.sy += v;
                s.syy += v * v;
            }
            sums[p] = s;
        }
}

bool AllFinite(const double* v, int n)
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
            predictors[i] = c >= 1 && c <= kMaxDataColumns ? &store.ColumnArray(c) : &kNone;
        } else {
            read(copies[i], record[i]);
            predictors[i] = &copies[i];
        }
    }

    double table[kSide * kSide] = {};
    double sd[kSide] = {}, mean[kSide] = {}, count[kSide] = {};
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
            tableComplete = tableComplete && table[i * kSide + j] != kNotComputedCorrelation;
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
    // explain completely is caught here.
    double Ri[kSide] = {};
    for (int i = 0; kk > 1 && i < kk; ++i) {
        double moved[kSide * kSide];
        double others[kSide] = {};
        CopyMatrix20(table, moved, i, kk);
        if (RegressionWeightsFromCorrelations(moved, others, kk))
            Ri[i] = others[kk - 1];
    }
    double weights[kSide] = {};
    bool collinear = !RegressionWeightsFromCorrelations(table, weights, C) || !AllFinite(weights, C);
    for (int i = 0; i < kk; ++i)
        collinear = collinear || !(1 - Ri[i] * Ri[i] > kCollinear);
    if (collinear) {
        outcome.reason = "predictors collinear";
        return outcome;
    }
    for (int i = 0; i < kSide; ++i)
        record[21 + i] = weights[i];
    const double R = weights[kk];
    record[RegressionRecord::kR] = R;

    // Standard errors with the residual degrees of freedom N - k - 1.
    const double residualDf = N - C;
    for (int i = 0; i < kk; ++i) {
        const double d = (1 - Ri[i] * Ri[i]) * residualDf;
        const double ratio = sd[kk] / sd[i];
        double se = RegressionRecord::kNoStandardError;
        if (d > 0 && ratio * (1 - R * R) / d >= 0)
            se = std::sqrt((1 - R * R) / d) * ratio;
        record[42 + i] = se;
        record[62 + i] = ratio * weights[i];
    }
    double intercept = mean[kk];
    for (int i = 0; i < kk; ++i)
        intercept -= record[62 + i] * mean[i];
    record[RegressionRecord::kIntercept] = intercept;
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

Series PredictionValues(ColumnStore& store, const RegressionRecord& record, bool computed, long conditionColumn,
                        double conditionValue)
{
    const long rows = store.GetNumRows();
    Series values(static_cast<std::size_t>(std::max(rows, 0L)), kMissingValue);
    if (!computed)
        return values;
    // The cells are read straight from the column arrays; a row beyond a
    // column's end reads as missing.
    static const Series kNone;
    const auto column = [&](long c) -> const Series& {
        return c >= 1 && c <= kMaxDataColumns ? store.ColumnArray(c) : kNone;
    };
    const auto cell = [](const Series& s, long i) {
        return i < static_cast<long>(s.size()) ? s[static_cast<std::size_t>(i)] : kMissingValue;
    };
    std::vector<const Series*> columns;
    std::vector<double> weights;
    for (int j = 0; j < RegressionRecord::kPredictors; ++j) {
        if (!(record[j] > 0))
            continue;
        columns.push_back(&column(static_cast<long>(record[j])));
        weights.push_back(record[62 + j]);
    }
    const Series& condition = column(conditionColumn);
    for (long i = 0; i < rows; ++i) {
        if (conditionColumn > 0 && !(cell(condition, i) == conditionValue))
            continue;
        double value = record[RegressionRecord::kIntercept];
        for (std::size_t j = 0; j < columns.size(); ++j) {
            const double x = cell(*columns[j], i);
            if (IsMissing(x)) {
                value = kMissingValue;
                break;
            }
            value += x * weights[j];
        }
        values[static_cast<std::size_t>(i)] = value;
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
            run.Writef("%s \tbeta%i=%lf \tb%i=%lf \tSEB = not computable \tT= not computable \tp = not computable\r\n",
                       name(record[s]).c_str(), s + 1, beta, s + 1, b);
            continue;
        }
        const double t = b / se;
        const double p = 2 * (1 - TDistributionCdf(t, outcome.nOut));
        run.Writef("%s \tbeta%i=%lf \tb%i=%lf \tSEB = %lf \tT= %lf \tp = %lf\r\n", name(record[s]).c_str(), s + 1, beta,
                   s + 1, b, se, t, p);
    }
    run.Write("\r\n");
    run.Writef("%s \tR=%lf\r\nIntercept=%lf", name(record[RegressionRecord::kCriterion]).c_str(),
               record[RegressionRecord::kR], record[RegressionRecord::kIntercept]);
}
