/*
 * Builds a Cox model by adding and dropping predictors, then measures by resampling how far that
 * search flatters its own fit. The validation run first selects on the data as read and then
 * repeats the selection on rows drawn with replacement, scoring each refit on the original rows as
 * well. Candidate models go through one quiet fit helper, and the change in -2LL between nested
 * models decides each step. A stop request travels up from the fits in a flag that callers test
 * before they count a result. The previous draw and the seeding flag outlive a single run.
 */
#include "stats/cox_selection.h"

#include <algorithm>
#include <cmath>

#include "numeric/TOutput.h"
#include "numeric/distributions.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/mean_deviation.h"
#include "numeric/message_pump.h"
#include "numeric/random_source.h"
#include "numeric/stopped_run_note.h"
#include "stats/report_text.h"

Series gCoxPreviousDraw;

namespace {

// On one degree of freedom, entry needs a -2LL drop of about 3.84, while removal needs a rise
// below about 2.71. Keep the removal p above the entry p: the gap stops a predictor that has just
// entered from being dropped in the same round and entering again.
constexpr double kEnterP = 0.05;
constexpr double kRemoveP = 0.1;
constexpr double kRedrawR = 0.9;

struct Candidate {
    bool found = false;
    // The forward pass stores a 0-based predictor number here, but the backward pass stores a
    // position in the selected list.
    int predictor = -1;
    double change = 0;
    double model2LL = 0;
};

// Fits the model restricted to the given predictors, without a report. With test data, the same
// predictors are cut from it, so the coefficients line up with the columns they are applied to.
CoxFitOutcome QuietFit(const CoxData& data, const std::vector<int>& predictors, int detail, bool extended,
                       const CoxData* test, const ProgressPoll& poll)
{
    CoxFitOptions o;
    o.quiet = true;
    o.detail = detail;
    o.extended = extended;
    o.bootTest = test != nullptr;
    o.progress = poll;
    // Declared outside the if because the options keep only a pointer to it, which must stay valid
    // until CoxFit returns.
    CoxData testSub;
    if (test) {
        testSub = CoxSubModel(*test, predictors);
        o.test = &testSub;
    }
    return CoxFit(CoxSubModel(data, predictors), nullptr, o);
}

void StepLines(TOutput& out, const char* title, int step, const std::vector<int>& list, double chi, double p)
{
    std::string text = Format("\r\n\r\n%s = %i\r\n", title, step);
    for (int v : list)
        text += Format("Var = %i\r\n", v + 1);
    text += Format("Chi2 = %f (p = %f)\r\n\r\n", chi, p);
    out.AppendText(text);
}

}  // namespace

