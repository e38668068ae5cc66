// The batch command "AllModels" run from a script: its fields against the R
// reference (data/make_nonlinear_reference.R) and the kernels, the fields of
// columns it cannot use, and the user's column 1 left as it was.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "complexity/grammar_generieren.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/data_folders.h"
#include "numeric/missing_value.h"
#include "numeric/text_encoding.h"
#include "script/ScriptRun.h"
#include "script/commands/all_models.h"
#include "script/commands/lyapunov_step.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"
#include "support/test_support.h"

namespace {

// Finds the line whose first word equals the name exactly, so "batch" does not pick up
// "batch_statistics". An unknown name or a file that does not open gives an empty series, which is
// why the caller checks the size before using it.
Series ReferenceNamed(const std::string& wanted)
{
    std::ifstream in(std::string(ZELVOX_TEST_DATA) + "/nonlinear_reference.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, word;
        words >> name;
        if (name != wanted)
            continue;
        Series s;
        while (words >> word)
            s.push_back(std::stod(word));
        return s;
    }
    return {};
}

// The line's fields after each TAB (the text before the first TAB is dropped).
std::vector<std::string> FieldsOf(const std::string& line)
{
    // Empty fields are kept, so an index always means the same position: "x", TAB, "a", TAB, TAB,
    // "b" gives "a", "" and "b". A line without a TAB gives no fields.
    std::vector<std::string> fields;
    std::size_t at = line.find('\t');
    while (at != std::string::npos) {
        const std::size_t next = line.find('\t', at + 1);
        fields.push_back(line.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
        at = next;
    }
    return fields;
}

// Runs the real RunAllModels with a stand-alone Lyapunov estimator that returns fixed numbers and
// notes its arguments. Tests can thus check which embedding and how many values reached the
// estimator, apart from what the estimator computes.
class AllModelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sheet and the script data sets are shared by the whole process, so values left by an
        // earlier test would otherwise show up as columns here.
        SheetColumnStore().Clear();
        for (Series& s : gScriptDataSets)
            s.clear();
        // A copy of the program's table: the handler set below stays in this fixture, and
        // ScriptCommands() keeps its own. The lambda captures this, so the table must not outlive
        // the fixture, which holds it as a member.
        table = ScriptCommands();
        table.Set("AllModels", [this](ScriptRun& run) {
            RunAllModels(run, [this](const Series& z, int m, int tau, double& r) {
                calls.push_back({m, tau, static_cast<int>(z.size())});
                // The fit goes out through r and the exponent is the return value; they come back
                // as fields 1 and 0 of the output line.
                r = 0.5;
                return 0.25;
            });
        });
    }
    void TearDown() override { SheetColumnStore().Clear(); }

    // The command's line of the run text file, without its line end.
    std::string Run(const std::vector<std::string>& lines)
    {
        ScriptServices services;
        services.report = &report;
        ScriptRun run(table, lines, services);
        run.Run();
        // The file's path depends on the run id, so it is read from the run's state after the
        // script has finished.
        const std::string text =
            Windows1252ToUtf8(testsupport::ReadFileText(TOutput::TextFilePath(run.State().runId)));
        // The output begins after the first blank line that follows "SyntaxStart"; the 4 steps
        // over the two line ends. If a line end comes at once, the result is an empty string.
        const std::size_t start = text.find("\r\n\r\n", text.find("SyntaxStart")) + 4;
        return text.substr(start, text.find("\r\n", start) - start);
    }

    Series Column(long c)
    {
        Series s;
        SheetColumnStore().GetColumn(s, c, 1, 1, -1, 0);
        return s;
    }

    ScriptKeywordTable table;
    TOutput report;
    std::vector<std::array<int, 3>> calls;
};

