// The statistics reports on values near the ends of the doubles, run through
// their dialogs and menu items as a user would (T-Test, ANOVA, Paired Samples
// T-Test, the KS test for normality, Descriptive Statistics), every printed
// cell against exact arithmetic on the doubles as stored
// (data/extremes_reference.txt, made by data/make_extremes_reference.py). A
// value beyond the doubles is "not computable" in every cell that would hold
// it.

#include "tests/stats/dialog_fixture.h"

#include <cstdlib>
#include <map>
#include <variant>

#include "app/Auswahl.h"
#include "app/TKq7Window.h"
#include "app/builtin_commands.h"
#include "tests/support/exact_fixture.h"

namespace {

using T = Testverfahren;

const Series& Exact(const std::string& key)
{
    static const ExactFixture ref = ReadExactFixture("extremes_reference.txt");
    return ExactNumbers(ref, key);
}

double Exact(const std::string& key, std::size_t i) { return Exact(key).at(i); }

// A number as the report prints it: with fixed decimals down to a unit, or
// with six significant digits (%g, unit 0).
struct Shown {
    double exact;
    double unit;
    double slack = 0;  // what the program's own function may be off by
};
Shown Fixed(double exact, double unit = 1e-6) { return {exact, unit}; }
Shown Whole(double exact) { return {exact, 1}; }
Shown Significant(double exact) { return {exact, 0}; }
// A tail of the t distribution by the program's series, which takes pi to
// nine decimals: within |pi / 3.141592654 - 1| = 1.31e-10 of the exact tail.
Shown ByTSeries(double exact) { return {exact, 0, 1.31e-10}; }

// Two numbers and their distance, printed as "low-high (distance)".
struct Span {
    Shown low, high, distance;
};

// A cell is a text, a number or a span.
using Cell = std::variant<std::string, Shown, Span>;

// A number printed with its unit (six significant digits where the unit
// is 0), maybe followed by '%'.
::testing::AssertionResult PrintedAs(const std::string& cell, Shown expected)
{
    const double exact = expected.exact;
    std::string number = cell;
    if (!number.empty() && number.back() == '%')
        number.pop_back();
    const long double unit = expected.unit > 0 ? expected.unit
                             : exact == 0     ? 0
                                              : std::pow(10.0L, std::floor(std::log10(std::fabs(exact))) - 5);
    return ::PrintedAs(number, exact, unit, expected.slack);
}

// A span's cell: its low and high numbers split at the '-' between them
// (either may be negative; %lf prints no exponent).
::testing::AssertionResult PrintedAs(const std::string& cell, const Span& expected)
{
    const std::size_t open = cell.find(" (");
    const std::size_t dash = cell.find('-', 1);
    if (open == std::string::npos || dash == std::string::npos || dash > open || cell.back() != ')')
        return ::testing::AssertionFailure() << "\"" << cell << "\" is no span";
    for (const auto& [text, shown] : {std::pair{cell.substr(0, dash), expected.low},
                                      std::pair{cell.substr(dash + 1, open - dash - 1), expected.high},
                                      std::pair{cell.substr(open + 2, cell.size() - open - 3), expected.distance}})
        if (auto result = PrintedAs(text, shown); !result)
            return result << " in \"" << cell << "\"";
    return ::testing::AssertionSuccess();
}

class ExtremeValueReports : public StatsDialogTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The rows a report wrote are exactly these, in this order, cell by
    // cell; each expected row is looked for by its first cell.
    static void ExpectRows(const Rows& rows, const std::vector<std::vector<Cell>>& table)
    {
        std::size_t at = 0;
        for (const std::vector<Cell>& expected : table) {
            const std::string& key = std::get<std::string>(expected.front());
            std::size_t found = at;
            while (found < rows.size() && (rows[found].empty() || rows[found][0] != key))
                ++found;
            if (found == rows.size()) {
                ADD_FAILURE() << "no row " << key;
                continue;
            }
            at = found + 1;
            const std::vector<std::string>& row = rows[found];
            EXPECT_EQ(row.size(), expected.size()) << key;
            for (std::size_t c = 0; c < expected.size() && c < row.size(); ++c) {
                if (const auto* text = std::get_if<std::string>(&expected[c]))
                    EXPECT_EQ(row[c], *text) << key << " cell " << c;
                else if (const auto* shown = std::get_if<Shown>(&expected[c]))
                    EXPECT_TRUE(PrintedAs(row[c], *shown)) << key << " cell " << c;
                else
                    EXPECT_TRUE(PrintedAs(row[c], std::get<Span>(expected[c]))) << key << " cell " << c;
            }
        }
        EXPECT_EQ(rows.size(), table.size());
    }

