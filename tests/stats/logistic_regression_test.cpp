// The logistic regression engine against R's glm (data/logistic_reference.txt,
// made by data/make_logistic_reference.R).

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <map>

#include "numeric/TOutput.h"
#include "numeric/fixture_reader.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "numeric/distributions.h"
#include "numeric/random_source.h"
#include "numeric/stopped_run_note.h"
#include "stats/logistic_regression.h"
#include "stats/logistic_stepwise.h"
#include "tests/stats/reference_fixture.h"

namespace {

const std::map<std::string, Series>& LogisticReference()
{
    static const std::map<std::string, Series> ref = [] {
        std::map<std::string, Series> m;
        ForEachFixtureLine("logistic_reference.txt",
                           [&m](const std::string& key, std::istream& in, std::istream&) { m[key] = ReadNumbers(in); });
        return m;
    }();
    return ref;
}

const Series& L(const std::string& key) { return LogisticReference().at(key); }

bool Relative(double actual, double expected, double tolerance)
{
    return std::fabs(actual - expected) <= tolerance * std::fabs(expected);
}

std::string FormatNumber(const char* f, double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, f, v);
    return buffer;
}

// Hands the set's predictors and criterion to the run driver.
double RunSet(const std::string& name, int k, TOutput* report)
{
    std::vector<double> means(k + 1), sds(k + 1);
    for (int j = 1; j <= k; ++j) {
        Series x = L(name + ".x" + std::to_string(j));
        LogisticRegressionRun(x, j, k, means.data(), sds.data(), report, 0, 0, 0);
    }
    Series y = L(name + ".y");
    return LogisticRegressionRun(y, -1, k, means.data(), sds.data(), report, 0, 0, 0);
}

class LogisticReferenceTest : public ::testing::TestWithParam<std::pair<const char*, int>> {};

TEST_P(LogisticReferenceTest, FitAgreesWithGlm)
{
    const std::string name = GetParam().first;
    const int k = GetParam().second;
    TOutput report;
    report.SetDecimalComma(false);
    const double r = RunSet(name, k, &report);
    const LogisticFit& fit = LastLogisticFit();
    ASSERT_EQ(fit.failure, LogisticFailure::kNone) << LogisticRegression::FailureText(fit);
    EXPECT_NEAR(fit.result.NullMinus2LL, L(name + ".deviance")[0], 1e-6);
    EXPECT_NEAR(fit.result.ModelMinus2LL, L(name + ".deviance")[1], 1e-6);
    EXPECT_NEAR(fit.result.ChiSquare, L(name + ".deviance")[2], 1e-6);
    EXPECT_TRUE(Relative(fit.p, L(name + ".deviance")[3], 1e-5)) << fit.p;
    EXPECT_EQ(fit.result.Df, k);
    for (int j = 0; j <= k; ++j) {
        EXPECT_TRUE(Relative(fit.b[j], L(name + ".b")[j], 2e-4)) << j << ": " << fit.b[j];
        if (j > 0) {
            EXPECT_TRUE(Relative(fit.se[j], L(name + ".se")[j], 2e-4)) << j << ": " << fit.se[j];
            const double z = std::fabs(fit.b[j] / fit.se[j]);
            EXPECT_TRUE(Relative(z, L(name + ".z")[j], 2e-4)) << j;
            EXPECT_TRUE(Relative(NormalTwoSidedP(z), L(name + ".p")[j], 2e-3)) << j;
            // Odds ratios and limits on the log scale, relative to the size of
            // b and 1.96 SE: the half-step Newton stops on |dL| while b and SE
            // are still some 1e-5 off, which e^(b + 1.96 SE) near e^14 (the
            // nearly separated set) magnifies.
            const double se = fit.se[j], b = fit.b[j];
            const double logs[3] = {b, b - 1.96 * se, b + 1.96 * se};
            for (int c = 0; c < 3; ++c) {
                const double expected = std::log(L(name + ".or")[3 * (j - 1) + c]);
                EXPECT_NEAR(logs[c], expected, 2e-4 * std::max(1.0, std::fabs(b) + 1.96 * se)) << j << " " << c;
            }
        }
    }
    EXPECT_TRUE(Relative(fit.mcFadden, L(name + ".r2")[0], 1e-6));
    EXPECT_TRUE(Relative(fit.coxSnell, L(name + ".r2")[1], 1e-6));
    EXPECT_TRUE(Relative(fit.nagelkerke, L(name + ".r2")[2], 1e-6));
    EXPECT_TRUE(Relative(r, L(name + ".test")[0], 2e-4)) << r;
    EXPECT_EQ(fit.modelN, L(name + ".test")[2]);
    // The report carries the values it printed; the large set's -2LL is far
    // beyond e^(-L/2)'s range, the pseudo R squared are still there.
    const std::string& html = report.Text();
    EXPECT_NE(html.find(FormatNumber("Nagelkerke Pseudo-R^2<br></td><td>\r\n%.5lf", fit.nagelkerke)), std::string::npos);
    EXPECT_NE(html.find("(Converged)"), std::string::npos);
}

