// The Cox fit, its selection and bootstrap against R's coxph (Breslow ties),
// survfit and concordance (data/survival_reference.txt).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>
#include <algorithm>

#include "numeric/TOutput.h"
#include "numeric/distributions.h"
#include "numeric/missing_value.h"
#include "numeric/random_source.h"
#include "numeric/stopped_run_note.h"
#include "stats/cox_fit.h"
#include "stats/cox_selection.h"
#include "stats/report_text.h"
#include "tests/stats/survival_reference.h"

namespace {

constexpr double kTolerance = 1e-5;

CoxFitOutcome FitReported(const CoxData& d, TOutput& report, int detail, bool extended = true)
{
    CoxFitOptions o;
    o.detail = detail;
    o.extended = extended;
    return CoxFit(d, &report, o);
}

// The fit against the reference model; where the predictors were scaled
// (per predictor: the coefficient's factor), the coefficients, standard
// errors and limits scale with them and every other number stays.
void ExpectModel(const std::string& name, const CoxData& d, const CoxFitOutcome& fit,
                 const std::vector<double>& factors = {})
{
    const Series& b = S(name + ".b");
    const Series& se = S(name + ".se");
    const Series& p = S(name + ".p");
    const Series& limits = S(name + ".limits");
    const Series& hr = S(name + ".hr");
    ASSERT_EQ(fit.b.size(), b.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double f = factors.empty() ? 1 : factors[i];
        EXPECT_TRUE(Near(fit.b[i], b[i] * f, kTolerance)) << name << " b" << i;
        EXPECT_TRUE(Near(fit.se[i], se[i] * f, kTolerance)) << name << " se" << i;
        EXPECT_TRUE(Near(NormalTwoSidedP(std::fabs(fit.b[i] / fit.se[i])), p[i], kTolerance)) << name << " p" << i;
        EXPECT_TRUE(Near(fit.b[i] - 1.96 * fit.se[i], limits[2 * i] * f, kTolerance)) << name << " lo" << i;
        EXPECT_TRUE(Near(fit.b[i] + 1.96 * fit.se[i], limits[2 * i + 1] * f, kTolerance)) << name << " hi" << i;
        if (factors.empty())
            EXPECT_TRUE(Near(std::exp(fit.b[i]), hr[3 * i], kTolerance)) << name << " hr" << i;
    }
    const Series& ll = S(name + ".ll");
    EXPECT_TRUE(Near(fit.result.NullMinus2LL, ll[0], kTolerance));
    EXPECT_TRUE(Near(fit.result.ModelMinus2LL, ll[1], kTolerance));
    EXPECT_TRUE(Near(fit.result.ChiSquare, ll[2], kTolerance));
    EXPECT_TRUE(Near(fit.p, ll[3], 1e-4));
    EXPECT_EQ(fit.result.Df, d.k);

    EXPECT_EQ(fit.baselineTime, S(name + ".baseline.time"));
    const Series& s = S(name + ".baseline.s");
    ASSERT_EQ(fit.baselineSurvival.size(), s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        EXPECT_TRUE(Near(fit.baselineSurvival[i], s[i], kTolerance)) << name << " baseline at " << fit.baselineTime[i];
    const Series& predicted = S(name + ".predicted");
    ASSERT_EQ(fit.predicted.size(), predicted.size());
    for (std::size_t i = 0; i < predicted.size(); ++i)
        EXPECT_TRUE(Near(fit.predicted[i], predicted[i], kTolerance)) << name << " predicted " << i;
    EXPECT_TRUE(Near(fit.cIndex[0], S(name + ".cindex")[0], 1e-12));
    EXPECT_TRUE(Near(-fit.r, S(name + ".rtime")[0], kTolerance));
    EXPECT_EQ(fit.rN, S(name + ".rtime")[1]);
    EXPECT_NEAR(CorrelationPValue(fit.r, fit.rN), S(name + ".rtime")[2], 1e-10);
    EXPECT_TRUE(Near(-fit.rankR, S(name + ".rrank")[0], kTolerance));
    EXPECT_NEAR(CorrelationPValue(fit.rankR, fit.rankN), S(name + ".rrank")[2], 1e-10);
    EXPECT_TRUE(Near(fit.result.FitR, S(name + ".rtime")[0], kTolerance));
}

bool Has(const TOutput& report, const std::string& text) { return report.Text().find(text) != std::string::npos; }

// The c-index by its pair rules over every pair of list positions.
double BruteConcordance(const Series& time, const Series& status, const Series& lp, const std::vector<int>& list)
{
    double counted = 0, concordant = 0;
    for (std::size_t p = 0; p < list.size(); ++p)
        for (std::size_t q = p + 1; q < list.size(); ++q) {
            const int i = list[p], j = list[q];
            const bool ei = status[i] > 0, ej = status[j] > 0;
            const double si = -lp[i], sj = -lp[j];  // survival falls as lp rises
            double add = -1;
            if (!ei && !ej)
                continue;
            if (ei && !ej) {
                if (time[j] >= time[i])
                    add = sj > si ? 1 : sj == si ? 0.5 : 0;
            } else if (!ei && ej) {
                if (time[i] >= time[j])
                    add = si > sj ? 1 : si == sj ? 0.5 : 0;
            } else if (time[i] != time[j]) {
                const bool iLonger = time[i] > time[j];
                add = si == sj ? 0.5 : ((iLonger ? si > sj : sj > si) ? 1 : 0);
            }
            if (add >= 0) {
                counted += 1;
                concordant += add;
            }
        }
    return counted > 0 ? concordant / counted : kMissingValue;
}

}  // namespace

TEST(CoxFit, FullModelMatchesCoxphSurvfitAndConcordance)
{
    const CoxData d = CoxReferenceData({"x1", "x2", "x3", "g"});
    ASSERT_EQ(d.n, S("cox.n")[0]);
    TOutput report;
    report.SetDecimalComma(false);
    const CoxFitOutcome fit = FitReported(d, report, 1);
    ASSERT_EQ(fit.failure, CoxFailure::kNone);
    ExpectModel("full", d, fit);
    // The printed rows carry the same numbers.
    const auto rows = ReportRows(report.Text());
    EXPECT_EQ(ReportRow(rows, "Converged")[1], Format("%f", S("full.ll")[1]));
    EXPECT_EQ(ReportRow(rows, "x1", 1)[1], Format("%f", S("full.b")[0]));
    EXPECT_TRUE(Has(report, Format("Maximum Time: %f\t%f", 18.0, S("full.baseline.s").back())));
    EXPECT_EQ(fit.cIndex.size(), 101u);
}

// A progress callback moves through the passes, the tables and the
// bootstrap of the c-index, and changes nothing the fit reports.
TEST(CoxFit, ProgressRisesThroughTheFitAndLeavesItsNumbers)
{
    const CoxData d = CoxReferenceData({"x1", "x2", "x3", "g"});
    TOutput plainReport, watchedReport;
    CoxFitOptions o;
    o.detail = 1;
    o.extended = true;
    gSeedRandomPending = 0;  // the bootstrap of the c-index draws from seed 5 both times
    SeedRandom(5);
    const CoxFitOutcome plain = CoxFit(d, &plainReport, o);
    std::vector<int> seen;
    o.progress = [&seen](int percent) {
        seen.push_back(percent);
        return false;
    };
    SeedRandom(5);
    const CoxFitOutcome watched = CoxFit(d, &watchedReport, o);
    EXPECT_EQ(watched.b, plain.b);
    EXPECT_EQ(watched.se, plain.se);
    EXPECT_EQ(watched.cIndex, plain.cIndex);
    EXPECT_EQ(watched.baselineSurvival, plain.baselineSurvival);
    EXPECT_TRUE(watchedReport.Text() == plainReport.Text());
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.front(), 2);  // the first of 20 passes to full steps
    EXPECT_GE(seen.back(), 99);  // the last bootstrap repetition
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 40), 1 + watched.passes - 20);
}