    void ExpectTTest(const Rows& rows, const std::string& name1, const std::string& name2)
    {
        const std::string k = GetParam();
        auto e = [&k](const std::string& key, std::size_t i) { return Exact(k + "." + key, i); };
        ExpectRows(rows, {
                              {"T-Test", "Value"},
                              {name1, " "},
                              {"AM", Fixed(e("mean", 0))},
                              {"SD", Fixed(e("sd", 0))},
                              {"N", Whole(e("n", 0))},
                              {name2, " "},
                              {"AM", Fixed(e("mean", 1))},
                              {"SD", Fixed(e("sd", 1))},
                              {"N", Whole(e("n", 1))},
                              {Exact(k + ".unequal", 0) == 1 ? "Unequal Variances" : "Equal Variances", " "},
                              {"F(Levene)", Significant(e("levene", 0))},
                              {"P(F-Test)", Significant(e("levene", 1))},
                              {"S-pooled(sample)", Significant(e("pooled", 0))},
                              {"S-pooled", Significant(e("pooled", 1))},
                              {"T", Significant(e("t", 0))},
                              {"DF", Significant(e("t", 1))},
                              {"P-1-tailed", Significant(e("t", 2))},
                              {"P-2-tailed", Significant(e("t", 3))},
                              {"Effect Size", Significant(e("effect", 0))},
                              {"r.bis", Significant(e("effect", 1))},
                          });
    }
};

// Three levels of values in column 2, grouped by column 1; levels 1 and 2
// once more as columns 3 and 4 for the T-Test of two lists.
TEST_P(ExtremeValueReports, EveryCellOfTTestAndAnovaHoldsTheExactValue)
{
    const std::string k = GetParam();
    const Series& g = Exact(k + ".g");
    const Series& y = Exact(k + ".y");
    Series first, second;
    for (std::size_t i = 0; i < g.size(); ++i) {
        if (g[i] == 1)
            first.push_back(y[i]);
        if (g[i] == 2)
            second.push_back(y[i]);
    }
    Put(1, g, "g");
    Put(2, y, "y");
    Put(3, first, "a");
    Put(4, second, "b");

    Open(11288);
    Pick(T::kList1, 3);
    Pick(T::kList2, 4);
    ExpectTTest(Calculate(), "a", "b");

    Click(T::kGroupingVariable);
    Pick(T::kList1, 1);
    Pick(T::kList2, 2);
    Type(T::kGroup1Value, "1");
    Type(T::kGroup2Value, "2");
    ExpectTTest(Calculate(), "y(g=1.000000)", "y(g=2.000000)");

    Open(11353);
    Pick(T::kList1, 1);
    Pick(T::kList2, 2);
    const Rows rows = Calculate();
    auto level = [&k](int l) {
        const Series& v = Exact(k + ".level" + std::to_string(l));
        return std::vector<Cell>{std::to_string(l), Fixed(v[1]), Fixed(v[2]), Whole(v[3]),
                                 Whole(v[4]),       Fixed(v[5]), Fixed(v[6]), Fixed(v[7])};
    };
    auto a = [&k](std::size_t i) { return Exact(k + ".anova", i); };
    ExpectRows(rows, {
                         {"Factor level", "AM", "SD", "N", "Missing", "MD", "Min", "Max"},
                         level(1),
                         level(2),
                         level(3),
                         {"F-Statistics", "Value", "df", "F", "P"},
                         {"N", Whole(a(0)), " ", " ", " "},
                         {"Factor levels", Whole(a(1)), " ", " ", " "},
                         {"Between Groups Variance", Fixed(a(2)), " ", " ", " "},
                         {"Within Groups Variance", Fixed(a(3)), " ", " ", " "},
                         {"Total Variance", Fixed(a(4)), " ", " ", " "},
                         {"Between Groups sum of squares", Fixed(a(5)), Whole(a(6)), Fixed(a(7)), Fixed(a(8))},
                         {"Within Groups sum of squares", Fixed(a(9)), Whole(a(10)), " ", " "},
                         {"Total sum of squares", Fixed(a(11)), Whole(a(12)), " ", " "},
                         {"Explained Variance", Fixed(a(13), 1e-4), " ", " ", " "},
                     });
}

