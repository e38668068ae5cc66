// Accuracy on NIST's Statistical Reference Datasets (NumAcc1 to NumAcc4,
// Longley, Wampler1, Wampler2, Filip and SmLs01 to SmLs09), through the
// kernels and the commands users run. For every certified value, the log
// relative error (LRE: the number of correct significant digits, at most 15)
// that the program's double reaches is held to R's LRE on the same data less
// one digit; and every cell a command prints carries the certified value to
// its last printed digit.
// Where decimal data rounded to doubles move the exact answer itself away
// from the certified value, R's digits beyond that answer's are luck: the
// bound is then the exact answer's LRE less one digit, and a printed cell
// carries that exact answer where it differs from the certified value in the
// printed digits (SmLs07 to SmLs09: values of 1e12 keep four digits of their
// tenths).
// Certified values and both LREs: data/nist_accuracy_reference.csv, made by
// data/make_nist_accuracy_reference.R.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "script/commands/regression_core.h"
#include "stats/MultiRegressDialog.h"
#include "stats/PolyDialog.h"
#include "stats/linear_regression.h"
#include "tests/script/script_run_fixture.h"
#include "tests/stats/dialog_fixture.h"

namespace {

struct CertifiedValue {
    double value = 0;
    double rLre = 0;      // the digits R's own result keeps
    double exactLre = 15; // the digits the exact answer for the stored data keeps
    double exact = std::numeric_limits<double>::quiet_NaN();  // that answer, where known

    double Bound() const { return std::min(rLre, exactLre) - 1; }
};

struct NistSet {
    std::map<std::string, Series> data;
    std::map<std::string, CertifiedValue> values;
};

const std::map<std::string, NistSet>& Nist()
{
    static const std::map<std::string, NistSet> sets = [] {
        std::map<std::string, NistSet> m;
        std::ifstream in(std::string(ZELVOX_TEST_DATA) + "/nist_accuracy_reference.csv");
        std::string line;
        // dataset, quantity, certified, r_value, r_lre, exact_lre, exact; the
        // data sit in the certified column of the quantities "data.<name>".
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#' || line.rfind("dataset,", 0) == 0)
                continue;
            std::vector<std::string> cells;
            std::istringstream row(line);
            for (std::string cell; std::getline(row, cell, ',');)
                cells.push_back(cell);
            cells.resize(7);
            NistSet& set = m[cells[0]];
            if (cells[1].rfind("data.", 0) == 0) {
                std::istringstream numbers(cells[2]);
                set.data[cells[1].substr(5)] = ReadNumbers(numbers);
            } else {
                CertifiedValue& v = set.values[cells[1]];
                v = {std::stod(cells[2]), std::stod(cells[4]), cells[5].empty() ? 15.0 : std::stod(cells[5])};
                if (!cells[6].empty())
                    v.exact = std::stod(cells[6]);
            }
        }
        return m;
    }();
    return sets;
}

const NistSet& Set(const std::string& name)
{
    const auto it = Nist().find(name);
    if (it == Nist().end())
        throw std::runtime_error("no data set " + name);
    return it->second;
}

bool Certified(const std::string& set, const std::string& item) { return Set(set).values.count(item) > 0; }

double Lre(double actual, double certified)
{
    if (!std::isfinite(actual))
        return 0;
    const double error = certified == 0 ? std::fabs(actual) : std::fabs(actual - certified) / std::fabs(certified);
    return error == 0 ? 15 : std::clamp(-std::log10(error), 0.0, 15.0);
}

using Values = std::map<std::string, double>;

