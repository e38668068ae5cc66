// The statistics that sum squares or products, on questionnaire items scaled
// to the ends of the doubles (1e154, 1e300, 1e-160, 1e-300, up to 1.75e308,
// and one value near 1.7e308 repeated beside plain items): the script
// commands Reliability, Mean, SD, EuklidBetweenCases, MeanCorrelationWindow,
// AbschKorrelieren, WordGrafik and Erweiterte WordGrafik, and the
// Reliability dialog's report; and the same on values about offsets far
// beyond their spread (1e8, 2^40 and 1e15 with a spread of about 20, 2^520
// with one of about 2^480). Every printed and every stored cell against
// exact arithmetic on the doubles as stored (data/magnitudes_reference.txt,
// made by data/make_magnitudes_reference.py). A value beyond the doubles is
// "not computable" where it is printed and missing where it is stored.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <variant>

#include "platform/clipboard_text.h"
#include "platform/test_harness.h"
#include "scaling/reliability/Reliability.h"
#include "script_run_fixture.h"
#include "support/exact_fixture.h"

namespace shelltest {
namespace {

constexpr int kRows = 25;

const Series& Exact(const std::string& key)
{
    static const ExactFixture ref = ReadExactFixture("magnitudes_reference.txt");
    return ExactNumbers(ref, key);
}

// A line as expected: its text up to the number, then the number (unit
// 0: the line is text only).
struct Line {
    std::string head;
    double exact = 0;
    double unit = 0;
    double slack = 0;
};

void ExpectLines(const std::string& text, const std::vector<Line>& lines)
{
    std::vector<std::string> got;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = text.find("\r\n", at);
        got.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            break;
        at = end + 2;
    }
    ASSERT_EQ(got.size(), lines.size()) << text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (l.unit == 0) {
            EXPECT_EQ(got[i], l.head) << "line " << i;
            continue;
        }
        ASSERT_EQ(got[i].substr(0, l.head.size()), l.head) << "line " << i;
        EXPECT_TRUE(PrintedAs(got[i].substr(l.head.size()), l.exact, l.unit, l.slack)) << l.head;
    }
}

// Tails of the t distribution by the program's series take pi to nine
// decimals: within 1.31e-10 of the exact ones.
constexpr double kTSeriesSlack = 1.31e-10;

class Magnitudes : public ScriptRunTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string Case() const { return GetParam(); }
    const Series& Ref(const std::string& key) const { return Exact(Case() + "." + key); }
    double Ref(const std::string& key, std::size_t i) const { return Ref(key).at(i); }

    void ExpectColumn(long column, const std::string& name, const Series& exact, double slack = 0)
    {
        EXPECT_EQ(Name(column), name);
        const Series got = Column(column);
        ASSERT_LE(got.size(), exact.size()) << name;
        for (std::size_t i = 0; i < exact.size(); ++i)
            EXPECT_TRUE(StoredAs(i < got.size() ? got[i] : M, exact[i], slack)) << name << " [" << i << "]";
    }

    // The values of the word-processor commands' series file: column 1, or
    // the repeated value's column.
    std::string WriteSeriesFile()
    {
        const Series& values = Ref(Case() == "repeated" ? "c4" : "c1");
        const std::string path = folder + "/values.txt";
        std::ofstream out(path, std::ios::binary);
        for (double v : values) {
            char number[40];
            std::snprintf(number, sizeof number, "%.17g\r\n", v);
            out << number;
        }
        return path;
    }

    // The pasted "AM = ...\tSD = ...<rest>" text, cell by cell.
    void ExpectPasted(const std::string& rest)
    {
        const std::string pasted = platform::GetClipboardText().value_or("");
        const std::size_t am = pasted.find("AM = "), sd = pasted.find("\tSD = ");
        ASSERT_EQ(am, 0u) << pasted;
        ASSERT_NE(sd, std::string::npos) << pasted;
        const std::size_t after = pasted.find('\t', sd + 1);
        ASSERT_NE(after, std::string::npos) << pasted;
        EXPECT_TRUE(PrintedAs(pasted.substr(5, sd - 5), Ref("word", 0), 1e-3)) << "AM";
        EXPECT_TRUE(PrintedAs(pasted.substr(sd + 6, after - sd - 6), Ref("word", 1), 1e-3)) << "SD";
        EXPECT_EQ(pasted.substr(after), rest);
    }

    void ExpectRegression();
    void ExpectKorrelieren(const std::string& more, const std::vector<Line>& after);
};

