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

PairMoments Moments(const Series& x, const Series& y)
{
    const std::size_t length = std::min(x.size(), y.size());
    const double* a = x.data();
    const double* b = y.data();
    double n = 0, sx = 0, sxx = 0, sy = 0, syy = 0, sxy = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const double u = a[i], v = b[i];
        if (IsMissing(u) || IsMissing(v))
            continue;
        n += 1;
        sx += u;
        sxx += u * u;
        sxy += u * v;
        sy += v;
        syy += v * v;
    }
    PairMoments m;
    m.n = n;
    if (n == 0)
        return m;
    m.meanX = sx / n;
    m.meanY = sy / n;
    double vx = 0, vy = 0;
    const double varianceX = RecordVariance(sx, sxx, n, vx);
    const double varianceY = RecordVariance(sy, syy, n, vy);
    m.sdX = std::sqrt(varianceX);
    m.sdY = std::sqrt(varianceY);
    if (m.sdX != 0 && m.sdY != 0) {
        const double sdXn = n > 2 ? std::sqrt((n - 1) * varianceX / n) : m.sdX;
        const double sdYn = n > 2 ? std::sqrt((n - 1) * varianceY / n) : m.sdY;
        m.r = (sxy - sy * sx / n) / n / (sdXn * sdYn);
    }
    return m;
}

PairMoments Describe(const Series& x)
{
    double n = 0, sx = 0, sxx = 0;
    for (double u : x) {
        if (IsMissing(u))
            continue;
        n += 1;
        sx += u;
        sxx += u * u;
    }
    PairMoments m;
    m.n = n;
    if (n == 0)
        return m;
    m.meanX = sx / n;
    double vx = 0;
    m.sdX = std::sqrt(RecordVariance(sx, sxx, n, vx));
    return m;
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
    std::vector<Series> predictors(kk);
    for (int i = 0; i < kk; ++i)
        read(predictors[i], record[i]);

    double table[kSide * kSide] = {};
    double sd[kSide] = {}, mean[kSide] = {}, count[kSide] = {};
    bool noPair = false;
    bool predictorConstant = false;
    for (int i = 0; i < kk; ++i) {
        const PairMoments own = Describe(predictors[i]);
        table[i * kSide + i] = 1;
        sd[i] = own.sdX;
        mean[i] = own.meanX;
        count[i] = own.n;
        predictorConstant = predictorConstant || (own.n > 0 && own.sdX == 0);
        for (int j = i + 1; j < kk; ++j) {
            const PairMoments m = Moments(predictors[i], predictors[j]);
            table[i * kSide + j] = m.r;
            count[i] = m.n;
            noPair = noPair || m.n == 0;
        }
        const PairMoments withCriterion = Moments(predictors[i], criterion);
        table[i * kSide + kk] = withCriterion.r;
        sd[kk] = withCriterion.sdY;
        mean[kk] = withCriterion.meanY;
        count[kk] = withCriterion.n;
        noPair = noPair || withCriterion.n == 0;
    }
    ScriptDataSet(2).clear();
    gScriptScratchA = kk > 0 ? predictors[kk - 1] : Series();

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
    std::vector<long> columns;
    std::vector<double> weights;
    for (int j = 0; j < RegressionRecord::kPredictors; ++j) {
        if (!(record[j] > 0))
            continue;
        columns.push_back(static_cast<long>(record[j]));
        weights.push_back(record[62 + j]);
    }
    for (long i = 0; i < rows; ++i) {
        if (conditionColumn > 0 && !(store.GetCell(i, conditionColumn - 1) == conditionValue))
            continue;
        double value = record[RegressionRecord::kIntercept];
        for (std::size_t j = 0; j < columns.size(); ++j) {
            const double x = columns[j] <= kMaxDataColumns ? store.GetCell(i, columns[j] - 1) : kMissingValue;
            if (IsMissing(x)) {
                value = kMissingValue;
                break;
            }
            value += x * weights[j];
        }
        values[i] = value;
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