// Each value's LRE against the bound (and at least `floor` digits); the
// table goes to the output.
void ExpectDigits(const std::string& route, const std::string& set, const Values& values, double floor = 0)
{
    ASSERT_FALSE(values.empty()) << route << ' ' << set;
    for (const auto& [item, actual] : values) {
        ASSERT_TRUE(Certified(set, item)) << set << ' ' << item;
        const CertifiedValue& c = Set(set).values.at(item);
        const double lre = Lre(actual, c.value);
        std::printf("LRE %-26s %-9s %-3s %5.2f  (R %5.2f, exact %5.2f)\n", route.c_str(), set.c_str(), item.c_str(),
                    lre, c.rLre, c.exactLre);
        EXPECT_GE(lre, std::max(c.Bound(), floor))
            << route << ' ' << set << ' ' << item << ": " << actual << " for " << c.value;
    }
}

// A printed number holds the certified value to half a unit of its last
// printed digit (a little more for the decimal conversion of that bound);
// where the exact answer for the data as doubles lies further than that from
// the certified value, it holds that answer instead.
void ExpectPrinted(const std::string& where, const std::string& set, const std::string& item, double printed,
                   double lastDigit)
{
    ASSERT_TRUE(Certified(set, item)) << set << ' ' << item;
    const CertifiedValue& c = Set(set).values.at(item);
    const bool dataMoveIt = std::isfinite(c.exact) && std::fabs(c.exact - c.value) > 0.5 * lastDigit;
    EXPECT_NEAR(printed, dataMoveIt ? c.exact : c.value, 0.501 * lastDigit)
        << where << ' ' << set << ' ' << item << (dataMoveIt ? " (exact answer for the doubles)" : "");
}

const char* const kSets[] = {"Longley", "Wampler1", "Wampler2"};

// The criterion first, then the predictors as a user puts them in the sheet:
// Longley's six series; x, x^2 .. x^5 for the polynomials of the Wampler sets.
std::vector<Series> Columns(const std::string& set)
{
    const NistSet& s = Set(set);
    std::vector<Series> columns{s.data.at("y")};
    if (set == "Longley") {
        for (int j = 1; j <= 6; ++j)
            columns.push_back(s.data.at("x" + std::to_string(j)));
        return columns;
    }
    const Series& x = s.data.at("x");
    Series power(x.size(), 1.0);
    for (int j = 1; j <= 5; ++j) {
        for (std::size_t i = 0; i < x.size(); ++i)
            power[i] *= x[i];
        columns.push_back(power);
    }
    return columns;
}

std::string Name(int column) { return column == 0 ? "y" : "x" + std::to_string(column); }

// ---- the regression dialog --------------------------------------------------

class NistRegressionDialog : public StatsDialogTest {
protected:
    void Fill(const std::vector<Series>& columns)
    {
        for (std::size_t c = 0; c < columns.size(); ++c)
            Put(static_cast<long>(c + 1), columns[c], Name(static_cast<int>(c)));
    }
};

