/*
 * Chooses predictors by forward entry and backward removal on likelihood ratio tests, and
 * estimates by bootstrap how much the chosen model's r flatters it. Select copies the columns of a
 * trial model with SubModel, fits them and compares -2LL with that of the current model. Given a
 * test set, it also measures the final model's r there, and the difference is the optimism.
 * Bootstrap runs Select on the full data and then on resampled cases, with the full data as the
 * test set. A poll reaches the passes of the fits, and a stop is handed up through the outcome's
 * stopped flag.
 */
#include "stats/logistic_stepwise.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "numeric/TOutput.h"
#include "numeric/distributions.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/pumped_step.h"
#include "numeric/random_source.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "stats/report_text.h"

namespace {

// Below this many rows refitted in all, a bootstrap ends too soon to need a
// progress dialog.
constexpr double kRowsWithProgress = 100000;

// With one degree of freedom entry needs a chi-square of about 3.84, and removal one below about
// 2.71. The gap keeps a predictor that has just entered from being dropped in the same round.
constexpr double kEnterAtMost = 0.05;
constexpr double kRemoveAbove = 0.1;
constexpr double kPerfect = 0.1;
constexpr double kHuge = 1e20;
// The columns of a sample hold z-scores of the full data, so an SD this small means that nearly
// the same value was drawn throughout.
constexpr double kConstantSample = 1e-7;
constexpr double kSimilarDraw = 0.9;
constexpr int kRedraws = 100;

bool Usable(const LogisticFit& f)
{
    return f.failure == LogisticFailure::kNone && f.result.NullMinus2LL > kPerfect &&
           f.result.ModelMinus2LL > kPerfect && f.result.NullMinus2LL <= kHuge;
}

// Gives 0 when either group is missing. Fit turns that into a separation failure through ln(0),
// and Bootstrap skips such samples beforehand.
double StartOdds(const LogisticData& d)
{
    double zeros = 0, ones = 0;
    for (int i = 0; i < d.n; ++i) {
        zeros += d.zero[static_cast<std::size_t>(i)];
        ones += d.one[static_cast<std::size_t>(i)];
    }
    return zeros > 0 ? ones / zeros : 0;
}

// The correlation of the model's probabilities on the test set with its criterion.
double TestCorrelation(const LogisticFit& fit, const LogisticData& fitted, const LogisticData& test)
{
    const int m = test.k + 1;
    Series predicted(static_cast<std::size_t>(test.n));
    for (int i = 0; i < test.n; ++i) {
        const double* x = &test.design[static_cast<std::size_t>(i * m)];
        // Undoes Fit's rescaling, so the design's own values count and both sets must be on one
        // scale. With a fitted slope of 0.6, SD 2 and mean 10, fit.b is 0.3 and the intercept 3
        // lower; x = 1.5 then adds 0.3 * 13 - 3 = 0.9, which is 0.6 * 1.5.
        double v = fit.b[0];
        for (int j = 1; j <= test.k; ++j)
            v += fit.b[j] * (x[j] * fitted.sds[static_cast<std::size_t>(j)] + fitted.means[static_cast<std::size_t>(j)]);
        predicted[static_cast<std::size_t>(i)] = 1 / (1 + std::exp(-v));
    }
    const StatRecord s = DescriptiveStatisticsKernels::Regress(predicted, test.one, -1, -1, 0, 0, 0, 0);
    return s.r == kNotComputedCorrelation ? kNotComputable : s.r;
}

void StepLines(TOutput& out, const char* head, int pass, const std::vector<int>& model, double chi, double p)
{
    std::string text = Format(head, pass);
    for (int v : model)
        text += Format("Var = %i\r\n", v);
    text += Format("Chi2 = %f (p = %f)\r\n\r\n", chi, p);
    out.AppendText(text);
}

}  // namespace