TEST_P(Magnitudes, RowWindowAndRunStatisticsStoreTheExactValues)
{
    Series codes;
    for (int r = 0; r < kRows; ++r)
        codes.push_back(r < 9 ? 1 : r < 17 ? 2 : 3);
    FillSheet({Ref("c1"), Ref("c2"), Ref("c3"), Ref("c4"), codes});
    const std::string items = "{\r\n1\r\n2\r\n3\r\n4\r\n}\r\n";
    const std::string text = RunScript("Mean\r\n" + items + "SD\r\n" + items + "EuklidBetweenCases\r\n" + items +
                                       "MeanCorrelationWindow\r\n{\r\n1\r\n2\r\n3\r\n}\r\n8\r\n4\r\n"
                                       "AbschKorrelieren\r\n1\r\n2\r\n5\r\n");
    EXPECT_EQ(text, kStart + kEnd);
    ExpectColumn(6, "Mean", Ref("row.mean"));
    ExpectColumn(7, "SD", Ref("row.sd"));
    // The offset cases hold the distances to the first rows only.
    const int references = Case()[0] == 'o' ? 3 : kRows;
    for (int k = 0; k < kRows; ++k)
        if (k < references)
            ExpectColumn(8 + k, "similarity", Ref("euklid" + std::to_string(k)));
        else
            EXPECT_EQ(Name(8 + k), "similarity");
    ExpectColumn(8 + kRows, "MeanInter", Ref("window"));
    ExpectColumn(9 + kRows, "r", Ref("runs.r"));
    ExpectColumn(10 + kRows, "p", Ref("runs.p"), kTSeriesSlack);
    EXPECT_EQ(Store().GetNumColumns(), 10 + kRows);
}

TEST_P(Magnitudes, ScriptReliabilityPrintsTheExactAlpha)
{
    FillSheet({Ref("c1"), Ref("c2"), Ref("c3"), Ref("c4")});
    const std::string text = RunScript("Reliability\r\n0\r\n{\r\n1\r\n2\r\n3\r\n4\r\n}\r\n{\r\n}\r\n"
                                       "Reliability\r\n0\r\n{\r\n1\r\n2\r\n}\r\n{\r\n3\r\n4\r\n}\r\n");
    ASSERT_EQ(text.substr(0, kStart.size()), kStart);
    ASSERT_EQ(text.substr(text.size() - kEnd.size()), kEnd);
    ExpectLines(text.substr(kStart.size(), text.size() - kStart.size() - kEnd.size()),
                {{""}, {"Alpha (4) = ", Ref("script.alpha", 0), 1e-6}, {""}, {"Alpha (4) = ", Ref("script.alpha", 1), 1e-6},
                 {""}});
}

TEST_P(Magnitudes, WordProcessorCommandsPasteEveryDigitOfTheStatistics)
{
    const std::string path = WriteSeriesFile();
    platform::harness::ScriptedAsker asker;
    EXPECT_EQ(RunScript("WordGrafik\r\n" + path + "\r\n"), kStart + kEnd);
    ExpectPasted("\tN = 25\r\n\r\n");
    EXPECT_EQ(RunScript("Erweiterte WordGrafik\r\n" + path + "\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"),
              kStart + kEnd);
    ExpectPasted("\tN(valide) = 25 (100.00%)\tN = 25\r\n\r\n");
}

// Korrelieren_ in full of data sets 1 (x) and 2 (y), then the commands of
// more, whose lines are after.
void Magnitudes::ExpectKorrelieren(const std::string& more, const std::vector<Line>& after)
{
    const std::string text = RunScript("Korrelieren_\r\n1\r\n2\r\n-1\r\n-1\r\n0\r\n0\r\n0\r\n0\r\n1\r\n" + more);
    ASSERT_EQ(text.substr(0, kStart.size()), kStart);
    ASSERT_EQ(text.substr(text.size() - kEnd.size()), kEnd);
    std::vector<Line> lines = {{""}, {"Korrelieren"}};
    for (const char* side : {"x", "y"}) {
        const Series& e = Ref(std::string("pair.") + side);
        lines.insert(lines.end(), {{side == std::string("x") ? "X:" : "Y:"},
                                   {"AM = ", e[0], 1e-6},
                                   {"SD = ", e[1], 1e-6},
                                   {"n = ", e[2], 1e-6},
                                   {"Min = ", e[3], 1e-6},
                                   {"Max = ", e[4], 1e-6},
                                   {""}});
    }
    const Series& r = Ref("pair.r");
    lines.insert(lines.end(), {{"Korrelation:"}, {"r = ", r[0], 1e-6}, {"r^2 = ", r[2], 1e-6}, {"a = ", r[3], 1e-6},
                               {"b = ", r[4], 1e-6}});
    lines.insert(lines.end(), after.begin(), after.end());
    // "r = <r> (p = <p>)": the p is checked apart.
    const std::string body = text.substr(kStart.size(), text.size() - kStart.size() - kEnd.size());
    const std::size_t p = body.find(" (p = ");
    ASSERT_NE(p, std::string::npos) << body;
    const std::size_t close = body.find(")\r\n", p);
    EXPECT_TRUE(PrintedAs(body.substr(p + 6, close - p - 6), r[1], 1e-5, kTSeriesSlack)) << "p";
    ExpectLines(body.substr(0, p) + body.substr(close + 1), lines);
}