TEST(NistAccuracy, RegressionDialogFit)
{
    for (const std::string set : kSets) {
        const std::vector<Series> columns = Columns(set);
        std::vector<const Series*> predictors;
        for (std::size_t c = 1; c < columns.size(); ++c)
            predictors.push_back(&columns[c]);
        std::vector<long> rows(columns[0].size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = static_cast<long>(i);
        const LinearModel m = LinearRegression::Fit(columns[0], predictors, rows);
        Values v{{"R", m.r}, {"R2", m.r2}};
        for (std::size_t j = 0; j < m.b.size(); ++j) {
            const std::string at = std::to_string(j);
            v["b" + at] = m.b[j];
            if (Certified(set, "se" + at)) {
                v["se" + at] = m.se[j];
                v["t" + at] = m.t[j];
                v["p" + at] = m.p[j];
            }
        }
        ExpectDigits("regression dialog", set, v);
    }
}

TEST_F(NistRegressionDialog, TablesPrintTheCertifiedValues)
{
    for (const std::string set : kSets) {
        const std::vector<Series> columns = Columns(set);
        Store().Clear();
        Fill(columns);
        ASSERT_TRUE(frame->ChooseMenuItem(11302));
        platform::harness::ProcessEvents();
        auto* regression = Newest<MultiRegressDialog>();
        if (!regression) {
            // The dialog is a child of the sheet window.
            for (platform::Window* w : main->Sheet()->Children())
                if (auto* d = dynamic_cast<MultiRegressDialog*>(w))
                    regression = d;
        }
        ASSERT_NE(regression, nullptr);
        ASSERT_TRUE(platform::harness::PickListItem(*regression, MultiRegressDialog::kCriterionList, 0));
        for (std::size_t c = 1; c < columns.size(); ++c)
            ASSERT_TRUE(platform::harness::PickListItem(*regression, MultiRegressDialog::kPredictorList,
                                                        static_cast<int>(c), platform::kControl));
        const std::size_t from = main->Report()->Text().size();
        ASSERT_TRUE(platform::harness::ClickControl(*regression, MultiRegressDialog::kRun));
        const Rows rows = TableRows(from);
        regression->CloseWindow();
        constexpr double kSixDecimals = 1e-6;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::vector<std::string> row = Row(rows, c == 0 ? "Intercept" : Name(static_cast<int>(c)));
            ASSERT_EQ(row.size(), 6u) << set;
            const std::string at = std::to_string(c);
            ExpectPrinted("dialog", set, "b" + at, std::stod(row[2]), kSixDecimals);
            if (Certified(set, "se" + at)) {
                ExpectPrinted("dialog", set, "se" + at, std::stod(row[3]), kSixDecimals);
                ExpectPrinted("dialog", set, "t" + at, std::stod(row[4]), kSixDecimals);
                ExpectPrinted("dialog", set, "p" + at, std::stod(row[5]), kSixDecimals);
            }
        }
        ExpectPrinted("dialog", set, "R", std::stod(Row(rows, "R")[1]), kSixDecimals);
        ExpectPrinted("dialog", set, "R2", std::stod(Row(rows, "R^2")[1]), kSixDecimals);
    }
}

// ---- the polynomial fit -----------------------------------------------------

// The polynomial sets with the order (number of coefficients) of their model.
// Filip's degree 10 is the hardest linear StRD problem: the exact answer for
// its data rounded to doubles keeps 7.6 digits of the certified values, and
// every printed coefficient must keep at least 7.
struct PolynomialSet {
    const char* name;
    int order;
    double floor;
};
const PolynomialSet kPolynomialSets[] = {{"Wampler1", 6, 0}, {"Wampler2", 6, 0}, {"Filip", 11, 7}};

TEST(NistAccuracy, PolynomialFit)
{
    for (const PolynomialSet& p : kPolynomialSets) {
        const std::string set = p.name;
        const std::size_t k = static_cast<std::size_t>(p.order);
        Series result;
        TDataVerwaltenNew::FitPolynomial(Set(set).data.at("x"), Set(set).data.at("y"), result, p.order);
        ASSERT_EQ(result.size(), Set(set).data.at("x").size() + k + 1) << set;
        const std::size_t r = result.size() - k - 1;
        Values v{{"R", result[r]}};
        for (std::size_t j = 0; j < k; ++j)
            v["b" + std::to_string(j)] = result[r + 1 + j];
        ExpectDigits("polynomial fit", set, v, p.floor);
    }
}

