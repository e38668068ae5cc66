// The adaptive-partition mutual information against an independent Python
// reference, its partition sizes and short-series rules, and the sort's
// depth on monotone input.

#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "complexity/Mutualshort.h"
#include "numeric/TOutput.h"
#include "numeric/fixture_reader.h"
#include "resources/register_all.h"
#include "support/progress_watch.h"

namespace {

std::map<std::string, Series> Reference()
{
    std::map<std::string, Series> ref;
    ForEachFixtureLine("mutual_reference.txt",
                       [&ref](const std::string& key, std::istream& in, std::istream&) { ref[key] = ReadNumbers(in); });
    return ref;
}

TEST(MutualshortTest, CurvesAndMinimaMatchTheReference)
{
    const auto ref = Reference();
    for (const auto& [key, maxLag] : {std::pair<std::string, int>{"scores", 12}, {"wave", 30}}) {
        const Series& x = ref.at(key + "Series");
        const Series& expected = ref.at(key + "Curve");
        Series curve;
        Mutualshort m;
        EXPECT_EQ(m.Estimate(x, maxLag, &curve, nullptr, 1), static_cast<int>(ref.at(key + "Minimum")[0])) << key;
        ASSERT_EQ(curve.size(), expected.size()) << key;
        for (std::size_t i = 0; i < curve.size(); ++i)
            EXPECT_NEAR(curve[i], expected[i], 1e-12) << key << " lag " << i;

        // Without continuing, the loop ends two delays after the minimum.
        Series shortCurve;
        const int minimum = Mutualshort().Estimate(x, maxLag, &shortCurve, nullptr, 0);
        EXPECT_EQ(shortCurve.size(), static_cast<std::size_t>(minimum + 2 + 1)) << key;
    }
}

TEST(MutualshortTest, PartitionSizesAndShortSeries)
{
    Series x(1000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.37 * i) + 0.001 * i;
    Mutualshort m;
    m.Estimate(x, 100, nullptr, nullptr, 0);
    EXPECT_EQ(m.PartitionSize, 512);
    EXPECT_EQ(m.HalvingSizes[3], 64);
    m.Estimate(x, 488, nullptr, nullptr, 0);
    EXPECT_EQ(m.PartitionSize, 512);
    m.Estimate(x, 489, nullptr, nullptr, 0);
    EXPECT_EQ(m.PartitionSize, 256);

    Series curve{42.0};
    EXPECT_EQ(m.Estimate(Series(x.begin(), x.begin() + 19), 5, &curve, nullptr, 1), 1);
    EXPECT_EQ(curve.size(), 1u);  // untouched
    EXPECT_EQ(m.Estimate(Series(x.begin(), x.begin() + 20), 5, &curve, nullptr, 1), m.Estimate(Series(x.begin(), x.begin() + 20), 5, nullptr, nullptr, 1));
    EXPECT_EQ(curve.size(), 7u);
    EXPECT_EQ(m.Estimate(x, -1, nullptr, nullptr, 0), 0);

    TOutput report;
    m.Estimate(Series(x.begin(), x.begin() + 40), 2, nullptr, &report, 1);
    EXPECT_NE(report.Text().find("0 5.000000"), std::string::npos) << report.Text();

    // No sample fits a largest delay of the series' length or more: no
    // delay is computed, however many are asked for.
    for (const int maxLag : {1000, 2147483646}) {
        Series none;
        TOutput quiet;
        EXPECT_EQ(m.Estimate(x, maxLag, &none, &quiet, 1), 0) << maxLag;
        EXPECT_TRUE(none.empty()) << maxLag;
        EXPECT_EQ(quiet.Text().find("nan"), std::string::npos) << maxLag;
    }
}

TEST(MutualshortTest, MonotoneSeriesHaveNoMinimum)
{
    Series x(1000);
    std::iota(x.begin(), x.end(), 1.0);
    for (int direction : {1, -1}) {
        if (direction < 0)
            std::reverse(x.begin(), x.end());
        Series curve;
        EXPECT_EQ(Mutualshort().Estimate(x, 10, &curve, nullptr, 0), 0);
        ASSERT_EQ(curve.size(), 11u);
        for (double v : curve)
            EXPECT_DOUBLE_EQ(v, 9.0);
    }
    // A strictly rising range comes out exactly as the split would order it.
    Series values{1, 2, 3, 4, 5};
    std::vector<std::int32_t> index{0, 1, 2, 3, 4};
    Mutualshort::QuickSort(values.data(), index.data(), 0, 4);
    EXPECT_EQ(values, (Series{5, 4, 3, 2, 1}));
    EXPECT_EQ(index, (std::vector<std::int32_t>{4, 3, 2, 1, 0}));
}

// A rising series (here with its first value moved to the end, so that
// it is not strictly monotone) drives the split to one element per step;
// sorted on a 256 KiB stack the sort must not recurse once per element.
void* SortRising(void* arg)
{
    auto* n = static_cast<int*>(arg);
    std::vector<double> values(*n);
    std::vector<std::int32_t> index(*n);
    for (int i = 0; i < *n; ++i) {
        values[i] = i + 1;
        index[i] = i;
    }
    values[*n - 1] = 0;
    Mutualshort::QuickSort(values.data(), index.data(), 0, *n - 1);
    bool ok = values[*n - 1] == 0 && index[*n - 1] == *n - 1;
    for (int i = 0; i + 1 < *n; ++i)
        ok = ok && values[i] == *n - 1 - i && index[i] == *n - 2 - i;
    *n = ok ? 1 : 0;
    return nullptr;
}

TEST(MutualshortTest, SortOfAMonotoneSeriesStaysShallow)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    int n = 30000;
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, SortRising, &n), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(n, 1);
}

}  // namespace

namespace {

// 65,536 values over 32 delays: long enough for the progress dialog.
Series LongWave()
{
    Series x;
    for (int i = 0; i < 70000; ++i)
        x.push_back(std::sin(0.2 * i) + 0.3 * std::sin(0.71 * i + 1));
    return x;
}

}  // namespace

TEST(MutualshortTest, LongEstimatesShowProgressAndStop)
{
    resources::RegisterAll();
    const Series x = LongWave();
    {
        ProgressWatch watch;
        Series curve;
        const int minimum = Mutualshort().Estimate(x, 31, &curve, nullptr, 1);
        EXPECT_EQ(watch.Seen().made, 1);
        EXPECT_EQ(watch.Seen().text, "Mutual Information...");
        std::vector<int> moves;  // one step per delay, then the end
        for (int lag = 0; lag <= 31; ++lag)
            moves.push_back(100 * lag / 32);
        moves.push_back(100);
        EXPECT_EQ(watch.Seen().moves, moves);
        EXPECT_EQ(watch.Seen().lastPosition, 100);
        EXPECT_EQ(curve.size(), 32u);
        EXPECT_GT(minimum, 0);
    }
    {
        ProgressWatch watch(true);
        gStopRequested = 0;
        Series stopped;
        EXPECT_EQ(Mutualshort().Estimate(x, 31, &stopped, nullptr, 1), 0);
        EXPECT_TRUE(stopped.empty());
        EXPECT_TRUE(StopRequested());
    }
    {
        ProgressWatch watch;  // short estimates show nothing
        Mutualshort().Estimate(Series(x.begin(), x.begin() + 5000), 31, nullptr, nullptr, 1);
        EXPECT_EQ(watch.Seen().made, 0);
    }
}