TEST_F(AllModelsTest, FieldsOfAUsableColumnAgainstTheReference)
{
    const Series u = ReferenceNamed("batch");
    ASSERT_EQ(u.size(), 1000u);
    SheetColumnStore().AddColumn(u, "u", 0);
    const std::string line = Run({"AllModels", "1", "1"});
    const std::vector<std::string> f = FieldsOf("x" + line);
    // The indexes below follow from the order of the groups: 2 Lyapunov fields, 6 for the grammar,
    // 4 statistics from 8, 5 periods from 12, 15 for D, F and DC from 17, 9 recurrence fields from
    // 32 and 9 permutation entropies from 41, together 50.
    ASSERT_EQ(f.size(), 50u) << line;
    // Lyapunov exponent and fit, with the embedding the D2 summary gave.
    EXPECT_EQ(f[0], "0.250000");
    EXPECT_EQ(f[1], "0.500000");
    ASSERT_EQ(calls.size(), 1u);
    // The third entry is the length of the series handed over: all 1000 values arrive. The first
    // two, m and tau, are used again further down.
    EXPECT_EQ(calls[0][2], 1000);
    const Series stats = ReferenceNamed("batch_statistics");
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(std::stod(f[8 + i]), stats[i], 1e-6) << i;
    const Series periods = ReferenceNamed("batch_periods");
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(std::stod(f[12 + i]), periods[i], 1e-6) << i;
    const Series entropies = ReferenceNamed("batch_permutation");
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(std::stod(f[41 + i]), entropies[i], 1e-6) << i;

    // D, F and DC of the z-scores, as the kernels give them.
    Series z = u, d, fl, dc;
    // Transforms z in place; u stays untouched for the comparison with the sheet column.
    TDataVerwaltenNew::ZTransform(z, -1, -1, 0, 0.0, 0);
    TDataVerwaltenNew::DistributionD(z, d, 7, 6.0);
    TDataVerwaltenNew::FluctuationF(z, fl, 7, 6.0);
    TDataVerwaltenNew::Multiply(d, fl, dc);
    const StatRecord rd = TDataVerwaltenNew::Describe(d, -1, -1, 0, 0.0);
    EXPECT_NEAR(std::stod(f[17]), rd.meanX, 1e-6);
    const StatRecord rdc = TDataVerwaltenNew::Describe(dc, -1, -1, 0, 0.0);
    EXPECT_NEAR(std::stod(f[23]), rdc.meanX, 1e-6);
    // The user's column is still the user's.
    EXPECT_EQ(Column(1), u);
    EXPECT_STREQ(SheetColumnStore().GetColumnName(1), "u");
    // The z-scores were written for the user's own use.
    std::ifstream copy(GetDataFolder() + "Temp/z1.tmp");
    std::string first;
    std::getline(copy, first);
    EXPECT_NEAR(std::stod(first), z[0], 1e-6);

    // The program's own command computes the exponent with the estimator.
    double r = 0;
    // Uses the m and tau recorded in the first run, so the expected numbers rest on the same
    // embedding the command derived.
    const double lle = AllModelsLyapunov(z, calls[0][0], calls[0][1], r);
    ASSERT_LE(r, 1);
    const ScriptKeywordTable& program = ScriptCommands();
    ScriptServices services;
    services.report = &report;
    // This run takes the unreplaced table, and column 1 still holds u, so the command sees the
    // same input as before.
    ScriptRun run(program, {"AllModels", "1", "1"}, services);
    run.Run();
    const std::string text = Windows1252ToUtf8(testsupport::ReadFileText(TOutput::TextFilePath(run.State().runId)));
    char expected[64];
    // The TABs on both sides make the search match two whole neighbouring fields, not the tail or
    // start of longer numbers.
    std::snprintf(expected, sizeof expected, "\t%0.6f\t%0.6f\t", lle, r);
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST_F(AllModelsTest, ColumnsItCannotUseAndAnEmptyRange)
{
    // Only column 1 is filled, so the range 1 to 2 covers a constant column and an empty one. Each
    // yields 68 fields, 136 on one line.
    SheetColumnStore().AddColumn(Series(40, 3.0), "constant", 0);
    std::string line = Run({"AllModels", "1", "2"});
    const std::vector<std::string> f = FieldsOf("x" + line);
    ASSERT_EQ(f.size(), 136u) << line;
    std::vector<std::string> constant(68, "");
    // 9 D2, 2 Lyapunov, 6 grammar and 9 polynomial fields empty, then the
    // statistics, 5 empty periods, 15 zeros, 9 empty recurrence fields, 9 zeros.
    constant[26] = "3.000000";
    constant[27] = "0.000000";
    constant[28] = "3.000000";
    constant[29] = "3.000000";
    for (int i = 35; i < 50; ++i)
        constant[i] = "0";
    for (int i = 59; i < 68; ++i)
        constant[i] = "0";
    // The empty column differs from the constant one only in the four statistics, which are blank
    // instead of 3, 0, 3 and 3.
    std::vector<std::string> empty = constant;
    for (int i = 26; i < 30; ++i)
        empty[i] = "";
    EXPECT_EQ(std::vector<std::string>(f.begin(), f.begin() + 68), constant);
    EXPECT_EQ(std::vector<std::string>(f.begin() + 68, f.end()), empty);
    // Neither column gets as far as the Lyapunov estimator.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Column(1), Series(40, 3.0));
    // The first column lies beyond the last, so the range is empty and so is the output line.
    EXPECT_EQ(Run({"AllModels", "3", "2"}), "");
}

TEST(AllModelsEmbeddingTest, DimensionAndDelayFromTheD2Summary)
{
    // The expected m is twice d2 brought to a whole number: 1.7 gives 3.4 and so 3, 2.5 gives 5.
    // The delay loses its fraction, 4.9 becoming 4, while 0 and 7 both end as 1. If either
    // argument is negative or NaN, both results fall back, to m 6 and tau 1, even where the other
    // argument is usable, as with delay 3 and d2 -0.5.
    const struct {
        double delay, d2;
        int m, tau;
    } cases[] = {
        {7, 1.7, 3, 1}, {2, 3.2, 6, 2}, {0, 0.4, 1, 1}, {4.9, 2.5, 5, 4},
        {-1, 2, 6, 1},  {3, -0.5, 6, 1}, {NAN, 2, 6, 1}, {3, NAN, 6, 1},
    };
    for (const auto& c : cases) {
        const AllModelsDerived e = AllModelsEmbedding(c.delay, c.d2);
        EXPECT_EQ(e.m, c.m) << c.delay << " " << c.d2;
        EXPECT_EQ(e.tau, c.tau) << c.delay << " " << c.d2;
    }
}

}  // namespace
