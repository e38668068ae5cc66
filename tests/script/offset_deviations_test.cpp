// Every statistic that takes values' deviations from a mean, on four
// columns of 30 rows about offsets far beyond their spread (2^20 to 3.7e17,
// and -2^40, with spreads from 1e-6 to 1e3): a mean rounded to one double
// is off there by up to half a unit in the last place of the offset, often
// much of the spread. Each place against exact arithmetic on the doubles as
// stored (data/offset_deviations_reference.txt, made by
// data/make_offset_deviations_reference.py).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/missing_value.h"
#include "script_run_fixture.h"
#include "stats/cox_fit.h"
#include "stats/two_sample_tests.h"
#include "support/exact_fixture.h"

namespace shelltest {
namespace {

constexpr int kRows = 30;

// The program's tails (the t distribution's series, the incomplete beta) are
// within this of the exact ones.
constexpr double kTailSlack = 1e-9;

const Series& Exact(const std::string& key)
{
    static const ExactFixture ref = ReadExactFixture("offset_deviations_reference.txt");
    return ExactNumbers(ref, key);
}

// How close a place must come: to 1e-12 of the largest exact value of its
// row (a deviation rounded once is far closer, a mean off by a part of the
// spread far off), to the last place of each value (means and values of the
// data themselves), or to the program's tails.
enum class Closeness { kRow, kLastPlace, kTail };

::testing::AssertionResult Close(double got, double exact, Closeness closeness, double largest)
{
    if (std::isnan(exact))
        return StoredAs(got, exact);
    switch (closeness) {
    case Closeness::kRow:
        return StoredAs(got, exact, 1e-12 * largest);
    case Closeness::kLastPlace:
        return StoredToItsLastPlace(got, exact);
    case Closeness::kTail:
        return StoredAs(got, exact, kTailSlack);
    }
    return ::testing::AssertionFailure();
}

class OffsetDeviations : public ScriptRunTest, public ::testing::WithParamInterface<const char*> {
protected:
    const Series& Ref(const std::string& key) const { return Exact(std::string(GetParam()) + "." + key); }
    Series Data(int column) const { return Ref("c" + std::to_string(column)); }

    // Data sets 1 to 4 after "Z-Transformation" on each.
    std::vector<Series> ScriptZTransforms()
    {
        std::string script;
        for (int set = 1; set <= 4; ++set) {
            ScriptDataSet(set) = Data(set);
            script += "Z-Transformation\r\n" + std::to_string(set) + "\r\n0\r\n0\r\n";
        }
        RunScript(script);
        return {ScriptDataSet(1), ScriptDataSet(2), ScriptDataSet(3), ScriptDataSet(4)};
    }

    // x (column 1) standardised per code (column 5) by "Hexdra__".
    Series HexdraStandardised()
    {
        ScriptDataSet(1) = Data(1);
        ScriptDataSet(2) = Data(2);
        ScriptDataSet(3) = Data(5);
        RunScript("Hexdra__\r\n");
        return ScriptDataSet(1);
    }

    // Columns 1 to 4 as the predictors of a Cox regression, described.
    CoxData DescribedCoxPredictors() const
    {
        CoxData data;
        data.n = kRows;
        data.k = 4;
        for (int i = 0; i < kRows; ++i)
            for (int c = 1; c <= 4; ++c)
                data.x.push_back(Data(c)[i]);
        DescribeCoxPredictors(data);
        return data;
    }

