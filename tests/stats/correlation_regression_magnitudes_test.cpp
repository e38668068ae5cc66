// The menu commands that sum squares or products, on questionnaire items
// scaled to the ends of the doubles (1e154, 1e300, 1e-160, 1e-300, up to
// 1.75e308, and one value near 1.7e308 repeated beside plain items), run
// through their dialogs as a user would: Correlation, Rank Correlation and
// both Correlation ... with ..., Cross Linked Correlation, Autocorrelation,
// Multiple Regression and the least-squares polynomial fit; all of them
// also on values about offsets far beyond their spread (1e8, 2^40 and 1e15
// with a spread of about 20, 2^520 with one of about 2^480). Every printed and
// every stored cell against exact arithmetic on the doubles as stored
// (data/magnitudes_reference.txt, made by data/make_magnitudes_reference.py).
// A value beyond the doubles is "not computable" where it is printed and
// missing where it is stored.

#include "tests/stats/dialog_fixture.h"

#include <cstdlib>
#include <map>

#include "app/Auswahl.h"
#include "app/TKq7Window.h"
#include "app/builtin_commands.h"
#include "numeric/text_functions.h"
#include "stats/MultiRegressDialog.h"
#include "stats/PolyDialog.h"
#include "tests/support/exact_fixture.h"

namespace {

namespace h = platform::harness;

constexpr int kRows = 25;
const char* const kNames[] = {"i1", "i2", "i3", "i4"};

const Series& Exact(const std::string& key)
{
    static const ExactFixture ref = ReadExactFixture("magnitudes_reference.txt");
    return ExactNumbers(ref, key);
}

// Tails of the t distribution by the program's series take pi to nine
// decimals: within 1.31e-10 of the exact ones.
constexpr double kTSeriesSlack = 1.31e-10;

// Blanks around the number, as a field width or a table cell leaves them,
// do not count.
std::string Trimmed(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    while (!text.empty() && text.front() == ' ')
        text.erase(0, 1);
    return text;
}

::testing::AssertionResult PrintedAs(const std::string& text, double exact, double unit, double slack = 0)
{
    return ::PrintedAs(Trimmed(text), exact, unit, slack);
}

// A coefficient printed to 16 significant digits, to them and 4 units in
// the last place of the doubles.
::testing::AssertionResult PrintedToSixteenDigits(const std::string& text, double exact)
{
    const long double digit = std::pow(10.0L, std::floor(std::log10(std::fabs(static_cast<long double>(exact)))) - 15);
    return PrintedToItsLastPlace(Trimmed(text), exact, digit, 4);
}

class Magnitudes : public StatsDialogTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        StatsDialogTest::SetUp();
        for (int c = 1; c <= 4; ++c)
            Put(c, Ref("c" + std::to_string(c)), kNames[c - 1]);
        main->Builtin().selectionDialogShown = [this](Auswahl& d) { selection = &d; };
    }

    void TearDown() override
    {
        if (selection)
            selection->CloseWindow();
        StatsDialogTest::TearDown();
    }

    const Series& Ref(const std::string& key) const { return Exact(std::string(GetParam()) + "." + key); }

    // Runs a command of the selection dialog with these columns (1-based)
    // picked in its right list and, for the two-list commands, its left
    // list; returns the report's table rows it wrote.
    Rows RunSelection(int command, std::initializer_list<int> right, std::initializer_list<int> left = {})
    {
        if (selection)
            selection->CloseWindow();
        selection = nullptr;
        EXPECT_TRUE(frame->ChooseMenuItem(command)) << command;
        if (!selection)
            throw std::runtime_error("no selection dialog for " + std::to_string(command));
        for (int c : right)
            EXPECT_TRUE(h::PickListItem(*selection, Auswahl::kRightList, c - 1, platform::kControl));
        for (int c : left)
            EXPECT_TRUE(h::PickListItem(*selection, Auswahl::kLeftList, c - 1, platform::kControl));
        reportStart = main->Report()->Text().size();
        EXPECT_TRUE(h::ClickControl(*selection, Auswahl::kStart));
        return TableRows(reportStart);
    }

    // The cells of a correlation row after its name: r, N and both p, or
    // empty r and p where a column has no spread.
    void ExpectPair(const std::vector<std::string>& row, const std::string& key, const char* blank)
    {
        const Series& e = Ref(key);
        ASSERT_EQ(row.size(), 5u) << key;
        EXPECT_EQ(row[2], std::to_string(kRows)) << key;
        if (std::isnan(e[0])) {
            EXPECT_EQ(row[1], " ") << key;
            EXPECT_EQ(row[3], blank) << key;
            EXPECT_EQ(row[4], blank) << key;
            return;
        }
        EXPECT_TRUE(PrintedAs(row[1], e[0], 1e-6)) << key << " r";
        EXPECT_TRUE(PrintedAs(row[3], e[1], 1e-6, kTSeriesSlack)) << key << " p";
        EXPECT_TRUE(PrintedAs(row[4], 2 * e[1], 1e-6, 2 * kTSeriesSlack)) << key << " 2p";
    }

    long FindColumn(const std::string& name)
    {
        for (long c = 1; c <= Store().GetNumColumns(); ++c)
            if (const char* n = Store().GetColumnName(c); n && name == n)
                return c;
        return 0;
    }

    void ExpectColumn(const std::string& name, const Series& exact, double slack = 0)
    {
        const long c = FindColumn(name);
        ASSERT_GT(c, 0) << name;
        Series got;
        Store().GetColumn(got, c, 1, 1, -1, 0);
        ASSERT_LE(got.size(), exact.size()) << name;
        for (std::size_t i = 0; i < exact.size(); ++i)
            EXPECT_TRUE(StoredAs(i < got.size() ? got[i] : kMissingValue, exact[i], slack)) << name << " [" << i << "]";
    }

    void ExpectRegression();
    void ExpectPolynomial(int xColumn, const std::string& kind);

    Auswahl* selection = nullptr;
};