CoxSelectOutcome CoxModelSelect(const CoxData& data, TOutput* report, bool quiet, int detail, bool extended,
                                const CoxData* test, const ProgressPoll& poll)
{
    CoxSelectOutcome outcome;
    const bool bootstrap = test != nullptr;
    TOutput* out = quiet ? nullptr : report;
    if (out)
        out->AppendStyled("Fullmodel", kReportSubheading);
    CoxFitOptions fullOptions;
    fullOptions.quiet = quiet;
    fullOptions.detail = detail;
    fullOptions.extended = true;
    fullOptions.bootTest = bootstrap;
    fullOptions.test = test;
    fullOptions.progress = poll;
    const CoxFitOutcome full = CoxFit(data, out, fullOptions);
    // Recorded before the validity test, so that a stop during the full fit reaches the caller
    // through the early return.
    outcome.stopped = full.failure == CoxFailure::kStopped;
    if (!IsValidFit(full.result)) {
        outcome.result = full.result;
        return outcome;
    }
    // Tests report rather than out, so at detail 1 this line also appears for the quiet bootstrap
    // refits.
    if (report && detail == 1) {
        const ModelFitResult& f = full.result;
        // The shrink value is the share of chi-square left after taking off its degrees of
        // freedom: chi-square 20 with 4 df gives (20 - 4) / 20 = 0.8. A chi-square of 0 prints 0
        // instead of dividing by it.
        report->AppendText(Format("\r\nLL0 = %f\tLLM = %f\tChi2 = %f\tdf = %i\tp = %f\tr = %f\tshrink* = %.3f\r\n",
                                  f.NullMinus2LL, f.ModelMinus2LL, f.ChiSquare, f.Df, ChiSquarePValue(f.ChiSquare, f.Df),
                                  f.FitR, f.ChiSquare != 0 ? (f.ChiSquare - f.Df) / f.ChiSquare : 0.0));
    }
    // The candidate fits hear Stop within; the bar stays at the candidates' share.
    int percent = 0;
    // Ignores the fit's own percentage and passes on the selection's. It holds poll and percent by
    // reference, so it must not be kept beyond this call.
    const ProgressPoll within = poll ? ProgressPoll([&poll, &percent](int) { return poll(percent); }) : ProgressPoll();
    // Clears the result as well as setting the flag, so that a partial selection is not taken for
    // a final model.
    const auto stoppedIn = [&outcome](const CoxFitOutcome& fit) {
        if (fit.failure != CoxFailure::kStopped)
            return false;
        outcome.stopped = true;
        outcome.result = ModelFitResult{};
        return true;
    };
    const bool reportSteps = out && !bootstrap && detail != 0;
    std::vector<int>& list = outcome.selected;
    // The search starts from the model without predictors. From here on, reference is the -2LL of
    // the model in list and must change whenever list does.
    double reference = full.result.NullMinus2LL;
    int step = 0;
    // Each predictor can enter and leave only while the -2LL falls, so the
    // loop ends; the bound only guards against rounding.
    for (int round = 0; round < 4 * data.k + 4 && static_cast<int>(list.size()) < data.k; ++round) {
        Candidate best;
        for (int c = 0; c < data.k; ++c) {
            if (std::find(list.begin(), list.end(), c) != list.end())
                continue;
            std::vector<int> model = list;
            model.push_back(c);
            // Stays at the last candidate's share through the backward pass and the final
            // bootstrap fit, which also poll through within.
            percent = static_cast<int>(100.0 * c / data.k);
            const CoxFitOutcome fit = QuietFit(data, model, detail, extended, test, within);
            if (stoppedIn(fit))
                return outcome;
            // A candidate that cannot be fitted is passed over for this round only; it is tried
            // again once the list has changed.
            if (!IsValidFit(fit.result))
                continue;
            // With reference 210.0 and a candidate at 204.5 the improvement is 5.5, p about 0.019
            // on one degree of freedom, which is enough to enter.
            const double improvement = reference - fit.result.ModelMinus2LL;
            // The strict comparison keeps the lower-numbered predictor on a tie, and a model that
            // does not lower -2LL is no candidate at all.
            if (improvement > 0 && (!best.found || improvement > best.change))
                best = {true, c, improvement, fit.result.ModelMinus2LL};
            // Asks once more between fits. Without a poll, messages are still pumped so that the
            // window keeps responding, and the comma expression yields false.
            if (poll ? poll(static_cast<int>(100.0 * c / data.k)) : (PumpMessages(), false)) {
                outcome.stopped = true;
                outcome.result = ModelFitResult{};
                return outcome;
            }
        }
        const double p = ChiSquarePValue(best.change, 1);
        const bool enters = best.found && p <= kEnterP;
        if (enters)
            list.push_back(best.predictor);
        if (reportSteps)
            StepLines(*out, "Step", step, list, best.change, p);
        ++step;
        if (!enters)
            break;
        reference = best.model2LL;
        // With every predictor in, the selection ends here, without a backward pass.
        if (static_cast<int>(list.size()) == data.k)
            break;
        // With a single predictor, the backward pass would only compare against the empty model
        // that the predictor has just beaten.
        if (list.size() < 2)
            continue;
        Candidate weakest;
        // A high start, so that the first usable refit replaces it: with reference 180 the start
        // is 360, and a refit at 183 gives a rise of 3. If no refit is usable, found stays false
        // and nothing is removed.
        weakest.change = 2 * reference;
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::vector<int> model = list;
            model.erase(model.begin() + static_cast<long>(i));
            const CoxFitOutcome fit = QuietFit(data, model, detail, extended, test, within);
            if (stoppedIn(fit))
                return outcome;
            if (!IsValidFit(fit.result))
                continue;
            // Leaving a predictor out normally raises -2LL; the smallest rise marks the one the
            // model misses least.
            const double increase = fit.result.ModelMinus2LL - reference;
            if (increase < weakest.change)
                weakest = {true, static_cast<int>(i), increase, fit.result.ModelMinus2LL};
        }
        const double pBack = ChiSquarePValue(weakest.change, 1);
        // At most one predictor leaves per round. A rise of 1.5 has p about 0.22, above 0.1, so
        // that predictor goes; a rise of 5 has p about 0.025 and it stays.
        if (weakest.found && pBack > kRemoveP) {
            ++step;
            list.erase(list.begin() + weakest.predictor);
            // The smaller model has the higher -2LL, so the next round's candidates are measured
            // from there.
            reference = weakest.model2LL;
        }
        if (reportSteps)
            StepLines(*out, "Step(Back)", step, list, weakest.change, pBack);
    }

    // The list can be empty when nothing entered; the final fit then runs without predictors.
    const CoxData final = CoxSubModel(data, list);
    if (!bootstrap) {
        if (report) {
            report->AppendStyled("Final Stepwise Model", kReportSubheading);
            for (std::size_t i = 0; i < list.size(); ++i)
                report->AppendStyled(Format("[%i] = Variable Selected [%i]", static_cast<int>(i) + 1, list[i] + 1),
                                     kReportInformation2);
            report->AppendStyled("<br>", kReportInformation2);
        }
        // Fitted again because the selection fits were quiet; this one writes the final model to
        // the report. The optimism and counted fields keep their defaults on this path.
        CoxFitOptions o;
        o.quiet = report == nullptr;
        o.detail = 0;
        o.extended = true;
        outcome.result = CoxFit(final, report, o).result;
        return outcome;
    }
    const CoxFitOutcome fit = QuietFit(data, list, 0, detail != 0, test, within);
    if (stoppedIn(fit))
        return outcome;
    outcome.result = fit.result;
    // The fit r on the drawn rows less the fit r of the same model on the original rows: 0.45 and
    // 0.38 give an optimism of 0.07.
    outcome.optimism = fit.result.FitR - fit.result.BootFitR;
    if (report && detail == 1) {
        const ModelFitResult& f = fit.result;
        // Here shrink is the loss in fit r from the full to the selected model, not the chi-square
        // ratio printed for the full model.
        report->AppendText(Format("LL0 = %f\tLLM = %f\tChi2 = %f\tdf = %i\tp = %f\tr = %f\tshrink = %.3f\r\n",
                                  f.NullMinus2LL, f.ModelMinus2LL, f.ChiSquare, f.Df, ChiSquarePValue(f.ChiSquare, f.Df),
                                  f.FitR, full.result.FitR - f.FitR) +
                           Format("r0boot = %f\tr1boot = %f\tshrink = %.3f", full.result.BootFitR, f.BootFitR,
                                  full.result.BootFitR - f.BootFitR) +
                           Format("\toptimism = %.4f\r\n", outcome.optimism));
    }
    // The full model was already found valid above, so this test completes the condition for
    // counting the refit.
    if (IsValidFit(fit.result)) {
        outcome.counted = true;
        if (report && detail != -1) {
            std::string line;
            for (int v : list)
                line += Format("%i\t", v + 1);
            report->AppendText(line + "\r\n");
        }
    }
    return outcome;
}