// An ordinary set with a case whose criterion is 2, a nearly separated set
// and 1200 cases (its -2LL is above 1490).
INSTANTIATE_TEST_SUITE_P(Sets, LogisticReferenceTest,
                         ::testing::Values(std::pair<const char*, int>{"ordinary", 2}, std::pair<const char*, int>{"nearsep", 1},
                                           std::pair<const char*, int>{"large", 3}));

TEST(LogisticRegression, OddsRatiosBeyondTheDoublesAreOverflows)
{
    // The nearly separated set on a scale of 1/1000: b is near 7462, e^b is
    // no double; the row says so inside the table, the others are numbers.
    TOutput report;
    report.SetDecimalComma(false);
    std::vector<double> means(2), sds(2);
    Series x = L("nearsep.x1");
    for (double& v : x)
        v /= 1000;
    Series y = L("nearsep.y");
    LogisticRegressionRun(x, 1, 1, means.data(), sds.data(), &report, 0, 0, 0);
    LogisticRegressionRun(y, -1, 1, means.data(), sds.data(), &report, 0, 0, 0);
    EXPECT_TRUE(Relative(LastLogisticFit().b[1], 1000 * L("nearsep.b")[1], 2e-4));
    EXPECT_NE(report.Text().find("<td style=\"text-align: left;\">1<br></td><td>\r\nOverflow!"), std::string::npos)
        << report.Text();
}

// The ordinary set's predictors in units of powers of two near the ends of
// the doubles (about 1e154, 1e300, 1e-160 and 1e-300, and each up to near
// the largest double): scaled exactly, so b and SE are glm's divided by the
// power and the intercept, deviances and pseudo R squared are glm's.
TEST(LogisticRegression, PredictorsNearTheEndsOfTheDoublesFitAsInTheirOwnUnits)
{
    const int k = 2;
    const auto top = [](const Series& x) {
        double largest = 0;
        for (double v : x)
            largest = std::max(largest, std::fabs(v));
        return 1023 - std::ilogb(largest);
    };
    const std::vector<std::pair<int, int>> cases = {
        {511, 511}, {997, 997}, {-531, -531}, {-997, -997}, {top(L("ordinary.x1")), top(L("ordinary.x2"))}};
    for (const auto& [e1, e2] : cases) {
        const int exponent[] = {0, e1, e2};
        TOutput report;
        report.SetDecimalComma(false);
        std::vector<double> means(k + 1), sds(k + 1);
        for (int j = 1; j <= k; ++j) {
            Series x = L("ordinary.x" + std::to_string(j));
            for (double& v : x)
                v = std::ldexp(v, exponent[j]);
            LogisticRegressionRun(x, j, k, means.data(), sds.data(), &report, 0, 0, 0);
        }
        Series y = L("ordinary.y");
        const double r = LogisticRegressionRun(y, -1, k, means.data(), sds.data(), &report, 0, 0, 0);
        const LogisticFit& fit = LastLogisticFit();
        ASSERT_EQ(fit.failure, LogisticFailure::kNone) << e1 << " " << LogisticRegression::FailureText(fit);
        EXPECT_NEAR(fit.result.NullMinus2LL, L("ordinary.deviance")[0], 1e-6) << e1;
        EXPECT_NEAR(fit.result.ModelMinus2LL, L("ordinary.deviance")[1], 1e-6) << e1;
        EXPECT_TRUE(Relative(fit.b[0], L("ordinary.b")[0], 2e-4)) << e1 << ": " << fit.b[0];
        for (int j = 1; j <= k; ++j) {
            EXPECT_TRUE(Relative(fit.b[j], std::ldexp(L("ordinary.b")[j], -exponent[j]), 2e-4)) << e1 << " b" << j;
            EXPECT_TRUE(Relative(fit.se[j], std::ldexp(L("ordinary.se")[j], -exponent[j]), 2e-4)) << e1 << " se" << j;
        }
        EXPECT_TRUE(Relative(fit.mcFadden, L("ordinary.r2")[0], 1e-6)) << e1;
        EXPECT_TRUE(Relative(fit.nagelkerke, L("ordinary.r2")[2], 1e-6)) << e1;
        EXPECT_TRUE(Relative(r, L("ordinary.test")[0], 2e-4)) << e1 << ": " << r;
        EXPECT_EQ(report.Text().find("nan"), std::string::npos) << e1;
        EXPECT_EQ(report.Text().find("inf"), std::string::npos) << e1;
    }
}

