#pragma once
// The script's own least-squares multiple regression: one criterion column
// of the sheet on up to 15 predictor columns, from the table of pairwise
// correlations. Callers and the core exchange the regression through one
// block of 100 doubles; the prediction column and the coefficient lines of
// the run text are written here once for every command that regresses.

#include <array>
#include <string>

#include "numeric/series.h"

class ColumnStore;
class ScriptRun;

// Slots: 0-19 predictor columns (0: none), 20 criterion column, 21-40 beta
// (21 + k holds a copy of R), 41 R, 42-61 SE of b (-9.9: none), 62-81 b,
// 99 intercept. Callers zero it before filling the inputs.
struct RegressionRecord {
    std::array<double, 100> slot{};

    static constexpr int kPredictors = 20;
    static constexpr int kCriterion = 20;
    static constexpr int kR = 41;
    static constexpr int kIntercept = 99;
    static constexpr double kNoStandardError = -9.9;

    double& operator[](int i) { return slot[i]; }
    double operator[](int i) const { return slot[i]; }
    // Predictor i counts from 1.
    double Beta(int i) const { return slot[20 + i]; }
    double StandardError(int i) const { return slot[41 + i]; }
    double Weight(int i) const { return slot[61 + i]; }
};

struct RegressionOutcome {
    bool computed = false;
    // Why not, when not computed ("no valid pair", ...).
    std::string reason;
    // The smallest non-zero case count minus the number of variables: the
    // degrees of freedom of the t tests.
    int nOut = 0;
    // Per predictor slot: T of b, and b and the intercept in long double.
    // A b or its SE may lie beyond the doubles (the record holds
    // kNotComputable) while T and the predictions are ordinary numbers.
    std::array<double, RegressionRecord::kPredictors> t{};
    std::array<long double, RegressionRecord::kPredictors> weights{};
    long double intercept = 0;
};

// Pairwise rules: each predictor's SD and mean over its valid values, each
// correlation over the valid pairs of its two columns, the criterion's SD and
// mean over its pairs with the last predictor, N the smallest non-zero count.
// With conditionColumn 1 or more every column is read only at the rows where
// that column equals conditionValue. Leaves the criterion in data set 1, data
// set 2 empty and the last predictor in gScriptScratchA.
RegressionOutcome RegressMultiple(ColumnStore& store, RegressionRecord& record, int k, long conditionColumn,
                                  double conditionValue);

// One value per sheet row: intercept + sum of b x over the predictor slots
// with a column; missing where one of those cells is missing, where the
// condition column differs, where the value lies beyond the doubles, and
// everywhere when nothing was computed.
Series PredictionValues(ColumnStore& store, const RegressionRecord& record, const RegressionOutcome& outcome,
                        long conditionColumn, double conditionValue);

// The coefficient lines of a regression (or the not-computable note naming
// commandLine), then the criterion line with R and the intercept.
void WriteRegressionLines(ScriptRun& run, const RegressionRecord& record, const RegressionOutcome& outcome,
                          int commandLine);