// Column c + 1 of the result is predictors[c], in the order given: {3, 1} puts predictor 3 into
// column 1. An empty list gives k = 0 and a design of ones, the intercept alone.
LogisticData LogisticStepwise::SubModel(const LogisticData& data, const std::vector<int>& predictors)
{
    LogisticData sub;
    sub.n = data.n;
    sub.k = static_cast<int>(predictors.size());
    sub.zero = data.zero;
    sub.one = data.one;
    const int m = data.k + 1, w = sub.k + 1;
    sub.design.resize(static_cast<std::size_t>(sub.n * w));
    sub.means.assign(1, 0.0);
    sub.sds.assign(1, 0.0);
    for (int p : predictors) {
        sub.means.push_back(data.means[static_cast<std::size_t>(p)]);
        sub.sds.push_back(data.sds[static_cast<std::size_t>(p)]);
    }
    for (int i = 0; i < data.n; ++i) {
        sub.design[static_cast<std::size_t>(i * w)] = 1.0;
        for (int c = 0; c < sub.k; ++c)
            sub.design[static_cast<std::size_t>(i * w + c + 1)] =
                data.design[static_cast<std::size_t>(i * m + predictors[static_cast<std::size_t>(c)])];
    }
    return sub;
}

// Each round tries the predictors outside the model, enters the best if its test allows, then
// looks for one to drop. A test set silences the step lines and the closing report, and asks for
// the optimism instead. An empty poll leaves the fits without a way to be stopped.
StepwiseOutcome LogisticStepwise::Select(const LogisticData& data, TOutput* report, bool quiet,
                                         const LogisticData* test, const ProgressPoll& poll)
{
    StepwiseOutcome outcome;
    const bool talk = report && !quiet && !test;
    // One value serves the submodels too, since they keep the same cases; their null -2LL is
    // therefore the same.
    const double odds = StartOdds(data);
    // The fits ask the poll as their passes over the cases go by, with the
    // share of the k entry steps done.
    int stepsDone = 0;
    const std::function<bool()> stop = [&poll, &stepsDone, &data] {
        // With k = 5 and two rounds done this hands on 40. Removals can take the rounds past k,
        // hence the cap at 99.
        return poll(std::min(99, 100 * stepsDone / std::max(data.k, 1)));
    };
    // A trial's data copy every case: a long copy is made while the windows are served.
    const auto trialData = [&data](const std::vector<int>& trial) {
        LogisticData sub;
        RunPumpedStep(static_cast<std::size_t>(data.n), [&] { sub = SubModel(data, trial); });
        return sub;
    };
    const auto fit = [&](const LogisticData& d) {
        LogisticFit f = LogisticRegression::Fit(d, odds, poll ? stop : std::function<bool()>());
        // Stays true once set. It is looked at after a fit, before the failure test, so that a
        // stopped trial is not skipped like one that merely failed.
        outcome.stopped = outcome.stopped || f.failure == LogisticFailure::kStopped;
        return f;
    };
    const auto sayStopped = [&] {
        if (report && !test)
            AppendStoppedRunNote(*report, std::min(stepsDone, data.k), data.k, "selection steps");
        outcome.fit = LogisticFit{};
        outcome.fit.failure = LogisticFailure::kStopped;
        return outcome;
    };
    // The model of all predictors is a gate: when it is not usable, no selection is tried and the
    // model stays empty.
    const LogisticFit full = fit(data);
    if (outcome.stopped)
        return sayStopped();
    if (!Usable(full)) {
        outcome.fit = full;
        if (talk && full.failure != LogisticFailure::kNone)
            report->AppendStyled(LogisticRegression::FailureText(full), kReportWarning);
        return outcome;
    }
    std::vector<int>& model = outcome.model;
    double current = full.result.NullMinus2LL;  // -2LL of the model as it stands
    // Entries and removals could alternate without end; a pass bound stops them.
    const int passLimit = 4 * data.k + 4;
    for (int pass = 0, passes = 0; passes < passLimit; ++passes) {
        double best = 0, entered = current;
        int winner = -1;
        for (int c = 1; c <= data.k; ++c) {
            if (std::find(model.begin(), model.end(), c) != model.end())
                continue;
            std::vector<int> trial = model;
            trial.push_back(c);
            const LogisticFit f = fit(trialData(trial));
            if (outcome.stopped)
                return sayStopped();
            // A candidate whose trial fails, say by separating the groups, is passed over in this
            // round but can be tried again in the next.
            if (f.failure != LogisticFailure::kNone)
                continue;
            if (current - f.result.ModelMinus2LL > best) {
                best = current - f.result.ModelMinus2LL;
                winner = c;
                entered = f.result.ModelMinus2LL;
            }
        }
        // A fall of -2LL from 138.63 to 132.60 is a chi-square of 6.03 with p of about 0.014, so
        // the predictor enters.
        const double p = ChiSquarePValue(best, 1);
        bool finished = p > kEnterAtMost || winner < 0;
        if (!finished) {
            model.push_back(winner);
            current = entered;
        }
        if (talk)
            StepLines(*report, "\r\n\r\nStep = %i\r\n", pass, model, best, p);
        ++pass;
        // The round is not left yet: the look back below still runs, so a predictor can be dropped
        // after the last entry.
        if (static_cast<int>(model.size()) == data.k)
            finished = true;
        if (model.size() >= 2) {
            double smallest = 0, dropped = current;
            int mark = -1;
            for (std::size_t e = 0; e < model.size(); ++e) {
                std::vector<int> trial = model;
                trial.erase(trial.begin() + static_cast<long>(e));
                const LogisticFit f = fit(trialData(trial));
                if (outcome.stopped)
                    return sayStopped();
                if (f.failure != LogisticFailure::kNone)
                    continue;
                const double increase = f.result.ModelMinus2LL - current;
                if (mark < 0 || increase < smallest) {
                    smallest = increase;
                    mark = static_cast<int>(e);
                    dropped = f.result.ModelMinus2LL;
                }
            }
            if (mark >= 0) {
                const double pBack = ChiSquarePValue(smallest, 1);
                // An increase of 1.5 has a p of about 0.22 and the predictor goes; one of 3 has
                // about 0.083 and it stays.
                if (pBack > kRemoveAbove) {
                    ++pass;
                    if (talk)
                        report->AppendText("\r\nexclude\r\n");
                    model.erase(model.begin() + mark);
                    current = dropped;
                }
                if (talk)
                    StepLines(*report, "\r\n\r\nStep(Back) = %i\r\n", pass, model, smallest, pBack);
            }
        }
        ++stepsDone;
        if (finished)
            break;
    }
    // The final report numbers predictors by their place in the submodel; this line gives their
    // numbers in the data, in the same order. Quiet runs write it too.
    if (report) {
        std::string line;
        for (int v : model)
            line += Format("%i\t", v);
        report->AppendText(line + "\r\n");
    }

    const LogisticData selected = SubModel(data, model);
    outcome.fit = fit(selected);
    if (outcome.stopped)
        return sayStopped();
    if (!test) {
        if (report && !quiet)
            LogisticRegression::Report(*report, outcome.fit, selected.k);
        return outcome;
    }
    // An empty model gives the same probability to all cases and so has no r; it ends here without
    // an optimism.
    if (!Usable(outcome.fit) || !Computable(outcome.fit.modelR)) {
        if (report)
            report->AppendText("Error in line above\r\n");
        return outcome;
    }
    const double testR = TestCorrelation(outcome.fit, selected, SubModel(*test, model));
    // An r of 0.52 on the fitted cases against 0.44 on the test set makes an optimism of 0.08; it
    // is negative when the test set does better.
    outcome.fit.result.BootFitR = Computable(testR) ? testR : 0;
    if (Computable(testR))
        outcome.optimism = outcome.fit.modelR - testR;
    return outcome;
}