// A shift changes no probability: predictors far from 0 (2^40 + a few
// units) give the cases the probabilities their deviations from the offset,
// the same values as stored, give.
TEST(LogisticRegression, ProbabilitiesOfPredictorsFarFromZeroAreThoseOfTheirDeviations)
{
    const int k = 2;
    const double offset = std::ldexp(1.0, 40);
    std::vector<Series> predicted;
    for (const double shift : {offset, 0.0}) {
        std::vector<double> means(k + 1), sds(k + 1);
        for (int j = 1; j <= k; ++j) {
            Series x = L("ordinary.x" + std::to_string(j));
            // The value as stored far out, and its exact deviation from the offset.
            for (double& v : x)
                v = (v + offset) - offset + shift;
            LogisticRegressionRun(x, j, k, means.data(), sds.data(), nullptr, 0, 0, 0);
        }
        Series y = L("ordinary.y");
        LogisticRegressionRun(y, -1, k, means.data(), sds.data(), nullptr, 0, 0, 0);
        ASSERT_EQ(LastLogisticFit().failure, LogisticFailure::kNone);
        predicted.push_back(LastLogisticFit().predicted);
    }
    ASSERT_EQ(predicted[0].size(), predicted[1].size());
    for (std::size_t i = 0; i < predicted[0].size(); ++i)
        EXPECT_NEAR(predicted[0][i], predicted[1][i], 1e-12) << "case " << i;
}

TEST(LogisticRegression, FailuresAreSaid)
{
    TOutput report;
    std::vector<double> means(2), sds(2);
    // Completely separated groups: the probabilities run to 0 and 1.
    Series x{1, 2, 3, 4, 5, 6}, y{0, 0, 0, 1, 1, 1};
    LogisticRegressionRun(x, 1, 1, means.data(), sds.data(), &report, 0, 0, 0);
    LogisticRegressionRun(y, -1, 1, means.data(), sds.data(), &report, 0, 0, 0);
    EXPECT_NE(LastLogisticFit().failure, LogisticFailure::kNone);
    EXPECT_NE(report.Text().find("No fit: "), std::string::npos);

    // A criterion without 0: refused.
    Series x2{1, 2, 3}, only{1, 1, 2};
    LogisticRegressionRun(x2, 1, 1, means.data(), sds.data(), &report, 0, 0, 0);
    EXPECT_EQ(LogisticRegressionRun(only, -1, 1, means.data(), sds.data(), &report, 0, 0, 0), -1);
    EXPECT_NE(report.Text().find("No fit: the criterion needs cases of 0 and of 1."), std::string::npos);

    // A constant predictor: refused, not a zero pivot.
    Series flat{4, 4, 4, 4}, y2{0, 1, 0, 1};
    LogisticRegressionRun(flat, 1, 1, means.data(), sds.data(), &report, 0, 0, 0);
    LogisticRegressionRun(y2, -1, 1, means.data(), sds.data(), &report, 0, 0, 0);
    EXPECT_NE(report.Text().find("No fit: predictor 1 is constant."), std::string::npos);
}

}  // namespace

namespace {

// The numbers after each occurrence of marker in text, in order.
std::vector<double> NumbersAfter(const std::string& text, const std::string& marker)
{
    std::vector<double> numbers;
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1))
        numbers.push_back(std::stod(text.substr(at + marker.size())));
    return numbers;
}

