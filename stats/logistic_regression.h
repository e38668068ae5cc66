#pragma once
// The logistic regression engine: a model of a 0/1 criterion on k
// predictors, fitted by maximum likelihood with damped (half) Newton steps
// on z-scored predictors, with its report: iteration history, likelihood
// ratio test, pseudo R squared, coefficients with Wald tests, odds ratios
// with 95% limits and the model test (the correlation of the predicted
// probabilities with the criterion).

#include <functional>
#include <string>
#include <vector>

#include "numeric/series.h"
#include "stats/model_fit_result.h"
#include "stats/sample_summary.h"

class TOutput;

// A data set: n cases of k predictors, the design row by row (column 0 is
// 1, column j the z-score of predictor j) and the criterion's indicators.
struct LogisticData {
    int n = 0;
    int k = 0;
    std::vector<double> design;  // n (k + 1) values
    Series zero, one;            // 1 where the criterion is 0 (respectively 1)
    std::vector<double> means, sds;  // per predictor as handed in, entry 0 unused
};

// kStopped: the caller asked the fit to end (Stop); the fit has no result.
enum class LogisticFailure { kNone, kSeparation, kZeroPivot, kNoConvergence, kConstantPredictor, kStopped };

struct LogisticFit {
    ModelFitResult result;
    LogisticFailure failure = LogisticFailure::kNone;
    int failedPredictor = 0;       // with kConstantPredictor
    std::vector<double> history;   // -2LL of each evaluation
    double p = kNotComputable;     // of the chi-square
    double mcFadden = kNotComputable, coxSnell = kNotComputable, nagelkerke = kNotComputable;
    // On the data's scale; intercept first. se[0] stays not computable.
    std::vector<double> b, se;
    std::vector<bool> signError;  // per predictor: its variance came out not positive and was negated
    double modelR = kNotComputable;  // not computable when the probabilities or the criterion do not vary
    double modelN = 0;
    Series predicted;
};

class LogisticRegression {
public:
    // Fits the model; the start of the intercept is ln(start odds). The
    // pass over the cases pumps messages every so many cases and, with
    // stop given, asks it there: a yes ends the fit with kStopped.
    static LogisticFit Fit(const LogisticData& data, double startOdds, const std::function<bool()>& stop = {});
    // The report of a fit (its failure, when it failed, as a warning).
    static void Report(TOutput& out, const LogisticFit& fit, int k);
    // Text of a failure for the report.
    static std::string FailureText(const LogisticFit& fit);
};

// The run driver: index 1 starts a data set of k predictors with the series
// as predictor 1, index j takes predictor j (the series is z-transformed in
// place; its mean and SD go to entry j of means and sds), index -1 takes the
// criterion and fits: with stepwise 0 the model of all predictors, with
// stepwise 1 the stepwise selection, with both flags the bootstrap of the
// selection over the given number of samples. A long fit or selection
// shows its progress with Stop; a stopped one writes no model and the
// report says so. Cases
// whose criterion is neither 0 nor 1 are left out, and the report says how
// many. Returns the model-test r
// (0 when there is none); -1 when the criterion lacks 0 or 1.
double LogisticRegressionRun(Series& series, int index, int k, double* means, double* sds, TOutput* report,
                             int stepwise, int bootstrap, int samples);

// The fit of the driver's last criterion stage (empty before the first).
const LogisticFit& LastLogisticFit();
