/*
 * Fits a 0/1 criterion on k predictors by repeated half Newton steps, writes the result as tables,
 * and drives the fit for a caller that hands over one column at a time. The driver gathers
 * z-scored predictors in a static data set, copies the cases with a usable criterion into a local
 * one, and passes that to a plain fit, a stepwise selection or its bootstrap. Predictor 1 has to
 * come first because its call sizes the design, and the criterion last. Fit works on the
 * standardised columns and converts the coefficients back with the means and SDs it is handed.
 */
#include "stats/logistic_regression.h"

#include <algorithm>
#include <cmath>

#include "numeric/TOutput.h"
#include "numeric/distributions.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_transforms.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "numeric/pumped_step.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "stats/logistic_stepwise.h"
#include "stats/report_text.h"

namespace {

// The message for kNoConvergence in FailureText spells this number out, so the two have to change
// together.
constexpr int kMaxEvaluations = 5000;
// Newton steps a fit typically takes, and the terms (cases times squared
// model sizes) below which a run ends too soon to need a progress dialog.
constexpr double kTypicalPasses = 8;
constexpr double kTermsWithProgress = 2e7;
constexpr double kConverged = 1e-7;
constexpr double kZOf95 = 1.96;
constexpr double kPerfectFit = 0.1;

// Every so many cases the pass pumps messages, or asks stop where given
// (which pumps); true when stop says yes.
bool PumpOrAskEvery(long step, const std::function<bool()>& stop)
{
    // True for steps 0, 4096, 8192 and so on, so even a small data set asks once per pass, at its
    // first case.
    if ((step & 4095) != 0)
        return false;
    if (!stop) {
        PumpMessages();
        return false;
    }
    return stop();
}

}  // namespace