// A progress that asks to stop ends the fit at that point of each stage:
// no numbers, every table it opened closed, and no "not computable" line.
TEST(CoxFit, StopEndsTheFitWherever)
{
    const CoxData d = CoxReferenceData({"x1", "x2", "x3", "g"});
    for (int stopAt : {2, 40, 80, 99}) {
        SCOPED_TRACE(stopAt);
        TOutput report;
        CoxFitOptions o;
        o.detail = 1;
        o.extended = true;
        int calls = 0;
        o.progress = [&](int percent) {
            ++calls;
            return percent >= stopAt;
        };
        const CoxFitOutcome fit = CoxFit(d, &report, o);
        EXPECT_EQ(fit.failure, CoxFailure::kStopped);
        EXPECT_FALSE(IsValidFit(fit.result));
        EXPECT_FALSE(report.TableOpen());
        EXPECT_EQ(report.Text().find("not computable"), std::string::npos);
        EXPECT_GT(calls, 0);
    }
}

TEST(CoxFit, ReportBlocksFollowTheDetailSetting)
{
    const CoxData d = CoxReferenceData({"x1", "x2"});
    struct Case {
        int detail;
        bool coefficients, baseline, modelTest, summary;
    } cases[] = {{1, true, true, true, false}, {0, true, false, true, false}, {-1, false, true, false, true}};
    for (const Case& c : cases) {
        TOutput report;
        report.SetDecimalComma(false);
        const CoxFitOutcome fit = FitReported(d, report, c.detail);
        std::string summary = Format("%f", fit.cIndex[0]);
        summary[summary.find('.')] = ',';
        EXPECT_EQ(Has(report, "Hazard Ratio"), c.coefficients) << c.detail;
        EXPECT_EQ(Has(report, "Iteration History"), c.coefficients) << c.detail;
        EXPECT_EQ(Has(report, "Baseline Survivor Function"), c.baseline) << c.detail;
        EXPECT_EQ(Has(report, "Predicted Survival"), c.baseline) << c.detail;
        EXPECT_EQ(Has(report, "c-index"), c.modelTest) << c.detail;
        EXPECT_EQ(Has(report, "r(prediction with survival time)"), c.modelTest) << c.detail;
        EXPECT_EQ(Has(report, summary + "\t*"), c.summary) << c.detail;
    }
}

