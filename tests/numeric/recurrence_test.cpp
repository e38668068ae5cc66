/*
 * Checks recurrence quantification, the radius search behind it and the plot output against a
 * reference fixture, closed forms and brute-force counts. Quantify runs the kernel on a copy of
 * the series, while PairDistance and AllOrderedDistances recompute the distances directly. The
 * kernel z-transforms its input, but the radius search takes the series as it stands, so tests
 * that compare the two transform a copy first. The plot hooks are shared by all runs and have to
 * be reset by the test that sets them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "fixture_reader.h"
#include "numeric/TDataVerwaltenNew.h"

namespace {

using W = TDataVerwaltenNew;

// The measures in the order RR, DET, LAM, RATIO, L, LMAX, TT, VMAX, ENTR. The radius starts at
// -123, a value no run produces, so a test can tell when the kernel left it untouched.
struct Measures {
    double v[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    double radius = -123;
};

// The series is taken by value because the kernel transforms it in place. A non-null rows
// receives, for each embedded vector, the number of other vectors recurrent with it.
Measures Quantify(Series x, int s, int tau, int m, double h, int mode, Series* rows = nullptr, int bitmap = 0)
{
    Measures r;
    W::RecurrenceQuantification(x, r.v[0], r.v[1], r.v[2], r.v[3], r.v[4], r.v[5], r.v[6], r.v[7], r.v[8],
                                r.radius, s, tau, m, h, mode, bitmap, rows);
    return r;
}

double PairDistance(const Series& y, size_t i, size_t j, int tau, int m)
{
    double sum = 0;
    for (int k = 0; k < m; ++k) {
        const double d = y[i + k * tau] - y[j + k * tau];
        sum += d * d;
    }
    // The small term puts equal vectors sqrt(1e-19), about 3.2e-10, apart instead of 0. It has to
    // match the kernel's, since several tests compare distances for exact equality.
    return std::sqrt(sum + 1e-19);
}

// Every ordered-pair distance, the list the percentile is defined on.
Series AllOrderedDistances(const Series& y, int s, int tau, int m)
{
    Series list;
    // Number of embedded vectors: 120 values with tau 2 and m 2 give 118. The series must be
    // longer than tau * (m - 1), or the unsigned subtraction wraps.
    const size_t N = y.size() - tau * (m - 1);
    for (size_t i = 0; i < N; i += s)
        for (size_t j = 0; j < N; j += s)
            if (i != j)
                list.push_back(StorableValue(PairDistance(y, i, j, tau, m)));
    return list;
}

}  // namespace

TEST(Recurrence, MatchesBruteForceCounts)
{
    // These live outside the callback because a case spans several fixture lines. The "rows" line
    // comes last and triggers the comparison with what the earlier lines stored.
    int n = 0, s = 0, tau = 0, m = 0, mode = 0, cases = 0;
    double h = 0;
    Series x, expect;
    ForEachFixtureLine("recurrence_reference.txt", [&](const std::string& key, std::istringstream& in, std::istream&) {
        if (key == "case")
            in >> n >> s >> tau >> m >> mode >> h;
        else if (key == "series")
            x = ReadNumbers(in);
        else if (key == "expect")
            expect = ReadNumbers(in);
        else if (key == "rows") {
            const Series rows = ReadNumbers(in);
            Series got;
            const Measures r = Quantify(x, s, tau, m, h, mode, &got);
            for (int k = 0; k < 9; ++k)
                EXPECT_NEAR(r.v[k], expect[k], 1e-12) << "case " << cases << " measure " << k;
            EXPECT_NEAR(r.radius, expect[9], 1e-12);
            EXPECT_EQ(got, rows) << "case " << cases;
            ++cases;
        }
    });
    // Without this count a fixture that yielded no cases would pass.
    EXPECT_EQ(cases, 5);
}

TEST(Recurrence, ConstantSeriesIsOneBlock)
{
    const int n = 40;
    Series rows;
    const Measures r = Quantify(Series(n, 3.0), 1, 1, 1, 0.1, 2, &rows);
    // All 780 pairs are recurrent. The diagonals have lengths 39 down to 1, and the single point
    // is no line, so DET is 1 - 1/780 and L the mean of 2 to 39, 20.5. Each line length occurs
    // once, an even spread that gives ENTR its value 1. Vertical runs continue across the main
    // diagonal, hence 39 for TT and VMAX.
    const double R = n * (n - 1) / 2.0;
    EXPECT_DOUBLE_EQ(r.v[0], 1.0);                // RR
    EXPECT_DOUBLE_EQ(r.v[1], 1 - 1 / R);          // DET
    EXPECT_DOUBLE_EQ(r.v[2], 1.0);                // LAM
    EXPECT_DOUBLE_EQ(r.v[3], 1 - 1 / R);          // RATIO
    EXPECT_DOUBLE_EQ(r.v[4], (n + 1) / 2.0);      // L
    EXPECT_DOUBLE_EQ(r.v[5], n - 1);              // LMAX
    EXPECT_DOUBLE_EQ(r.v[6], n - 1);              // TT
    EXPECT_DOUBLE_EQ(r.v[7], n - 1);              // VMAX
    EXPECT_DOUBLE_EQ(r.v[8], 1.0);                // ENTR
    EXPECT_EQ(r.radius, 0.1);
    EXPECT_EQ(rows, Series(n, n - 1.0));
}

TEST(Recurrence, RefusalsAndTheirResults)
{
    // 31 values are too few and give -1 throughout; the value appended below makes 32, the
    // shortest series accepted.
    Series x(31, 1.0);
    x[3] = 2;
    Measures r = Quantify(x, 1, 1, 1, 0.5, 2);
    for (double v : r.v)
        EXPECT_EQ(v, -1);
    x.push_back(4);
    r = Quantify(x, 1, 1, 1, 0.5, 2);
    EXPECT_GT(r.v[0], 0);
    EXPECT_EQ(r.radius, 0.5);

    // Modes outside the range, a tiny h, a delay of 0 and a dimension of 0 are refused differently
    // from a short series: the measures become 0 and the radius is not written.
    for (auto [h, mode, tau, m] : {std::tuple{0.5, 5, 1, 1}, {1e-20, 2, 1, 1}, {0.5, 0, 1, 1}, {0.5, 2, 0, 1},
                                   {0.5, 2, 1, 0}, {1e-12, 4, 1, 1}}) {
        r = Quantify(x, 1, tau, m, h, mode);
        for (double v : r.v)
            EXPECT_EQ(v, 0) << h << " " << mode;
        EXPECT_EQ(r.radius, -123);
    }

    // The caller's series is z-transformed in place.
    Series z{1, 2, 3};
    // The 40 values have mean 2, so the first one, 1, must turn negative.
    z.resize(40, 2.0);
    double a, b, c, d, e, f, g, hh, i, rad = 0;
    W::RecurrenceQuantification(z, a, b, c, d, e, f, g, hh, i, rad, 1, 1, 1, 0.2, 2, 0, nullptr);
    EXPECT_LT(z[0], 0);
    EXPECT_NEAR(W::Describe(z, -1, -1, 0, 0).meanX, 0.0, 1e-14);
}

TEST(Recurrence, IsolatedPairsAndVerticalRunsAcrossTheDiagonal)
{
    // Values far apart except the pair (0, 20) and the run 10, 11, 12:
    // row 11 is recurrent at columns 10 and 12 only, one vertical line of 2.
    Series x(40);
    for (int k = 0; k < 40; ++k)
        x[k] = 1000.0 * k;
    x[20] = x[0];
    x[11] = x[10] + 1;
    x[12] = x[10] + 2;
    // The standard deviation is near 12000, so steps of 1 and 2 shrink to about 0.00008 and
    // 0.00017, below the radius 0.001, while a step of 1000 stays at about 0.08.
    Series rows;
    // Absolute radius after the z-transform: the steps of 1 and 2 become tiny.
    const Measures r = Quantify(x, 1, 1, 1, 0.001, 4, &rows);
    // Recurrent pairs: (0,20), (10,11), (11,12), (10,12).
    EXPECT_DOUBLE_EQ(r.v[0], 4.0 / (40 * 39 / 2));
    EXPECT_DOUBLE_EQ(r.v[1], 2.0 / 4);           // one diagonal line (10,11),(11,12)
    EXPECT_DOUBLE_EQ(r.v[4], 2.0);
    EXPECT_DOUBLE_EQ(r.v[5], 2.0);
    // Rows 10, 11, 12 each hold a run of two across or beside the diagonal.
    EXPECT_DOUBLE_EQ(r.v[2], 6.0 / 8);
    // The 4 pairs are 8 points of the full matrix: one each in rows 0 and 20, two each in rows 10
    // to 12. Hence 6 of 8 lie in vertical lines, all of length 2. In row 11, columns 10 and 12
    // count as neighbours although the diagonal lies between them.
    EXPECT_DOUBLE_EQ(r.v[6], 2.0);
    EXPECT_EQ(rows[11], 2.0);
    EXPECT_EQ(rows[0], 1.0);
    EXPECT_EQ(rows[5], 0.0);

    // Only isolated pairs: no lines, DET, L and LMAX 0.
    Series y(40);
    for (int k = 0; k < 40; ++k)
        y[k] = 1000.0 * k;
    y[30] = y[3];
    const Measures q = Quantify(y, 1, 1, 1, 0.001, 4);
    EXPECT_GT(q.v[0], 0);
    EXPECT_EQ(q.v[1], 0);
    EXPECT_EQ(q.v[4], 0);
    EXPECT_EQ(q.v[5], 0);
    EXPECT_EQ(q.v[7], 0);
}

TEST(Recurrence, SpacingTakesEveryOtherVectorInRowsAndColumns)
{
    Series rows;
    // A spacing of 2 leaves 20 of the 40 vectors, so there are 190 pairs and the only diagonal too
    // short to be a line is again a single point.
    const Measures r = Quantify(Series(40, 1.0), 2, 1, 1, 0.1, 2, &rows);
    EXPECT_EQ(rows.size(), 20u);
    EXPECT_DOUBLE_EQ(r.v[5], 19.0);  // longest diagonal among 20 vectors
    EXPECT_DOUBLE_EQ(r.v[1], 1 - 1 / (20 * 19 / 2.0));
}

TEST(Recurrence, NeighbourRadiusPercentileEqualsTheFullList)
{
    // Whole numbers make many equal distances, so ties are crossed.
    Series x;
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same series on
    // every run. The values are 0 to 8, so the largest distance in one dimension is sqrt(64 +
    // 1e-19), as checked below.
    unsigned seed = 12345;
    for (int k = 0; k < 120; ++k) {
        seed = seed * 1103515245u + 12345u;
        x.push_back(static_cast<double>((seed >> 16) % 9));
    }
    for (auto [s, tau, m] : {std::tuple{1, 1, 1}, {1, 2, 2}, {3, 1, 3}}) {
        const Series list = AllOrderedDistances(x, s, tau, m);
        for (double share : {0.1, 0.25, 0.5, 0.37, 0.999, 1.0, 50.0, 1e-9}) {
            // The second argument works both ways: the share goes in and the radius comes out.
            double largest = 0, got = share;
            W::NeighbourRadius(x, largest, got, s, tau, m);
            EXPECT_EQ(got, W::Percentile(list, share, 0, 0)) << s << tau << m << " share " << share;
            EXPECT_EQ(largest, *std::max_element(list.begin(), list.end()));
        }
    }
    // Share 0: only the largest distance.
    double largest = 0, share = 0;
    W::NeighbourRadius(x, largest, share, 1, 1, 1);
    EXPECT_EQ(share, 0);
    EXPECT_DOUBLE_EQ(largest, std::sqrt(64 + 1e-19));
    // Fewer than 32 values change nothing.
    largest = 7, share = 0.5;
    W::NeighbourRadius(Series(31, 1.0), largest, share, 1, 1, 1);
    EXPECT_EQ(largest, 7);
    EXPECT_EQ(share, 0.5);
}

TEST(Recurrence, RadixSelectionRefinesUntilItCanCollect)
{
    Series y;
    for (int k = 0; k < 90; ++k)
        y.push_back(std::sin(0.7 * k) * 3 + (k % 7));
    const auto e = recurrence_detail::Embed(y, 1, 2, 2);
    Series single;
    // Each unordered pair is listed once, so after sorting the zero-based rank is simply the
    // index.
    for (size_t v = 0; v < e.count; ++v)
        for (size_t w = v + 1; w < e.count; ++w)
            single.push_back(PairDistance(y, v, w, 2, 2));
    std::sort(single.begin(), single.end());
    // Collect limits down to 0 force every refinement level.
    for (size_t limit : {size_t(0), size_t(1), size_t(50), size_t(1) << 22})
        for (size_t rank : {size_t(0), size_t(17), single.size() / 2, single.size() - 1})
            EXPECT_EQ(recurrence_detail::PairDistanceAtRank(e, rank, limit), single[rank]) << limit << " " << rank;
    // A rank one past the last distance yields the missing value instead of a distance.
    EXPECT_EQ(recurrence_detail::PairDistanceAtRank(e, single.size(), 10), kMissingValue);
}

TEST(Recurrence, ModeThreeMatchesTheRequestedRate)
{
    Series x;
    for (int k = 0; k < 300; ++k)
        x.push_back(std::sin(0.31 * k) + 0.3 * std::sin(1.7 * k));
    // In mode 3, h is the wanted recurrence rate and the radius is found from it. Only whole pairs
    // can be counted, so the rate is met approximately.
    const Measures r = Quantify(x, 1, 2, 2, 0.1, 3);
    EXPECT_NEAR(r.v[0], 0.1, 0.01);
    // Mode 1: h times the largest distance.
    Series z = x;
    // Quantify transforms its own copy, so the radius search needs the same transformed values for
    // the two radii to agree.
    W::ZTransform(z, -1, -1, 0, 0, 0);
    double largest = 0, share = 0;
    W::NeighbourRadius(z, largest, share, 1, 2, 2);
    EXPECT_DOUBLE_EQ(Quantify(x, 1, 2, 2, 0.25, 1).radius, largest * 0.25);
}

TEST(Recurrence, PlotPixelsAndCancelledDialog)
{
    Series x;
    for (int k = 0; k < 40; ++k)
        x.push_back(std::sin(0.5 * k));
    RecurrencePlotImage image;
    std::string delivered;
    bool answer = false;
    // The first hook asks for the path and returns false to cancel, even though it has filled in a
    // path; the second receives the picture. Both capture locals by reference, so they must not
    // outlive this test.
    RecurrenceKernels::SetPlotOutput({[&](std::string& path) {
                                          path = "/tmp/plot.bmp";
                                          return answer;
                                      },
                                      [&](const RecurrencePlotImage& img, const std::string& path) {
                                          image = img;
                                          delivered = path;
                                      }});
    // Cancelled: nine zeros, radius untouched, nothing delivered.
    Measures r = Quantify(x, 1, 1, 2, 0.3, 2, nullptr, 1);
    for (double v : r.v)
        EXPECT_EQ(v, 0);
    EXPECT_EQ(r.radius, -123);
    EXPECT_TRUE(delivered.empty());

    answer = true;
    r = Quantify(x, 1, 1, 2, 0.3, 2, nullptr, 1);
    // Back to the default output before the locals captured by the hooks go out of scope.
    RecurrenceKernels::SetPlotOutput({});
    EXPECT_EQ(delivered, "/tmp/plot.bmp");
    ASSERT_EQ(image.side, 40);
    EXPECT_EQ(r.v[0], Quantify(x, 1, 1, 2, 0.3, 2).v[0]);
    // Pixel (i, n - j) for recurrent pairs; j = 0 falls below the picture.
    Series z = x;
    W::ZTransform(z, -1, -1, 0, 0, 0);
    // Delay 1 and dimension 2 give 39 vectors, but the picture is as wide as the series, 40.
    // Pixels with i = j are black too, because a vector's distance to itself is about 3.2e-10.
    for (size_t i = 0; i < 39; ++i)
        for (size_t j = 1; j < 39; ++j) {
            const bool recurrent = PairDistance(z, i, j, 1, 2) <= 0.3;
            EXPECT_EQ(image.black[(40 - j) * 40 + i], recurrent ? 1 : 0) << i << "," << j;
        }
    for (size_t i = 0; i < 40; ++i)
        EXPECT_EQ(image.black[i], 0);  // row 0 would need j = n
}

TEST(Recurrence, WorkerThreadsGiveTheSequentialCounts)
{
    // Large enough that the passes run on worker threads.
    Series x;
    double v = 0;
    unsigned seed = 777;
    for (int k = 0; k < 1500; ++k) {
        seed = seed * 1103515245u + 12345u;
        // A random walk with steps from -1.00 to 1.00.
        v += static_cast<double>((seed >> 16) % 201) / 100.0 - 1.0;
        x.push_back(std::round(v * 4) / 4);  // quarter steps: many equal distances
    }
    Series z = x;
    W::ZTransform(z, -1, -1, 0, 0, 0);
    const Series list = AllOrderedDistances(z, 1, 1, 1);
    // share enters as 5 percent and leaves as the radius; the brute-force count below uses it as
    // such.
    double largest = 0, share = 0.05;
    W::NeighbourRadius(z, largest, share, 1, 1, 1);
    EXPECT_EQ(share, W::Percentile(list, 0.05, 0, 0));

    Series rows;
    const Measures r = Quantify(x, 1, 1, 1, 0.05, 3, &rows);
    EXPECT_EQ(r.radius, share);
    double recurrent = 0, pairs = 0;
    // rows counts partners on both sides of the diagonal, whereas RR counts each pair once, so
    // only j > i enters the rate.
    for (size_t i = 0; i < z.size(); ++i) {
        double inRow = 0;
        for (size_t j = 0; j < z.size(); ++j) {
            if (i == j)
                continue;
            const bool rec = PairDistance(z, i, j, 1, 1) <= share;
            inRow += rec;
            if (j > i) {
                recurrent += rec;
                pairs += 1;
            }
        }
        ASSERT_EQ(rows[i], inRow) << i;
    }
    EXPECT_EQ(r.v[0], recurrent / pairs);
}

// The passes over the pairs (the radius search, the rows, the diagonals)
// share one bar: it never goes back, and the last pass (each pass polls
// before its first row) starts in the bar's last third.
TEST(Recurrence, OneProgressBarRunsOnceOverEveryPass)
{
    Series x;
    double v = 0.3;
    for (int k = 0; k < 3000; ++k) {
        // The logistic map keeps v between 0 and 1 and gives an irregular but repeatable series.
        v = 3.9 * v * (1 - v);
        x.push_back(v);
    }
    // Modes 1 and 3 derive the radius from the distances, while mode 2 uses h as it stands, so the
    // bar is tested with and without a radius to find.
    for (int mode : {1, 2, 3}) {
        std::vector<int> seen;
        const ProgressPoll poll = [&seen](int percent) {
            seen.push_back(percent);
            // Returning false lets the run go on to its end.
            return false;
        };
        Series y = x;
        Measures r;
        ASSERT_TRUE(W::RecurrenceQuantification(y, r.v[0], r.v[1], r.v[2], r.v[3], r.v[4], r.v[5], r.v[6], r.v[7],
                                                r.v[8], r.radius, 1, 1, 2, mode == 2 ? 0.2 : 0.05, mode, 0, nullptr,
                                                poll));
        ASSERT_FALSE(seen.empty()) << "mode " << mode;
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "mode " << mode;
        EXPECT_LE(seen.front(), 40) << "mode " << mode;
        EXPECT_GE(seen.back(), 65) << "mode " << mode;
        EXPECT_LE(seen.back(), 100) << "mode " << mode;
    }
}