// Draws n cases with replacement per sample, repeats the whole selection on them and averages the
// optimism. Samples that give none are replaced by further draws, up to a limit, so the N reported
// can be smaller than the number asked for.
double LogisticStepwise::Bootstrap(const LogisticData& data, int samples, TOutput* report)
{
    Series optimism;
    RepetitionProgress progress(nullptr, "Bootstrap...", samples,
                                static_cast<double>(samples) * data.n >= kRowsWithProgress);
    // Every selection's fits hear Stop; a sample cut short by it is not counted.
    const ProgressPoll poll = [&progress, &optimism](int) {
        // Continue says whether to go on and a poll whether to stop, hence the negation. Progress
        // is the number of samples counted, so the percentage handed in is ignored.
        return !progress.Continue(static_cast<long long>(optimism.size()));
    };
    // The full data's own optimism is 0 by construction; it is kept apart.
    const StepwiseOutcome full = Select(data, report, true, &data, poll);
    // Fits of a bootstrap fail for the same reason again and again (as on
    // separated groups); the reason is said once, at the first failure.
    bool failureSaid = false;
    auto sayFailure = [&](const LogisticFit& fit) {
        if (failureSaid || !report || fit.failure == LogisticFailure::kNone)
            return;
        failureSaid = true;
        report->AppendStyled(LogisticRegression::FailureText(fit), kReportWarning);
    };
    if (!full.stopped)
        sayFailure(full.fit);
    std::vector<int> previous, draw(static_cast<std::size_t>(data.n));
    const int m = data.k + 1;
    // Skipped samples do not count towards the total, so the draws need a bound of their own: 200
    // samples allow 2000 draws.
    const long limit = 10L * std::max(samples, 0);
    for (long draws = 0; static_cast<int>(optimism.size()) < samples && draws < limit &&
                         progress.Continue(static_cast<long long>(optimism.size()));
         ++draws) {
        // Draws again while the new draw resembles the previous one; after 100 attempts the last
        // is used as it is.
        for (int attempt = 0; attempt < kRedraws; ++attempt) {
            for (int& i : draw)
                i = RandomIndex(data.n);
            if (previous.empty())
                break;
            const Series a(draw.begin(), draw.end()), b(previous.begin(), previous.end());
            const StatRecord s = DescriptiveStatisticsKernels::Regress(a, b, -1, -1, 0, 0, 0, 0);
            if (!(s.r != kNotComputedCorrelation && s.r > kSimilarDraw))
                break;
        }
        // The sample is made in steps of a pass over the cases each, with a
        // look at Stop between them.
        if (poll(0))
            break;
        // The draw is kept unsorted for the comparison: two sorted lists rise together and would
        // correlate highly whatever was drawn.
        previous = draw;
        std::vector<int> sorted = draw;
        std::sort(sorted.begin(), sorted.end());
        if (poll(0))
            break;
        LogisticData sample;
        sample.n = data.n;
        sample.k = data.k;
        sample.design.resize(data.design.size());
        sample.zero.resize(static_cast<std::size_t>(data.n));
        sample.one.resize(static_cast<std::size_t>(data.n));
        for (int i = 0; i < data.n; ++i) {
            const int c = sorted[static_cast<std::size_t>(i)];
            sample.zero[static_cast<std::size_t>(i)] = data.zero[static_cast<std::size_t>(c)];
            sample.one[static_cast<std::size_t>(i)] = data.one[static_cast<std::size_t>(c)];
            std::copy_n(data.design.begin() + c * m, m, sample.design.begin() + i * m);
        }
        // Means and SDs of the sampled z-scores. The design is not standardised again: Fit divides
        // by these SDs and TestCorrelation multiplies them back.
        sample.means.assign(static_cast<std::size_t>(m), 0.0);
        sample.sds.assign(static_cast<std::size_t>(m), 0.0);
        bool constant = false;
        Series column(static_cast<std::size_t>(data.n));
        for (int j = 1; j <= data.k; ++j) {
            // This leaves only the loop over the columns; the test of Stopped after it leaves the
            // draws.
            if (poll(0))
                break;
            for (int i = 0; i < data.n; ++i)
                column[static_cast<std::size_t>(i)] = sample.design[static_cast<std::size_t>(i * m + j)];
            const StatRecord s = DescriptiveStatisticsKernels::Describe(column, -1, -1, 0, 0);
            sample.means[static_cast<std::size_t>(j)] = s.meanX;
            sample.sds[static_cast<std::size_t>(j)] = s.sdX;
            constant = constant || s.sdX <= kConstantSample;
        }
        if (progress.Stopped())
            break;
        if (constant || StartOdds(sample) <= 0)
            continue;
        const StepwiseOutcome o = Select(sample, report, true, &data, poll);
        if (o.stopped)
            break;
        sayFailure(o.fit);
        if (Computable(o.optimism))
            optimism.push_back(o.optimism);
    }
    if (report && progress.Stopped())
        AppendStoppedRunNote(*report, static_cast<long long>(optimism.size()), samples, "bootstrap samples");
    if (report) {
        if (optimism.empty()) {
            report->AppendText("\r\n\r\nMean Optimism = not computable (SD = not computable), N = 0\r\n");
        } else {
            const StatRecord s = DescriptiveStatisticsKernels::Describe(optimism, -1, -1, 0, 0);
            report->AppendText(Format("\r\n\r\nMean Optimism = %f (SD = %f), N = %f\r\n", s.meanX, s.sdX, s.n));
        }
    }
    // The r of the selection on the full data, with the mean optimism not taken off.
    return Computable(full.fit.modelR) ? full.fit.modelR : 0;
}