// Each pass sums -2LL, the gradient and the information matrix over the cases, inverts the matrix
// in place and moves b by half the Newton step. Slopes start at 0, so the first -2LL is the null
// model's only if startOdds is ones over zeros: 30 ones and 10 zeros give odds 3, an intercept of
// 1.0986 and p = 0.75 for each case.
LogisticFit LogisticRegression::Fit(const LogisticData& data, double startOdds, const std::function<bool()>& stop)
{
    LogisticFit fit;
    // A row of the work matrix holds m columns of the information matrix and then, in column m,
    // the gradient; hence the width w = m + 1.
    const int n = data.n, k = data.k, m = k + 1, w = k + 2;
    std::vector<double> b(static_cast<std::size_t>(m), 0.0);
    b[0] = std::log(startOdds);
    std::vector<double> a(static_cast<std::size_t>(m * w));
    auto at = [&a, w](int r, int c) -> double& { return a[static_cast<std::size_t>(r * w + c)]; };
    // Resets the result but keeps the history, so Report can still list the evaluations made
    // before the failure.
    auto fail = [&fit](LogisticFailure why) {
        fit.failure = why;
        fit.result = ModelFitResult{};
        return fit;
    };
    if (!std::isfinite(b[0]))
        return fail(LogisticFailure::kSeparation);

    double previous = 1e10, l = 0, l0 = 0;
    for (int t = 0;; ++t) {
        std::fill(a.begin(), a.end(), 0.0);
        l = 0;
        for (int i = 0; i < n; ++i) {
            const double* x = &data.design[static_cast<std::size_t>(i * m)];
            double v = 0;
            for (int j = 0; j < m; ++j)
                v += b[j] * x[j];
            const double e = std::exp(-v);
            double p = 1 / (1 + e), lnP, lnQ, weight;
            // Above v of about 36.7 the sum 1 + e rounds to 1 and log(1 - p) would be minus
            // infinity. The limits for small e are used instead: v = 40 gives e = 4.2e-18, lnP =
            // -4.2e-18 and lnQ = -40.
            if (p == 1) {
                lnP = -e;
                lnQ = -v;
                weight = e;
                p = std::exp(lnP);
            } else if (!(p > 0)) {
                // Reached when e has overflowed to infinity, at v below about -709.8, or when v is
                // NaN.
                return fail(LogisticFailure::kSeparation);
            } else {
                lnP = std::log(p);
                lnQ = std::log(1 - p);
                weight = p * (1 - p);
            }
            const double one = data.one[static_cast<std::size_t>(i)], zero = data.zero[static_cast<std::size_t>(i)];
            l -= 2 * one * lnP + 2 * zero * lnQ;
            // The case's slope of the log likelihood along v: a one at p = 0.8 adds 0.2, a zero
            // there adds -0.8. ww is the matching curvature, 0.16 for either.
            const double score = one * (1 - p) - zero * p, ww = weight * (zero + one);
            for (int j = 0; j < m; ++j) {
                const double xj = x[j];
                at(j, m) += xj * score;
                const double xw = xj * ww;
                double* row = &a[static_cast<std::size_t>(j * w)];
                for (int c = j; c < m; ++c)
                    row[c] += xw * x[c];
            }
            if (PumpOrAskEvery(i, stop))
                return fail(LogisticFailure::kStopped);
        }
        fit.history.push_back(l);
        if (t + 1 > kMaxEvaluations)
            return fail(LogisticFailure::kNoConvergence);
        if (t == 0)
            l0 = l;
        for (int r = 0; r < m; ++r)
            for (int c = 0; c < r; ++c)
                at(r, c) = at(c, r);
        // Gauss-Jordan in place: columns 0..k become the inverse of the
        // information matrix, column k + 1 the Newton step.
        for (int j = 0; j < m; ++j) {
            // No rows are exchanged, so a pivot of exactly 0 ends the fit. A design column of
            // zeros produces one, since its sums are 0 throughout.
            const double s = at(j, j);
            if (s == 0)
                return fail(LogisticFailure::kZeroPivot);
            // Putting 1 in the pivot's place before the division leaves 1 / s there, as the
            // inverse needs. With k = 0, ten ones and six zeros at p = 0.5, the row 4 | 2 becomes
            // 0.25 | 0.5, and b[0] moves by 0.25.
            at(j, j) = 1;
            for (int c = 0; c < w; ++c)
                at(j, c) /= s;
            for (int r = 0; r < m; ++r) {
                if (r == j)
                    continue;
                // f is saved before the entry is cleared; the subtraction from 0 then leaves -f /
                // s, the inverse's entry, in the same place.
                const double f = at(r, j);
                at(r, j) = 0;
                for (int c = 0; c < w; ++c)
                    at(r, c) -= f * at(j, c);
            }
        }
        for (int j = 0; j < m; ++j)
            b[j] += 0.5 * at(j, m);
        // Tested after the inversion and the step, because the standard errors below need the
        // inverse from the last pass. b therefore ends half a step beyond the coefficients that l
        // was measured at.
        if (std::fabs(previous - l) <= kConverged)
            break;
        previous = l;
    }

    // Separated groups let the coefficients grow until -2LL is all but 0.
    if (l <= kPerfectFit)
        return fail(LogisticFailure::kSeparation);
    fit.result.NullMinus2LL = l0;
    fit.result.ModelMinus2LL = l;
    fit.result.ChiSquare = l0 - l;
    fit.result.Df = k;
    fit.p = ChiSquarePValue(fit.result.ChiSquare, k);
    // With n = 100, l0 = 138.63 and l = 100 the three measures come to 0.279, 0.320 and 0.427. The
    // last divides the second by the largest value it can reach for this l0, here 0.75.
    fit.mcFadden = 1 - l / l0;
    // In log form: e^(-L/2) underflows for -2LL above about 1490.
    fit.coxSnell = 1 - std::exp((l - l0) / n);
    fit.nagelkerke = fit.coxSnell / (1 - std::exp(-l0 / n));

    fit.b = b;
    fit.se.assign(static_cast<std::size_t>(m), kNotComputable);
    fit.signError.assign(static_cast<std::size_t>(m), false);
    // Takes the slopes back to the predictors' own scale: 0.6 per SD with SD 2 and mean 10 becomes
    // 0.3 per unit and lowers the intercept by 3.
    for (int j = 1; j <= k; ++j) {
        const double s = data.sds[static_cast<std::size_t>(j)];
        if (s == 0) {
            // The coefficients of the predictors before j stay filled, and Report writes those;
            // there are no predicted values.
            fit.failure = LogisticFailure::kConstantPredictor;
            fit.failedPredictor = j;
            fit.result.FitR = fit.result.BootFitR = 0;
            return fit;
        }
        double d = at(j, j);
        if (d <= 0) {
            d = -d;  // said in the report as a sign error
            fit.signError[static_cast<std::size_t>(j)] = true;
        }
        fit.b[j] = b[j] / s;
        fit.se[j] = std::sqrt(d) / s;
        fit.b[0] -= data.means[static_cast<std::size_t>(j)] * fit.b[j];
        // Report divides by the standard error, so a predictor with 0 becomes the failed one and
        // its row is not written.
        if (fit.se[j] == 0) {
            fit.failure = LogisticFailure::kConstantPredictor;
            fit.failedPredictor = j;
            return fit;
        }
    }

    // The probabilities of the cases from the fit of the standardised
    // predictors: the same linear predictor as the coefficients on the data's
    // scale give, without taking the means off again through the intercept,
    // which would lose the digits of predictors far from 0.
    fit.predicted.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double* x = &data.design[static_cast<std::size_t>(i * m)];
        double v = b[0];
        for (int j = 1; j <= k; ++j)
            v += b[j] * x[j];
        fit.predicted[static_cast<std::size_t>(i)] = 1 / (1 + std::exp(-v));
    }
    const StatRecord test = DescriptiveStatisticsKernels::Regress(fit.predicted, data.one, -1, -1, 0, 0, 0, 0);
    fit.modelN = test.n;
    if (test.r != kNotComputedCorrelation) {
        fit.modelR = test.r;
        fit.result.FitR = test.r;
    }
    return fit;
}