TEST(CoxFit, FailuresAreSaid)
{
    CoxData base = CoxReferenceData({"x1", "x2"});
    struct Case {
        const char* what;
        std::function<void(CoxData&)> change;
        CoxFailure failure;
        const char* message;
    } cases[] = {
        {"all censored", [](CoxData& d) { std::fill(d.status.begin(), d.status.end(), 0.0); }, CoxFailure::kNoEvent,
         "Cox model not computable: no event."},
        {"dependent predictors",
         [](CoxData& d) {
             CoxData three = d;
             three.k = 3;
             three.x.clear();
             for (int i = 0; i < d.n; ++i) {
                 three.x.push_back(d.x[2 * i]);
                 three.x.push_back(d.x[2 * i + 1]);
                 three.x.push_back(d.x[2 * i] + d.x[2 * i + 1]);
             }
             three.names.push_back("x3");
             DescribeCoxPredictors(three);
             d = three;
         },
         CoxFailure::kSingular, "Cox model not computable: predictor x3 depends on the others."},
        {"constant predictor",
         [](CoxData& d) {
             for (int i = 0; i < d.n; ++i)
                 d.x[2 * i + 1] = 4;
             DescribeCoxPredictors(d);
         },
         CoxFailure::kConstantPredictor, "Invalid setting: predictor x2 is constant. Sorry."},
    };
    for (const Case& c : cases) {
        CoxData d = base;
        c.change(d);
        TOutput report;
        report.SetDecimalComma(false);
        const CoxFitOutcome fit = FitReported(d, report, 1);
        EXPECT_EQ(fit.failure, c.failure) << c.what;
        EXPECT_FALSE(IsValidFit(fit.result)) << c.what;
        EXPECT_TRUE(Has(report, c.message)) << c.what << "\n" << report.Text();
        EXPECT_FALSE(Has(report, "Converged")) << c.what;
        EXPECT_FALSE(Has(report, "nan")) << c.what;
    }
}

// A printed cell holds its value to 1e-5 of it or half a unit of its sixth
// decimal; a value beyond the doubles is "not computable".
::testing::AssertionResult PrintedNear(const std::string& text, double exact)
{
    if (!std::isfinite(exact))
        return text == "not computable" ? ::testing::AssertionSuccess()
                                        : ::testing::AssertionFailure() << "\"" << text << "\" for " << exact;
    char* end = nullptr;
    const long double printed = std::strtold(text.c_str(), &end);
    if (text.empty() || *end != '\0' || std::fabs(printed - exact) > 5e-7 + kTolerance * std::fabs(exact))
        return ::testing::AssertionFailure() << "\"" << text << "\" for " << exact;
    return ::testing::AssertionSuccess();
}

