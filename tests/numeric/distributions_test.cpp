#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "numeric/distributions.h"
#include "numeric/warning_message.h"
#include "numeric/work_poll.h"
#include "platform/messages.h"
#include "platform/test_harness.h"

namespace {

// Collects the texts of warning boxes while it lives.
class WarningCapture {
public:
    WarningCapture()
    {
        previous_ = SetWarningMessageHandler([this](const std::string& text) { texts.push_back(text); });
    }
    ~WarningCapture() { SetWarningMessageHandler(previous_); }
    std::vector<std::string> texts;

private:
    WarningMessageHandler previous_;
};

}  // namespace

TEST(NormalQuantile, ErrnoAndInfinitiesAtTheEdges)
{
    EXPECT_EQ(NormalQuantile(0.5), 0);
    EXPECT_NEAR(NormalQuantile(0.975), 1.959964, 1e-6);
    EXPECT_EQ(NormalQuantile(0), -HUGE_VAL);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(NormalQuantile(1), HUGE_VAL);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(NormalQuantile(1.5), 0);
    EXPECT_EQ(errno, EDOM);
    NormalQuantile(0.3);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(UpperNormalQuantile(0.3), -NormalQuantile(0.3));
}

TEST(TDistribution, ClosedFormsAndSymmetry)
{
    for (double df : {1.0, 2.0, 7.0, 999.0})
        EXPECT_EQ(TDistributionCdf(0, df), 0.5);
    EXPECT_EQ(TDistributionCdf(-2, 10), TDistributionCdf(2, 10));
    EXPECT_NEAR(TDistributionCdf(1, 1), 0.75, 1e-10);
    EXPECT_NEAR(TDistributionCdf(1, 2), (1 + 1 / std::sqrt(3.0)) / 2, 1e-15);
    // 90000 degrees of freedom stand for the normal distribution function
    // (the t tail is heavier by a few 1e-6 there).
    EXPECT_NEAR(TDistributionCdf(1.959964, 90000), 0.975, 5e-6);
}

TEST(TDistribution, QuantileStepsAndRangesOutsideTheSearch)
{
    EXPECT_NEAR(TQuantile(0.025, 10), 2.228139, 1e-6);
    EXPECT_EQ(TQuantile(0.5, 10), 0);
    // No t has an upper tail of |t| above 0.5 (or at or below 0): -1 instead of an endless search.
    EXPECT_EQ(TQuantile(0.7, 10), -1);
    EXPECT_EQ(TQuantile(0, 10), -1);
    EXPECT_EQ(TQuantile(-0.1, 10), -1);
    EXPECT_EQ(TQuantile(std::nan(""), 10), -1);
    // Far in the tail the steps still run as they are: for one degree of
    // freedom A = 2·atan(t)/3.141592654, and the step search written out in
    // Python with that closed form gives these values (t = 1/tan(π·p) only to
    // the 1e-5 relative accuracy that π to nine decimals leaves there).
    EXPECT_DOUBLE_EQ(TQuantile(2.5e-4, 1), 1273.2396152900003);
    EXPECT_DOUBLE_EQ(TQuantile(1e-5, 1), 31831.196418470023);
    EXPECT_NEAR(TQuantile(1e-5, 1), 1 / std::tan(3.141592653589793 * 1e-5), 0.5);
    // Beyond what the tail function can resolve the search still ends.
    const double tiny = TQuantile(1e-300, 5);
    EXPECT_TRUE(tiny == -1 || tiny > 1e50);
    EXPECT_NEAR(TQuantile999(0.025), 1.962341, 1e-5);
    EXPECT_NEAR(TQuantileBisection(0.025, 10), -2.228139, 5e-5);
    EXPECT_NEAR(NormalQuantileByT(0.975), 1.959964, 1e-4);
}

TEST(ChiSquare, ApproximationEdgesAndNormalTail)
{
    EXPECT_EQ(ChiSquarePApprox(0, 4), 1);
    EXPECT_NEAR(ChiSquarePApprox(3.84, 1), 0.05, 1e-3);
    EXPECT_EQ(ChiSquarePApprox(-3.84, 1), ChiSquarePApprox(3.84, 1));
    // Above 1000 degrees of freedom the result changes with x and stays on the
    // right side of 0.5 around x = df (median ≈ df - 2/3).
    EXPECT_GT(ChiSquarePApprox(1990, 2000), ChiSquarePApprox(2000, 2000));
    EXPECT_LT(ChiSquarePApprox(2000, 2000), 0.5);
    EXPECT_GT(ChiSquarePApprox(1999, 2000), 0.5);
    EXPECT_NEAR(NormalTwoSidedP(1.96), 0.05, 1e-4);
    const double z = 8;
    EXPECT_DOUBLE_EQ(NormalTwoSidedP(z),
                     std::exp(-z * z / 2) * (1 - 1 / (z * z) + 3 / (z * z * z * z)) / (std::sqrt(3.141592653589793 / 2) * z));
    EXPECT_NEAR(ChiSquareCdf(3.84, 1) + ChiSquarePValue(3.84, 1), 1, 1e-12);
    EXPECT_NEAR(ChiSquareCdfSeries(3.84, 1), ChiSquareCdf(3.84, 1), 1e-6);
    EXPECT_NEAR(ChiSquareCdfSeries(6, 4), ChiSquareCdf(6, 4), 1e-6);
    EXPECT_NEAR(GammaQ(2.5, 1), 1 - ChiSquareCdf(2, 5), 1e-9);
}