// Korrelieren_ in full on data sets 1 and 2, then the windows' SD and the
// spectrum estimate of data set 1.
TEST_P(Magnitudes, DataSetCorrelationWindowsAndSpectrumHoldTheExactValues)
{
    ScriptDataSet(1) = Ref("c1");
    ScriptDataSet(2) = Ref("c2");
    ExpectKorrelieren("Berechnungen Abschnittsweise\r\n1\r\n3\r\n8\r\n2\r\n1\r\n0\r\n0\r\n0\r\n1\r\n"
                      "Spektralanalyse\r\n1\r\n4\r\n",
                      {{"Berechnungen Abschnittsweise"}, {"Spektralanalyse"}, {""}});
    const auto expectSet = [](int set, const Series& exact, const char* what) {
        ASSERT_EQ(ScriptDataSet(set).size(), exact.size()) << what;
        for (std::size_t i = 0; i < exact.size(); ++i)
            EXPECT_TRUE(StoredAs(ScriptDataSet(set)[i], exact[i], 5e-324)) << what << " [" << i << "]";
    };
    expectSet(3, Ref("windows"), "windows");
    expectSet(4, Ref("spectrum"), "spectrum");
}

// Polynom of item 1 on its row numbers, order 8: r and the coefficients of
// x^0 .. x^7 to the six decimals printed; the constant, which carries an
// offset, also to 4 units in the last place of the doubles (its digits
// after the point at 1e8, and to an eighth at 1e15).
TEST_P(Magnitudes, PolynomPrintsTheExactFit)
{
    FillSheet({Ref("c1")});
    const std::size_t before = main->Report()->Text().size();
    EXPECT_EQ(RunScript("Polynom\r\n1\r\n1\r\n-1\r\n"), kStart + kEnd);
    const std::string text = main->Report()->Text().substr(before);
    const std::string heading = "Polynom of Order 8\r\n<br>";
    const std::size_t at = text.find(heading);
    ASSERT_NE(at, std::string::npos) << text;
    std::istringstream in(text.substr(at + heading.size()));
    std::vector<std::string> numbers;
    for (std::string word; in >> word && word.substr(0, 4) != "<br>";)
        numbers.push_back(word);
    const Series& e = Ref("polynom");
    ASSERT_EQ(numbers.size(), e.size()) << text;
    for (std::size_t i = 0; i < e.size(); ++i)
        EXPECT_TRUE(PrintedAs(numbers[i], e[i], 1e-6)) << i;
    EXPECT_TRUE(PrintedToItsLastPlace(numbers[1], e[1], 1e-6, 4));
}

// Multiple Regression of item 1 on items 2 to 4: the coefficient lines, R
// and the intercept, and the prediction column.
void Magnitudes::ExpectRegression()
{
    FillSheet({Ref("c1"), Ref("c2"), Ref("c3"), Ref("c4")});
    const std::string text = RunScript("Multiple Regression\r\n1\r\n2\r\n3\r\n4\r\n??\r\n??\r\n??\r\n??\r\n??\r\n??\r\n"
                                       "??\r\n??\r\n??\r\n??\r\n??\r\n-1\r\n0\r\n");
    ASSERT_EQ(text.substr(0, kStart.size()), kStart);
    ASSERT_EQ(text.substr(text.size() - kEnd.size()), kEnd);
    const std::string body = text.substr(kStart.size(), text.size() - kStart.size() - kEnd.size());
    const Series& model = Ref("regression.R");
    if (std::isnan(model[0])) {
        EXPECT_EQ(body, "Multiple Regression\r\nLine 1: Multiple Regression: not computable (predictor without "
                        "variance)\r\n\r\n\r\n");
        return;
    }
    // "v<k> \tbeta<i>=.. \tb<i>=.. \tSEB = .. \tT= .. \tp = ..", cut at " \t".
    std::vector<Line> lines = {{"Multiple Regression"}};
    std::string rest = body.substr(body.find("\r\n") + 2);
    for (int i = 0; i < 3; ++i) {
        const Series& e = Ref("regression.b" + std::to_string(i));
        const std::string n = std::to_string(i + 1);
        lines.insert(lines.end(), {{Name(i + 2)},
                                   {"beta" + n + "=", e[0], 1e-6},
                                   {"b" + n + "=", e[1], 1e-6},
                                   {"SEB = ", e[2], 1e-6},
                                   {"T= ", e[3], 1e-6},
                                   {"p = ", e[4], 1e-6, 2 * kTSeriesSlack}});
    }
    lines.insert(lines.end(), {{""}, {Name(1)}, {"R=", model[0], 1e-6}, {"Intercept=", model[1], 1e-6}, {""}, {""}});
    std::string split = "Multiple Regression\r\n";
    for (std::size_t at = rest.find(" \t"); at != std::string::npos; at = rest.find(" \t", at))
        rest.replace(at, 2, "\r\n");
    split += rest;
    ExpectLines(split, lines);
    ExpectColumn(5, "MREG", Ref("regression.fitted"));
}