// The full model's predictors in units of powers of two near the ends of
// the doubles (about 1e154, 1e300, 1e-160 and 1e-300; and each column up to
// near the largest double, the group as -1.875 and 1.875 times 2^1023,
// whose spread lies beyond the doubles). Each column is m x + a times 2^e,
// exactly, so the coefficients are coxph's divided by m 2^e and the
// likelihoods, p, limits in units of the SE, survival, predictions and
// concordance are coxph's; the printed means and SDs against the plain
// columns' own, summed in long double, in the new units.
TEST(CoxFit, PredictorsNearTheEndsOfTheDoublesFitAsInTheirOwnUnits)
{
    const CoxData plain = CoxReferenceData({"x1", "x2", "x3", "g"});
    const int k = plain.k;
    struct Unit {
        double m = 1, a = 0;
        int e = 0;
    };
    const auto top = [&](int j) {
        double largest = 0;
        for (int i = 0; i < plain.n; ++i)
            largest = std::max(largest, std::fabs(plain.x[static_cast<std::size_t>(i * k + j)]));
        return Unit{1, 0, 1023 - std::ilogb(largest)};
    };
    const std::vector<std::pair<const char*, std::vector<Unit>>> cases = {
        {"2^511", std::vector<Unit>(4, Unit{1, 0, 511})},
        {"2^997", std::vector<Unit>(4, Unit{1, 0, 997})},
        {"2^-531", std::vector<Unit>(4, Unit{1, 0, -531})},
        {"2^-997", std::vector<Unit>(4, Unit{1, 0, -997})},
        {"top", {top(0), top(1), top(2), Unit{3.75, -1.875, 1023}}},
    };
    for (const auto& [what, units] : cases) {
        CoxData d = plain;
        for (int i = 0; i < d.n; ++i)
            for (int j = 0; j < k; ++j) {
                double& x = d.x[static_cast<std::size_t>(i * k + j)];
                x = std::ldexp(units[j].m * x + units[j].a, units[j].e);
            }
        DescribeCoxPredictors(d);
        TOutput report;
        report.SetDecimalComma(false);
        const CoxFitOutcome fit = FitReported(d, report, 1);
        ASSERT_EQ(fit.failure, CoxFailure::kNone) << what << "\n" << report.Text();
        std::vector<double> factors;
        for (const Unit& u : units)
            factors.push_back(std::ldexp(1 / u.m, -u.e));
        ExpectModel("full", d, fit, factors);

        const auto rows = ReportRows(report.Text());
        const Series& b = S("full.b");
        const Series& se = S("full.se");
        for (int j = 0; j < k; ++j) {
            long double sum = 0, squares = 0;
            for (int i = 0; i < plain.n; ++i)
                sum += plain.x[static_cast<std::size_t>(i * k + j)];
            const long double mean = sum / plain.n;
            for (int i = 0; i < plain.n; ++i) {
                const long double dx = plain.x[static_cast<std::size_t>(i * k + j)] - mean;
                squares += dx * dx;
            }
            const Unit& u = units[j];
            const std::string& name = d.names[j];
            const auto described = ReportRow(rows, name);
            EXPECT_TRUE(PrintedNear(described[1], std::ldexp(static_cast<double>(u.m * mean + u.a), u.e))) << what << name;
            EXPECT_TRUE(PrintedNear(described[2], std::ldexp(static_cast<double>(u.m * std::sqrt(squares / plain.n)), u.e)))
                << what << name;
            // Coeff., StdErr, p, limits, hazard ratio and its limits.
            const auto c = ReportRow(rows, name, 1);
            const double bj = b[j] * factors[j], sj = se[j] * factors[j];
            const double lo = bj - 1.96 * sj, hi = bj + 1.96 * sj;
            const double cells[] = {bj, sj, S("full.p")[j], lo, hi, std::exp(bj), std::exp(lo), std::exp(hi)};
            ASSERT_EQ(c.size(), 9u) << what << name;
            for (std::size_t cell = 0; cell < 8; ++cell)
                EXPECT_TRUE(PrintedNear(c[cell + 1], cells[cell])) << what << " " << name << " cell " << cell + 1;
        }
        EXPECT_TRUE(PrintedNear(ReportRow(rows, "Converged")[1], S("full.ll")[1])) << what;
        EXPECT_TRUE(PrintedNear(ReportRow(rows, "Chi Square")[1], S("full.ll")[2])) << what;
        EXPECT_FALSE(Has(report, "nan")) << what;
        EXPECT_FALSE(Has(report, "inf")) << what;
    }
}

