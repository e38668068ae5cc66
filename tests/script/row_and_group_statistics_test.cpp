// The row statistics and the group correlation commands run from the
// editor, against apply/dist, cor.test and psych::alpha in R
// (data/make_statistics_reference.R) and the edge cases of their rules.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "script_run_fixture.h"

namespace shelltest {
namespace {

class RowStatisticsTest : public ScriptRunTest {
protected:
    void SetUp() override
    {
        ScriptRunTest::SetUp();
        ref = ReadReference("statistics_reference.txt");
    }
    Series Ref(const std::string& name) { return ReferenceSeries(ref.at(name)); }

    void ExpectColumn(long column, const std::string& name, const Series& all)
    {
        const Series expected = Stored(all);
        EXPECT_EQ(Name(column), name);
        const Series actual = Column(column);
        ASSERT_EQ(actual.size(), expected.size()) << name;
        for (std::size_t i = 0; i < actual.size(); ++i) {
            if (expected[i] == M)
                EXPECT_EQ(actual[i], M) << name << " [" << i << "]";
            else
                EXPECT_NEAR(actual[i], expected[i], 1e-9) << name << " [" << i << "]";
        }
    }

    std::map<std::string, std::vector<std::string>> ref;
};

TEST_F(RowStatisticsTest, RowStatisticsAndDistancesAgreeWithR)
{
    FillSheet({Ref("c1"), Ref("c2"), Ref("c3"), Ref("c4"), Ref("c5"), Ref("c6")});
    const std::string list = "{\r\n1\r\n2\r\n3\r\n}\r\n";
    std::string pairs = "Euklid\r\n2\r\n1\r\n2\r\n3\r\n4\r\n";
    for (int i = 0; i < 16; ++i)
        pairs += (i < 2 ? "5\r\n" : "0\r\n");  // dimension 3 filled in, but D = 2
    const std::string text = RunScript("Mean\r\n" + list + "SD\r\n" + list + "Max\r\n" + list + "Min\r\n" + list +
                                       "ValidN\r\n" + list + "EuklidBetweenCases\r\n{\r\n5\r\n6\r\n}\r\n" + pairs +
                                       "EuklidBetweenCases\r\n{\r\n1\r\n5\r\n}\r\n");
    EXPECT_EQ(text, kStart + "Spalte 1 eingelesen aus Arbeitsblatt\r\nSpalte 2 eingelesen aus Arbeitsblatt\r\n"
                             "Spalte 3 eingelesen aus Arbeitsblatt\r\nSpalte 4 eingelesen aus Arbeitsblatt\r\n" + kEnd);
    ExpectColumn(7, "Mean", Ref("row_mean"));
    ExpectColumn(8, "SD", Ref("row_sd"));
    ExpectColumn(9, "Max", Ref("row_max"));
    ExpectColumn(10, "Min", Ref("row_min"));
    ExpectColumn(11, "VN", Ref("row_n"));
    for (int k = 1; k <= 6; ++k)
        ExpectColumn(11 + k, "similarity", Ref("similarity" + std::to_string(k)));
    ExpectColumn(18, "Euklid", Ref("euklid"));
    // A gap in a listed cell: that row's distance is missing.
    ExpectColumn(19, "similarity", Ref("similarity_gap1"));
}

TEST_F(RowStatisticsTest, RefusalsAndNotesOfTheRowCommands)
{
    // Columns 1 and 2 hold the weights of the two items (factors 1 and 2);
    // column 3 holds only one.
    FillSheet({{0.5, 0.25}, {1, 2}, {7}, {1, 0}});
    std::string euklid = "Euklid\r\n0\r\n";
    for (int i = 0; i < 20; ++i)
        euklid += "3\r\n";
    const std::string text = RunScript("Mean\r\n{\r\n2\r\n10000\r\n}\r\n"
                                       "FakRegress\r\n{\r\n2\r\n4\r\n}\r\n" + euklid);
    EXPECT_EQ(text, kStart + "Line 4: Mean: 10000 is out of range (1..9999)\r\n"
                             "Line 6: FakRegress: column 3 holds 1 weights for 2 items; factor 3 skipped\r\n"
                             "Line 11: Euklid: no dimension has two columns; no column\r\n" + kEnd);
    // Factor scores: sum of weight x cell, z-transformed; two rows give -1/+1 or 0s.
    ASSERT_EQ(Store().GetNumColumns(), 6);
    EXPECT_EQ(Name(5), "fac1_s");
    EXPECT_EQ(Name(6), "fac2_s");
    // Row sums 0.5*1 + 0.25*1 = 0.75 and 0.5*2 + 0.25*0 = 1: z over N with two values.
    EXPECT_EQ(Column(5), (Series{-1, 1}));
    // Weights 1, 2: 1*1 + 2*1 = 3 and 1*2 + 2*0 = 2.
    EXPECT_EQ(Column(6), (Series{1, -1}));
}

TEST_F(RowStatisticsTest, DistancesBetweenRowsNeedRoomForEveryRow)
{
    FillSheet({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}});
    for (int c = 2; c <= 9990; ++c)
        Store().AddColumn(Series{1}, "filler", 0);
    ASSERT_EQ(Store().GetNumColumns(), 9990);
    const std::string text = RunScript("EuklidBetweenCases\r\n{\r\n1\r\n}\r\n");
    EXPECT_EQ(text, kStart + "Too many columns. Sorry.\r\n" + kEnd);
    EXPECT_EQ(Store().GetNumColumns(), 9990);
}

TEST_F(RowStatisticsTest, ProportionTestSkipsRowsWithoutATest)
{
    // N1, P1, N2, P2 per row: equal rates, a gap, N 0, a rate of 120.
    FillSheet({{50, 50, 0, 50}, {20, M, 20, 20}, {50, 50, 50, 50}, {20, 20, 20, 120}});
    const std::string text = RunScript("FisherOhneRohdaten\r\n1\r\n2\r\n3\r\n4\r\n");
    EXPECT_EQ(text, kStart + "P1=20.000000 (N=50) P2=20.000000 (N=50) p-2-seitig=1\r\n" + kEnd);
    EXPECT_EQ(Name(5), "P2-seitig");
    EXPECT_EQ(Column(5), (Series{1}));  // the sheet keeps a column up to its last valid cell
}

TEST_F(RowStatisticsTest, WindowedAndRunwiseCorrelationsAgreeWithR)
{
    FillSheet({Ref("w1"), Ref("w2"), Ref("w3"), Ref("ax"), Ref("ay"), Ref("ac")});
    const std::string text = RunScript("MeanCorrelationWindow\r\n{\r\n1\r\n2\r\n3\r\n}\r\n6\r\n4\r\n"
                                       "AbschKorrelieren\r\n4\r\n5\r\n6\r\n"
                                       "MeanCorrelationWindow\r\n{\r\n1\r\n}\r\n1\r\n0\r\n");
    EXPECT_EQ(text, kStart + "Line 17: MeanCorrelationWindow: 1 is out of range (2..1000000)\r\n"
                             "Line 18: MeanCorrelationWindow: 0 is out of range (1..1000000)\r\n" + kEnd);
    ExpectColumn(7, "MeanInter", Ref("meaninter"));
    ExpectColumn(8, "r", Ref("abschr"));
    ExpectColumn(9, "p", Ref("abschp"));
    EXPECT_EQ(Store().GetNumColumns(), 9);
}

TEST_F(RowStatisticsTest, ReliabilityAgreesWithPsychAndThePairwiseRule)
{
    FillSheet({Ref("i1"), Ref("i2"), Ref("i3"), Ref("i4"), Ref("i5"), Ref("g1"), Ref("g4")});
    const std::string text = RunScript("Reliability\r\n6\r\n{\r\n1\r\n2\r\n3\r\n}\r\n{\r\n4\r\n5\r\n}\r\n"
                                       "Reliability\r\n6\r\n{\r\n6\r\n2\r\n3\r\n}\r\n{\r\n7\r\n5\r\n}\r\n"
                                       "Reliability\r\n6\r\n{\r\n1\r\n1\r\n}\r\n{\r\n}\r\n"
                                       "Reliability\r\n6\r\n{\r\n1\r\n}\r\n{\r\n1\r\n}\r\n"
                                       "Reliability\r\n6\r\n{\r\n}\r\n{\r\n4\r\n}\r\n");
    char expected[300];
    std::snprintf(expected, sizeof expected, "\r\nAlpha (5) = %f\r\n\r\nAlpha (5) = %f\r\n", Ref("alpha_complete")[0],
                  Ref("alpha_gaps")[0]);
    // The same item twice gives 1; an item with its reversed copy a constant total, 0.
    EXPECT_EQ(text, kStart + expected + "\r\nAlpha (2) = 1.000000\r\n\r\nAlpha (2) = 0.000000\r\n" +
                        "Line 39: Reliability: 1 is out of range (at least 2 items)\r\n" + kEnd);
}

}  // namespace
}  // namespace shelltest