TEST(FTest, OrientationAndZeroVariances)
{
    EXPECT_EQ(FTestP(0, 0, 3, 4, 1), 0);
    // The larger variance goes on top with the flag, swapping the degrees of freedom.
    EXPECT_DOUBLE_EQ(FTestP(1, 3, 5, 8, 1), FTestP(3, 1, 8, 5, 0));
    EXPECT_GT(FTestP(1, 3, 5, 8, 0), 0.5);
    EXPECT_EQ(FTestP(0, 2, 3, 4, 0), 1);
}

// The t distribution's CDF, summed as a series, may round a hair above 1
// (by one unit in the last place) for large t; a tail taken as 1 minus it
// would be -2.2e-16 and print as "-0.000000". Over a grid of degrees of
// freedom and strong correlations no CDF exceeds 1 and no p is below 0.
TEST(CorrelationTests, NoTailIsNegative)
{
    int cdfAboveOne = 0, negativeP = 0;
    for (int df = 1; df <= 120; ++df)
        for (double t = 1; t < 1e9; t *= 1.3)
            cdfAboveOne += TDistributionCdf(t, df) > 1;
    for (int n = 3; n <= 60; ++n)
        for (int k = 1; k <= 400; ++k) {
            const double p = CorrelationPValue(1 - std::pow(10.0, -8.0 * k / 400), n);
            negativeP += std::signbit(p);
        }
    EXPECT_EQ(cdfAboveOne, 0);
    EXPECT_EQ(negativeP, 0);
    // Found on the way: 16 pairs with r = 0.9997168608004201 gave p = -2.2e-16.
    const double p = CorrelationPValue(0.9997168608004201, 16);
    EXPECT_FALSE(std::signbit(p)) << p;
    EXPECT_LT(p, 1e-15);
}

// The estimate from the incomplete beta function stays within its bound of
// the series over odd and even degrees of freedom from 1 to a million, r
// from 0 to the edge where p becomes 0 (and past it), small r on a
// logarithmic scale; n below 3 gives -1 as the series does.
TEST(CorrelationTests, PValueEstimateStaysWithinItsBoundOfTheSeries)
{
    double worst = 0, worstR = 0, worstN = 0;
    for (double n : {3.0, 4.0, 7.0, 12.0, 31.0, 102.0, 1001.0, 10000.0, 50001.0, 333334.0, 1000000.0})
        for (int k = -200; k <= 200; ++k) {
            const double r = k % 5 == 0 ? std::copysign(std::pow(10.0, -std::abs(k) / 20.0), k)
                                        : 0.99999999 * k / 200.0 + (k == 200 ? 1e-9 : 0.0);
            const double d = std::fabs(CorrelationPValueEstimate(r, n) - CorrelationPValue(r, n));
            if (d > worst) {
                worst = d;
                worstR = r;
                worstN = n;
            }
        }
    EXPECT_LE(worst, kCorrelationPValueEstimateError) << "r " << worstR << " n " << worstN;
    EXPECT_EQ(CorrelationPValueEstimate(0.5, 2), -1);
    EXPECT_EQ(CorrelationPValueEstimate(-0.999999995, 50), 0);
}