TEST_P(Magnitudes, CorrelationTablesPrintTheExactR)
{
    for (const auto& [command, kind] : {std::pair{11271, "pearson"}, std::pair{11431, "rank"}}) {
        const Rows rows = RunSelection(command, {1, 2, 3, 4});
        ASSERT_EQ(rows.size(), 7u) << command;
        std::size_t at = 1;
        for (int a = 1; a <= 4; ++a)
            for (int b = a + 1; b <= 4; ++b, ++at) {
                EXPECT_EQ(rows[at][0], std::string(kNames[a - 1]) + " - " + kNames[b - 1]);
                ExpectPair(rows[at], kind + std::to_string(a) + std::to_string(b), "");
            }
    }
    for (const auto& [command, kind] : {std::pair{11402, "pearson"}, std::pair{11427, "rank"}}) {
        const Rows rows = RunSelection(command, {2, 3, 4}, {1});
        ASSERT_EQ(rows.size(), 4u) << command;
        EXPECT_EQ(rows[0][0], "i1 with");
        for (int b = 2; b <= 4; ++b) {
            EXPECT_EQ(rows[static_cast<std::size_t>(b - 1)][0], kNames[b - 1]);
            ExpectPair(rows[static_cast<std::size_t>(b - 1)], kind + std::string("1") + std::to_string(b), " ");
        }
    }
}

TEST_P(Magnitudes, LaggedCorrelationsHoldTheExactR)
{
    RunSelection(11273, {2}, {1});
    const std::string text = main->Report()->Text().substr(reportStart);
    const std::string head = "i1 vs. i2 (X vs. Y): ";
    const std::size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos) << text;
    const std::size_t blank = text.find(' ', at + head.size());
    const Series& x = Ref("crossx");
    EXPECT_TRUE(PrintedAs(text.substr(at + head.size(), blank - at - head.size()), x[0], 1e-6));
    const std::string n = " (N = 25 - p-1-tailed = ";
    ASSERT_EQ(text.substr(blank, n.size()), n);
    const std::size_t close = text.find(')', blank);
    EXPECT_TRUE(PrintedAs(text.substr(blank + n.size(), close - blank - n.size()), Ref("pearson12")[1], 1e-6,
                          kTSeriesSlack));
    ExpectColumn("i1(t+)-i2", x, 1e-12);
    ExpectColumn("i1-i2(t+)", Ref("crossy"), 1e-12);
    // The lags and values of the largest and smallest r from lag 1 on.
    const auto extreme = [&](const std::string& line, double exact) {
        const std::size_t found = text.find(line);
        ASSERT_NE(found, std::string::npos) << line << " in " << text;
        const std::size_t end = text.find('\r', found);
        EXPECT_TRUE(PrintedAs(text.substr(found + line.size(), end - found - line.size()), exact, 1e-6)) << line;
    };
    const Series& ex = Ref("crossx.extremes");
    const Series& ey = Ref("crossy.extremes");
    extreme(Printf("[i1(t+TAU=%.0f) vs. i2(t)].max = ", ex[0]), ex[1]);
    extreme(Printf("[i1(t+TAU=%.0f) vs. i2(t)].min = ", ex[2]), ex[3]);
    extreme(Printf("[i1(t) vs. i2(t+TAU=%.0f)].max = ", ey[0]), ey[1]);
    extreme(Printf("[i1(t) vs. i2(t+TAU=%.0f)].min = ", ey[2]), ey[3]);

    Store().ClearColumnMarks();
    Store().SetMarked(1, true);
    ASSERT_TRUE(frame->ChooseMenuItem(11164));
    ExpectColumn("AC(i1)", Ref("autocorrelation"), 1e-12);
}

