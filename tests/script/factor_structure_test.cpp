// "Faktorstrukturvergleich" from the editor: a solution compared with
// itself and with a sign-flipped copy gives correlations, congruences and
// FC of 1; the w test's constants; malformed solutions are refused before
// any matrix work and the command keeps all eight of its lines.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "numeric/TOutput.h"
#include "numeric/stopped_run_note.h"
#include "script_run_fixture.h"
#include "support/progress_watch.h"

namespace shelltest {
namespace {

using FactorStructureTest = ScriptRunTest;

// Orthogonal factors with distinct sums of squares (14 and 21).
const Series kA1 = {1, 2, 0, 0, 3, 0};
const Series kA2 = {0, 0, 1, 4, 0, 2};

std::vector<double> Values(const std::string& text, const std::string& label)
{
    std::vector<double> values;
    const std::regex pattern("(^|\n)" + label + " = (-?[0-9.]+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        values.push_back(std::atof((*it)[2].str().c_str()));
    return values;
}

std::string Command(const std::string& lines) { return "Faktorstrukturvergleich\r\n" + lines; }

TEST_F(FactorStructureTest, SameAndSignFlippedSolutionsAgreeCompletely)
{
    Series flipped = kA2;
    for (double& v : flipped)
        v = -v;
    FillSheet({kA1, kA2, kA1, kA2, kA1, flipped});
    for (const char* b : {"3\r\n4\r\n", "5\r\n6\r\n"}) {
        const long before = Store().GetNumColumns();
        const std::string text = RunScript(Command(std::string("1\r\n2\r\n") + b + "100\r\n300\r\n0\r\n0\r\n"));
        ASSERT_NE(text.find("\r\nMatrize A initialisiert\r\n\r\nMatrize B initialisiert\r\nEigenvalue = 441.000000\r\n"
                            "Eigenvalue = 196.000000\r\n\r\nKorrelation Faktor 1\r\n"),
                  std::string::npos)
            << text;
        for (const char* label : {"r", "C", "a"}) {
            const std::vector<double> v = Values(text, label);
            ASSERT_EQ(v.size(), 2u) << label << "\n" << text;
            for (double x : v)
                EXPECT_NEAR(x, 1, 1e-6) << label;
        }
        ASSERT_EQ(Values(text, "FC").size(), 1u) << text;
        EXPECT_NEAR(Values(text, "FC")[0], 1, 1e-6);
        // The rotated factors, brought onto A's scale, are A's.
        ASSERT_EQ(Store().GetNumColumns(), before + 2);
        EXPECT_EQ(Name(before + 1), "B'1");
        EXPECT_EQ(Name(before + 2), "B'2");
        for (int k = 0; k < 2; ++k) {
            const Series rotated = Column(before + 1 + k);
            const Series& a = k == 0 ? kA1 : kA2;
            ASSERT_EQ(rotated.size(), a.size());
            for (std::size_t i = 0; i < a.size(); ++i)
                EXPECT_NEAR(rotated[i], a[i], 1e-9) << k << " " << i;
        }
    }
}

TEST_F(FactorStructureTest, DifferenceTestWithAndWithoutExplainedVariance)
{
    FillSheet({kA1, kA2, {1.1, 1.9, 0.2, 0, 3.1, -0.1}, {0.1, -0.1, 0.9, 4.2, 0, 1.8}});
    const std::string plain = RunScript(Command("1\r\n2\r\n3\r\n4\r\n100\r\n300\r\n0\r\n50\r\n"));
    const std::vector<double> w = Values(plain, "w");
    ASSERT_EQ(w.size(), 1u) << plain;
    EXPECT_GT(w[0], 0);
    // n is the harmonic mean 150; myh = 0.25 sqrt(2 / 150), sigma = 1 / 60.
    char block[300];
    std::snprintf(block, sizeof block, "n = 150.0\r\nmyh = %lf\r\nsigma = %lf\r\nw(crit-20%%) = %lf\r\n",
                  0.25 * std::sqrt(2 / 150.0), 1 / 60.0, 0.25 * std::sqrt(2 / 150.0) + 0.841622 / 60.0);
    EXPECT_NE(plain.find(block), std::string::npos) << plain;
    EXPECT_NE(plain.find("Ohne Berücksichtigung der Varianzaufklärung: Die Faktoren unterscheiden sich auf "
                         "20%-Niveau"),
              std::string::npos);
    // e1 = 0: no corrected critical value.
    EXPECT_EQ(plain.find("korrigiert"), std::string::npos);
    const std::string corrected = RunScript(Command("1\r\n2\r\n3\r\n4\r\n100\r\n300\r\n40\r\n50\r\n"));
    EXPECT_NE(corrected.find("w(crit-20%-korrigiert) = "), std::string::npos) << corrected;
}

TEST_F(FactorStructureTest, ManyRowsRepeatingASolutionGiveItsComparison)
{
    // 50,004 rows: more than a rows x rows matrix can number. Each row
    // repeated alike leaves the rotation, the correlations and w as they
    // are for the six rows.
    const std::vector<Series> block = {kA1, kA2, {1.1, 1.9, 0.2, 0, 3.1, -0.1}, {0.1, -0.1, 0.9, 4.2, 0, 1.8}};
    std::vector<Series> repeated(4);
    for (std::size_t c = 0; c < 4; ++c)
        for (int r = 0; r < 8334; ++r)
            repeated[c].insert(repeated[c].end(), block[c].begin(), block[c].end());
    std::vector<Series> columns = block;
    columns.insert(columns.end(), repeated.begin(), repeated.end());
    FillSheet(columns);
    const std::string six = RunScript(Command("1\r\n2\r\n3\r\n4\r\n100\r\n300\r\n0\r\n0\r\n"));
    const std::string many = RunScript(Command("5\r\n6\r\n7\r\n8\r\n100\r\n300\r\n0\r\n0\r\n"));
    for (const char* label : {"r", "a", "b", "C", "FC", "w"}) {
        const std::vector<double> expected = Values(six, label), seen = Values(many, label);
        ASSERT_FALSE(expected.empty()) << label << "\n" << six;
        ASSERT_EQ(seen.size(), expected.size()) << label << "\n" << many;
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_NEAR(seen[i], expected[i], 2e-6) << label << " " << i;
    }
}

TEST_F(FactorStructureTest, MalformedSolutionsAreRefusedAndTheLinesKept)
{
    Series gap = kA2;
    gap[3] = M;
    FillSheet({kA1, kA2, kA1, gap, kA1, kA2, kA1, {1, 2, 3}});
    // A missing cell, three columns against two, unequal lengths, and a
    // range the wrong way round. The comment on line 5 would run "Time Lag"
    // if the line were left to the line loop.
    const std::string text = RunScript(Command("1\r\n2\r\n3\r\n4\r\n100 Time Lag\r\n3\r\n0\r\n0\r\n") +
                                       Command("1\r\n2\r\n5\r\n7\r\n100\r\n300\r\n0\r\n0\r\n") +
                                       Command("1\r\n2\r\n7\r\n8\r\n100\r\n300\r\n0\r\n0\r\n") +
                                       Command("2\r\n1\r\n3\r\n4\r\n100\r\n300\r\n0\r\n0\r\n"));
    const std::string refused = "\r\nFehler beim Einlesen von Matrix\r\n";
    const std::string a = "\r\nMatrize A initialisiert\r\n";
    EXPECT_EQ(text, kStart + a + refused + a + refused + a + refused +
                        "Line 30: Faktorstrukturvergleich: 1 is out of range (2..9999)\r\n" + kEnd);
    EXPECT_EQ(Store().GetNumColumns(), 8);
}

TEST_F(FactorStructureTest, AConstantFactorHasNoCorrelation)
{
    FillSheet({{1, 1, 1, 1}, {1, 2, 3, 4}, {1, 1, 1, 1}, {1, 2, 3, 4}});
    const std::string text = RunScript(Command("1\r\n2\r\n3\r\n4\r\n0\r\n0\r\n0\r\n0\r\n"));
    EXPECT_NE(text.find("\r\nKorrelation Faktor 1\r\nr = not computable (p = not computable)\r\nr^2 = not computable\r\n"
                        "a = not computable\r\nb = not computable\r\nC = not computable\r\n\r\nKorrelation Faktor 2\r\n"),
              std::string::npos)
        << text;
}

// Two solutions of 20 factors x 200,000 rows: the comparison shows its
// progress before it reads the first column, and Stop, pressed as it
// appears or while the first solution is read (its first percent of the
// bar), ends the run before either solution is read whole.
TEST_F(FactorStructureTest, StopIsOfferedBeforeTheSolutionsAreRead)
{
    std::vector<Series> columns(40, Series(200000));
    for (std::size_t c = 0; c < columns.size(); ++c)
        for (std::size_t i = 0; i < columns[c].size(); ++i)
            columns[c][i] =
                std::sin(0.001 * static_cast<double>((i + 1) * (c % 20 + 1))) + 0.01 * static_cast<double>(c);
    FillSheet(columns);
    for (const int stopAt : {-1, 1}) {
        SCOPED_TRACE(stopAt);
        const std::size_t from = main->Report()->Text().size();
        std::string text;
        {
            ProgressWatch watch(stopAt < 0);
            if (stopAt >= 0)
                watch.PressStopAt(stopAt);
            text = RunScript(Command("1\r\n20\r\n21\r\n40\r\n100\r\n300\r\n0\r\n0\r\n"));
            EXPECT_EQ(watch.Seen().made, 1);
            EXPECT_EQ(watch.Seen().text, "Faktorstrukturvergleich...");
        }
        EXPECT_EQ(text.find("Matrize A initialisiert"), std::string::npos) << text;
        EXPECT_EQ(text.find("Korrelation Faktor"), std::string::npos) << text;
        const std::string added = main->Report()->Text().substr(from);
        const std::size_t note = added.find(StoppedRunText(0, 20, "factor comparisons"));
        ASSERT_NE(note, std::string::npos) << added;
        EXPECT_LT(added.find("<h1>Faktorstrukturvergleich</h1>"), note) << added;
    }
}

}  // namespace
}  // namespace shelltest