CoxSelectOutcome CoxBootstrapSample(const CoxData& data, TOutput* report, int detail, const ProgressPoll& poll)
{
    const int n = data.n;
    Series draw(static_cast<std::size_t>(n));
    for (;;) {
        for (double& d : draw)
            d = RandomIndex(n);
        // The first draw, or one after a data set of another size, has nothing to be compared with
        // and is accepted.
        if (gCoxPreviousDraw.size() != draw.size())
            break;
        const double r = DescriptiveStatisticsKernels::Regress(draw, gCoxPreviousDraw, -1, -1, 0, 0.0, 0, 0).r;
        // A correlation that cannot be computed (one row, one value) is accepted.
        if (r == kNotComputedCorrelation || !(r > kRedrawR))
            break;
    }
    // Saved before the sort: two sorted draws would correlate highly whatever rows they hold, and
    // the redraw test would hardly ever let one pass.
    gCoxPreviousDraw = draw;
    std::sort(draw.begin(), draw.end());  // keeps the longest-first order of the rows
    CoxData sample;
    sample.n = n;
    sample.k = data.k;
    sample.names = data.names;
    sample.x.resize(data.x.size());
    sample.status.resize(static_cast<std::size_t>(n));
    sample.time.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // A row drawn more than once is copied each time; for n = 4 a sorted draw of 0, 2, 2, 3
        // takes row 2 twice and leaves row 1 out.
        const int row = static_cast<int>(draw[i]);
        sample.status[i] = data.status[row];
        sample.time[i] = data.time[row];
        std::copy_n(data.x.data() + static_cast<std::size_t>(row) * data.k, data.k,
                    sample.x.data() + static_cast<std::size_t>(i) * data.k);  // x is empty without predictors
    }
    // Must follow the copying, since it works on the sample's own predictor values and not on
    // those of the source data.
    DescribeCoxPredictors(sample);
    return CoxModelSelect(sample, report, true, detail, false, &data, poll);
}

