// Accuracy on the NIST StRD univariate sets NumAcc1 to NumAcc4, built from
// their construction rules: every value the program reports keeps at least
// the correct digits R reaches on the same doubles, less one (the log
// relative error against the certified or exact value, capped at 15; data/
// make_nist_accuracy_reference.R), through the kernels and, as far as the
// report prints digits, through the commands users run.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "main_window_analyses_fixture.h"
#include "numeric/kernels_descriptive.h"

namespace {

struct Reference {
    std::string dataset, quantity;
    double certified = 0, rValue = 0, rLre = 0;
};

std::vector<Reference> LoadReferences()
{
    std::ifstream file(std::string(ZELVOX_TEST_DATA) + "/nist_accuracy_reference.csv");
    std::vector<Reference> rows;
    std::string line;
    std::getline(file, line);  // header
    while (std::getline(file, line)) {
        std::istringstream in(line);
        Reference r;
        std::string field;
        std::getline(in, r.dataset, ',');
        std::getline(in, r.quantity, ',');
        std::getline(in, field, ',');
        r.certified = std::stod(field);
        std::getline(in, field, ',');
        r.rValue = std::stod(field);
        std::getline(in, field, ',');
        r.rLre = std::stod(field);
        rows.push_back(r);
    }
    return rows;
}

// Correct significant digits of x against the certified c, capped at 15.
double Lre(double x, double c)
{
    if (x == c)
        return 15;
    const double error = c == 0 ? std::fabs(x) : std::fabs(x - c) / std::fabs(c);
    return std::min(15.0, -std::log10(error));
}

// NumAcc1 is three values; NumAcc2 to NumAcc4 are the middle value, then 500
// pairs of the low and the high value.
Series NumAcc(const std::string& name)
{
    if (name == "NumAcc1")
        return {10000001, 10000003, 10000002};
    const struct {
        const char* name;
        double middle, low, high;
    } sets[] = {{"NumAcc2", 1.2, 1.1, 1.3},
                {"NumAcc3", 1000000.2, 1000000.1, 1000000.3},
                {"NumAcc4", 10000000.2, 10000000.1, 10000000.3}};
    for (const auto& s : sets) {
        if (name != s.name)
            continue;
        Series values{s.middle};
        for (int i = 0; i < 500; ++i) {
            values.push_back(s.low);
            values.push_back(s.high);
        }
        return values;
    }
    throw std::runtime_error("no set " + name);
}

Series Positions(std::size_t n)
{
    Series t(n);
    for (std::size_t i = 0; i < n; ++i)
        t[i] = static_cast<double>(i + 1);
    return t;
}

double KernelValue(const std::string& quantity, const Series& x)
{
    using K = DescriptiveStatisticsKernels;
    if (quantity == "mean")
        return K::Describe(x, -1, -1, 0, 0.0).meanX;
    if (quantity == "sd")
        return K::Describe(x, -1, -1, 0, 0.0).sdX;
    if (quantity == "lag1_r")
        return K::Regress(x, x, -1, -1, 0, 0.0, 0, 1).r;
    const StatRecord line = K::Regress(Positions(x.size()), x, -1, -1, 0, 0.0, 0, 0);
    if (quantity == "gradient_slope")
        return line.slope;
    if (quantity == "gradient_intercept")
        return line.intercept;
    if (quantity == "gradient_r")
        return line.r;
    throw std::runtime_error("no quantity " + quantity);
}

const char* const kNumAcc[] = {"NumAcc1", "NumAcc2", "NumAcc3", "NumAcc4"};

bool IsNumAcc(const Reference& r) { return r.dataset.rfind("NumAcc", 0) == 0; }

TEST(AccuracyOnNistData, KernelsKeepRsDigitsOnNumAcc)
{
    const std::vector<Reference> refs = LoadReferences();
    int checked = 0;
    for (const Reference& r : refs) {
        if (!IsNumAcc(r))
            continue;
        const double value = KernelValue(r.quantity, NumAcc(r.dataset));
        EXPECT_GE(Lre(value, r.certified), r.rLre - 1)
            << r.dataset << " " << r.quantity << ": " << value << " against " << r.certified << " (R " << r.rValue
            << ")";
        ++checked;
    }
    EXPECT_EQ(checked, 24) << "the fixture lost rows";
}

class AccuracyOnNistCommands : public MainAnalysesTest {
protected:
    void SetUp() override
    {
        MainAnalysesTest::SetUp();
        for (const Reference& r : LoadReferences())
            certified[r.dataset + " " + r.quantity] = r.certified;
        for (long c = 1; c <= 4; ++c)
            Put(c, kNumAcc[c - 1], NumAcc(kNumAcc[c - 1]));
        Mark({1, 2, 3, 4});
    }

    // The certified value as the report prints it.
    std::string Printed(const std::string& dataset, const std::string& quantity, const char* format)
    {
        return Printf(format, certified.at(dataset + " " + quantity));
    }

    std::map<std::string, double> certified;
};

// Six decimals are all the report shows: each printed digit is the certified one.
TEST_F(AccuracyOnNistCommands, DescriptiveStatisticsAndGradientPrintTheCertifiedDigits)
{
    std::size_t from = report.Text().size();
    ASSERT_TRUE(commands->Run(11167));
    Rows rows = TableRows(from);
    ASSERT_EQ(rows[0][4], "AM");
    ASSERT_EQ(rows[0][5], "SD");
    for (const char* set : kNumAcc) {
        const auto row = Row(rows, set);
        EXPECT_EQ(row[4], Printed(set, "mean", "%lf")) << set;
        EXPECT_EQ(row[5], Printed(set, "sd", "%lf")) << set;
    }

    from = report.Text().size();
    ASSERT_TRUE(analyses->Run(11282));
    rows = TableRows(from);
    ASSERT_EQ(rows[0], (std::vector<std::string>{"Variable", "a", "b", "r", "N", "p-1-tailed"}));
    for (const char* set : kNumAcc) {
        const auto row = Row(rows, set);
        EXPECT_EQ(row[1], Printed(set, "gradient_slope", "%f")) << set;
        EXPECT_EQ(row[2], Printed(set, "gradient_intercept", "%f")) << set;
        EXPECT_EQ(row[3], Printed(set, "gradient_r", "%lf")) << set;
    }
}

}  // namespace
