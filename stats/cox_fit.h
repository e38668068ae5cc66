#pragma once
// The Cox proportional-hazards fit: Newton iteration on the partial
// likelihood with Breslow's handling of tied event times, the model test
// against the null model, coefficients and hazard ratios with 95% limits,
// the baseline survivor function at the predictor means, predicted
// survival, the concordance index with a bootstrap spread, and the
// correlations of the prediction with the survival time. Writes its report
// blocks by the detail setting and returns a ModelFitResult.

#include <functional>
#include <string>
#include <vector>

#include "numeric/progress_poll.h"
#include "numeric/series.h"
#include "stats/model_fit_result.h"

class TOutput;

// n cases of k predictors. Rows are ordered by survival time, longest first;
// among equal times the censored rows come before the events.
struct CoxData {
    int n = 0;
    int k = 0;
    std::vector<double> x;  // n x k raw values, row by row
    Series status;          // 1 event, 0 censored
    Series time;
    std::vector<std::string> names;  // k
    std::vector<double> means, sds;  // k; the predictors are standardised with them
    std::vector<double> meanLows;    // k; what rounding left of the means
};

// Puts rows into the order CoxData needs: time descending, censored before
// events at equal times, otherwise as given (stable). Asks poll at 0% every
// few thousand rows (without one it serves messages); false when the poll
// asked to stop, the data then as they were.
bool OrderForCox(CoxData& data, const ProgressPoll& poll = {});
// The data of some predictors (0-based numbers, in that order).
CoxData CoxSubModel(const CoxData& data, const std::vector<int>& predictors);
// Mean and SD (divisor N) of every predictor column.
void DescribeCoxPredictors(CoxData& data);

enum class CoxFailure { kNone, kNoEvent, kConstantPredictor, kSingular, kNoConvergence, kDiverged, kNotFinite, kStopped };

struct CoxFitOptions {
    bool quiet = false;
    int detail = 0;          // 1, 0 or -1 (summary mode)
    bool extended = false;   // survival tables and c-index
    bool bootTest = false;   // a refit on a bootstrap sample: BootFitR from `test`
    const CoxData* test = nullptr;  // the data as read (raw values, the model's predictors)
    // Moved through the passes, tables and repetitions (0 to 100), every
    // few thousand rows; it pumps messages, and when it asks to stop the fit
    // ends with kStopped (an open report table closed, nothing more written).
    // Without it the fit pumps itself.
    ProgressPoll progress;
};

struct CoxFitOutcome {
    ModelFitResult result;
    CoxFailure failure = CoxFailure::kNone;
    int failedPredictor = -1;  // with kConstantPredictor and kSingular
    int passes = 0;
    double p = 0;               // of the model test
    bool significant = false;
    std::vector<double> b, se;  // on the data's scale
    std::vector<bool> mayBeInfinite;  // the last Newton step still exceeded 0.01 (standardised)
    std::vector<double> baselineTime, baselineSurvival;  // the baseline table, shortest time first
    double maxTime = 0, maxSurvival = 1;  // survival at the longest event time
    Series lp;                  // centred linear predictor per row
    Series predicted;           // predicted survival per row: maxSurvival ^ exp(lp)
    Series cIndex;              // repetition 0, then the bootstrap repetitions
    double rankR = kNotComputableR, rankN = 0;  // time ranks with prediction ranks
    double r = kNotComputableR, rN = 0;         // lp with time
    static constexpr double kNotComputableR = 9.99;
};

CoxFitOutcome CoxFit(const CoxData& data, TOutput* report, const CoxFitOptions& options);
// "not computable" reason of a failed fit, as in "Cox model not computable: %s."
std::string CoxFailureText(const CoxFitOutcome& fit, const CoxData& data);

// Concordance of predicted survival with survival time under the fit's pair
// rules, in O(n log n): risk orders rows by lp (higher lp, shorter predicted
// survival); weights count each row's copies (null: once each). Missing value
// when no pair counts.
double CoxConcordance(const Series& time, const Series& status, const Series& lp, const Series* weights);

// The same for many weightings of one fit: the rows are ordered by time and
// ranked by lp once. The series must outlive the object.
class CoxConcordancePairs {
public:
    CoxConcordancePairs(const Series& time, const Series& status, const Series& lp);
    double Concordance(const Series* weights) const;

private:
    const Series& time_;
    const Series& status_;
    std::vector<int> order_;  // rows by time, longest first
    std::vector<int> rank_;   // 1-based risk rank of each row
    int ranks_ = 0;
};
