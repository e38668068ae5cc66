/*
 * Checks the correlation dimension at two levels: the pair passes that scan squared distances and
 * sort them into classes, and CalculateD2, which runs over a range of embedding dimensions.
 * Expected values come from a fixture read by LoadReference, from a classification rule written
 * out in the test, or from known dimensions of the Henon map and the Lorenz system. D2Settings is
 * both input and output, since a run writes results such as logCAtLForK2 back into it, so the
 * tests build settings anew for each run. Tests that expect message boxes create a ScriptedAsker
 * before the run and read its list afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "dimension/correlation_dimension.h"
#include "dimension/correlation_pairs.h"
#include "dimension_series.h"
#include "numeric/TOutput.h"
#include "numeric/message_pump.h"
#include "platform/test_harness.h"
#include "support/failing_allocations.h"

namespace {

// Filled in steps by LoadReference: a "case" line sets m to k2, and the keys after it add the rest
// to the same record.
struct ReferenceCase {
    int m = 0, tau = 0, s = 0, theiler = 0;
    double low = 0, high = 0, k2 = 0;
    long total = 0;
    double lnMin = 0, lnMax = 0;
    std::vector<double> lnL, lnC;
    double slope = 0, intercept = 0, shortLogC = 0;
};

struct Reference {
    Series series;
    std::vector<ReferenceCase> cases;
};

// A file that can't be opened gives an empty Reference and no error here; the size assertions at
// the start of the test using it catch that.
Reference LoadReference()
{
    Reference r;
    std::ifstream f(std::string(ZELVOX_TEST_DATA) + "/correlation_reference.txt");
    std::string key;
    // Reading goes by tokens, not lines. A "case" must come before "total", "range", "points",
    // "fit" and "short", because these write to cases.back(), which is undefined while the vector
    // is empty. A token that matches no key is passed over, and so are the numbers behind it.
    while (f >> key) {
        if (key == "series") {
            int n = 0;
            f >> n;
            r.series.resize(n);
            for (double& v : r.series)
                f >> v;
        } else if (key == "case") {
            ReferenceCase c;
            f >> c.m >> c.tau >> c.s >> c.theiler >> c.low >> c.high >> c.k2;
            r.cases.push_back(c);
        } else if (key == "total") {
            f >> r.cases.back().total;
        } else if (key == "range") {
            f >> r.cases.back().lnMin >> r.cases.back().lnMax;
        } else if (key == "points") {
            int p = 0;
            f >> p;
            auto& c = r.cases.back();
            c.lnL.resize(p);
            c.lnC.resize(p);
            for (int i = 0; i < p; ++i)
                f >> c.lnL[i] >> c.lnC[i];
        } else if (key == "fit") {
            // Read only to take the last number of the "fit" entry off the stream; it is not
            // stored.
            int used = 0;
            f >> r.cases.back().slope >> r.cases.back().intercept >> used;
        } else if (key == "short") {
            f >> r.cases.back().shortLogC;
        }
    }
    return r;
}

// Runs CalculateD2 without output objects and drops the low and high vectors. The values written
// back reach the caller through s, summary and curve. It passes 1 where the tests that look for
// message boxes pass 0, which is why those call CalculateD2 directly.
D2Result RunQuiet(const Series& x, D2Settings& s, D2SummaryRecord& summary, D2Curve* curve = nullptr,
                  bool parallel = true)
{
    std::vector<double> low, high;
    D2RunOptions options;
    options.curve = curve;
    options.parallel = parallel;
    return CalculateD2(x, s, low, high, summary, kD2SeriesItself, nullptr, nullptr, 1, 0, options);
}

}  // namespace

// Curves and fixed-region D2 of a Henon series against the brute-force script.
TEST(CorrelationDimension, FixedRegionMatchesBruteForceReference)
{
    const Reference ref = LoadReference();
    ASSERT_EQ(ref.series.size(), 2000u);
    ASSERT_EQ(ref.cases.size(), 3u);
    // The series of the fixture is the test's own Henon series.
    EXPECT_EQ(ref.series, dimtest::Henon(2000));
    for (const ReferenceCase& c : ref.cases) {
        SCOPED_TRACE(c.m);
        // Smallest and largest dimension are both c.m, so the best D2 of the run can only be the
        // slope of this one curve.
        D2Settings s = dimtest::Plain(c.m, c.m, c.tau, c.theiler);
        s.vectorSpacing = c.s;
        s.fixedScalingRegion = 1;
        s.logLMin = c.low;
        s.logLMax = c.high;
        s.logLForK2 = c.k2;
        D2SummaryRecord summary;
        D2Curve curve;
        const D2Result r = RunQuiet(ref.series, s, summary, &curve);
        // Has to stop the test on a mismatch, because the loop below indexes the computed curve by
        // the reference's length.
        ASSERT_EQ(curve.logL.size(), c.lnL.size());
        for (std::size_t p = 0; p < c.lnL.size(); ++p) {
            EXPECT_NEAR(curve.logL[p], c.lnL[p], 1e-12) << p;
            EXPECT_NEAR(curve.logC[p], c.lnC[p], 1e-12) << p;
        }
        EXPECT_NEAR(r.bestD2, c.slope, 1e-10);
        EXPECT_NEAR(summary[3], c.slope, 1e-10);
        EXPECT_EQ(summary[1], c.m);
        EXPECT_EQ(summary[6], 1.0);
        // The run itself wrote this field; the settings above supplied only logLForK2.
        EXPECT_NEAR(s.logCAtLForK2, c.shortLogC, 1e-12);
        EXPECT_EQ(s.logLMin, c.low);  // the union of one fixed region
    }
}

// The table classification gives the rule's class for every squared sum,
// also right at and next to each class step.
TEST(CorrelationPairs, ClassTableAgreesWithItsRuleAtEveryStep)
{
    const double lnMin = -9.3, width = 0.0873;
    const int accuracy = 120, m = 3;
    // Takes the logarithm of the distance, counts widths from lnMin and clamps to 0 .. accuracy -
    // 1: 119.6 gives class 119, and so does 120 or more. The test !(v >= 0) also catches NaN and
    // the minus infinity of a zero distance, which must not reach the cast to int, where they
    // would be undefined.
    auto rule = [&](double q) {
        const double v = (std::log(PairDistance(q, m)) - lnMin) / width;
        if (!(v >= 0))
            return 0;
        return v >= accuracy ? accuracy - 1 : static_cast<int>(v);
    };
    // The rule solved backwards for the squared sum at its two ends, ln distance -9.3 and -9.3 +
    // 120 * 0.0873 = 1.176. The 3 under the root is m, so it has to change along with m.
    const double low = std::pow(std::exp(lnMin) * std::sqrt(3.0), 2);
    const double high = std::pow(std::exp(lnMin + accuracy * width) * std::sqrt(3.0), 2);
    const DistanceClasses table(rule, accuracy, low, high);
    std::mt19937_64 random(7);
    // Drawn evenly in the logarithm, so each of the 120 classes gets about 1,670 of the 200,000
    // samples. Drawn evenly in q, nearly all of them would land in the top classes.
    std::uniform_real_distribution<double> spread(std::log(low), std::log(high));
    for (int i = 0; i < 200000; ++i) {
        const double q = std::exp(spread(random));
        ASSERT_EQ(table.Classify(q), rule(q)) << q;
    }
    for (int k = 1; k < accuracy; ++k) {
        // Where the rule steps to k, found from its own formula and walked by ulps.
        double q = std::pow(std::exp(lnMin + k * width) * std::sqrt(3.0), 2);
        for (int ulp = -3; ulp <= 3; ++ulp) {
            const double at = ulp < 0 ? std::nextafter(q, 0.0) : ulp > 0 ? std::nextafter(q, 1e300) : q;
            q = at;
            ASSERT_EQ(table.Classify(at), rule(at)) << k;
        }
    }
    // Zero lies below low, outside the range the table was built for, and has to end in the lowest
    // class as in the rule.
    EXPECT_EQ(table.Classify(0), 0);
}

// One thread and all workers count the same integers.
TEST(CorrelationPairs, ThreadsGiveIdenticalBins)
{
    const Series x = dimtest::Henon(3000);
    PairGeometry g;
    g.dimension = 4;
    g.delay = 2;
    g.spacing = 1;
    g.theilerWindow = 3;
    // The arguments go dimension, spacing, delay, unlike the order of the fields above. Four
    // coordinates two apart span 7 values, so 2,994 vectors fit into 3,000 values.
    g.vectorCount = static_cast<std::size_t>(DelayVectorCount(x.size(), 4, 1, 2));
    PairPassControl one, many;
    one.parallel = false;
    const DistanceScan a = ScanPairDistances(x.data(), x.size(), g, false, one);
    const DistanceScan b = ScanPairDistances(x.data(), x.size(), g, false, many);
    EXPECT_EQ(a.nonZero, b.nonZero);
    EXPECT_EQ(a.smallestSquared, b.smallestSquared);
    EXPECT_EQ(a.largestSquared, b.largestSquared);
    // Classes are 1/40 wide in distance, and everything from 2.975 up falls into class 119.
    // Without that clamp large distances would get a class beyond the 120 and the sum check below
    // could not hold.
    auto rule = [&](double q) { return std::min(119, static_cast<int>(std::sqrt(q) * 40)); };
    const DistanceClasses classes(rule, 120, a.smallestSquared, a.largestSquared);
    const DistanceCounts c1 = CountPairDistances(x.data(), x.size(), g, classes, 0.01, one);
    const DistanceCounts c8 = CountPairDistances(x.data(), x.size(), g, classes, 0.01, many);
    // Exact equality is right here: integer counts add up to the same totals in whatever order the
    // threads finish.
    EXPECT_EQ(c1.counts, c8.counts);
    EXPECT_EQ(c1.shortCount, c8.shortCount);
    // Each pair with a non-zero distance must be counted in exactly one class, so the classes
    // together give the number found by the scan.
    std::uint64_t sum = 0;
    for (auto v : c1.counts)
        sum += v;
    EXPECT_EQ(sum, a.nonZero);
    EXPECT_EQ(ComparedPairCount(g), a.nonZero);  // no two Henon vectors coincide
}

// D2 of the Henon map saturates near its known value 1.21 over m = 2 .. 10.
TEST(CorrelationDimension, HenonSaturatesNearItsKnownDimension)
{
    D2Settings s = dimtest::Plain(2, 10);
    D2SummaryRecord summary;
    const D2Result r = RunQuiet(dimtest::Henon(2000), s, summary);
    EXPECT_GT(r.d2, 1.15);
    EXPECT_LT(r.d2, 1.26);
    EXPECT_NE(r.saturationStart, r.saturationEnd);
    EXPECT_EQ(summary[3], r.d2);
    // Slot 0 is 1 after this run, while EarlyEndsReturnZeros expects 0 there.
    EXPECT_EQ(summary[0], 1.0);
    EXPECT_LT(s.logLMin, s.logLMax);  // the union of the regions found
}

// Lorenz x over the region ln l -1 .. 1 gives D2 near 2.05 at m 5 .. 7.
TEST(CorrelationDimension, LorenzOverAFixedRegion)
{
    const Series x = dimtest::LorenzX(5000);
    // Each m is run on its own, so bestD2 belongs to that m and every one of them has to lie
    // within the bounds.
    for (int m = 5; m <= 7; ++m) {
        D2Settings s = dimtest::Plain(m, m, 4, 25);
        s.fixedScalingRegion = 1;
        s.logLMin = -1;
        s.logLMax = 1;
        D2SummaryRecord summary;
        const D2Result r = RunQuiet(x, s, summary);
        EXPECT_GT(r.bestD2, 2.0) << m;
        EXPECT_LT(r.bestD2, 2.06) << m;
    }
}

// Input that can't be computed must give a zero result and a zero in summary slot 0. An empty box
// in a case demands that no message was asked, whereas an empty report only means the output text
// is not checked. The constant series ends without a message box.
TEST(CorrelationDimension, EarlyEndsReturnZeros)
{
    struct Case {
        const char* what;
        Series series;
        D2Settings settings;
        std::string box;
        std::string report;
    };
    D2Settings plain = dimtest::Plain(2, 4);
    D2Settings noDelay = plain;
    noDelay.tau = 0;
    D2Settings negativeTheiler = plain;
    negativeTheiler.theilerWindow = -1;
    D2Settings noSpacing = plain;
    noSpacing.vectorSpacing = 0;
    D2Settings hugeAccuracy = plain;
    hugeAccuracy.accuracy = 999999999;
    // A vector spans (m - 1) * 15 + 1 values: 61 at m = 5, but 76 at m = 6, more than the 70
    // given. Since 61 values are enough to run, this case ends over the embedding and not over the
    // length of the series.
    D2Settings tooLong = dimtest::Plain(2, 6, 15);  // m = 5 has 10 vectors, m = 6 none
    const Case cases[] = {
        {"60 values", dimtest::Henon(60), plain, "", "Too few data points. Sorry."},
        {"constant", Series(500, 3.0), plain, "", ""},
        {"delay 0", dimtest::Henon(500), noDelay, "Invalid setting: time spacing delay. Sorry.", ""},
        {"Theiler -1", dimtest::Henon(500), negativeTheiler, "Invalid setting: Theiler-Window. Sorry.", ""},
        {"spacing 0", dimtest::Henon(500), noSpacing, "Invalid setting: vector spacing. Sorry.", ""},
        {"bins beyond memory", dimtest::Henon(500), hugeAccuracy, "Invalid setting: accuracy. Sorry.", ""},
        {"too short for m", dimtest::Henon(70), tooLong, "", "Too few data points to handle these parameters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::harness::ScriptedAsker asker;
        TOutput out;
        std::vector<double> low, high;
        D2SummaryRecord summary;
        // Set to something other than 0, so that the 0 expected below proves the run cleared it.
        summary[0] = 5;
        D2Settings s = c.settings;
        const D2Result r =
            CalculateD2(c.series, s, low, high, summary, kD2SeriesItself, &out, nullptr, 0, 0);
        EXPECT_EQ(r.d2, 0);
        EXPECT_EQ(r.bestD2, 0);
        EXPECT_EQ(r.bestD2Count, 0);
        EXPECT_EQ(summary[0], 0);
        if (c.box.empty())
            EXPECT_TRUE(asker.Asked().empty());
        else {
            ASSERT_EQ(asker.Asked().size(), 1u);
            EXPECT_EQ(asker.Asked()[0].text, c.box);
        }
        if (!c.report.empty())
            EXPECT_NE(out.Text().find(c.report), std::string::npos) << out.Text();
    }
    // 61 values run.
    D2Settings s = dimtest::Plain(2, 3);
    D2SummaryRecord summary;
    const D2Result r = RunQuiet(dimtest::Henon(61), s, summary);
    EXPECT_NE(r.bestD2, 0);
}

// A series with huge distances warns once per run, not once per pair.
TEST(CorrelationDimension, LargeDistanceWarnsOnce)
{
    platform::harness::ScriptedAsker asker;
    Series x = dimtest::Henon(300);
    // Henon values are of order 1, so after scaling many pairs at each m of 2 .. 4 lie beyond the
    // 100000 of the message, and a warning per pair or per m would show.
    for (double& v : x)
        v *= 1e6;
    D2Settings s = dimtest::Plain(2, 4);
    std::vector<double> low, high;
    D2SummaryRecord summary;
    CalculateD2(x, s, low, high, summary, kD2SeriesItself, nullptr, nullptr, 0, 0);
    // Counts only this text, so other messages of the run would not disturb the result.
    int said = 0;
    for (const auto& q : asker.Asked())
        said += q.text == "Distance higher than 100000. Sorry.";
    EXPECT_EQ(said, 1);
}

// Memory that runs out anywhere in a run ends it with the shortage, for the
// command around it to say so and take back: never a run that returns an
// empty result as if it had computed one, nor a setting called invalid.
TEST(CorrelationDimension, EachFailedAllocationEndsTheRunOrGivesItsResult)
{
    using testsupport::FailingAllocations;
    const Series x = dimtest::Henon(600);
    // Settings are made inside the lambda because a run changes them. It stays on one thread,
    // since failures are armed for this thread only and the k-th allocation has to be the same one
    // in each repetition.
    auto run = [&x] {
        D2Settings s = dimtest::Plain(2, 4);
        D2SummaryRecord summary;
        return RunQuiet(x, s, summary, nullptr, false);
    };
    // Armed with 0, nothing fails and the allocations are only counted; Disarm returns that count,
    // the upper limit for k below.
    FailingAllocations::Arm(0, FailingAllocations::Threads::kThisThreadOnly,
                            FailingAllocations::Callers::kProgramOnly);
    const D2Result free = run();
    const long counted = FailingAllocations::Disarm();
    ASSERT_GT(free.d2, 0.0);
    ASSERT_GT(counted, 2);
    int ended = 0;
    for (long k = 1; k <= counted; ++k) {
        SCOPED_TRACE(k);
        bool ranOut = false;
        D2Result r;
        {
            // Lives in its own block so that failing ends before the expectations below, which may
            // allocate themselves.
            testsupport::FailingAllocationScope failing(k, FailingAllocations::Threads::kThisThreadOnly,
                                                        FailingAllocations::Callers::kProgramOnly);
            try {
                r = run();
            } catch (const std::bad_alloc&) {
                ranOut = true;
            } catch (const std::length_error&) {
                ranOut = true;
            }
        }
        ended += ranOut ? 1 : 0;
        // A run that got past the failed allocation has to give exactly the result of the
        // undisturbed run.
        if (!ranOut) {
            EXPECT_EQ(r.d2, free.d2);
            EXPECT_EQ(r.saturationStart, free.saturationStart);
            EXPECT_EQ(r.saturationEnd, free.saturationEnd);
        }
    }
    // Without this the test would also pass if no armed failure ever reached the run.
    EXPECT_GT(ended, 0);
}
