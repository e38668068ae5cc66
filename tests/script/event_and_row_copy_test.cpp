// The conditional, event and row-copy commands run from the editor, against
// the edge cases of their rules and the R reference values.

#include <gtest/gtest.h>

#include <string>

#include "script_run_fixture.h"

namespace shelltest {
namespace {

using EventCommandsTest = ScriptRunTest;

void ExpectNear(const Series& actual, const Series& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << what << " [" << i << "]";
}

TEST_F(EventCommandsTest, SegmentsAreTransformedOnTheirOwn)
{
    const auto ref = ReadReference("transform_reference.txt");
    FillSheet({{1, 1, 0, 1, 1, 1}, {2, 4, 9, 1, 2, 3}, ReferenceSeries(ref.at("ifz_condition")),
               ReferenceSeries(ref.at("ifz_values")), {M, M, 5, M, 7}});
    const std::string script = "IF_Z-Transformation\r\n1\r\n1\r\n2\r\n2\r\n1\r\n"
                               "IF_Z-Transformation\r\n1\r\n1\r\n2\r\n3\r\n1\r\n"
                               "IF_Z-Transformation\r\n3\r\n1\r\n4\r\n1\r\n0\r\n"
                               "IF_Z-Transformation\r\n5\r\nMISSING\r\n2\r\n1\r\n3\r\n";
    EXPECT_EQ(RunScript(script), kStart + kEnd);
    EXPECT_EQ(Column(6), (Series{-1, 1, M, -1, 0, 1}));
    EXPECT_EQ(Name(6), "IF-Z-trans");
    EXPECT_EQ(Column(7), (Series{M, M, M, -1, 0, 1}));
    Series expected = ReferenceSeries(ref.at("ifz_result"));
    ExpectNear(Column(8), expected, "segments");
    // The runs of missing condition values, as ranks.
    EXPECT_EQ(Column(9), (Series{1, 2, M, 1}));
}

TEST_F(EventCommandsTest, GroupStatisticsAndRunCounts)
{
    const auto ref = ReadReference("transform_reference.txt");
    FillSheet({ReferenceSeries(ref.at("ifstat_groups")), ReferenceSeries(ref.at("ifstat_values")),
               {1, 1, 2, M}, {2, 4, 6, 8}, {0, 0, 1, 1, 0, 1}, {1, 2.5}});
    EXPECT_EQ(RunScript("IFStatInteger\r\n1\r\n2\r\nIFStatInteger\r\n3\r\n4\r\nIFStatInteger\r\n6\r\n4\r\n"
                        "IFCounting\r\n5\r\n1\r\n1\r\n??\r\n"),
              kStart + kEnd);
    ExpectNear(Column(7), ReferenceSeries(ref.at("ifstat_am")), "AM");
    ExpectNear(Column(8), ReferenceSeries(ref.at("ifstat_sd")), "SD");
    ExpectNear(Column(9), ReferenceSeries(ref.at("ifstat_n")), "n");
    EXPECT_EQ(Name(7) + Name(8) + Name(9), "AMSDn");
    EXPECT_EQ(Column(10), (Series{3, 3, 6}));  // the row without a code stays missing
    EXPECT_EQ(Column(12), (Series{2, 2, 1}));
    // The fractional code column added nothing; the run counts follow.
    EXPECT_EQ(Column(13), (Series{M, -1, 1, 2, -1, 1}));
    EXPECT_EQ(Name(13), "IFCount");
}

TEST_F(EventCommandsTest, EventWindowsLieInsideTheSeries)
{
    Series x, ev;
    for (int i = 0; i < 10; ++i) {
        x.push_back(10 + i);
        ev.push_back(i == 2 || i == 3 || i == 7 || i == 8 ? 1 : 0);
    }
    FillSheet({x, ev});
    const std::string tail = "\r\n1\r\n2\r\n1\r\n2\r\n1\r\n0\r\n0\r\n";
    EXPECT_EQ(RunScript("ZentriereUmEreignis" + tail + "ZentriereUmEreignis " + tail), kStart + kEnd);
    // Events at rows 3 and 7 only: row 2 and row 8 lie too near the ends.
    EXPECT_EQ(Store().GetNumColumns(), 6);
    EXPECT_EQ(Column(3), (Series{11, 12, 13, 14, 15}));
    EXPECT_EQ(Name(3) + Name(4) + Name(5) + Name(6), "ZD1ZE1ZD2ZE2");
    EXPECT_EQ(Column(5), (Series{15, 16, 17, 18, 19}));
    EXPECT_EQ(RunScript("ZentriereUmEreignis\r\n1\r\n2\r\n1\r\n5\r\n0\r\n0\r\n0\r\n"),
              kStart + "\r\nDatenreihe zu kurz\r\n" + kEnd);
    EXPECT_EQ(RunScript("ZentriereUmEreignis\r\n1\r\n2\r\n1\r\n600000\r\n0\r\n0\r\n0\r\n"),
              kStart + "Line 5: ZentriereUmEreignis: 600000 is out of range (-2147483648..500000)\r\n" + kEnd);
}

TEST_F(EventCommandsTest, ShiftingPutsTheFirstEventIntoTheTargetRow)
{
    Series x, ev;
    for (int i = 0; i < 12; ++i) {
        x.push_back(i + 1);
        ev.push_back(i == 9 ? 5 : 0);
    }
    FillSheet({x, ev, {1, 2}, {0, 0}});
    EXPECT_EQ(RunScript("SimpleVerschiebeEreignis\r\n1\r\n2\r\n5\r\n3\r\nSimpleVerschiebeEreignis\r\n1\r\n2\r\n5\r\n15\r\n"),
              kStart + kEnd);
    EXPECT_EQ(Column(5), (Series{8, 9, 10, 11, 12}));
    EXPECT_EQ(Column(6)[2], 5);
    const Series shifted = Column(7);
    ASSERT_EQ(shifted.size(), 17u);
    EXPECT_EQ(shifted[4], M);
    EXPECT_EQ(shifted[5], 1);
    EXPECT_EQ(Column(8)[14], 5);
    // Without an event nothing is shifted.
    EXPECT_EQ(RunScript("SimpleVerschiebeEreignis\r\n3\r\n4\r\n5\r\n3\r\n"),
              kStart + "Line 5: SimpleVerschiebeEreignis: no row holds the event value; no columns added\r\n" + kEnd);
    EXPECT_EQ(Store().GetNumColumns(), 8);
}

TEST_F(EventCommandsTest, ImputationCarriesValuesDownWithinACase)
{
    FillSheet({{1, 1, 1, 2, 2, 2}, {5, M, M, M, 7, M}, {1, M, 3, M, M, M}, {9, 9, 9, 9, 9, 9}});
    EXPECT_EQ(RunScript("Imputation\r\n2\r\n3\r\n1\r\n"), kStart + kEnd);
    EXPECT_EQ(Column(2), (Series{5, 5, M, M, 7, 7}));  // row 3 held a value in the range
    EXPECT_EQ(Column(3), (Series{1, 1, 3}));  // the column ends at its last valid value
}

TEST_F(EventCommandsTest, MatchDataCopiesSourceRowsIntoMatchingRows)
{
    // Column 1 the key, column 2 marks the receiving rows, column 3 the
    // data of the appended source rows 4 and 5.
    FillSheet({{10, 20, 30, 20, 40}, {1, 1, 1}, {M, M, M, 7, 8}});
    std::string script = "MatchData\r\n2\r\n1\r\n";
    for (int k = 0; k < 9; ++k)
        script += "0\r\n";
    script += "1\r\n";
    for (int k = 0; k < 9; ++k)
        script += "0\r\n";
    script += "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n";
    EXPECT_EQ(RunScript(script), kStart + kEnd);
    EXPECT_EQ(Column(3), (Series{M, 7}));
    // Row 5 matches only itself: no copy, and no -1 either. Then the block is deleted.
    EXPECT_EQ(gScriptScratchB, (Series{0, 0, 0, 1, 0}));
    EXPECT_EQ(Column(1), (Series{10, 20, 30}));
    EXPECT_EQ(Name(4), "match");
}

}  // namespace
}  // namespace shelltest