// kNone and kStopped fall to the default and give an empty text; the run driver writes its own
// note for a stopped run.
std::string LogisticRegression::FailureText(const LogisticFit& fit)
{
    switch (fit.failure) {
    case LogisticFailure::kSeparation:
        return "<br>No fit: a predicted probability became 0 (the predictors separate the groups).<br>";
    case LogisticFailure::kZeroPivot:
        return "<br>No fit: the information matrix has a zero pivot.<br>";
    case LogisticFailure::kNoConvergence:
        return "<br>No fit: no convergence after 5000 evaluations.<br>";
    case LogisticFailure::kConstantPredictor:
        return Format("<br>No fit: predictor %i is constant.<br>", fit.failedPredictor);
    default:
        return std::string();
    }
}

// Failures during the iterations end the report after the history, as the fit then has no
// coefficients. A constant predictor is found after convergence, so the fit statistics and the
// rows before it are still written.
void LogisticRegression::Report(TOutput& out, const LogisticFit& fit, int k)
{
    out.AppendStyled("<br>Iteration History...<br>", kReportSubheading);
    out.TableRow("", kTableOpen);
    out.TableRow("Likelihood\t\r\n", kTableHeader);
    for (std::size_t t = 0; t < fit.history.size(); ++t)
        out.TableRow(Format(t == 0 ? "(%i) -2 Log Likelihood (Null Model)\t%.5f\r\n" : "(%i) -2 Log Likelihood\t%.5f\r\n",
                            static_cast<int>(t), fit.history[t]),
                     kTableData);
    if (fit.failure != LogisticFailure::kNone && fit.failure != LogisticFailure::kConstantPredictor) {
        out.TableRow("", kTableClose);
        out.AppendStyled(FailureText(fit), kReportWarning);
        return;
    }
    out.TableRow("(Converged)\t\r\n", kTableData);
    out.TableRow("", kTableClose);

    out.AppendStyled("Model Fit", kReportSubheading);
    out.TableRow("", kTableOpen);
    out.TableRow("Fit Parameter\tvalue\tdf\tp\r\n", kTableHeader);
    out.TableRow(Format("Chi Square\t%.5lf\t%i\t%.5lf\r\n", fit.result.ChiSquare, k, fit.p), kTableData);
    out.TableRow("McFadden Pseudo-R^2\t" + Number("%.5lf", fit.mcFadden) + "\t \t \r\n", kTableData);
    out.TableRow("Cox & Snell Pseudo-R^2\t" + Number("%.5lf", fit.coxSnell) + "\t \t \r\n", kTableData);
    out.TableRow("Nagelkerke Pseudo-R^2\t" + Number("%.5lf", fit.nagelkerke) + "\t \t \r\n", kTableData);
    out.TableRow("", kTableClose);

    out.AppendStyled("<br>Coefficients and Standard Errors<br>", kReportSubheading);
    out.TableRow("", kTableOpen);
    out.TableRow("Variable\tCoeff.\tStdErr\tT\tp\r\n", kTableHeader);
    const int written = fit.failure == LogisticFailure::kConstantPredictor ? fit.failedPredictor - 1 : k;
    for (int j = 1; j <= written; ++j) {
        if (fit.signError[static_cast<std::size_t>(j)]) {
            out.AppendStyled("<br>Sign Error!<br>", kReportWarning);
            out.TableRow("", kTableOpen);
        }
        // Wald test against the normal distribution, though the column is headed T: b = 0.3 with
        // standard error 0.1 gives 3 and a p of about 0.0027.
        const double z = std::fabs(fit.b[j] / fit.se[j]);
        out.TableRow(Format("%i\t%.5lf\t%.5lf\t%.5lf\t%.5lf\r\n", j, fit.b[j], fit.se[j], z, NormalTwoSidedP(z)),
                     kTableData);
    }
    if (fit.failure == LogisticFailure::kConstantPredictor) {
        out.TableRow("", kTableClose);
        out.AppendStyled(FailureText(fit), kReportWarning);
        return;
    }
    out.TableRow(Format("Intercept\t%.5lf\t \t \t\r\n", fit.b[0]), kTableData);
    out.TableRow("", kTableClose);

    out.AppendStyled("<br>Odds Ratios and 95% Confidence Intervals<br>", kReportSubheading);
    out.TableRow("", kTableOpen);
    out.TableRow("Variable\tO.R.\tLow\tHigh\r\n", kTableHeader);
    for (int j = 1; j <= k; ++j) {
        // The limits are formed on the log scale and then exponentiated, so they are not symmetric
        // about the ratio: b = 0.3 and se = 0.1 give 1.350 with limits 1.110 and 1.642.
        const double ratio = std::exp(fit.b[j]), low = std::exp(fit.b[j] - kZOf95 * fit.se[j]),
                     high = std::exp(fit.b[j] + kZOf95 * fit.se[j]);
        // Only a ratio or limit beyond the doubles is an overflow.
        if (!std::isfinite(ratio) || !std::isfinite(low) || !std::isfinite(high))
            out.TableRow(Format("%i\tOverflow!\tOverflow!\tOverflow!\r\n", j), kTableData);
        else
            out.TableRow(Format("%i\t%.5lf\t%.5lf\t%.5lf\r\n", j, ratio, low, high), kTableData);
    }
    out.TableRow("", kTableClose);

    out.AppendStyled("<br>Model-Test<br>", kReportSubheading);
    out.TableRow("", kTableOpen);
    out.TableRow(" \t \tp\r\n", kTableHeader);
    if (Computable(fit.modelR)) {
        const double p = CorrelationPValue(fit.modelR, fit.modelN);
        out.TableRow("r\t" + Format("%.5lf", fit.modelR) + "\t" + Number("%.5f", p < 0 ? kNotComputable : p) + "\r\n",
                     kTableData);
        out.TableRow(Format("r^2\t%.5lf\t \r\n", fit.modelR * fit.modelR), kTableData);
    } else {
        out.TableRow("r\tnot computable\t \r\n", kTableData);
        out.TableRow("r^2\tnot computable\t \r\n", kTableData);
    }
    out.TableRow(Format("N\t%.0f\t \t \r\n", fit.modelN), kTableData);
    out.TableRow("", kTableClose);
}