TEST(CoxFit, SeparationIsWarnedAndAModelWithoutPredictorsHasHalfConcordance)
{
    // Every event happens before every censored case, all at x 1, the censored at 0: the coefficient runs away.
    CoxData d;
    d.k = 1;
    d.names = {"dose"};
    for (int i = 0; i < 30; ++i) {
        const bool event = i < 15;
        d.time.push_back(event ? 1 + i : 20 + i);
        d.status.push_back(event ? 1 : 0);
        d.x.push_back(event ? 1 : 0);
        ++d.n;
    }
    DescribeCoxPredictors(d);
    OrderForCox(d);
    TOutput report;
    report.SetDecimalComma(false);
    const CoxFitOutcome fit = FitReported(d, report, 0);
    ASSERT_EQ(fit.failure, CoxFailure::kNone) << fit.passes << " " << report.Text();
    EXPECT_TRUE(fit.mayBeInfinite[0]);
    EXPECT_TRUE(Has(report, "Warning: coefficient of dose may be infinite.")) << report.Text();

    CoxData none = CoxReferenceData({});
    TOutput quiet;
    quiet.SetDecimalComma(false);
    const CoxFitOutcome empty = FitReported(none, quiet, 0);
    EXPECT_TRUE(Near(empty.result.ChiSquare + 1, 1, 1e-12));
    EXPECT_EQ(empty.result.Df, 0);
    EXPECT_EQ(empty.cIndex[0], 0.5);
    EXPECT_TRUE(Near(empty.result.NullMinus2LL, S("full.ll")[0], kTolerance));
}

TEST(CoxFit, ConcordanceCountsPairsByItsRulesWithCopies)
{
    std::mt19937 random(3);
    for (int trial = 0; trial < 20; ++trial) {
        const int n = 5 + trial * 3;
        Series time, status, lp;
        for (int i = 0; i < n; ++i) {
            time.push_back(1 + random() % 6);          // many tied times
            status.push_back(random() % 3 ? 1 : 0);
            lp.push_back(static_cast<double>(random() % 4) / 2);  // tied predictions
        }
        std::vector<int> list, all;
        Series copies(static_cast<std::size_t>(n), 0.0);
        for (int i = 0; i < n; ++i) {
            all.push_back(i);
            const int row = static_cast<int>(random() % n);
            list.push_back(row);
            copies[row] += 1;
        }
        const double plain = BruteConcordance(time, status, lp, all);
        const double drawn = BruteConcordance(time, status, lp, list);
        const double fast = CoxConcordance(time, status, lp, nullptr);
        const double weighted = CoxConcordance(time, status, lp, &copies);
        if (IsMissing(plain))
            EXPECT_TRUE(IsMissing(fast));
        else
            EXPECT_NEAR(fast, plain, 1e-12) << trial;
        if (IsMissing(drawn))
            EXPECT_TRUE(IsMissing(weighted));
        else
            EXPECT_NEAR(weighted, drawn, 1e-12) << trial;
    }
}

TEST(CoxSelection, StepsAndFinalModelMatchTheLikelihoodRatioPath)
{
    const CoxData d = CoxReferenceData({"x1", "x2", "x3", "g"});
    TOutput report;
    report.SetDecimalComma(false);
    const CoxSelectOutcome o = CoxModelSelect(d, &report, false, 1, false, nullptr);
    const Series& final = S("step.final");
    ASSERT_EQ(o.selected.size(), final.size());
    for (std::size_t i = 0; i < final.size(); ++i)
        EXPECT_EQ(o.selected[i] + 1, final[i]);
    for (const char* key : {"step.0", "step.1", "step.2back", "step.2"}) {
        const Series& s = S(key);
        std::string lines = Format("%s = %s\r\n", s[0] == 0 ? "Step" : "Step(Back)", std::string(key).substr(5, 1).c_str());
        for (std::size_t i = 3; i < s.size(); ++i)
            lines += Format("Var = %.0f\r\n", s[i]);
        lines += Format("Chi2 = %f (p = %f)", s[1], s[2]);
        EXPECT_NE(WithoutBreaks(report.Text()).find(lines), std::string::npos) << key << "\n" << lines;
    }
    EXPECT_TRUE(Near(o.result.ModelMinus2LL, S("final.ll")[1], kTolerance));
    EXPECT_TRUE(Near(o.result.FitR, S("final.rtime")[0], kTolerance));
    EXPECT_TRUE(Has(report, "[2] = Variable Selected [2]"));
}

