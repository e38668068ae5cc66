#pragma once
// Around the Cox fit: the full model and a forward selection with backward
// removal steps (entry at p <= 0.05, removal at p > 0.1, each likelihood-ratio
// chi-square against the model as it stands), the bootstrap refit of that
// selection and the bootstrap validation, which reports how optimistic the
// selected model's fit r is and how often each predictor was selected.

#include <functional>
#include <vector>

#include "stats/cox_fit.h"

class TOutput;

struct CoxSelectOutcome {
    ModelFitResult result;     // of the final model
    std::vector<int> selected;  // 0-based predictor numbers, in list order
    bool counted = false;       // a bootstrap refit whose full and final models are valid
    double optimism = 0;        // final FitR - final BootFitR (bootstrap refit)
    bool stopped = false;       // the poll asked to stop: no final model
};

struct CoxRunSettings {
    bool stepwise = false;
    bool bootstrap = false;
    int samples = 0;
    int detail = 0;  // 1, 0 or -1 (summary mode)
    // Shows how far the full model's fit, the selection's steps or the
    // bootstrap samples have come (0 to 100); it pumps messages, and asking
    // to stop ends the run with what it has and the stopped note.
    ProgressPoll progress;
};

// Selects on data. Without `test` the full model, the steps and the final
// model are reported (unless quiet); with `test` (the data as read) it is a
// quiet bootstrap refit whose final model also predicts the test data.
// poll, when given, is asked within the candidate fits and may stop the
// selection.
CoxSelectOutcome CoxModelSelect(const CoxData& data, TOutput* report, bool quiet, int detail, bool extended,
                                const CoxData* test, const ProgressPoll& poll = {});

// One bootstrap refit of the selection on rows drawn with replacement.
// poll, when given, is asked within its fits (stopped: the refit has no result).
CoxSelectOutcome CoxBootstrapSample(const CoxData& data, TOutput* report, int detail, const ProgressPoll& poll = {});

// The analysis of a prepared data set: the full model, or the selection,
// or the selection with its bootstrap validation. Returns the analysed
// model's FitR.
double CoxBootstrapValidation(const CoxData& data, const CoxRunSettings& settings, TOutput* report);

// Row indexes of the latest bootstrap draw; the next draw is drawn again while
// it correlates above 0.9 with it.
extern Series gCoxPreviousDraw;
