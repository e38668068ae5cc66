// Bootstrap samples, the moving-window columns DC and F, and the stacking
// of a block-structured sheet.

#include "main_window_analyses_fixture.h"

#include <algorithm>

namespace {

// Checks the main window commands that write new columns to the sheet, run on columns each test
// fills itself. Results land to the right of the columns already there, so the expected column
// numbers depend on how many were put in first and on the order of the runs. Refused runs are
// recognised by an unchanged column count and by the message the scripted asker recorded. Column
// numbers count from 1.
class ColumnCommandsTest : public MainAnalysesTest {};

TEST_F(ColumnCommandsTest, BootstrapSamplesAlternateTheMarkedColumnsFiveHundredTimes)
{
    Put(1, "A", {1, 2, 3, 4, 5});
    Put(2, "B", {10, 20, 30});
    Put(3, "C", {7});
    Mark({1, 2});
    ASSERT_TRUE(analyses->Run(40004));
    ASSERT_EQ(Columns(), 3 + 1000);
    // Each of the 500 rounds adds one sample per marked column, A then B, so even offsets from
    // column 4 belong to A: column 4 is B(A), column 5 and the last, 1003, are B(B).
    for (long c = 4; c <= 1003; ++c) {
        const bool fromA = (c - 4) % 2 == 0;
        ASSERT_STREQ(store.GetColumnName(c), fromA ? "B(A)" : "B(B)") << c;
        const Series s = store.ColumnArray(c);
        ASSERT_EQ(s.size(), fromA ? 5u : 3u) << c;
        for (double v : s) {
            // The draws are random, so only membership in the source is checked, not order or
            // repeats. A 7 from the unmarked C would fail on both sides.
            const bool drawn = fromA ? (v >= 1 && v <= 5 && v == std::floor(v)) : (v == 10 || v == 20 || v == 30);
            ASSERT_TRUE(drawn) << c << " " << v;
        }
    }
}

TEST_F(ColumnCommandsTest, BootstrapAndStackingRefuseWhenTheColumnsWouldNotFit)
{
    platform::harness::ScriptedAsker asker;
    Put(1, "A", {1, 2, 3});
    // Stacking stores a column for each case variable that holds a value.
    for (long c = 2; c <= 48; ++c)
        Put(c, "v" + std::to_string(c), {1, 2, 3});
    Fill(9600, {1});  // the sheet now ends at column 9600
    Mark({1});
    asker.AnswerButton(platform::IDOK);
    ASSERT_TRUE(analyses->Run(40004));  // 500 would not fit
    EXPECT_EQ(Columns(), 9600);
    // The sheet grows only after the first refusal: 9,600 + 500 = 10,100 is too many for the
    // samples, but the 49 stacked columns would still fit there. From 9,960 they would reach
    // 10,009.
    Fill(9960, {1});
    asker.AnswerButton(platform::IDOK);
    ASSERT_TRUE(analyses->Run(11346));  // 49 would not fit
    EXPECT_EQ(Columns(), 9960);
    ASSERT_EQ(asker.Asked().size(), 2u);
    for (const auto& q : asker.Asked())
        EXPECT_EQ(q.text, "Too many columns. Sorry.");
}

TEST_F(ColumnCommandsTest, StackingSaysOnceWhenItsColumnsWouldPassTheSheetsRows)
{
    // Eight blocks of 125,001 values are one more than the sheet's rows.
    platform::harness::ScriptedAsker asker;
    // Column 1 sets the block length, so this single column is enough: 8 x 125,001 = 1,000,008
    // stacked rows.
    Put(1, "A", Series(125001, 1.0));
    asker.AnswerButton(platform::IDOK);
    ASSERT_TRUE(analyses->Run(11346));
    EXPECT_EQ(Columns(), 1);
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Too many rows.");
}

TEST_F(ColumnCommandsTest, DynamicComplexityAndFluctuationColumnsUseWindowSevenScaleSix)
{
    Series x;
    for (int i = 0; i < 40; ++i)
        x.push_back(std::sin(i * 0.9) * 3 + (i % 5));
    Put(1, "x", x);
    Put(2, "tiny", {1, 2, 3});
    Mark({1, 2});
    platform::harness::ScriptedAsker asker;
    ASSERT_TRUE(analyses->Run(11307));
    ASSERT_TRUE(analyses->Run(11158));
    // The short column gives no window and so no column; each command says so.
    ASSERT_EQ(Columns(), 4);
    ASSERT_EQ(asker.Asked().size(), 2u);
    for (const platform::Question& q : asker.Asked())
        EXPECT_EQ(q.text, "Invalid setting: marked column tiny (at least 7 values). Sorry.");
    EXPECT_STREQ(store.GetColumnName(3), "DC(x)");
    EXPECT_STREQ(store.GetColumnName(4), "F(x)");
    Series f, d, dc, fluctuation;
    // DC is the product of the classic fluctuation and the distribution, while command 11158
    // stores the other fluctuation function. Swapping the two would break the exact comparison
    // below.
    TDataVerwaltenNew::FluctuationFClassic(x, f, 7, 6);
    TDataVerwaltenNew::DistributionD(x, d, 7, 6);
    TDataVerwaltenNew::Multiply(f, d, dc);
    TDataVerwaltenNew::FluctuationF(x, fluctuation, 7, 6);
    ExpectSeries(store.ColumnArray(3), dc, 0);
    ExpectSeries(store.ColumnArray(4), fluctuation, 0);
    EXPECT_EQ(script,
              "Dynamic Complexity\r\n??  Dataset Number (input)\r\n??  Dataset Number (output)\r\n"
              "??  width of moving window\r\n-1  width of scale (-1: automatic)\r\n"
              "Fluctuation F\r\n??  Dataset Number (input)\r\n??  Dataset Number (output)\r\n"
              "??  width of moving window\r\n??  width of scale (-1: automatic)\r\n");
    // The fixture passes echo as a callback, so the change reaches the existing analyses object.
    // The script text accumulates and must be cleared first.
    echo = false;
    script.clear();
    ASSERT_TRUE(analyses->Run(11158));
    EXPECT_TRUE(script.empty());
}

TEST_F(ColumnCommandsTest, StackingFollowsTheStudyLayout)
{
    // Column c holds 100 c + row; column 1 gives the length 10. Column 30 is
    // shorter, so its pieces end in missing values.
    constexpr long kLength = 10;
    // Since rows stay below 100, no two columns share a value, and a piece taken from the wrong
    // column shows up.
    for (long c = 1; c <= 216; ++c) {
        Series v;
        for (long r = 1; r <= (c == 30 ? 4 : kLength); ++r)
            v.push_back(100.0 * c + r);
        Put(c, "v" + std::to_string(c), v);
    }
    ASSERT_TRUE(analyses->Run(11346));
    ASSERT_EQ(Columns(), 216 + 49);
    auto piece = [&](long source) {
        Series p;
        for (long r = 1; r <= kLength; ++r)
            p.push_back(source == 30 && r > 4 ? kMissingValue : 100.0 * source + r);
        return p;
    };
    // Source 0 stands for a block without a column, which still takes ten missing rows so that
    // later blocks keep their place.
    auto expectStack = [&](long column, const std::vector<long>& sources) {
        Series expected;
        for (long s : sources) {
            const Series p = s ? piece(s) : Series(kLength, kMissingValue);
            expected.insert(expected.end(), p.begin(), p.end());
        }
        ExpectSeries(store.ColumnArray(column), expected, 0);
    };
    EXPECT_STREQ(store.GetColumnName(217), "v1");
    expectStack(217, {1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_STREQ(store.GetColumnName(240), "v24");
    EXPECT_STREQ(store.GetColumnName(241), "v25");
    // Pieces step by 24 from the variable's own column, 25 to 169, but the last is 154 further on:
    // 25 + 154 = 179.
    expectStack(241, {25, 49, 73, 97, 121, 145, 169, 179});
    expectStack(246, {30, 54, 78, 102, 126, 150, 174, 184});
    // 35 + 144 would be 179, already the last piece of variable 25, hence the gap.
    expectStack(251, {35, 59, 83, 107, 131, 155, 0, 189});  // a > 34: no piece 6
    EXPECT_STREQ(store.GetColumnName(264), "v48");
    expectStack(264, {48, 72, 96, 120, 144, 168, 0, 202});
    EXPECT_STREQ(store.GetColumnName(265), "FALL");
    Series fall;
    for (int block = 1; block <= 8; ++block)
        fall.insert(fall.end(), kLength, block);
    ExpectSeries(store.ColumnArray(265), fall, 0);
}

}  // namespace
