// Multiple linear regression against R's lm (data/regression_reference.txt,
// made by data/make_regression_reference.R): the least-squares kernel, and
// the dialog run from its menu command with the three procedures.

#include "tests/stats/dialog_fixture.h"

#include <algorithm>
#include <cmath>

#include "numeric/MatrixException.h"
#include "numeric/fixture_reader.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "stats/MultiRegressDialog.h"
#include "stats/linear_regression.h"

namespace {

using D = MultiRegressDialog;
using P = StatsDialogTest::Printed;
// Close multiplies this by the larger of 1 and |expected|, so it is an absolute bound for values
// below 1 and a relative one above: an expected 250 may be off by 2.5e-5.
constexpr double kRegressionTolerance = 1e-7;
// The order is relied on throughout: index 0 is the criterion, index j the j-th predictor, which
// is also the position of its coefficient after the intercept in "full.b".
const char* const kColumns[] = {"y", "x1", "x2", "x3", "x4", "x5"};

// The file is read once, on the first call, and shared by all tests of the program run. If a key
// occurs twice, the later line replaces the earlier one.
const std::map<std::string, Series>& RegressionReference()
{
    static const std::map<std::string, Series> ref = [] {
        std::map<std::string, Series> m;
        ForEachFixtureLine("regression_reference.txt",
                           [&m](const std::string& key, std::istream& in, std::istream&) { m[key] = ReadNumbers(in); });
        return m;
    }();
    return ref;
}

// An unknown key throws std::out_of_range, which fails the test at once instead of comparing with
// an empty series. The map is static and not changed after loading, so addresses of the returned
// series stay usable.
const Series& R(const std::string& key) { return RegressionReference().at(key); }

// The rows in which no column is missing (the x5 column ends a row early).
std::vector<long> CompleteRows()
{
    // The rows are zero-based and ascending, and they index the data series as well as the fitted
    // and residual references.
    std::vector<long> rows;
    for (std::size_t i = 0; i < R("data.y").size(); ++i) {
        bool complete = true;
        for (const char* c : kColumns) {
            // The length is tested before v[i] is read, so a column that ends early counts as
            // missing in its last rows instead of being read past its end.
            const Series& v = R(std::string("data.") + c);
            complete = complete && i < v.size() && !IsMissing(v[i]);
        }
        if (complete)
            rows.push_back(static_cast<long>(i));
    }
    return rows;
}

// Where the reference is missing, the fit must report a value that is not computable; any ordinary
// number, even 0, fails.
void ExpectCoefficient(double actual, double expected, const std::string& what)
{
    if (IsMissing(expected))
        EXPECT_FALSE(Computable(actual)) << what;
    else
        EXPECT_TRUE(Close(actual, expected, kRegressionTolerance)) << what;
}

TEST(LinearRegression, FullModelAgreesWithLm)
{
    std::vector<const Series*> predictors;
    for (int j = 1; j <= 5; ++j)
        predictors.push_back(&R(std::string("data.") + kColumns[j]));
    const std::vector<long> rows = CompleteRows();
    const LinearModel m = LinearRegression::Fit(R("data.y"), predictors, rows);
    // The summary holds N, R, R^2, the corrected R^2, F and p(F) at 0 to 5, and the residual
    // degrees of freedom at 7.
    EXPECT_EQ(m.n, R("full.summary")[0]);
    // x3 = 2 x1 + x2 and the constant x4: the sweep leaves both out, as lm's NA.
    EXPECT_EQ(m.kept, (std::vector<bool>{true, true, false, false, true}));
    EXPECT_EQ(m.keptPredictors, 3);
    EXPECT_EQ(m.dfResidual, R("full.summary")[7]);
    // Six coefficients: a = 0 is the intercept and a = j + 1 belongs to predictor j, so x3 has
    // flag kept[2] but coefficient b[3].
    for (int a = 0; a < 6; ++a) {
        const std::string at = std::to_string(a);
        // A left-out predictor has no B in lm, while the kernel gives exactly 0. Its SE, T and p
        // still go through ExpectCoefficient and must not be computable.
        if (IsMissing(R("full.b")[a]))
            EXPECT_EQ(m.b[a], 0) << at;
        else
            ExpectCoefficient(m.b[a], R("full.b")[a], "B " + at);
        ExpectCoefficient(m.se[a], R("full.se")[a], "SE " + at);
        ExpectCoefficient(m.t[a], R("full.t")[a], "T " + at);
        ExpectCoefficient(m.p[a], R("full.p")[a], "p " + at);
    }
    // There is no beta for the intercept, so beta[j] goes with b[j + 1].
    for (int j = 0; j < 5; ++j)
        if (!IsMissing(R("full.beta")[j]))
            ExpectCoefficient(m.beta[j], R("full.beta")[j], "beta " + std::to_string(j));
    ExpectCoefficient(m.r, R("full.summary")[1], "R");
    ExpectCoefficient(m.r2, R("full.summary")[2], "R^2");
    ExpectCoefficient(m.adjustedR2, R("full.summary")[3], "Corr. R^2");
    ExpectCoefficient(m.f, R("full.summary")[4], "F");
    ExpectCoefficient(m.pF, R("full.summary")[5], "p(F)");
    // The model stores one value for each fitted row, by position in rows, whereas the reference
    // has one for each data row; hence i on one side and rows[i] on the other.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ExpectCoefficient(m.fitted[i], R("full.fitted")[rows[i]], "fitted");
        ExpectCoefficient(m.residuals[i], R("full.residuals")[rows[i]], "residual");
    }
}