TEST(CorrelationTests, PValuesFisherZAndComparisons)
{
    EXPECT_EQ(CorrelationPValue(0.5, 2), -1);
    EXPECT_EQ(CorrelationPValue(0.5, 0), -1);
    EXPECT_EQ(CorrelationPValue(1, 10), 0);
    EXPECT_EQ(CorrelationPValue(-1, 10), 0);
    EXPECT_EQ(FisherZ(1), FisherZ(0.9999999999));
    EXPECT_EQ(FisherZ(0), 0);

    WarningCapture boxes;
    const double p = CompareCorrelations(0.6, 50, 0, 60);
    EXPECT_NEAR(p, 1 - 0.5 * std::erfc(-(FisherZ(0.6) / std::sqrt(1 / 47.0 + 1 / 57.0)) / std::sqrt(2.0)), 1e-6);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(CompareCorrelations(0.5, 2, 0.1, 2), -1);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "N is to small!");
    EXPECT_EQ(CompareCorrelations(0.5, 2, 0.1, 4), -1);
    EXPECT_EQ(boxes.texts.back(), "SD is 0!");
    EXPECT_EQ(CompareCorrelations(1.5, 20, 0.1, 20), -1);
    EXPECT_EQ(CompareCorrelations(0.5, 0, 0.1, 20), -1);
    EXPECT_EQ(boxes.texts.size(), 2u);

    // Without a handler the program shows the box itself.
    {
        platform::harness::ScriptedAsker asker;
        SetWarningMessageHandler(nullptr);
        EXPECT_EQ(CompareCorrelations(0.5, 2, 0.1, 2), -1);
        SetWarningMessageHandler([&](const std::string& text) { boxes.texts.push_back(text); });
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].kind, platform::Question::Kind::MessageBox);
        EXPECT_EQ(asker.Asked()[0].text, "N is to small!");
        EXPECT_EQ(asker.Asked()[0].caption, "Warning");
        EXPECT_EQ(asker.Asked()[0].flags, platform::MB_OK | platform::MB_ICONWARNING);
    }

    EXPECT_EQ(CompareDependentCorrelations(0.3, 0.5, 0.2, 0), -1);
    const double williams = CompareDependentCorrelations(0.3, 0.5, 0.2, 100);
    EXPECT_GT(williams, 0);
    EXPECT_LT(williams, 0.5);
    // Correlations that no data can have (D < 0) leave no t to test.
    EXPECT_EQ(CompareDependentCorrelations(-0.9, 0.9, 0.5, 100), -1);
}

// A work poll hears the tests' terms without changing a p: the exact sums
// and the large-sample series give the same bits with one; two tests of
// the 45,000-term series ask it, and a stop cuts the second series short.
TEST(ExactTests, FisherWithAWorkPollGivesTheSameP)
{
    const double cases[][4] = {{10, 12, 0.3, 0.75}, {500, 500, 0.1, 0.3}, {100, 400, 0.03, 37.0 / 400},
                               {600, 700, 0.3, 0.35}, {20000, 30000, 0.41, 0.4}};
    int asks = 0;
    const ProgressPoll poll = [&asks](int) { return ++asks, false; };
    WorkPoll work(poll, 1);
    for (const auto& c : cases)
        EXPECT_EQ(FisherExactTest(c[0], c[1], c[2], c[3], &work), FisherExactTest(c[0], c[1], c[2], c[3]))
            << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
    EXPECT_EQ(asks, 1);  // 2 x 45,000 terms and some hundreds of exact ones

    const ProgressPoll stop = [](int) { return true; };
    WorkPoll stopping(stop, 1);
    FisherExactTest(20000, 30000, 0.41, 0.4, &stopping);
    EXPECT_FALSE(stopping.Stopped());
    FisherExactTest(20000, 30000, 0.41, 0.4, &stopping);
    EXPECT_TRUE(stopping.Stopped());
}

TEST(ExactTests, FisherAndTheNormalApproximation)
{
    EXPECT_EQ(FisherExactTest(10, 12, 0.4, 0.4), 1);
    // Exact one-sided sums (fractions): 2·Σ H(22, 12, 10, m) for m = 0..3, and m = 8..6 the other way.
    EXPECT_NEAR(FisherExactTest(10, 12, 0.3, 0.75), 0.09121219337937604, 1e-12);
    EXPECT_NEAR(FisherExactTest(8, 9, 0.75, 0.25), 0.08893459481694775, 1e-12);
    // A one-sided sum above 0.5 gives 1.
    EXPECT_EQ(FisherExactTest(10, 10, 0.5, 0.6), 1);
    // 1000 cases with a far tail, both ways, and a small group (R: 2 phyper).
    EXPECT_NEAR(FisherExactTest(500, 500, 0.1, 0.3), 1.6209314888792651e-15, 1e-12 * 1.6209314888792651e-15);
    EXPECT_NEAR(FisherExactTest(500, 500, 0.3, 0.1), 1.6209314888792651e-15, 1e-12 * 1.6209314888792651e-15);
    EXPECT_NEAR(FisherExactTest(100, 400, 0.03, 37.0 / 400), 0.047977312149277918, 1e-13);
    // Above 1000 cases: the normal approximation with continuity correction.
    EXPECT_NEAR(FisherExactTest(600, 700, 0.3, 0.35), 0.0634731251857061, 1e-5);
    // Rates closer than the correction: the corrected difference is 0, so
    // p = 1 (the correction must not flip the difference's sign).
    EXPECT_NEAR(FisherExactTest(600, 1000, 0.5, 0.501), 1, 1e-12);
    EXPECT_NEAR(FisherExactTest(1000, 600, 0.501, 0.5), 1, 1e-12);
    EXPECT_EQ(FisherExactTest(0, 10, 0.3, 0.5), -1);
    EXPECT_EQ(FisherExactFromRates(10, 10, 0.2, 0.2), 1);
    EXPECT_EQ(PooledVariance(10, 0, 12, 2), 0);
    EXPECT_DOUBLE_EQ(PooledVariance(10, 1, 12, 2), (11 * 4 + 9 * 1) / 20.0);

    const TTestSummary t = TwoSampleTTestFromSummary(10, 1, 5, 12, 2, 4);
    EXPECT_EQ(t.df, 20);
    EXPECT_DOUBLE_EQ(t.t, 1 / std::sqrt((0.1 + 1 / 12.0) * PooledVariance(10, 1, 12, 2)));
    EXPECT_DOUBLE_EQ(t.pTwoSided, 2 * t.pOneSided);
    EXPECT_EQ(TwoSampleTTestFromSummary(0, 1, 5, 12, 2, 4).t, 0);
}