TEST_F(NistRegressionDialog, PolynomialCommandPrintsSixteenDigits)
{
    for (const PolynomialSet& p : kPolynomialSets) {
        const std::string set = p.name;
        Store().Clear();
        Put(1, Set(set).data.at("x"), "x");
        Put(2, Set(set).data.at("y"), "y");
        const std::size_t from = main->Report()->Text().size();
        {
            platform::harness::DialogScript script([&p](platform::Dialog& d) {
                ASSERT_TRUE(platform::harness::PickListItem(d, PolyDialog::kXList, 0));
                ASSERT_TRUE(platform::harness::PickListItem(d, PolyDialog::kYList, 1));
                d.SetDlgItemText(PolyDialog::kOrder, "");
                ASSERT_TRUE(platform::harness::TypeText(d, PolyDialog::kOrder, std::to_string(p.order)));
                EXPECT_TRUE(platform::harness::ClickControl(d, platform::IDOK));
            });
            ASSERT_TRUE(frame->ChooseMenuItem(11255));
        }
        const Rows rows = TableRows(from);
        Values v;
        for (int j = 0; j < p.order; ++j)
            v["b" + std::to_string(j)] = std::stod(Row(rows, "x^" + std::to_string(j))[1]);
        ExpectDigits("polynomial command report", set, v, p.floor);
        ExpectPrinted("polynomial command", set, "R", std::stod(Row(rows, "Correlation of y with y*")[1]), 1e-6);
    }
}

// ---- descriptive statistics and the gradient on NumAcc1 .. NumAcc4 ---------

const char* const kNumAcc[] = {"NumAcc1", "NumAcc2", "NumAcc3", "NumAcc4"};

TEST(NistAccuracy, DescriptiveKernelsOnNumAcc)
{
    for (const std::string set : kNumAcc) {
        const Series& x = Set(set).data.at("x");
        Series t(x.size());
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = static_cast<double>(i + 1);
        const StatRecord d = TDataVerwaltenNew::Describe(x, -1, -1, 0, 0.0);
        const StatRecord line = TDataVerwaltenNew::Regress(t, x, -1, -1, 0, 0.0, 0, 0);
        ExpectDigits("descriptive kernels", set,
                     {{"mean", d.meanX},
                      {"sd", d.sdX},
                      {"lag1_r", TDataVerwaltenNew::Regress(x, x, -1, -1, 0, 0.0, 0, 1).r},
                      {"gradient_slope", line.slope},
                      {"gradient_intercept", line.intercept},
                      {"gradient_r", line.r}});
    }
}

TEST_F(NistRegressionDialog, DescriptiveStatisticsAndGradientPrintTheCertifiedValues)
{
    for (long c = 1; c <= 4; ++c) {
        Put(c, Set(kNumAcc[c - 1]).data.at("x"), kNumAcc[c - 1]);
        Store().SetMarked(c, true);
    }
    std::size_t from = main->Report()->Text().size();
    ASSERT_TRUE(frame->ChooseMenuItem(11167));
    Rows rows = TableRows(from);
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ(rows[0][4], "AM");
    ASSERT_EQ(rows[0][5], "SD");
    for (const std::string set : kNumAcc) {
        const std::vector<std::string> row = Row(rows, set);
        ASSERT_GE(row.size(), 6u) << set;
        ExpectPrinted("descriptive statistics", set, "mean", std::stod(row[4]), 1e-6);
        ExpectPrinted("descriptive statistics", set, "sd", std::stod(row[5]), 1e-6);
    }

    for (long c = 1; c <= 4; ++c)
        Store().SetMarked(c, true);
    from = main->Report()->Text().size();
    ASSERT_TRUE(frame->ChooseMenuItem(11282));
    rows = TableRows(from);
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ(rows[0], (std::vector<std::string>{"Variable", "a", "b", "r", "N", "p-1-tailed"}));
    for (const std::string set : kNumAcc) {
        const std::vector<std::string> row = Row(rows, set);
        ASSERT_GE(row.size(), 4u) << set;
        ExpectPrinted("gradient", set, "gradient_slope", std::stod(row[1]), 1e-6);
        ExpectPrinted("gradient", set, "gradient_intercept", std::stod(row[2]), 1e-6);
        ExpectPrinted("gradient", set, "gradient_r", std::stod(row[3]), 1e-6);
    }

    // The autocorrelation command writes r by lag into a new column AC(name);
    // NumAcc1's three values give too few lags for it, and it says so.
    for (long c = 1; c <= 4; ++c)
        Store().SetMarked(c, true);
    const long columns = Store().GetNumColumns();
    {
        platform::harness::ScriptedAsker asker;
        ASSERT_TRUE(frame->ChooseMenuItem(11164));
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text, "Invalid setting: marked column NumAcc1 (at least 8 values). Sorry.");
    }
    for (const std::string set : {"NumAcc2", "NumAcc3", "NumAcc4"}) {
        long found = 0;
        for (long c = columns + 1; c <= Store().GetNumColumns(); ++c)
            if (const char* name = Store().GetColumnName(c); name && name == "AC(" + set + ")")
                found = c;
        ASSERT_GT(found, 0) << set;
        Series r;
        Store().GetColumn(r, found, 1, 1, -1, 0);
        ASSERT_GE(r.size(), 2u) << set;
        ExpectDigits("autocorrelation command", set, {{"lag1_r", r[1]}});
    }
}

