/*
 * Estimates by simulation how often a logistic regression finds an interaction significant at
 * given case numbers and rates. Settings are turned into whole counts, each data set is built by
 * shuffling two 0/1 factors and marking criterion cases per cell, and a test callback judges it. A
 * run returns the share of positive verdicts, or -1 when its poll asks to stop. The full command
 * chains such runs over a list of sample sizes under one progress display.
 */
#include "app/logistic_power_simulation.h"

#include <cmath>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/message_pump.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "app/builtin_context.h"
#include "numeric/distributions.h"
#include "numeric/send_ctrl_end.h"
#include "numeric/text_functions.h"
#include "stats/logistic_regression.h"

LogisticPowerCounts LogisticPowerSimulation::Counts(const LogisticPowerSettings& s)
{
    LogisticPowerCounts c;
    // With n = 4520 and share 0.16 this is 723.2, so A gets 724 ones and B 2260. The cell counts
    // use the unrounded 723.2: a rate of 0.032 gives 11.57, cut to 11, and a low rate of 0.04
    // gives 75.9, cut to 75.
    const double withA = s.share * s.n;
    c.onesA = static_cast<long>(std::ceil(withA));
    c.onesB = static_cast<long>(std::ceil(s.n / 2));
    c.m11 = static_cast<long>(s.rateHighInt * withA / 2);
    c.m10 = static_cast<long>(s.rateHighCon * withA / 2);
    c.m01 = static_cast<long>(s.rateLowInt * (s.n - withA) / 2);
    c.m00 = static_cast<long>(s.rateLowCon * (s.n - withA) / 2);
    return c;
}

std::string LogisticPowerSimulation::RunLine(const LogisticPowerSettings& s)
{
    return Printf("N=%.0f i = %f p_h_i=%f p_l_i=%f p_h_c=%f p_l_c=%f", s.n, s.share, s.rateHighInt, s.rateLowInt,
                  s.rateHighCon, s.rateLowCon);
}

namespace {

// n zeros with ones in the first `ones` places.
void Ones(Series& v, long n, long ones)
{
    v.assign(static_cast<std::size_t>(n), 0.0);
    for (long k = 0; k < ones && k < n; ++k)
        v[static_cast<std::size_t>(k)] = 1;
}

// Sets the criterion of the first `count` cases of the cell (a, b) in index order.
void MarkCell(LogisticPowerDataSet& set, double a, double b, long count)
{
    // A cell with fewer cases than the count is marked completely and the rest of the count is
    // dropped.
    for (std::size_t k = 0; k < set.criterion.size() && count > 0; ++k)
        if (set.a[k] == a && set.b[k] == b) {
            set.criterion[k] = 1;
            --count;
        }
}

}  // namespace

void LogisticPowerSimulation::Build(const LogisticPowerSettings& s, LogisticPowerDataSet& set)
{
    const LogisticPowerCounts c = Counts(s);
    const long n = static_cast<long>(s.n);
    Ones(set.a, n, c.onesA);
    Ones(set.b, n, c.onesB);
    set.criterion.assign(static_cast<std::size_t>(n), 0.0);
    // The factors are shuffled independently, so the cell sizes vary between data sets while the
    // criterion counts stay fixed.
    for (int k = 0; k < 5; ++k)
        SortingKernels::Sort(set.a, 3);
    for (int k = 0; k < 5; ++k)
        SortingKernels::Sort(set.b, 3);
    // The product is taken row by row and so has to follow both shuffles.
    SeriesElementKernels::Multiply(set.a, set.b, set.ab);
    MarkCell(set, 1, 1, c.m11);
    MarkCell(set, 1, 0, c.m10);
    MarkCell(set, 0, 1, c.m01);
    MarkCell(set, 0, 0, c.m00);
}

double LogisticPowerSimulation::Run(const LogisticPowerSettings& s, TOutput& report, const InteractionTest& test,
                                    const ProgressPoll& poll)
{
    report.AppendStyled(RunLine(s), kReportSubheading);
    LogisticPowerDataSet set;
    long total = 0;
    for (int k = 0; k < kDataSets; ++k) {
        Build(s, set);
        if (poll) {
            // The percentage runs from 0 to 99, as 100 * 1999 / 2000 is cut to 99. On a stop the
            // run line already written stays in the report.
            if (poll(100 * k / kDataSets))
                return -1;
        } else {
            PumpMessages();
        }
        total += test(set) ? 1 : 0;
    }
    const double share = static_cast<double>(total) / kDataSets;
    report.AppendStyled(Printf("%f", share), kReportWarning);
    return share;
}

bool LogisticPowerSimulation::WaldInteractionSignificant(const LogisticPowerDataSet& set)
{
    // The run driver z-scores its predictors in place: it gets copies.
    Series a = set.a, b = set.b, ab = set.ab, criterion = set.criterion;
    double means[8] = {}, sds[4] = {};
    // The predictors go in one at a time as numbers 1 to 3; the call with -1 then hands over the
    // criterion and must come last.
    LogisticRegressionRun(a, 1, 3, means, sds, nullptr, 0, 0, 0);
    LogisticRegressionRun(b, 2, 3, means, sds, nullptr, 0, 0, 0);
    LogisticRegressionRun(ab, 3, 3, means, sds, nullptr, 0, 0, 0);
    if (LogisticRegressionRun(criterion, -1, 3, means, sds, nullptr, 0, 0, 0) < 0)
        return false;
    // Coefficient 3 belongs to A x B, the third predictor. The negated comparison also turns away
    // a standard error that is not a number.
    const LogisticFit& fit = LastLogisticFit();
    if (fit.failure != LogisticFailure::kNone || fit.b.size() < 4 || fit.se.size() < 4 || !(fit.se[3] > 0))
        return false;
    return NormalTwoSidedP(std::fabs(fit.b[3] / fit.se[3])) < 0.05;
}

void LogisticPowerSimulation::RunAll(TOutput& report)
{
    SendCtrlEnd(report);
    std::vector<double> sizes = {4520, 4530, 4540, 4550};
    for (double n = 4600; n <= 5700; n += 50)
        sizes.push_back(n);
    const long long runs = static_cast<long long>(sizes.size());
    // The command has no menu item or dialog: its progress names it, and a
    // stopped run's note stands under that title.
    RepetitionProgress progress(nullptr, "Logistic Power Simulation...", runs * kDataSets);
    for (long long r = 0; r < runs; ++r) {
        // Turns a run's percentage into data sets of the whole command: 50 percent of run index 2
        // is 4000 + 1000 = 5000 of 54000. The negation is needed because Continue says go on while
        // a poll's true says stop.
        const auto poll = [&progress, r](int percent) { return !progress.Continue(r * kDataSets + percent * kDataSets / 100); };
        // The rates are positional in the order of the struct: high and low with B = 1, then high
        // and low with B = 0.
        if (Run({sizes[r], 0.16, 0.032, 0.04, 0.09, 0.05}, report, WaldInteractionSignificant, poll) < 0) {
            AppendStoppedRunNote(report, r, runs, "runs");
            return;
        }
    }
}