double RunStepwise(TOutput& report, int stepwise, int bootstrap, int samples, const std::string& set, int k)
{
    std::vector<double> means(k + 1), sds(k + 1);
    for (int j = 1; j <= k; ++j) {
        Series x = L(set + ".x" + std::to_string(j));
        LogisticRegressionRun(x, j, k, means.data(), sds.data(), &report, stepwise, bootstrap, samples);
    }
    Series y = L(set + ".y");
    return LogisticRegressionRun(y, -1, k, means.data(), sds.data(), &report, stepwise, bootstrap, samples);
}

TEST(LogisticStepwise, EntriesAndRemovalsFollowTheRuleOnGlmDeviances)
{
    TOutput report;
    report.SetDecimalComma(false);
    RunStepwise(report, 1, 0, 0, "stepwise", 4);
    const std::string& text = report.Text();
    // Entry and removal lines in the order written, with their step numbers.
    std::vector<std::pair<int, double>> steps;
    for (std::size_t at = text.find("Step"); at != std::string::npos; at = text.find("Step", at + 1)) {
        const bool back = text.compare(at, 10, "Step(Back)") == 0;
        steps.push_back({back ? 1 : 0, std::stod(text.substr(text.find("= ", at) + 2))});
    }
    const std::vector<double> chi = NumbersAfter(text, "Chi2 = ");
    const std::vector<double> p = NumbersAfter(text, "(p = ");
    int lines = 0;
    while (LogisticReference().count("stepwise.line" + std::to_string(lines + 1)))
        ++lines;
    ASSERT_EQ(static_cast<int>(steps.size()), lines);
    ASSERT_EQ(static_cast<int>(chi.size()), lines);
    for (int i = 0; i < lines; ++i) {
        const Series& line = L("stepwise.line" + std::to_string(i + 1));
        EXPECT_EQ(steps[i].first, line[0]) << i;
        EXPECT_EQ(steps[i].second, line[1]) << i;
        EXPECT_NEAR(chi[i], line[2], 2e-6) << i;
        EXPECT_NEAR(p[i], line[3], 2e-6) << i;
    }
    // x1 entered and left again; the selected set is written, then its fit.
    EXPECT_NE(text.find("exclude"), std::string::npos);
    EXPECT_NE(text.find("<br>2\t3\t4\t\r\n"), std::string::npos);
    EXPECT_EQ(L("stepwise.model"), (Series{2, 3, 4}));
    EXPECT_NE(text.find("(Converged)"), std::string::npos);
}

// Asked within its fits, the stepwise selection ends where its poll says
// so: a poll that never stops changes nothing; one that stops keeps the
// step lines written, selects no model and says how many steps were done.
// 400 cases of four predictors, two of which matter.
LogisticData TwoOfFourPredictors()
{
    LogisticData data;
    data.n = 400;
    data.k = 4;
    data.means.assign(5, 0.0);
    data.sds.assign(5, 1.0);
    for (int i = 0; i < data.n; ++i) {
        double v = -0.2;
        data.design.push_back(1.0);
        for (int j = 1; j <= data.k; ++j) {
            const double z = std::sin(0.7 * i * j + j);
            data.design.push_back(z);
            v += (j == 2 ? 1.2 : j == 4 ? -0.7 : 0.05) * z;
        }
        const bool one = std::sin(12.9898 * i) * 0.5 + 0.5 < 1 / (1 + std::exp(-v));
        data.one.push_back(one ? 1 : 0);
        data.zero.push_back(one ? 0 : 1);
    }
    return data;
}

TEST(LogisticStepwise, SelectionEndsWhereItsPollSaysSo)
{
    const LogisticData data = TwoOfFourPredictors();
    TOutput plain, asked, stopped;
    for (TOutput* r : {&plain, &asked, &stopped})
        r->SetDecimalComma(false);
    const StepwiseOutcome whole = LogisticStepwise::Select(data, &plain, false, nullptr);
    ASSERT_FALSE(whole.stopped);
    ASSERT_FALSE(whole.model.empty());
    int total = 0;
    const StepwiseOutcome same =
        LogisticStepwise::Select(data, &asked, false, nullptr, [&total](int) { return ++total < 0; });
    EXPECT_EQ(same.model, whole.model);
    EXPECT_EQ(asked.Text(), plain.Text());
    int calls = 0;
    const StepwiseOutcome cut = LogisticStepwise::Select(data, &stopped, false, nullptr,
                                                         [&calls, total](int) { return ++calls > total * 3 / 4; });
    EXPECT_TRUE(cut.stopped);
    const std::string& text = stopped.Text();
    const std::size_t note = text.find(kStoppedRunNoteStart);
    ASSERT_NE(note, std::string::npos);
    EXPECT_NE(text.find("selection steps computed.", note), std::string::npos);
    EXPECT_EQ(text.find("(Converged)"), std::string::npos);
    // The steps written before Stop are those of the whole run.
    const std::size_t firstStep = text.find("Step = 0");
    ASSERT_NE(firstStep, std::string::npos) << text;
    const std::string written = text.substr(firstStep, text.rfind("Chi2", note) - firstStep);
    EXPECT_NE(plain.Text().find(written), std::string::npos);
}