TEST(CoxSelection, BootstrapCountsExactlyTheValidSamples)
{
    SeedRandom(11);
    const CoxData d = CoxReferenceData({"x1", "x2", "x3"});
    TOutput report;
    report.SetDecimalComma(false);
    CoxRunSettings settings{true, true, 12, 0};
    const double r = CoxBootstrapValidation(d, settings, &report);
    EXPECT_GT(r, 0);
    const auto rows = ReportRows(report.Text());
    EXPECT_EQ(ReportRow(rows, "Number Bootstrap Samples")[1], "12");
    // Frequencies and percentages rest on the same 12 samples.
    for (const char* name : {"x1", "x2", "x3"}) {
        std::vector<std::string> row;
        for (const auto& r : rows)
            if (!r.empty() && r[0] == name)
                row = r;  // the selection table comes last
        ASSERT_EQ(row.size(), 3u) << name;
        const double frequency = std::stod(row[1]);
        EXPECT_LE(frequency, 12) << name;
        EXPECT_EQ(row[2], Format("%.3f%%", 100 * frequency / 12)) << name;
    }
    EXPECT_TRUE(Has(report, "Corrected Fit (r-optimism)"));

    // The apparent model is not computable: no bootstrap runs.
    CoxData censored = d;
    std::fill(censored.status.begin(), censored.status.end(), 0.0);
    TOutput refused;
    refused.SetDecimalComma(false);
    CoxBootstrapValidation(censored, settings, &refused);
    EXPECT_TRUE(Has(refused, "Cox model not computable: no event."));
    EXPECT_TRUE(Has(refused, "Bootstrap not run: the model is not computable."));
    EXPECT_FALSE(Has(refused, "Bootstrap Overall Statistics"));
}

TEST(CoxSelection, BootstrapStopsWhenSamplesKeepFailing)
{
    // Six predictors, each 1 in one case only: a sample that misses one of
    // those cases holds a constant predictor, so few samples give a model.
    CoxData d;
    d.k = 6;
    for (int j = 0; j < 6; ++j)
        d.names.push_back("i" + std::to_string(j + 1));
    for (int i = 0; i < 30; ++i) {
        d.time.push_back(30 - i);
        d.status.push_back(i % 2);
        for (int j = 0; j < 6; ++j)
            d.x.push_back(i == 9 + 2 * j ? 1 : 0);
        ++d.n;
    }
    DescribeCoxPredictors(d);
    OrderForCox(d);
    SeedRandom(5);
    TOutput report;
    report.SetDecimalComma(false);
    CoxBootstrapValidation(d, CoxRunSettings{true, true, 50, 0}, &report);
    EXPECT_TRUE(Has(report, "Bootstrap stopped: ")) << report.Text();
    EXPECT_TRUE(Has(report, " of 50 samples gave a valid model."));

    // One row: its draws cannot be correlated, so none is drawn again.
    CoxData one;
    one.n = 1;
    one.k = 0;
    one.time = {3};
    one.status = {1};
    CoxBootstrapSample(one, nullptr, 0);
    const CoxSelectOutcome again = CoxBootstrapSample(one, nullptr, 0);
    EXPECT_FALSE(again.counted);
}