// Near the largest double (level 2 spread wider: Welch's form), the same
// below 0, both signs up to 1.6e308, near the smallest normal double with
// some values below it.
INSTANTIATE_TEST_SUITE_P(Regimes, ExtremeValueReports, ::testing::Values("huge", "negative", "mixed", "tiny"));

// Pairs of columns x and y.
using ExtremePairs = ExtremeValueReports;

TEST_P(ExtremePairs, EveryCellOfThePairedTTestHoldsTheExactValue)
{
    const std::string k = std::string(GetParam()) + ".pairs";
    Put(1, Exact(k + ".x"), "x");
    Put(2, Exact(k + ".y"), "y");
    Open(11423);
    Pick(T::kList1, 1);
    Pick(T::kList2, 2);
    const Rows rows = Calculate();
    auto e = [&k](const std::string& key, std::size_t i) { return Exact(k + "." + key, i); };
    ExpectRows(rows, {
                         {"Descriptive", " "},
                         {"AM(x - y)", Fixed(e("differences", 0))},
                         {"SD(x - y)", Fixed(e("differences", 1))},
                         {"N", Whole(e("differences", 2))},
                         {"T-Test", " "},
                         {"T", Significant(e("t", 0))},
                         {"DF", Significant(e("t", 1))},
                         {"P-1-tailed", ByTSeries(e("t", 2))},
                         {"P-2-tailed", ByTSeries(e("t", 3))},
                         {"Correlation", " "},
                         {"r", Fixed(e("r", 0))},
                         {"p", Fixed(e("r", 1), 1e-5)},
                         {"Cohen's d", " "},
                         {"-CI95", Significant(e("d", 0))},
                         {"+CI95", Significant(e("d", 1))},
                     });
    // The differences spread: no warning of an SD of 0 (nor any other).
    EXPECT_EQ(NewReportText().find("Warning"), std::string::npos) << NewReportText();
    EXPECT_EQ(NewReportText().find("SD = 0"), std::string::npos) << NewReportText();
}

// Near the largest double, the same below 0, both signs up to 1.57e308 (some
// differences beyond the doubles), near the smallest normal double with some
// values below it, and x near +1.6e308 with y near -1.6e308 (the mean
// difference beyond the doubles).
INSTANTIATE_TEST_SUITE_P(Regimes, ExtremePairs, ::testing::Values("huge", "negative", "mixed", "tiny", "apart"));

// One column y.
using ExtremeColumns = ExtremeValueReports;

TEST_P(ExtremeColumns, EveryCellOfTheKsTestHoldsTheExactValue)
{
    const std::string k = GetParam();
    Put(1, Exact(k + ".y"), "y");
    Open(11293);
    Pick(T::kList1, 1);
    auto e = [&k](std::size_t i) { return Exact(k + ".ks", i); };
    ExpectRows(Calculate(), {
                                {"y", " "},
                                {"AM", Fixed(e(0))},
                                {"SD", Fixed(e(1))},
                                {"N", Whole(e(2))},
                                {"KS", Fixed(e(3))},
                            });
}