TEST(LogisticStepwise, BootstrapWritesTheSelectionsAndTheMeanOptimism)
{
    SeedRandom(11);
    TOutput report;
    report.SetDecimalComma(false);
    const double r = RunStepwise(report, 1, 1, 5, "ordinary", 2);
    const std::string& text = report.Text();
    EXPECT_EQ(text.find("Iteration History"), std::string::npos);
    EXPECT_NE(text.find("Mean Optimism = "), std::string::npos);
    const std::vector<double> n = NumbersAfter(text, "), N = ");
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0], 5);
    EXPECT_GT(r, 0);

    TOutput none;
    RunStepwise(none, 1, 1, 0, "ordinary", 2);
    EXPECT_NE(none.Text().find("Mean Optimism = not computable (SD = not computable), N = 0"), std::string::npos);
}

// The bootstrap's progress bar moves (and Stop is heard) within the fits
// of every selection, not only between samples. Stop as the progress
// appears ends the full data's selection before it selects; Stop at a later
// move leaves out the sample it cut short, and the note and the N of the
// mean optimism agree.
long gMoves = 0, gStopAtMove = -1;

TEST(LogisticStepwise, BootstrapHearsStopWithinItsFits)
{
    const LogisticData data = TwoOfFourPredictors();
    const int samples = 250;  // 100,000 cases refitted: the progress shows at once
    const auto run = [&](long stopAtMove, bool stopAtStart) {
        SeedRandom(5);
        gMoves = 0;
        gStopAtMove = stopAtMove;
        gStopRequested = 0;
        KernelProgress::SetObserver(stopAtStart ? +[](KernelProgress&, bool finished) {
            if (!finished)
                gStopRequested = 1;
        }
                                                : KernelProgress::Observer());
        KernelProgress::SetMoveObserver([](KernelProgress&, int) {
            if (++gMoves == gStopAtMove)
                gStopRequested = 1;
        });
        TOutput report;
        report.SetDecimalComma(false);
        LogisticStepwise::Bootstrap(data, samples, &report);
        KernelProgress::SetObserver(nullptr);
        KernelProgress::SetMoveObserver(nullptr);
        gStopRequested = 0;
        return report.Text();
    };
    const std::string whole = run(-1, false);
    const long moves = gMoves;
    ASSERT_EQ(NumbersAfter(whole, "), N = "), std::vector<double>{samples});
    EXPECT_EQ(whole.find(kStoppedRunNoteStart), std::string::npos);
    EXPECT_GT(moves, 3L * samples);

    const std::string atStart = run(-1, true);
    EXPECT_EQ(atStart.find("\t\r\n"), std::string::npos) << "a selection was written: " << atStart;
    EXPECT_NE(atStart.find(StoppedRunText(0, samples, "bootstrap samples")), std::string::npos) << atStart;
    EXPECT_EQ(NumbersAfter(atStart, "), N = "), std::vector<double>{0});

    for (long at : {2L, 40L, moves / 2, moves - 2}) {
        const std::string text = run(at, false);
        const std::vector<double> n = NumbersAfter(text, "), N = ");
        ASSERT_EQ(n.size(), 1u) << at;
        EXPECT_LT(n[0], samples) << at;
        const long long counted = static_cast<long long>(n[0]);
        EXPECT_NE(text.find(StoppedRunText(counted, samples, "bootstrap samples")), std::string::npos) << at;
        // Every sample counted wrote its selection, and so did the full data
        // before them (and the sample cut short where Stop came in its final fit).
        long long lines = 0;
        for (std::size_t p = text.find("\t\r\n"); p != std::string::npos; p = text.find("\t\r\n", p + 1))
            ++lines;
        EXPECT_GE(lines, counted + (counted > 0 ? 1 : 0)) << at;
        EXPECT_LE(lines, counted + 2) << at;
    }
}

}  // namespace