// ---- the one-factor analysis of variance on SmLs01 .. SmLs09 ---------------

const char* const kSmLs[] = {"SmLs01", "SmLs02", "SmLs03", "SmLs04", "SmLs05",
                             "SmLs06", "SmLs07", "SmLs08", "SmLs09"};

// Group codes 1 .. 9 and the values: each group's mean, then (n - 1) / 2
// pairs of its low and high value.
void SmLsColumns(const std::string& set, Series& groups, Series& values)
{
    const Series& levels = Set(set).data.at("levels");
    const int n = static_cast<int>(Set(set).data.at("n").at(0));
    ASSERT_EQ(levels.size(), 27u) << set;
    groups.clear();
    values.clear();
    for (int g = 0; g < 9; ++g) {
        const double* v = &levels[static_cast<std::size_t>(3 * g)];
        groups.push_back(g + 1);
        values.push_back(v[0]);
        for (int pair = 0; pair < (n - 1) / 2; ++pair) {
            groups.insert(groups.end(), {g + 1.0, g + 1.0});
            values.insert(values.end(), {v[1], v[2]});
        }
    }
}

TEST_F(NistRegressionDialog, AnovaPrintsTheCertifiedValues)
{
    for (const std::string set : kSmLs) {
        Series groups, values;
        SmLsColumns(set, groups, values);
        const double n = Set(set).data.at("n").at(0);
        Store().Clear();
        const Rows rows = Anova(groups, values);
        constexpr double kSixDecimals = 1e-6;
        EXPECT_EQ(Row(rows, "N")[1], std::to_string(static_cast<int>(9 * n))) << set;
        EXPECT_EQ(Row(rows, "Factor levels")[1], "9") << set;
        const std::vector<std::string> between = Row(rows, "Between Groups sum of squares");
        const std::vector<std::string> within = Row(rows, "Within Groups sum of squares");
        const std::vector<std::string> total = Row(rows, "Total sum of squares");
        ASSERT_EQ(between.size(), 5u) << set;
        EXPECT_EQ(between[2], "8") << set;
        EXPECT_EQ(within[2], std::to_string(static_cast<int>(9 * (n - 1)))) << set;
        EXPECT_EQ(total[2], std::to_string(static_cast<int>(9 * n - 1))) << set;
        const std::pair<std::string, std::string> cells[] = {
            {"between_ms", Row(rows, "Between Groups Variance")[1]},
            {"within_ms", Row(rows, "Within Groups Variance")[1]},
            {"total_ms", Row(rows, "Total Variance")[1]},
            {"between_ss", between[1]},
            {"f", between[3]},
            {"p", between[4]},
            {"within_ss", within[1]},
            {"total_ss", total[1]},
        };
        for (const auto& [item, cell] : cells)
            ExpectPrinted("ANOVA", set, item, std::stod(cell), kSixDecimals);
        // "Explained Variance" is 100 R^2 in percent with four decimals.
        const std::string explained = Row(rows, "Explained Variance")[1];
        ASSERT_EQ(explained.back(), '%') << set;
        ExpectPrinted("ANOVA", set, "r2", std::stod(explained) / 100, 1e-6);
    }
}

}  // namespace