// Stop is heard within a bootstrap refit's fits: asked at the first poll
// after the apparent selection's, it ends the first sample before it is
// counted, and the note says no sample was computed.
TEST(CoxSelection, BootstrapHearsStopWithinASample)
{
    const CoxData d = CoxReferenceData({"x1", "x2", "x3"});
    long calls = 0, stopAt = -1;
    CoxRunSettings settings{true, false, 0, 0};
    settings.progress = [&calls, &stopAt](int) { return ++calls == stopAt; };
    TOutput apparent;
    CoxBootstrapValidation(d, settings, &apparent);
    const long selectionCalls = calls;
    ASSERT_GT(selectionCalls, 0);

    SeedRandom(11);
    calls = 0;
    stopAt = selectionCalls + 1;
    settings.bootstrap = true;
    settings.samples = 12;
    TOutput report;
    report.SetDecimalComma(false);
    CoxBootstrapValidation(d, settings, &report);
    EXPECT_TRUE(Has(report, StoppedRunText(0, 12, "bootstrap samples"))) << report.Text();
    EXPECT_EQ(ReportRow(ReportRows(report.Text()), "Number Bootstrap Samples")[1], "0");
}

// The rows' order for the fit (longest time first, no event before an
// event at the same time, else row order) is that of a stable comparison
// sort, with ties of time, zeros of both signs and events other than 0 and 1.
TEST(CoxFit, OrderForTheFitIsTheStableOrderOfTimeAndEvent)
{
    const std::vector<std::pair<std::vector<double>, std::vector<double>>> cases = {
        {{3, 1, 3, 2, 3, 1, 0.0, -0.0, 2, 3}, {1, 0, 0, 1, 1, 1, 0, 1, 0, 0}},
        {{5, 5, 5, 5}, {1, 1, 0, 0}},
        {{-0.0, 0.0, -1, 4}, {0, 0, 1, 1}},
        {{2, 2, 1, 1}, {2, 1, 0, 1}},  // an event of 2 takes the comparison sort
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        CoxData d;
        d.time = cases[c].first;
        d.status = cases[c].second;
        d.n = static_cast<int>(d.time.size());
        d.k = 1;
        for (int i = 0; i < d.n; ++i)
            d.x.push_back(i);  // the row number rides along
        std::vector<int> expected(static_cast<std::size_t>(d.n));
        for (int i = 0; i < d.n; ++i)
            expected[i] = i;
        std::stable_sort(expected.begin(), expected.end(), [&d](int a, int b) {
            if (d.time[a] != d.time[b])
                return d.time[a] > d.time[b];
            return d.status[a] < d.status[b];
        });
        OrderForCox(d);
        for (int i = 0; i < d.n; ++i) {
            EXPECT_EQ(d.x[i], expected[i]) << "case " << c << " position " << i;
            EXPECT_EQ(std::signbit(d.time[i]), std::signbit(cases[c].first[expected[i]])) << c << " " << i;
        }
    }
}

// Ordering the rows asks its poll before the first row and every few
// thousand rows after; a stop at any of those polls leaves the data as they
// were, and a poll that never stops changes nothing in the order.
TEST(CoxFit, OrderForTheFitHearsStopAndAStoppedOrderChangesNothing)
{
    CoxData d;
    d.n = 5 * 4096 + 100;
    d.k = 2;
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> draw(0, 999);
    for (int i = 0; i < d.n; ++i) {
        d.time.push_back(draw(gen) / 10.0);  // many ties of time
        d.status.push_back(draw(gen) < 800 ? 1 : 0);
        d.x.push_back(i);
        d.x.push_back(-i);
    }
    CoxData plain = d;
    ASSERT_TRUE(OrderForCox(plain));
    CoxData polled = d;
    int polls = 0;
    ASSERT_TRUE(OrderForCox(polled, [&polls](int percent) {
        EXPECT_EQ(percent, 0);
        return ++polls, false;
    }));
    EXPECT_EQ(polled.time, plain.time);
    EXPECT_EQ(polled.status, plain.status);
    EXPECT_EQ(polled.x, plain.x);
    EXPECT_GT(polls, 10) << "asked within the rows, not only between the steps";
    // The first poll, one in the rows' split by event (their times taken
    // along), one as the rows move into their order, and the last.
    for (int stopAt : {1, 8, 15, polls}) {
        SCOPED_TRACE(stopAt);
        CoxData stopped = d;
        int asked = 0;
        EXPECT_FALSE(OrderForCox(stopped, [&](int) { return ++asked >= stopAt; }));
        EXPECT_EQ(asked, stopAt);
        EXPECT_EQ(stopped.time, d.time);
        EXPECT_EQ(stopped.status, d.status);
        EXPECT_EQ(stopped.x, d.x);
    }
}