    // A column that a script command stores; missing cells past the last
    // valid one are not stored.
    Series StoredBy(const std::string& script, const std::string& name)
    {
        const long before = Store().GetNumColumns();
        RunScript(script);
        EXPECT_EQ(Store().GetNumColumns(), before + 1) << script;
        EXPECT_EQ(Name(before + 1), name);
        Series s = Column(before + 1);
        s.resize(kRows, kMissingValue);
        return s;
    }
};

struct Place {
    std::string name;
    std::string key;
    Closeness closeness;
    std::function<Series()> run;
};

TEST_P(OffsetDeviations, EveryDeviationFromAMeanIsExact)
{
    FillSheet({Data(1), Data(2), Data(3), Data(4), Data(5), Data(6)});
    std::vector<Series> z;
    TTestResult t;
    CoxData cox;
    const std::vector<Place> places = {
        {"Z-Transformation of data set 1", "z.c1", Closeness::kRow, [&] { return (z = ScriptZTransforms())[0]; }},
        {"Z-Transformation of data set 2", "z.c2", Closeness::kRow, [&] { return z[1]; }},
        {"Z-Transformation of data set 3", "z.c3", Closeness::kRow, [&] { return z[2]; }},
        {"Z-Transformation of data set 4", "z.c4", Closeness::kRow, [&] { return z[3]; }},
        {"peak events' z-transform", "z.c1", Closeness::kRow,
         [&] {
             Series series = Data(1), marks;
             TDataVerwaltenNew::DetectPeaks(series, marks, 1);
             return series;
         }},
        {"recurrence measures' z-transform", "z.joined", Closeness::kRow,
         [&] {
             Series series = Data(1), second = Data(2);
             series.insert(series.end(), second.begin(), second.end());
             double rr, det, lam, ratio, l, lmax, tt, vmax, entr, radius = 0;
             TDataVerwaltenNew::RecurrenceQuantification(series, rr, det, lam, ratio, l, lmax, tt, vmax, entr,
                                                         radius, 1, 1, 1, 0.1, 2, 0, nullptr);
             return series;
         }},
        {"ZeroMean", "centred", Closeness::kRow, [&] { return StoredBy("ZeroMean\r\n1\r\n", "N.v1"); }},
        {"IF_Z-Transformation", "ifz", Closeness::kRow,
         [&] { return StoredBy("IF_Z-Transformation\r\n6\r\n1\r\n1\r\n2\r\n1\r\n", "IF-Z-trans"); }},
        {"Hexdra__", "hexdra", Closeness::kRow, [&] { return HexdraStandardised(); }},
        {"Trend", "trend", Closeness::kRow, [&] { return StoredBy("Trend\r\n1\r\n", "Trend"); }},
        {"t-test", "ttest.statistics", Closeness::kRow,
         [&] {
             t = TwoSampleTests::TTest(Data(1), Data(2));
             return Series{t.leveneF, t.t, t.df};
         }},
        {"t-test's tails", "ttest.tails", Closeness::kTail, [&] { return Series{t.leveneP, t.pTwoTailed}; }},
        {"NMSE", "nmse", Closeness::kRow,
         [&] {
             Series terms;
             return Series{TDataVerwaltenNew::Nmse(Data(1), Data(2), terms, -1, -1, 0, 0.0)};
         }},
        {"KS test of normality", "ks", Closeness::kTail,
         [&] { return Series{TDataVerwaltenNew::KsNormalityOfValues(Data(1))}; }},
        {"seasonal adjustment", "season", Closeness::kRow,
         [&] {
             Series s = Data(1);
             TDataVerwaltenNew::SeasonalAdjust(Data(5), s);
             return s;
         }},
        {"percentile interval", "interval", Closeness::kLastPlace,
         [&] {
             double lower = 0, correctedLower = 0, upper = 0, correctedUpper = 0;
             TDataVerwaltenNew::PercentileInterval(Data(1), lower, correctedLower, upper, correctedUpper, 0.125, 0,
                                                   0.0);
             return Series{lower, correctedLower, upper, correctedUpper};
         }},
        {"SD of weighted windows", "wsd", Closeness::kRow,
         [&] {
             Series sds;
             TDataVerwaltenNew::SectionStatistic(Data(1), sds, 10, 2, 0, 1, 0, 0.0, 0, 0);
             return sds;
         }},
        {"Cox predictors' means", "cox.means", Closeness::kLastPlace,
         [&] {
             cox = DescribedCoxPredictors();
             return Series(cox.means);
         }},
        {"Cox predictors' SDs", "cox.sds", Closeness::kRow, [&] { return Series(cox.sds); }},
    };
    for (const Place& place : places) {
        const Series got = place.run();
        const Series& exact = Ref(place.key);
        ASSERT_EQ(got.size(), exact.size()) << place.name;
        double largest = 0;
        for (double v : exact)
            if (std::isfinite(v))
                largest = std::max(largest, std::fabs(v));
        for (std::size_t i = 0; i < exact.size(); ++i)
            EXPECT_TRUE(Close(got[i], exact[i], place.closeness, largest)) << place.name << " [" << i << "]";
    }
}

INSTANTIATE_TEST_SUITE_P(Offsets, OffsetDeviations,
                         ::testing::Values("p20a", "p20b", "p30a", "p30b", "p45a", "p45b", "p52a", "p52b", "e15a",
                                           "e15b", "e17a", "e17b", "m40a", "m40b"));

}  // namespace
}  // namespace shelltest