// ---- the script's "Multiple Regression" ------------------------------------

namespace shelltest {
namespace {

class NistScriptRegression : public ScriptRunTest {
protected:
    // The sheet holds the set alone, the criterion in column 1.
    std::size_t FillWith(const std::string& set)
    {
        Store().Clear();
        const std::vector<Series> columns = Columns(set);
        FillSheet(columns);
        return columns.size() - 1;
    }

    // "Multiple Regression" of column 1 on columns 2 .. k + 1, no condition.
    static std::string Command(std::size_t k)
    {
        std::string text = "Multiple Regression\r\n1\r\n";
        for (std::size_t line = 1; line <= 15; ++line)
            text += line <= k ? std::to_string(line + 1) + "\r\n" : "??\r\n";
        return text + "-1\r\n0\r\n";
    }
};

TEST_F(NistScriptRegression, Core)
{
    for (const std::string set : kSets) {
        const std::size_t k = FillWith(set);
        RegressionRecord record;
        record[RegressionRecord::kCriterion] = 1;
        for (std::size_t j = 0; j < k; ++j)
            record[static_cast<int>(j)] = static_cast<double>(j + 2);
        int nOut = 0;
        const RegressionOutcome outcome = Syntax::MultipleRegression(Store(), record, static_cast<int>(k), nOut, 0, 0);
        ASSERT_TRUE(outcome.computed) << set << ": " << outcome.reason;
        Values v{{"b0", record[RegressionRecord::kIntercept]}, {"R", record[RegressionRecord::kR]}};
        for (std::size_t j = 1; j <= k; ++j) {
            const std::string at = std::to_string(j);
            const int p = static_cast<int>(j);
            v["b" + at] = record.Weight(p);
            if (Certified(set, "se" + at)) {
                v["se" + at] = record.StandardError(p);
                v["t" + at] = record.Weight(p) / record.StandardError(p);
            }
        }
        ExpectDigits("script Multiple Regression", set, v);
    }
}

TEST_F(NistScriptRegression, CommandPrintsTheCertifiedValues)
{
    for (const std::string set : kSets) {
        const std::size_t k = FillWith(set);
        const std::string text = RunScript(Command(k));
        std::istringstream lines(text);
        std::size_t predictors = 0;
        for (std::string line; std::getline(lines, line);) {
            int p = 0, same = 0;
            double beta = 0, b = 0, se = 0, t = 0, pValue = 0, value = 0;
            char name[16];
            if (std::sscanf(line.c_str(), "%15s \tbeta%i=%lf \tb%i=%lf \tSEB = %lf \tT= %lf \tp = %lf", name, &p, &beta,
                            &same, &b, &se, &t, &pValue) == 8) {
                ++predictors;
                const std::string at = std::to_string(p);
                ExpectPrinted("script", set, "b" + at, b, 1e-6);
                if (Certified(set, "se" + at)) {
                    ExpectPrinted("script", set, "se" + at, se, 1e-6);
                    ExpectPrinted("script", set, "t" + at, t, 1e-6);
                    ExpectPrinted("script", set, "p" + at, pValue, 1e-6);
                }
            } else if (std::sscanf(line.c_str(), "%15s \tR=%lf", name, &value) == 2) {
                ExpectPrinted("script", set, "R", value, 1e-6);
            } else if (std::sscanf(line.c_str(), "Intercept=%lf", &value) == 1) {
                ExpectPrinted("script", set, "b0", value, 1e-6);
            }
        }
        // A perfect fit has standard errors of 0, and such predictors get no line.
        if (Certified(set, "se1"))
            EXPECT_EQ(predictors, k) << set << '\n' << text;
    }
}

}  // namespace
}  // namespace shelltest