// A change of units of a predictor divides its B and SE by the factor, an
// offset moves only the intercept, an offset of the criterion moves only
// the intercept: T, p and R^2 stay, also for predictors measured around
// 1e-5 or far from 0.
// Asked before its fits, the forward selection ends where its poll says so:
// a poll that never stops changes nothing, one that stops early keeps the
// predictors chosen in the steps done and fits no further model.
TEST(LinearRegression, ForwardSelectionEndsWhereItsPollSaysSo)
{
    const std::size_t n = 20000;
    std::vector<Series> x(8, Series(n));
    Series y(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Sines of different frequency and phase give distinct predictors, and the data are the
        // same in every run without a random seed.
        for (std::size_t j = 0; j < x.size(); ++j)
            x[j][i] = std::sin(0.37 * static_cast<double>(i * (j + 2)) + static_cast<double>(j));
        // Three predictors carry the criterion with falling weights, so at least three are
        // expected to be chosen; the slow cosine is a remainder that none of them is built from.
        y[i] = 1.5 * x[2][i] - 0.8 * x[5][i] + 0.3 * x[7][i] + 0.2 * std::cos(0.013 * static_cast<double>(i));
    }
    std::vector<const Series*> predictors;
    for (const Series& c : x)
        predictors.push_back(&c);
    std::vector<long> rows(n);
    for (std::size_t i = 0; i < n; ++i)
        rows[i] = static_cast<long>(i);
    int fits = 0;
    // The visitor serves as a measure of work: comparing its count between runs shows whether a
    // stopped selection really skipped fits.
    const LinearRegression::ModelVisitor count = [&fits](const std::vector<int>&, const LinearModel&) { ++fits; };
    const std::vector<int> whole = LinearRegression::SelectForward(y, predictors, rows, count);
    const int allFits = fits;
    ASSERT_GE(whole.size(), 3u);
    fits = 0;
    // The poll returns true to stop. One that returns false must give both the same choice and the
    // same number of fits as a call without a poll.
    EXPECT_EQ(LinearRegression::SelectForward(y, predictors, rows, count, [](int) { return false; }), whole);
    EXPECT_EQ(fits, allFits);
    fits = 0;
    int asked = 0;
    // The first twelve answers let the selection go on and the thirteenth stops it.
    const std::vector<int> part =
        LinearRegression::SelectForward(y, predictors, rows, count, [&asked](int) { return ++asked > 12; });
    // Without this check a selection that ended by itself before the thirteenth question would not
    // be noticed as never having been stopped.
    EXPECT_GT(asked, 12);
    EXPECT_LT(fits, allFits);
    // This has to be an ASSERT: std::equal below takes its length from part alone and would read
    // past the end of whole if part were longer.
    ASSERT_LT(part.size(), whole.size());
    EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin()));
}