// Statistics > Descriptive Statistics, from the menu with the column marked
// (the short table) and from its dialog with every option of the first table.
TEST_P(ExtremeColumns, EveryCellOfDescriptiveStatisticsHoldsTheExactValue)
{
    const std::string k = GetParam();
    const Series& y = Exact(k + ".y");
    Put(1, y, "y");
    auto e = [&k](std::size_t i) { return Exact(k + ".describe", i); };
    const Shown n = Whole(e(0)), mean = Fixed(e(1)), sd = Fixed(e(2)), variance = Fixed(e(3)), median = Fixed(e(4));
    const Shown minimum = Fixed(e(10)), maximum = Fixed(e(11));

    Store().SetMarked(1, true);
    std::size_t from = main->Report()->Text().size();
    ASSERT_TRUE(frame->ChooseMenuItem(11167));
    ExpectRows(TableRows(from), {
                                    {"Variable", "N", "valide N", "valide %", "AM", "SD", "MD", "min", "max"},
                                    {"y", n, n, "100.000", mean, sd, median, minimum, maximum, ""},
                                });

    Store().ClearColumnMarks();
    Auswahl* selection = nullptr;
    main->Builtin().selectionDialogShown = [&selection](Auswahl& d) { selection = &d; };
    ASSERT_TRUE(frame->ChooseMenuItem(11167));  // nothing marked: the dialog
    ASSERT_NE(selection, nullptr);
    namespace h = platform::harness;
    ASSERT_TRUE(h::PickListItem(*selection, Auswahl::kRightList, 0, platform::kControl));
    for (int option : {kOptionMean, kOptionMedian, kOptionQuartiles, kOptionMode, kOptionSd, kOptionVariance,
                       kOptionRange, kOptionQuartileDifference, kOptionMinimum, kOptionMaximum})
        ASSERT_TRUE(h::ClickControl(*selection, Auswahl::kOptionIds[option]));
    from = main->Report()->Text().size();
    ASSERT_TRUE(h::ClickControl(*selection, Auswahl::kStart));
    ExpectRows(TableRows(from), {
                                    {"Variable", "N", "valide N", "valide %", "AM", "SD", "VAR", "MD", "Q25", "Q50",
                                     "Q75", "Modus", "Range", "Q25-Q75", "min", "max"},
                                    {"y", n, n, "100.000", mean, sd, variance, median, Fixed(e(5)), Fixed(e(6)),
                                     Fixed(e(7)), "ni", Fixed(e(8)), Span{Fixed(e(5)), Fixed(e(7)), Fixed(e(9))},
                                     minimum, maximum},
                                });
    selection->CloseWindow();
}

// The T-distribution intervals of the CI95 table: with an SD beyond the
// doubles their bounds are said not to be computable, never printed as inf.
TEST_F(ExtremeValueReports, Ci95BoundsBeyondTheDoublesAreNotComputable)
{
    Put(1, Exact("wide.y"), "y");
    Auswahl* selection = nullptr;
    main->Builtin().selectionDialogShown = [&selection](Auswahl& d) { selection = &d; };
    ASSERT_TRUE(frame->ChooseMenuItem(11167));
    ASSERT_NE(selection, nullptr);
    namespace h = platform::harness;
    ASSERT_TRUE(h::PickListItem(*selection, Auswahl::kRightList, 0, platform::kControl));
    ASSERT_TRUE(h::ClickControl(*selection, Auswahl::kOptionIds[kOptionCi95]));
    const std::size_t from = main->Report()->Text().size();
    ASSERT_TRUE(h::ClickControl(*selection, Auswahl::kStart));
    int intervals = 0;
    for (const std::vector<std::string>& row : TableRows(from))
        if (!row.empty() && row[0].rfind("T-Distribution", 0) == 0) {
            ++intervals;
            ASSERT_GE(row.size(), 3u);
            EXPECT_EQ(row[1], "not computable");
            EXPECT_EQ(row[2], "not computable");
        }
    EXPECT_EQ(intervals, 2);
    selection->CloseWindow();
}

// The columns of the regimes above (all three levels), and values near the
// largest double, half of each sign, whose SD lies beyond it.
INSTANTIATE_TEST_SUITE_P(Regimes, ExtremeColumns, ::testing::Values("huge", "negative", "mixed", "tiny", "wide"));

}  // namespace