double CoxBootstrapValidation(const CoxData& data, const CoxRunSettings& settings, TOutput* report)
{
    // Seeds once per process, so that later runs continue the random sequence instead of
    // restarting it from the clock.
    static bool seeded = false;
    if (!seeded) {
        SeedRandomFromClock();
        seeded = true;
    }
    if (report)
        SendCtrlEnd(*report);
    PumpMessages();
    const auto sayStopped = [report](long long done, long long total, const char* items) {
        if (report)
            AppendStoppedRunNote(*report, done, total, items);
    };
    if (!settings.stepwise) {
        CoxFitOptions o;
        o.detail = settings.detail;
        o.extended = true;
        o.quiet = report == nullptr;
        o.progress = settings.progress;
        const CoxFitOutcome fit = CoxFit(data, report, o);
        if (fit.failure == CoxFailure::kStopped)
            sayStopped(0, 1, "models");
        return fit.result.FitR;
    }
    const CoxSelectOutcome apparent =
        CoxModelSelect(data, report, false, settings.detail, false, nullptr, settings.progress);
    if (apparent.stopped) {
        sayStopped(0, 1, "models");
        return apparent.result.FitR;
    }
    if (!settings.bootstrap || settings.samples < 1)
        return apparent.result.FitR;
    if (!IsValidFit(apparent.result)) {
        if (report)
            report->AppendStyled("Bootstrap not run: the model is not computable.", kReportWarning);
        return apparent.result.FitR;
    }
    const int samples = settings.samples;
    Series optimism, selection;
    // Refits without a valid model are not counted, so the number of draws is bounded: 200 samples
    // allow at most 2010 draws.
    const long limit = 10L * (samples + 1);
    bool stopped = false;
    for (long draws = 0; static_cast<int>(optimism.size()) < samples && draws < limit && !stopped; ++draws) {
        // A sample cut short by Stop is not counted.
        const CoxSelectOutcome o = CoxBootstrapSample(
            data, report, settings.detail,
            settings.progress ? ProgressPoll([&settings, &optimism, samples](int) {
                // Progress follows the counted refits, not the draws: 50 of 200 shows 25, and a
                // failed refit leaves the bar where it is.
                return settings.progress(static_cast<int>(100 * optimism.size() / samples));
            })
                              : ProgressPoll());
        if (o.stopped) {
            stopped = true;
            break;
        }
        if (o.counted) {
            // Both lists grow only for counted refits, so the selection frequencies and the mean
            // optimism rest on the same samples.
            optimism.push_back(o.optimism);
            // Stored 1-based, as the frequency table below looks them up with j + 1.
            for (int v : o.selected)
                selection.push_back(v + 1);
        }
        if (settings.progress)
            stopped = settings.progress(static_cast<int>(100 * optimism.size() / samples));
        else
            PumpMessages();
    }
    const int valid = static_cast<int>(optimism.size());
    if (stopped)
        sayStopped(valid, samples, "bootstrap samples");
    else if (valid < samples && report)
        report->AppendStyled(Format("Bootstrap stopped: %i of %i samples gave a valid model.", valid, samples),
                             kReportWarning);
    if (settings.detail != -1 && report) {
        const StatRecord s = DescriptiveStatisticsKernels::Describe(optimism, -1, -1, 0, 0);
        const bool any = valid > 0;
        TOutput& out = *report;
        out.AppendText("\r\n");
        out.TableRow("", kTableOpen);
        out.TableRow("Bootstrap Overall Statistics\t \r\n", kTableHeader);
        out.TableRow(Format("Model-Fit r\t%f\r\n", apparent.result.FitR), kTableData);
        // A mean needs one valid refit and a standard deviation two; with fewer, NaN is handed to
        // the number formatting.
        out.TableRow("Mean Optimism\t" + Number("%f", any ? s.meanX : std::nan("")) + "\r\n", kTableData);
        out.TableRow("SD Optimism\t" + Number("%f", valid > 1 ? s.sdX : std::nan("")) + "\r\n", kTableData);
        out.TableRow(Format("Number Bootstrap Samples\t%.0f\r\n", s.n), kTableData);
        // Takes the mean optimism off the fit r of the model selected on the full data: 0.45 with
        // a mean of 0.05 gives 0.40.
        out.TableRow("Corrected Fit (r-optimism)\t" +
                         Number("%f", any ? DeviationFrom(apparent.result.FitR, MeanOfX(s)) : std::nan("")) + "\r\n",
                     kTableData);
        out.TableRow("", kTableClose);
        out.TableRow("", kTableOpen);
        out.TableRow("Bootstrap Selection Statistics\t \t \r\n", kTableHeader);
        out.TableRow("Variable Number\tFrequency\tPercent\r\n", kTableHeader);
        for (int j = 0; j < data.k; ++j) {
            // A predictor is at most once in each selection, so its count cannot exceed valid: 30
            // of 200 refits print as 15.000%.
            const double frequency =
                static_cast<double>(std::count(selection.begin(), selection.end(), static_cast<double>(j + 1)));
            out.TableRow(data.names[j] + "\t" + Format("%.0f", frequency) + "\t" +
                             (any ? Format("%.3f%%", 100 * frequency / valid) : std::string("not computable")) + "\r\n",
                         kTableData);
        }
        out.TableRow("", kTableClose);
    }
    return apparent.result.FitR;
}
