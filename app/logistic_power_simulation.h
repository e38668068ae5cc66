#pragma once
// Data sets of the logistic power simulation: a two-factor design with a
// 0/1 criterion, N cases of which a share i has factor A and half have
// factor B, and in each of the four cells a fixed number of cases (rate
// times half the cell's factor-A group) with criterion 1. A run builds
// 2000 data sets, fits each with the logistic regression, counts those in
// which the interaction A x B has a Wald p below 0.05 and reports the share.

#include <functional>
#include <string>

#include "numeric/progress_poll.h"
#include "numeric/series.h"

class TOutput;

struct LogisticPowerSettings {
    double n = 0;            // number of cases
    double share = 0;        // i: share of cases with A = 1
    double rateHighInt = 0;  // p_h_i: rate of criterion 1 where A = 1, B = 1
    double rateLowInt = 0;   // p_l_i: where A = 0, B = 1
    double rateHighCon = 0;  // p_h_c: where A = 1, B = 0
    double rateLowCon = 0;   // p_l_c: where A = 0, B = 0
};

// How many ones each factor gets and how many cases of each cell get the
// criterion 1 (whole numbers truncated toward zero).
struct LogisticPowerCounts {
    long onesA = 0, onesB = 0;
    long m11 = 0, m10 = 0, m01 = 0, m00 = 0;
};

struct LogisticPowerDataSet {
    Series a, b, ab, criterion;
};

// The interaction test of one fitted data set: true when A x B has a Wald
// p below 0.05.
using InteractionTest = std::function<bool(const LogisticPowerDataSet&)>;

class LogisticPowerSimulation {
public:
    static constexpr int kDataSets = 2000;

    static LogisticPowerCounts Counts(const LogisticPowerSettings& s);
    // The report's line for a run, "N=%.0f i = %f p_h_i=%f ...".
    static std::string RunLine(const LogisticPowerSettings& s);
    // One data set: both factors shuffled five times each with the random
    // source, their product, and the criterion set in index order.
    static void Build(const LogisticPowerSettings& s, LogisticPowerDataSet& set);
    // Writes the run line, builds and tests kDataSets data sets (letting
    // waiting messages through once per data set) and writes the share of
    // significant interactions as a warning-style line; returns the share.
    // poll, when given, is asked before each data set with the share of the
    // run done; when it asks to stop, no share is written and -1 returned.
    static double Run(const LogisticPowerSettings& s, TOutput& report, const InteractionTest& test,
                      const ProgressPoll& poll = {});

    // The logistic fit of the criterion on A, B and A x B (no report):
    // true when A x B has a Wald p below 0.05; false when no fit was made.
    static bool WaldInteractionSignificant(const LogisticPowerDataSet& set);
    // Command 11347: 27 runs, N = 4520, 4530, 4540, 4550, then 4600 to 5700
    // by 50, i = 0.16 and the rates 0.032, 0.04, 0.09, 0.05; progress with
    // Stop, after which the report says how many runs were made.
    static void RunAll(TOutput& report);
};