// One base fit on x1 and x2 is compared with fits in which either x1 or the criterion is replaced
// by factor * value + offset.
TEST(LinearRegression, UnitsAndOffsetsChangeOnlyWhatTheyMust)
{
    const std::vector<long> rows = CompleteRows();
    const Series& y = R("data.y");
    const Series& x1 = R("data.x1");
    const Series& x2 = R("data.x2");
    const LinearModel base = LinearRegression::Fit(y, {&x1, &x2}, rows);
    // A case that moves the criterion must keep factor 1, because the expectations below then
    // assume that B and SE are not scaled.
    const struct {
        double factor, offset;
        bool criterion;
    } cases[] = {{1e-5, 0, false}, {1e5, 0, false}, {1, 1e6, false}, {1e3, 1e9, false}, {1, 1e6, true}};
    for (const auto& c : cases) {
        const Series& source = c.criterion ? y : x1;
        Series moved(source.size());
        // Missing values are copied unchanged, since scaling them could turn the missing code into
        // an ordinary number.
        for (std::size_t i = 0; i < source.size(); ++i)
            moved[i] = IsMissing(source[i]) ? source[i] : source[i] * c.factor + c.offset;
        const LinearModel m = c.criterion ? LinearRegression::Fit(moved, {&x1, &x2}, rows)
                                          : LinearRegression::Fit(y, {&moved, &x2}, rows);
        const std::string at = std::to_string(c.factor) + " + " + std::to_string(c.offset);
        ASSERT_EQ(m.keptPredictors, 2) << at;
        // Multiplying by the factor brings B and SE back to the base units: with factor 1e3 the
        // new B is a thousandth of the old one.
        const double scale = c.criterion ? 1 : c.factor;
        EXPECT_TRUE(Close(m.b[1] * scale, base.b[1], 1e-9)) << at;
        EXPECT_TRUE(Close(m.se[1] * scale, base.se[1], 1e-9)) << at;
        // With x' = f x + o, b0 + b1 x equals (b0 - b1 o / f) + (b1 / f) x'. For f = 1e3 and o =
        // 1e9 the intercept therefore moves by -1e6 times b1.
        const double intercept = c.criterion ? base.b[0] + c.offset : base.b[0] - base.b[1] * c.offset / c.factor;
        EXPECT_TRUE(Close(m.b[0], intercept, 1e-9)) << at;
        // The loop starts at 1 because T and p of the intercept do change when an offset moves it.
        for (std::size_t a = 1; a <= 2; ++a) {
            EXPECT_TRUE(Close(m.t[a], base.t[a], 1e-9)) << at << " T " << a;
            EXPECT_TRUE(Close(m.p[a], base.p[a], 1e-9)) << at << " p " << a;
            EXPECT_TRUE(Close(m.beta[a - 1], base.beta[a - 1], 1e-9)) << at << " beta " << a;
        }
        EXPECT_TRUE(Close(m.b[2], base.b[2], 1e-9)) << at;
        EXPECT_TRUE(Close(m.r2, base.r2, 1e-9)) << at;
    }
}

TEST(LinearRegression, InterceptAloneExplainsNothing)
{
    const Series y{1, 2, 4, 3};
    const Series flat{7, 7, 7, 7};
    // The constant column is left out, so only the intercept remains and B0 is the mean, (1 + 2 +
    // 4 + 3) / 4 = 2.5. With no predictor in the model there is no F.
    const LinearModel m = LinearRegression::Fit(y, {&flat}, {0, 1, 2, 3});
    EXPECT_EQ(m.keptPredictors, 0);
    EXPECT_EQ(m.r, 0);
    EXPECT_EQ(m.r2, 0);
    EXPECT_FALSE(Computable(m.f));
    EXPECT_DOUBLE_EQ(m.b[0], 2.5);
    // A fit without any rows is refused by an exception, not returned as an empty model.
    EXPECT_THROW(LinearRegression::Fit(y, {}, {}), MatrixException);
}

class RegressionDialog : public StatsDialogTest {
protected:
    void SetUp() override
    {
        StatsDialogTest::SetUp();
        // Sheet columns count from 1, so y goes to column 1 and x5 to column 6.
        for (int c = 0; c < 6; ++c)
            Put(c + 1, R(std::string("data.") + kColumns[c]), kColumns[c]);
    }

    // The dialog is opened through its menu command and then searched for among the children of
    // the sheet. A failed search throws, because the function returns a reference and has nothing
    // to return without a dialog.
    MultiRegressDialog& OpenRegression()
    {
        EXPECT_TRUE(frame->ChooseMenuItem(11302));
        platform::harness::ProcessEvents();
        // Cleared first, so that a pointer from an earlier call cannot pass for a newly found
        // dialog.
        regression = nullptr;
        for (platform::Window* w : main->Sheet()->Children())
            if (auto* d = dynamic_cast<MultiRegressDialog*>(w))
                regression = d;
        if (!regression)
            throw std::runtime_error("no regression dialog");
        return *regression;
    }

    void TearDown() override
    {
        // The dialog is closed before the base fixture takes down its part. The pointer is null if
        // a test never opened one.
        if (regression)
            regression->CloseWindow();
        StatsDialogTest::TearDown();
    }