// Multiple Regression of item 1 on items 2 to 4 from its dialog: the
// coefficient rows and the summary.
void Magnitudes::ExpectRegression()
{
    EXPECT_TRUE(frame->ChooseMenuItem(11302));
    h::ProcessEvents();
    MultiRegressDialog* regression = nullptr;
    for (platform::Window* w : main->Sheet()->Children())
        if (auto* d = dynamic_cast<MultiRegressDialog*>(w))
            regression = d;
    ASSERT_NE(regression, nullptr);
    ASSERT_TRUE(h::PickListItem(*regression, MultiRegressDialog::kCriterionList, 0));
    for (int c = 1; c <= 3; ++c)
        ASSERT_TRUE(h::PickListItem(*regression, MultiRegressDialog::kPredictorList, c, platform::kControl));
    reportStart = main->Report()->Text().size();
    EXPECT_TRUE(h::ClickControl(*regression, MultiRegressDialog::kRun));
    const Rows rows = TableRows(reportStart);
    regression->CloseWindow();

    // Coefficients: beta (none for the intercept), B, SE, T, p; a predictor
    // without spread keeps B and beta 0 and has no SE, T or p.
    const auto coefficient = [&](const std::vector<std::string>& row, const Series& e, bool intercept) {
        ASSERT_EQ(row.size(), 6u) << row[0];
        const double beta = intercept ? 0 : e[0];
        const Series values(e.begin() + (intercept ? 0 : 1), e.end());
        if (intercept)
            EXPECT_EQ(row[1], " ");
        else
            EXPECT_TRUE(PrintedAs(row[1], beta, 1e-6)) << row[0] << " beta";
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_TRUE(PrintedAs(row[2 + c], std::isnan(values[c]) ? HUGE_VAL : values[c], 1e-6,
                                  c == 3 ? kTSeriesSlack : 0))
                << row[0] << " cell " << 2 + c;
    };
    const Series& s = Ref("regression.summary");
    std::size_t found = 0;
    for (const std::vector<std::string>& row : rows) {
        if (row.empty())
            continue;
        const std::string& key = row[0];
        ++found;
        if (key == "Intercept")
            coefficient(row, Ref("regression.intercept"), true);
        else if (key == "i2" || key == "i3" || key == "i4")
            coefficient(row, Ref("regression.b" + std::to_string(key[1] - '2')), false);
        else if (key == "Valide N")
            EXPECT_EQ(row[1], "25");
        else if (key == "R")
            EXPECT_TRUE(PrintedAs(row[1], s[1], 1e-6));
        else if (key == "R^2")
            EXPECT_TRUE(PrintedAs(row[1], s[2], 1e-6));
        else if (key == "Corr. R^2")
            EXPECT_TRUE(PrintedAs(row[1], s[3], 1e-6));
        else if (key == "F") {
            EXPECT_TRUE(PrintedAs(row[1], s[4], 1e-6));
            EXPECT_TRUE(PrintedAs(row[2], s[5], 1e-6, kTSeriesSlack));
        } else
            --found;
    }
    EXPECT_EQ(found, 9u) << main->Report()->Text().substr(reportStart);
}

TEST_P(Magnitudes, MultipleRegressionPrintsTheExactModel) { ExpectRegression(); }

