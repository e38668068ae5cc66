// The "QLT" layout command on small sheets: the mode line, the short-export
// column, the numbered and aligned layouts with their factor scores, the
// cleaning of flagged rows and "C" columns, and the check line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "script_run_fixture.h"

namespace shelltest {
namespace {

using QltLayoutTest = ScriptRunTest;

// A sheet of the given number of columns and rows: QLT columns 1-6 (no
// flag, dates 1.3.2020 on), every further column c holding c + row / 2.
std::vector<Series> Sheet(int columns, int rows)
{
    std::vector<Series> sheet(static_cast<std::size_t>(columns));
    for (int r = 0; r < rows; ++r) {
        sheet[0].push_back(0);
        sheet[1].push_back(1 + r);
        sheet[2].push_back(3);
        sheet[3].push_back(2020);
        sheet[4].push_back(8);
        sheet[5].push_back(30);
        for (int c = 7; c <= columns; ++c)
            sheet[c - 1].push_back(c + r / 2.0);
    }
    return sheet;
}

TEST_F(QltLayoutTest, ModeZeroWritesTheCheckLineAndLeavesTheNextLine)
{
    FillSheet(Sheet(20, 3));
    const std::string text = RunScript("QLT\r\n0\r\nTime Lag\r\n6\r\n1\r\n");
    // Columns 7..11 hold no two equal neighbours, nor does their sum.
    EXPECT_EQ(text, kStart + "\t01.03.2020\t03.03.2020\t3\t3\t1\t1\t1\t1\t1\t1\r\nTime Lag = 0\r\n" + kEnd);
    // Columns 56 and 57 are empty: a column "I" after column 13.
    EXPECT_EQ(Name(14), "I");
    EXPECT_EQ(Column(15), (Series{14, 14.5, 15}));
    const std::string withShare = RunScript("QLT\r\n5\r\n");
    EXPECT_NE(withShare.find("\t0.000000\t3\t01.03.2020"), std::string::npos) << withShare;
}

TEST_F(QltLayoutTest, NumberedLayoutTakesItsItemsFromTheExportColumns)
{
    FillSheet(Sheet(60, 2));
    EXPECT_EQ(RunScript("QLT\r\n-997\r\n"), kStart + "\t0.000000\t2\t01.03.2020\t02.03.2020\t2\t2\t1\t1\t1\t1\t1\t1\r\n" +
                                              kEnd);
    EXPECT_EQ(Name(13), "v13");
    EXPECT_EQ(Name(14), "_*_");
    EXPECT_EQ(Name(15), "i_01");
    EXPECT_EQ(Name(16), "i_02[5]");
    EXPECT_EQ(Column(16), (Series{18, 18.5}));
    EXPECT_EQ(Name(22), "i_08[38]");
    EXPECT_EQ(Column(22), (Series{51, 51.5}));
    EXPECT_EQ(Name(56), "(10+11)/2");
    EXPECT_EQ(Column(56), (Series{23.5, 24}));
    EXPECT_EQ(Name(60), "i_46[12]");
    EXPECT_EQ(Column(60), (Series{25, 25.5}));
    EXPECT_TRUE(Column(15).empty());
}

TEST_F(QltLayoutTest, CleaningDropsFlaggedEndsMissingYearsAndCColumns)
{
    std::vector<Series> sheet = Sheet(45, 6);
    sheet[0] = {1, 1, 0, 0, 0, 1};
    sheet[3][3] = M;
    FillSheet(sheet);
    Store().SetColumnName(30, "cy");
    Store().SetColumnName(40, "Cx");
    RunScript("QLT\r\n-999\r\n");
    EXPECT_EQ(Column(1), (Series{0, 0}));
    // Rows 3 and 5 of the sheet stay (row 4 had no year).
    EXPECT_EQ(Column(7), (Series{8, 9}));
    // The short export got its column "I" after column 13 first, so "Cx"
    // stood at 41: columns 41 on are gone, "cy" stays.
    EXPECT_EQ(Name(14), "I");
    EXPECT_EQ(Store().GetNumColumns(), 40);
    EXPECT_EQ(Name(31), "cy");
}

TEST_F(QltLayoutTest, AlignedLayoutComputesTheFactorScores)
{
    std::vector<Series> sheet = Sheet(60, 1);
    for (int c = 7; c <= 60; ++c)
        sheet[c - 1] = {1};
    for (int c : {29, 30, 32, 35})
        sheet[c - 1] = {4};
    sheet[33] = {2};
    sheet[55] = {50};
    FillSheet(sheet);
    RunScript("QLT\r\n999\r\n");
    const char* names[] = {"fac1", "fac2", "fac3", "fac4", "fac5"};
    const double scores[] = {1, 1.4, 4, 0.06, 1};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(Name(7 + k), names[k]);
        const Series v = Column(7 + k);
        ASSERT_EQ(v.size(), 1u) << names[k];
        EXPECT_NEAR(v[0], scores[k], 1e-12) << names[k];
    }
    EXPECT_EQ(Name(56), "Vis42");
    EXPECT_NEAR(Column(56)[0], 3, 1e-12);
    EXPECT_EQ(Name(12), "_*_");
    EXPECT_EQ(Column(34), (Series{2}));  // reversed on a copy only
}

TEST_F(QltLayoutTest, FluctuationLinesPerSheetOrPerWindow)
{
    Series x;
    for (int i = 0; i < 30; ++i)
        x.push_back(1 + (i * 7) % 5);
    FillSheet({x, Series(30, 3.0)});
    // Row mode: 24 windows, the first line without the label, each ended by CR.
    const std::string rows = RunScript("QLTFD\r\n1\r\n0\r\n");
    const std::string body = rows.substr(kStart.size(), rows.size() - kStart.size() - kEnd.size());
    EXPECT_EQ(std::count(body.begin(), body.end(), '\r'), 24);
    EXPECT_EQ(body.find("blatt"), body.find("\rblatt") + 1);
    EXPECT_EQ(body[0], '\t');

    // Summary: z(D) is D's peak over its SD, from the workspace's D.
    const std::string summary = RunScript("QLTFD\r\n-1\r\n1\r\n");
    Series d;
    TDataVerwaltenNew::DistributionD(x, d, 7, 4);
    const StatRecord s = TDataVerwaltenNew::Describe(d, -1, -1, 0, 0.0);
    const double peak = std::max(std::fabs(s.minX), std::fabs(s.maxX)) - s.meanX;
    char start[100];
    std::snprintf(start, sizeof start, "blatt\t%0.6lf\t", peak / s.sdX);
    EXPECT_EQ(summary.find(kStart + start), 0u) << summary;
    EXPECT_EQ(summary.substr(summary.size() - kEnd.size() - 1, 1), "\n");

    // A constant column: the label alone (the run text file writes a line
    // feed as CR LF); column 0: nothing; beyond the sheet: a note.
    EXPECT_EQ(RunScript("QLTFD\r\n-2\r\n0\r\nQLTFD\r\n0\r\n0\r\nQLTFD\r\n3\r\n0\r\n"),
              kStart + "blatt\r\nLine 8: QLTFD: 3 is out of range (1..2)\r\n" + kEnd);
}

}  // namespace
}  // namespace shelltest