    void PickModel()
    {
        ASSERT_TRUE(platform::harness::PickListItem(*regression, D::kCriterionList, 0));
        // The Control key adds each entry to the selection; a plain click would leave only the
        // last one picked. Entry 0, the criterion, is not picked as a predictor.
        for (int c = 1; c <= 5; ++c)
            ASSERT_TRUE(platform::harness::PickListItem(*regression, D::kPredictorList, c, platform::kControl));
    }

    Rows Run()
    {
        // The report grows from run to run. Noting its length before the click limits the returned
        // rows to what this run prints.
        reportStart = main->Report()->Text().size();
        EXPECT_TRUE(platform::harness::ClickControl(*regression, D::kRun));
        return TableRows(reportStart);
    }

    // The B cells of the n-th coefficient table (intercept first).
    std::vector<double> Coefficients(const Rows& rows, int n)
    {
        std::vector<double> b;
        // Each "Predictor" header starts the next table, so the first one makes this 0. Asking for
        // a table that was not printed gives an empty vector, which callers use to show that no
        // further table follows.
        int table = -1;
        for (const auto& r : rows) {
            if (!r.empty() && r[0] == "Predictor")
                ++table;
            else if (table == n && r.size() == 6)
                b.push_back(r[2].rfind("not", 0) == 0 ? kNotComputable : std::stod(r[2]));
        }
        return b;
    }

    MultiRegressDialog* regression = nullptr;
};

TEST_F(RegressionDialog, FullModelTablesAndColumnsAgreeWithLm)
{
    OpenRegression();
    PickModel();
    // The boxes are ticked before Run, since the columns are written by the run itself.
    ASSERT_TRUE(platform::harness::ClickControl(*regression, D::kSavePredicted));
    ASSERT_TRUE(platform::harness::ClickControl(*regression, D::kSaveResiduals));
    const Rows rows = Run();
    ExpectCells(rows, {
                          {"Intercept", 0, 2, R("full.b")[0], P::kFixed},
                          {"Intercept", 0, 3, R("full.se")[0], P::kFixed},
                          {"Intercept", 0, 4, R("full.t")[0], P::kFixed},
                          {"x1", 0, 1, R("full.beta")[0], P::kFixed},
                          {"x1", 0, 2, R("full.b")[1], P::kFixed},
                          {"x1", 0, 3, R("full.se")[1], P::kFixed},
                          {"x1", 0, 4, R("full.t")[1], P::kFixed},
                          {"x1", 0, 5, R("full.p")[1], P::kFixed},
                          {"x2", 0, 2, R("full.b")[2], P::kFixed},
                          {"x5", 0, 2, R("full.b")[5], P::kFixed},
                          {"x5", 0, 5, R("full.p")[5], P::kFixed},
                          {"Valide N", 0, 1, R("full.summary")[0], P::kFixed},
                          {"R", 0, 1, R("full.summary")[1], P::kFixed},
                          {"R^2", 0, 1, R("full.summary")[2], P::kFixed},
                          {"Corr. R^2", 0, 1, R("full.summary")[3], P::kFixed},
                          {"F", 0, 1, R("full.summary")[4], P::kFixed},
                          {"F", 0, 2, R("full.summary")[5], P::kFixed},
                      });
    // The left-out predictors: B 0, no SE, T or p.
    EXPECT_EQ(Row(rows, "x3"), (std::vector<std::string>{"x3", "0.000000 ", "0.000000 ", "not computable ",
                                                         "not computable ", "not computable "}));
    EXPECT_EQ(Row(rows, "Dependent variable")[1], "y");
    // "Y*" and "Res" hold lm's fitted values and residuals, missing where a column is.
    const long last = Store().GetNumColumns();
    // The names are asserted first, so that the values below are not compared with some other pair
    // of columns.
    ASSERT_STREQ(Store().GetColumnName(last - 1), "Y*");
    ASSERT_STREQ(Store().GetColumnName(last), "Res");
    for (const auto& [column, key] : {std::pair<long, const char*>{last - 1, "full.fitted"}, {last, "full.residuals"}}) {
        const Series& expected = R(key);
        const Series& actual = Store().ColumnArray(column);
        // The saved column may be one row shorter than the reference; the loop then reads that
        // last row as missing instead of going past the end.
        ASSERT_GE(actual.size(), expected.size() - 1) << key;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const double a = i < actual.size() ? actual[i] : kMissingValue;
            if (IsMissing(expected[i]))
                EXPECT_TRUE(IsMissing(a)) << key << " row " << i;
            else
                EXPECT_TRUE(Close(a, expected[i], kRegressionTolerance)) << key << " row " << i;
        }
    }
}