TEST_P(Magnitudes, ScriptRegressionPrintsTheExactModel) { ExpectRegression(); }

// The criterion at 1e300 and the predictors at 1e-300, and the other way
// round: a b, its SE or a slope beyond the doubles is "not computable", T,
// p, R, the intercept and the predictions are the exact values.
class FarApartMagnitudes : public Magnitudes {};

TEST_P(FarApartMagnitudes, ScriptRegressionPrintsTheExactModel) { ExpectRegression(); }

// Korrelieren_ of item 2 (x) and item 1 (y): the slope a is "not
// computable", the intercept b and the rest are the exact values.
TEST_P(FarApartMagnitudes, DataSetCorrelationPrintsTheExactLine)
{
    ScriptDataSet(1) = Ref("c2");
    ScriptDataSet(2) = Ref("c1");
    ExpectKorrelieren("", {{""}});
}

INSTANTIATE_TEST_SUITE_P(Data, FarApartMagnitudes, ::testing::Values("up", "down"));

TEST_P(Magnitudes, ReliabilityDialogPrintsTheExactReport)
{
    for (int c = 1; c <= 4; ++c)
        Put(c, "i" + std::to_string(c), Ref("c" + std::to_string(c)));
    Reliability* dialog = OpenedBy<Reliability>(11197);
    ASSERT_NE(dialog, nullptr);
    platform::harness::Activate(*dialog);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(platform::harness::PickListItem(*dialog, Reliability::kInclusionList, i));
    ASSERT_TRUE(platform::harness::ReplaceText(*dialog, Reliability::kRecodeFactor, "6"));
    platform::harness::ScriptedAsker asker;
    for (int id : {Reliability::kAlpha, Reliability::kDiscrimination, Reliability::kIntercorrelation, Reliability::kStart})
        ASSERT_TRUE(platform::harness::ClickControl(*dialog, id)) << id;
    const auto a = [this](std::size_t i) { return Ref("dialog.alpha", i); };
    ExpectLines(platform::harness::ControlText(*dialog, Reliability::kResult),
                {{"Alpha (i=4, n=25) = ", a(0), 1e-6},
                 {"Mean (scale) = ", a(2), 1e-6},
                 {"SD (scale) = ", a(3), 1e-6},
                 {"for 95%: +/- ", a(4), 1e-6},
                 {""},
                 {"Divided by item number"},
                 {"Mean (scale) = ", a(5), 1e-6},
                 {"Std (scale) = ", a(6), 1e-6},
                 {"for 95%: +/- ", a(7), 1e-6},
                 {"KS = ", Ref("dialog.ks", 0), 1e-6, kTSeriesSlack},
                 {"Mean item discrimination power = ", Ref("dialog.r", 0), 1e-6},
                 {""},
                 {"Intercorrelation = ", Ref("dialog.r", 1), 1e-6},
                 {""},
                 {"Alpha (4) = ", Ref("dialog.r", 2), 1e-6},
                 {"***Calcualtion based on intercorrelation"},
                 {""}});
    EXPECT_EQ(a(1), kRows);
    EXPECT_TRUE(asker.Asked().empty());
}

INSTANTIATE_TEST_SUITE_P(Data, Magnitudes, ::testing::Values("e154", "e300", "em160", "em300", "top", "repeated"));
// Values about an offset far beyond their spread: 1e8, 2^40 and 1e15 with a
// spread of about 20, 2^520 with one of about 2^480.
INSTANTIATE_TEST_SUITE_P(Offsets, Magnitudes, ::testing::Values("o1e8", "o2p40", "o1e15", "o2p520"));

}  // namespace
}  // namespace shelltest
