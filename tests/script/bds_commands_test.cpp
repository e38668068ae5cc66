// The script's BDS commands on sheet columns: the table in the report, one
// value in the run text file, and the moving-window column.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "complexity/bds_test.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/text_encoding.h"
#include "script/ScriptRun.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"
#include "support/test_support.h"

namespace {

// Holds the same 300 numbers twice, in sheet column 1 for the script and in values for direct
// calls of BDSValue, so expected results are computed in the test and not written down.
class BdsCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SheetColumnStore().Clear();
        std::mt19937 gen(17);
        std::normal_distribution<double> normal;
        double previous = 0;
        for (int i = 0; i < 300; ++i) {
            // An ARCH series: each value's spread depends on the one before, starting from a
            // variance of 0.3. The values are uncorrelated yet not independent, and the fixed seed
            // repeats them on each run.
            previous = normal(gen) * std::sqrt(0.3 + 0.6 * previous * previous);
            values.push_back(previous);
            // SetCell counts columns from 0, the script commands from 1.
            SheetColumnStore().SetCell(i, 0, previous);
        }
    }
    void TearDown() override { SheetColumnStore().Clear(); }

    // Runs the script; returns the run text file.
    std::string Run(const std::vector<std::string>& lines)
    {
        ScriptServices services;
        services.report = &report;
        ScriptRun run(ScriptCommands(), lines, services);
        run.Run();
        return Windows1252ToUtf8(testsupport::ReadFileText(TOutput::TextFilePath(run.State().runId)));
    }

    static std::string Line(double f, int m, double w)
    {
        char text[96];
        // Has to match the command's own output to the character, line end included, since the
        // tests search for it as plain text.
        std::snprintf(text, sizeof text, "BDS(%f, %i)= %f\r\n", f, m, w);
        return text;
    }

    TOutput report;
    Series values;
};

TEST_F(BdsCommandsTest, ValueLineWithTheDimensionAsWritten)
{
    // Two commands in one script, each argument on a line of its own. 15 is the largest dimension
    // accepted, and column 2 was never filled.
    const std::string text = Run({"BDS-Value", "1", "1.5", "15", "BDS-Value", "2", "1.0", "2"});
    EXPECT_NE(text.find(Line(1.5, 15, BDSValue(values, 1.5, 15))), std::string::npos) << text;
    // An empty column has no statistic.
    EXPECT_NE(text.find("BDS(1.000000, 2)= not computable\r\n"), std::string::npos) << text;
}

TEST_F(BdsCommandsTest, RefusedSettingsComputeNothing)
{
    const struct {
        std::vector<std::string> script;
        const char* note;
    } cases[] = {
        {{"BDS-Value", "1", "1.0", "20"}, "Line 4: BDS-Value: 20 is out of range (2..15)"},
        {{"BDS-Value", "1", "1.0", "1"}, "Line 4: BDS-Value: 1 is out of range (2..15)"},
        {{"BDS-Value", "1", "0", "2"}, "Line 3: BDS-Value: 0.000000 is out of range (above 0)"},
        {{"BDS-MovingWindow", "1", "1.0", "2", "1"}, "Line 5: BDS-MovingWindow: 1 is out of range"},
    };
    for (const auto& c : cases) {
        const std::string text = Run(c.script);
        EXPECT_NE(text.find(c.note), std::string::npos) << text;
        // "BDS(" begins a result line; the command names have a hyphen there and do not match.
        EXPECT_EQ(text.find("BDS("), std::string::npos) << text;
    }
    // A moving window that had run would have added a second column.
    EXPECT_EQ(SheetColumnStore().GetNumColumns(), 1);
}

TEST_F(BdsCommandsTest, MovingWindowStoresOneValuePerWindow)
{
    Run({"BDS-MovingWindow", "1", "1.0", "2", "100"});
    ASSERT_EQ(SheetColumnStore().GetNumColumns(), 2);
    EXPECT_STREQ(SheetColumnStore().GetColumnName(2), "BDS");
    Series stored;
    SheetColumnStore().GetColumn(stored, 2, 1, 1, -1, 0);
    // 300 values less a window of 100 give 200 results, for the starts 0 to 199. The last window
    // therefore covers the values 199 to 298.
    ASSERT_EQ(stored.size(), 200u);
    EXPECT_DOUBLE_EQ(stored[0], BDSValue(Series(values.begin(), values.begin() + 100), 1.0, 2));
    EXPECT_DOUBLE_EQ(stored[199], BDSValue(Series(values.begin() + 199, values.begin() + 299), 1.0, 2));
}

TEST_F(BdsCommandsTest, TableOfAColumnGoesToTheReport)
{
    Run({"BDS", "1"});
    EXPECT_NE(report.Text().find("<h1>BDS-Test</h1>"), std::string::npos);
    std::size_t rows = 0;
    // Searching on from at + 1 moves past the tag just counted; without it the loop would find the
    // same one forever.
    for (std::size_t at = report.Text().find("<tr>"); at != std::string::npos; at = report.Text().find("<tr>", at + 1))
        ++rows;
    EXPECT_EQ(rows, 15u);
}

}  // namespace