TEST_F(RegressionDialog, BackwardAndForwardSelectAsTheRulesOnLmDo)
{
    OpenRegression();
    PickModel();
    ASSERT_TRUE(platform::harness::ClickControl(*regression, D::kBackward));
    Rows rows = Run();
    // Table 0 is the full model; backward starts in table 1 and removes x3
    // (left out by the sweep) first, then x4, then x5 (p above 0.05).
    Row(rows, "R->x3");
    Row(rows, "R->x4");
    Row(rows, "R->x5");
    // Table 1 still has all five predictors and each removal adds a table, so table 4 holds the
    // intercept, x1 and x2.
    const std::vector<double> kept = Coefficients(rows, 4);
    ASSERT_EQ(kept.size(), R("backward.b").size());
    // The report prints six decimals, which rounds by up to 5e-7; the bound is just above that.
    for (std::size_t a = 0; a < kept.size(); ++a)
        EXPECT_NEAR(kept[a], R("backward.b")[a], 5.01e-7) << a;
    // No table 5 means that the selection stopped with x1 and x2 and removed neither.
    EXPECT_EQ(Coefficients(rows, 5).size(), 0u);

    // The dialog keeps its settings between runs, so this second click switches backward selection
    // off again before forward is switched on.
    ASSERT_TRUE(platform::harness::ClickControl(*regression, D::kBackward));
    ASSERT_TRUE(platform::harness::ClickControl(*regression, D::kForward));
    rows = Run();
    // The full model, five candidates, four, three, then the final model of x1 and x3.
    int tables = 0;
    for (const auto& r : rows)
        tables += !r.empty() && r[0] == "Predictor";
    // The third round tries the three remaining predictors and adds none, which makes 14 tables
    // with the final model at index 13.
    EXPECT_EQ(tables, 1 + 5 + 4 + 3 + 1);
    const std::vector<double> final = Coefficients(rows, tables - 1);
    ASSERT_EQ(final.size(), R("forward.b").size());
    for (std::size_t a = 0; a < final.size(); ++a)
        EXPECT_NEAR(final[a], R("forward.b")[a], 5.01e-7) << a;
    EXPECT_EQ(R("forward.chosen"), (Series{1, 3}));
}

TEST_F(RegressionDialog, BootstrapSummaryAndRefusals)
{
    platform::harness::ScriptedAsker asker;
    OpenRegression();
    // The answer is set up before Run because the message is asked during the click.
    asker.AnswerButton(platform::IDOK);
    Run();
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Missing setting: dependent variable. Sorry.");
    // A refused run must leave the report untouched.
    EXPECT_EQ(NewReportText(), "");

    PickModel();
    ASSERT_TRUE(platform::harness::ClickControl(*regression, D::kBootstrap));
    ASSERT_TRUE(platform::harness::TypeText(*regression, D::kSamples, "4"));
    ASSERT_TRUE(platform::harness::ClickControl(*regression, D::kSavePredicted));
    // Counted while saving of predicted values is ticked, so that the comparison at the end shows
    // that bootstrap runs ignore that setting.
    const long columns = Store().GetNumColumns();
    // Without forward selection nothing is fitted.
    Rows rows = Run();
    // Zero samples were evaluated, so the five statistics are printed as dashes.
    EXPECT_EQ(Row(rows, "R^2 boot"), (std::vector<std::string>{"R^2 boot", "0", "-", "-", "-", "-", "-"}));
    EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](const auto& r) { return !r.empty() && r[0] == "Predictor"; }));

    // Bootstrap, the sample count and the model are still set from before; only forward selection
    // is added.
    ASSERT_TRUE(platform::harness::ClickControl(*regression, D::kForward));
    rows = Run();
    const std::vector<std::string> boot = Row(rows, "R^2 boot");
    EXPECT_EQ(boot[1], "4");
    // The rows are drawn, so the cells are held only to the range of an R^2, 0 to 1. A dash left
    // in a cell would make std::stod throw and fail the test.
    for (int c = 2; c <= 6; ++c) {
        const double v = std::stod(boot[c]);
        EXPECT_GE(v, 0) << c;
        EXPECT_LE(v, 1) << c;
    }
    // Drawn rows make no sheet columns.
    EXPECT_EQ(Store().GetNumColumns(), columns);
}

}  // namespace
