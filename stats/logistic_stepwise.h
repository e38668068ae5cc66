#pragma once
// Stepwise selection of the logistic model's predictors (forward entry by
// the likelihood-ratio chi-square with p at most 0.05, backward removal with
// p above 0.1, each against the -2LL of the model as it stands) and the
// bootstrap of that selection, which estimates how much the model-test
// correlation r is too optimistic.

#include <vector>

#include "numeric/progress_poll.h"
#include "stats/logistic_regression.h"

class TOutput;

struct StepwiseOutcome {
    LogisticFit fit;           // of the selected model
    std::vector<int> model;    // predictor numbers (1-based) in the order they entered
    double optimism = kNotComputable;  // with a test set: r minus the test set's r
    bool stopped = false;      // poll asked to stop: no model was selected
};

class LogisticStepwise {
public:
    // Selects on data. Unless quiet the steps and the final model's report
    // are written; the line of selected predictor numbers always is. With a
    // test set (the full data of a bootstrap) the final model also predicts
    // the test set's cases. poll, when given, is asked within the fits with
    // the share of the steps done; when it asks to stop, the steps written
    // stay, no model is selected and, without a test set, the report says
    // how many steps were done.
    static StepwiseOutcome Select(const LogisticData& data, TOutput* report, bool quiet, const LogisticData* test,
                                  const ProgressPoll& poll = {});
    // The data set of some predictors (1-based numbers), in that order.
    static LogisticData SubModel(const LogisticData& data, const std::vector<int>& predictors);
    // The selection on the full data, then on bootstrap samples until
    // `samples` of them gave an optimism (at most 10 samples draws), or
    // Stop (heard within every fit; a sample cut short is not counted);
    // writes the "Mean Optimism" line. Returns the model-test r of the full data
    // (0 when there is none).
    static double Bootstrap(const LogisticData& data, int samples, TOutput* report);
};