// The least-squares polynomial fits of orders 2 and 4 of item 1 on x, the
// column xColumn or (0) numbered from 1; their keys start with kind.
void Magnitudes::ExpectPolynomial(int xColumn, const std::string& kind)
{
    for (int order : {2, 4}) {
        {
            h::DialogScript script([&](platform::Dialog& d) {
                ASSERT_TRUE(h::PickListItem(d, PolyDialog::kYList, 0));
                if (xColumn > 0)
                    ASSERT_TRUE(h::PickListItem(d, PolyDialog::kXList, xColumn - 1));
                d.SetDlgItemText(PolyDialog::kOrder, "");
                ASSERT_TRUE(h::TypeText(d, PolyDialog::kOrder, std::to_string(order)));
                EXPECT_TRUE(h::ClickControl(d, platform::IDOK));
            });
            reportStart = main->Report()->Text().size();
            ASSERT_TRUE(frame->ChooseMenuItem(11255));
        }
        const std::string key = kind + std::to_string(order);
        const Rows rows = TableRows(reportStart);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(order) + 2) << main->Report()->Text().substr(reportStart);
        const Series& c = Ref(key + ".coefficients");
        for (int i = 0; i < order; ++i) {
            EXPECT_EQ(rows[static_cast<std::size_t>(i) + 1][0], "x^" + std::to_string(i));
            EXPECT_TRUE(PrintedAs(rows[static_cast<std::size_t>(i) + 1][1], c[static_cast<std::size_t>(i)], 0))
                << key << " x^" << i;
            EXPECT_TRUE(PrintedToSixteenDigits(rows[static_cast<std::size_t>(i) + 1][1], c[static_cast<std::size_t>(i)]))
                << key << " x^" << i;
        }
        EXPECT_EQ(rows.back()[0], "Correlation of y with y*");
        EXPECT_TRUE(PrintedAs(rows.back()[1], Ref(key + ".r")[0], 1e-6)) << key;
        const long fitted = Store().GetNumColumns();
        EXPECT_STREQ(Store().GetColumnName(fitted), "y*");
        ExpectColumn("y*", Ref(key + ".fitted"));
        Series got;
        Store().GetColumn(got, fitted, 1, 1, -1, 0);
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(StoredToItsLastPlace(got[i], Ref(key + ".fitted").at(i))) << key << " y*[" << i << "]";
        Store().ColumnArray(fitted).clear();
        Store().SetColumnName(fitted, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Data, Magnitudes, ::testing::Values("e154", "e300", "em160", "em300", "top", "repeated"));
// Values about an offset far beyond their spread: 1e8, 2^40 and 1e15 with a
// spread of about 20, 2^520 with one of about 2^480.
INSTANTIATE_TEST_SUITE_P(Offsets, Magnitudes, ::testing::Values("o1e8", "o2p40", "o1e15", "o2p520"));

// The polynomial fit at the ends of the doubles and about the offsets,
// where the fitted values as stored round away digits of their spread
// (an eighth at 1e15) that "Correlation of y with y*" needs.
class PolynomialMagnitudes : public Magnitudes {};

TEST_P(PolynomialMagnitudes, PolynomialFitPrintsTheExactCoefficients) { ExpectPolynomial(0, "polynomial"); }

INSTANTIATE_TEST_SUITE_P(Data, PolynomialMagnitudes,
                         ::testing::Values("e154", "e300", "em160", "em300", "top", "repeated"));
INSTANTIATE_TEST_SUITE_P(Offsets, PolynomialMagnitudes, ::testing::Values("o1e8", "o2p40", "o1e15", "o2p520"));

// The criterion at 1e300 and the predictors at 1e-300, and the other way
// round: a B, SE(B) or coefficient beyond the doubles is "not computable",
// every other cell is the exact value.
class FarApartMagnitudes : public Magnitudes {};

TEST_P(FarApartMagnitudes, MultipleRegressionPrintsTheExactModel) { ExpectRegression(); }

// The polynomial fit of item 1 on item 2: the coefficients of x and its
// powers are "not computable", the constant, y* and r are the exact values.
TEST_P(FarApartMagnitudes, PolynomialFitOnAColumnPrintsTheExactCoefficients) { ExpectPolynomial(2, "xpolynomial"); }

INSTANTIATE_TEST_SUITE_P(Data, FarApartMagnitudes, ::testing::Values("up", "down"));

// The polynomial fit of item 1 on item 2 with both about the offset: x is
// taken about the middle of its range, and the coefficients of its powers
// (up to 7e42 at 1e15) hold their digits as the fitted values and r do.
class OffsetAbscissaMagnitudes : public Magnitudes {};

TEST_P(OffsetAbscissaMagnitudes, PolynomialFitOnAColumnPrintsTheExactCoefficients)
{
    ExpectPolynomial(2, "xpolynomial");
}

INSTANTIATE_TEST_SUITE_P(Offsets, OffsetAbscissaMagnitudes, ::testing::Values("o1e8", "o2p40", "o1e15", "o2p520"));

}  // namespace