TEST(CountingProbabilities, CoefficientsAndConventionalResults)
{
    EXPECT_EQ(BinomialCoefficient(5, 2), 10);
    EXPECT_EQ(BinomialCoefficient(2, 5), -1);
    EXPECT_EQ(BinomialCoefficient(7, 0), 1);
    EXPECT_EQ(BinomialCoefficientByProducts(6, 3), 20);
    EXPECT_EQ(BinomialCoefficientByProducts(2, 3), -1);
    EXPECT_DOUBLE_EQ(BinomialProbability(4, 2, 0.5), 0.375);
    EXPECT_EQ(BinomialProbability(4, 2, 1), -1);
    EXPECT_EQ(HypergeometricProbability(5, 7, 2, 1), -1);
    EXPECT_NEAR(std::exp(LogHypergeometricProbability(3, 1, 1, 3)), FisherTableProbability(3, 1, 1, 3), 1e-12);
    EXPECT_NEAR(FisherTableProbability(3, 1, 1, 3), 16.0 / 70, 1e-12);
    EXPECT_EQ(Factorial(10), 3628800);
    EXPECT_EQ(Factorial(0), 1);
    EXPECT_NEAR(LogFactorial(10), std::log(3628800.0), 1e-12);
    EXPECT_EQ(PoissonProbability(2001, 1, 1), -1);
    // λ = 700, k = 700: e^λ·k! overflows; the value comes through logarithms.
    EXPECT_NEAR(PoissonProbability(700, 1, 700), 1 / std::sqrt(2 * 3.141592653589793 * 700), 1e-5);
}

TEST(SmallFunctions, RoundingParityAndCharacters)
{
    EXPECT_EQ(RoundHalfUp(2.5), 3);
    EXPECT_EQ(RoundHalfUp(-2.5), -2);
    EXPECT_EQ(RoundToInt(-0.6), -1);
    EXPECT_TRUE(IsInteger(4));
    EXPECT_FALSE(IsInteger(4.5));
    EXPECT_TRUE(IsEven(-4));
    EXPECT_FALSE(IsEven(3));
    EXPECT_EQ(FmodGuarded(7, -2), 7);
    EXPECT_EQ(FmodGuarded(7, 4), 3);
    EXPECT_NEAR(Tanh(0.5), std::tanh(0.5), 1e-15);
    EXPECT_EQ(Tanh(400), 1);
    EXPECT_EQ(RowMajorIndex(2, 3, 5), 13);
    EXPECT_EQ(AbsFloat(-2.5f), 2.5f);
    for (char c : std::string("Ee,-.0123456789"))
        EXPECT_TRUE(IsNumberChar(c)) << c;
    for (char c : std::string("+ xa"))
        EXPECT_FALSE(IsNumberChar(c)) << c;
}

TEST(CheckDataRange, RescalesAndReportsTheRange)
{
    std::vector<std::pair<std::string, bool>> lines;
    const ReportLineWriter writer = [&](const std::string& line, bool warning) { lines.emplace_back(line, warning); };
    double values[] = {2, 4, 6};
    double minimum = 0, range = 0;
    CheckDataRange(values, 3, minimum, range, writer);
    EXPECT_EQ(minimum, 2);
    EXPECT_EQ(range, 4);
    EXPECT_EQ(values[1], 0.5);
    EXPECT_EQ(values[2], 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, "Data ranges from 2.000000 to 6.000000.<br>");
    EXPECT_FALSE(lines[0].second);

    double flat[] = {3, 3};
    CheckDataRange(flat, 2, minimum, range, writer);
    EXPECT_EQ(flat[0], 3);
    EXPECT_EQ(lines.back().first, "Data ranges from 3.000000 to 3.000000. It makes no sense to continue.<br>");
    EXPECT_TRUE(lines.back().second);
    CheckDataRange(flat, 2, minimum, range, nullptr);
    EXPECT_EQ(lines.size(), 2u);
}