namespace {

// The program's one data set of the run driver: one run at a time.
LogisticData& DriverData()
{
    static LogisticData data;
    return data;
}

LogisticFit& DriverFit()
{
    static LogisticFit fit;
    return fit;
}

}  // namespace

// means and sds need room for k + 1 entries and must keep their values until the call with index
// -1, which reads them. The design lives in the static data set between the calls, so two runs
// cannot be interleaved.
double LogisticRegressionRun(Series& series, int index, int k, double* means, double* sds, TOutput* report,
                             int stepwise, int bootstrap, int samples)
{
    LogisticData& data = DriverData();
    const int m = k + 1;
    // The first predictor's call starts the cases afresh.
    const auto startAfresh = [&] {
        data = LogisticData{};
        data.n = static_cast<int>(series.size());
        data.k = k;
        data.design.assign(static_cast<std::size_t>(data.n * m), 0.0);
        data.zero.assign(static_cast<std::size_t>(data.n), 0.0);
        data.one.assign(static_cast<std::size_t>(data.n), 0.0);
        for (int j = 0; j <= k; ++j)
            means[j] = sds[j] = 0;
    };
    // A predictor takes passes over every case: a long one is taken in while
    // the windows are served.
    if (index >= 1 && index <= k) {
        RunPumpedStep(series.size(), [&] {
            if (index == 1)
                startAfresh();
            // Mean and SD have to be taken first, as the transform overwrites the series with its
            // z-scores.
            const StatRecord s = DescriptiveStatisticsKernels::Describe(series, -1, -1, 0, 0);
            means[index] = s.meanX;
            sds[index] = s.sdX;
            ColumnTransformKernels::ZTransform(series, -1, -1, 0, 0, 0);
            for (int i = 0; i < data.n && i < static_cast<int>(series.size()); ++i) {
                data.design[static_cast<std::size_t>(i * m)] = 1.0;
                data.design[static_cast<std::size_t>(i * m + index)] = series[static_cast<std::size_t>(i)];
            }
        });
        return 0;
    }
    // Reached with index 1 only when k is below 1, a model without predictors.
    if (index == 1)
        startAfresh();
    if (index != -1)
        return 0;

    // Cases with a criterion other than 0 and 1 take no part.
    LogisticData fitData;
    fitData.k = k;
    // These belong to the z-scores, which were made before the cases below are left out.
    // Recomputing them from the kept cases would make Fit convert the coefficients to a wrong
    // scale.
    fitData.means.assign(means, means + m);
    fitData.sds.assign(sds, sds + m);
    double zeros = 0, ones = 0;
    int leftOut = 0;
    fitData.design.reserve(data.design.size());
    fitData.zero.reserve(static_cast<std::size_t>(data.n));
    fitData.one.reserve(static_cast<std::size_t>(data.n));
    // A copy of every case: a long one is made while the windows are served.
    RunPumpedStep(static_cast<std::size_t>(data.n), [&] {
        for (int i = 0; i < data.n && i < static_cast<int>(series.size()); ++i) {
            const double y = series[static_cast<std::size_t>(i)];
            // A NaN differs from both values and is left out as well.
            if (y != 0 && y != 1) {
                ++leftOut;
                continue;
            }
            for (int j = 0; j < m; ++j)
                fitData.design.push_back(data.design[static_cast<std::size_t>(i * m + j)]);
            fitData.zero.push_back(y == 0 ? 1 : 0);
            fitData.one.push_back(y == 1 ? 1 : 0);
            (y == 0 ? zeros : ones) += 1;
        }
    });
    fitData.n = static_cast<int>(fitData.zero.size());
    if (report && leftOut > 0)
        report->AppendStyled(Format("<br>Warning: cases left out because their criterion is neither 0 nor 1: %i<br>",
                                    leftOut),
                             kReportWarning);
    if (zeros == 0 || ones == 0) {
        if (report)
            report->AppendStyled("<br>No fit: the criterion needs cases of 0 and of 1.<br>", kReportWarning);
        return -1;
    }
    for (int j = 1; j <= k; ++j) {
        if (!(sds[j] > 0)) {
            if (report)
                report->AppendStyled(Format("<br>No fit: predictor %i is constant.<br>", j), kReportWarning);
            return 0;
        }
    }
    LogisticFit& fit = DriverFit();
    if (stepwise && bootstrap)
        return LogisticStepwise::Bootstrap(fitData, samples, report);
    // Each Newton step is a pass over the cases: a long fit or selection
    // (a report's run, not a simulation's quiet one) shows its progress with Stop.
    const double passTerms = static_cast<double>(fitData.n) * m * m;
    const double fits = stepwise ? 1 + 2.0 * k * (k + 1) : 1;
    RepetitionProgress progress(nullptr, "Logistic Regression...", 100,
                                report && passTerms * fits * kTypicalPasses >= kTermsWithProgress);
    if (stepwise) {
        const StepwiseOutcome o =
            LogisticStepwise::Select(fitData, report, false, nullptr, report ? progress.AsPoll() : ProgressPoll());
        fit = o.fit;
        return Computable(fit.modelR) ? fit.modelR : 0;
    }
    fit = LogisticRegression::Fit(fitData, ones / zeros,
                                  report ? std::function<bool()>([&progress] { return progress.Poll(0); })
                                         : std::function<bool()>());
    if (fit.failure == LogisticFailure::kStopped) {
        // report is not null here: the stop function is handed in only along with a report.
        AppendStoppedRunNote(*report, 0, 1, "models");
        return 0;
    }
    if (report)
        LogisticRegression::Report(*report, fit, k);
    return fit.result.FitR;
}

// The reference is to the static fit, so a later run can change what the caller holds; copy it to
// keep it.
const LogisticFit& LastLogisticFit() { return DriverFit(); }
