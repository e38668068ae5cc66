// The conditional, event and row-copy commands run from the editor, against
// the edge cases of their rules and the R reference values.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>
#include <string>

#include "numeric/stopped_run_note.h"
#include "script_run_fixture.h"
#include "support/budget_scope.h"
#include "support/progress_watch.h"
#include "support/sheet_digest.h"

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
              kStart +
                  "Line 9: IFStatInteger: the group column holds values that are not whole numbers; nothing "
                  "computed\r\n" +
                  kEnd);
    ExpectNear(Column(7), ReferenceSeries(ref.at("ifstat_am")), "AM");
    ExpectNear(Column(8), ReferenceSeries(ref.at("ifstat_sd")), "SD");
    ExpectNear(Column(9), ReferenceSeries(ref.at("ifstat_n")), "n");
    EXPECT_EQ(Name(7) + Name(8) + Name(9), "AMSDn");
    EXPECT_EQ(Column(10), (Series{3, 3, 6}));  // the row without a code stays missing
    EXPECT_EQ(Column(12), (Series{2, 2, 1}));
    // The fractional code column added nothing (and said so); the run counts follow.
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

// Column 1 the cases, column 2 A, the range columns 2..3. The columns grow
// down to the last row a copy fills before the first copy; a copy below a
// column's end fills its missing cells.
TEST_F(EventCommandsTest, ImputationCopiesAlikeWhetherTheColumnsReachTheCopiesOrNot)
{
    struct Case {
        const char* what;
        std::vector<Series> sheet;
        Series two, three;
    };
    const Case cases[] = {
        {"columns reach every copy", {{1, 1, 1, 2, 2}, {5, M, M, 6, M}, {1, M, M, 2, M}}, {5, 5, 5, 6, 6},
         {1, 1, 1, 2, 2}},
        {"a column ends above the copies", {{1, 1, 1, 1}, {5, M, M, M}, {1, M}}, {5, 5, 5, 5}, {1, 1, 1, 1}},
        {"a cell of the range stops the case", {{1, 1, 1, 1}, {5, M, M, M}, {1, M, 3}}, {5, 5}, {1, 1, 3}},
        {"the last case copies nothing", {{1, 1, 2, 2}, {5, M, 6, M}, {1, M, 2, 3}}, {5, 5, 6}, {1, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        Store().Clear();
        FillSheet(c.sheet);
        EXPECT_EQ(RunScript("Imputation\r\n2\r\n3\r\n1\r\n"), kStart + kEnd) << c.what;
        EXPECT_EQ(Column(2), c.two) << c.what;
        EXPECT_EQ(Column(3), c.three) << c.what;
    }
    // A could be carried down to row 3, within column 3 or below its end,
    // but the range stops the case at row 2: no copy, the sheet as it was,
    // not marked modified.
    for (const Series& three : {Series{1, 2}, Series{1, 2, M}}) {
        Store().Clear();
        FillSheet({{1, 1, 1}, {5, M, M}, three});
        Store().SetFileFlags(0, 0);
        Store().SyncModifiedMark();
        const std::uint64_t before = SheetDigest(Store());
        EXPECT_EQ(RunScript("Imputation\r\n2\r\n3\r\n1\r\n"), kStart + kEnd);
        EXPECT_EQ(SheetDigest(Store()), before) << three.size();
    }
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

// The MatchData lines: s, the receiving key column, the source key column,
// no tolerance, no carrying on, no removal.
std::string MatchScript(int s, int receivingKey, int sourceKey)
{
    std::string script = "MatchData\r\n" + std::to_string(s) + "\r\n" + std::to_string(receivingKey) + "\r\n";
    for (int k = 0; k < 9; ++k)
        script += "0\r\n";
    script += std::to_string(sourceKey) + "\r\n";
    for (int k = 0; k < 9; ++k)
        script += "0\r\n";
    return script + "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";
}

// With the receiving key inside the copied range, a copy can change the key
// of the row it fills; each source row then matches the rows whose keys
// match as the sheet stands when its turn comes. The matching is the same,
// cell for cell, as a look at every row for every source row.
TEST_F(EventCommandsTest, MatchDataFollowsKeysThatCopiesChange)
{
    // Column 1 the source key, 2 the receiving block, 3 the source data, 4
    // the receiving key (copied along with the data). Small key ranges and
    // many gaps: rows match several source rows; the first source row
    // without a key fills the receiving rows without one and moves them to
    // its own key, where later source rows find them (and are refused, the
    // rows being filled).
    const long receiving = 300, sources = 200, rows = receiving + sources;
    std::vector<Series> columns(4, Series(static_cast<std::size_t>(rows), M));
    std::uint32_t state = 17;
    auto draw = [&state](std::uint32_t range) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    };
    for (long r = 0; r < rows; ++r) {
        const auto i = static_cast<std::size_t>(r);
        if (r < receiving) {
            columns[1][i] = 1;
            if (draw(3) != 0)
                columns[3][i] = draw(6);
        } else {
            if (draw(4) != 0)
                columns[0][i] = draw(6);
            columns[2][i] = static_cast<double>(r);
            columns[3][i] = draw(6);
        }
    }
    FillSheet(columns);

    // The same matching by looking at every row for every source row.
    ColumnStore reference;
    for (const Series& c : columns)
        reference.AddColumn(c, "v", 0);
    auto keyOf = [&reference](long row, long column) {
        std::vector<double> key(10, M);
        key[0] = reference.GetValue(row, column);
        return key;
    };
    Series outcome(static_cast<std::size_t>(rows), 0.0);
    int moved = 0;
    for (long r = receiving - 1; r < rows; ++r) {
        if (IsMissing(reference.GetValue(r + 1, 3)))
            continue;
        const std::vector<double> key = keyOf(r + 1, 1);
        std::vector<long> matching;
        for (long c = 1; c <= rows; ++c)
            if (keyOf(c, 4) == key)
                matching.push_back(c);
        for (long c : matching) {
            if (c - 1 == r)
                continue;
            const double before = reference.GetValue(c, 4);
            outcome[static_cast<std::size_t>(r)] = reference.CopyRowCells(r, c - 1, 2, 0, 4) ? 1.0 : -1.0;
            moved += reference.GetValue(c, 4) != before && !(IsMissing(before) && IsMissing(reference.GetValue(c, 4)));
        }
    }
    ASSERT_GT(moved, 10);  // the keys did move

    EXPECT_EQ(RunScript(MatchScript(2, 4, 1)), kStart + kEnd);
    for (long c = 1; c <= 4; ++c) {
        Series expected;
        reference.GetColumn(expected, c, 1, 1, -1, 0);
        EXPECT_EQ(Column(c), expected) << c;
    }
    EXPECT_EQ(gScriptScratchB, outcome);
}

// A matching that offers many candidates shows its progress with Stop; Stop
// keeps the copies made and the match column, carries nothing on, removes
// no row, and the report says how many source rows were done.
TEST_F(EventCommandsTest, StoppedMatchDataKeepsItsCopiesAndSaysHowMany)
{
    // 6,000 receiving rows of one key, 3,000 source rows offered to all of
    // them: 18 million offers, a copy refused at each (the key is in the way).
    const long receiving = 6000, rows = 9000;
    Series sourceKey(static_cast<std::size_t>(rows), 1.0), block(static_cast<std::size_t>(receiving), 1.0);
    Series data(static_cast<std::size_t>(rows), M), key(static_cast<std::size_t>(receiving), 1.0);
    for (long r = receiving; r < rows; ++r)
        data[static_cast<std::size_t>(r)] = 5;
    FillSheet({sourceKey, block, data, key});
    ProgressWatch watch(true);
    std::string script = MatchScript(2, 4, 1);
    script.replace(script.rfind("0\r\n"), 3, "1\r\n");  // remove the source rows afterwards
    RunScript(script);
    EXPECT_EQ(watch.Seen().made, 1);
    EXPECT_EQ(Name(5), "match");
    EXPECT_EQ(Column(1).size(), static_cast<std::size_t>(rows));  // no row removed
    const std::string& html = main->Report()->Text();
    const std::size_t note = html.find(kStoppedRunNoteStart);
    ASSERT_NE(note, std::string::npos);
    const std::size_t of = html.find(" of 3000 source rows computed.", note);
    ASSERT_NE(of, std::string::npos);
    // The note names every row copied: the source rows before the count
    // were offered (and refused) everywhere, none after it anywhere.
    const std::size_t digits = html.find_last_not_of("0123456789", of - 1) + 1;
    const long done = std::stol(html.substr(digits, of - digits));
    ASSERT_GT(done, 0);
    ASSERT_LT(done, 3000);
    ASSERT_EQ(gScriptScratchB.size(), static_cast<std::size_t>(rows));
    for (long r = receiving; r < rows; ++r)
        ASSERT_EQ(gScriptScratchB[static_cast<std::size_t>(r)], r - receiving < done ? -1.0 : 0.0)
            << "source row " << r - receiving << " of " << done << " said done";
}

// Stop before the first copy (here while the rows are sorted by key) leaves
// the sheet as it was: no column "match", no column grown, not modified.
TEST_F(EventCommandsTest, MatchDataStoppedBeforeItCopiedLeavesTheSheet)
{
    const long receiving = 200000, rows = 201000;
    Series sourceKey(static_cast<std::size_t>(rows), 1.0), block(static_cast<std::size_t>(receiving), 1.0);
    Series data(static_cast<std::size_t>(rows), M), key(static_cast<std::size_t>(receiving), 1.0);
    for (long r = receiving; r < rows; ++r)
        data[static_cast<std::size_t>(r)] = 5;
    FillSheet({sourceKey, block, data, key});
    Store().SetFileFlags(0, 0);
    Store().SyncModifiedMark();
    const std::uint64_t before = SheetDigest(Store());
    std::vector<std::size_t> sizes;
    for (long c = 1; c <= 4; ++c)
        sizes.push_back(Store().ColumnArray(c).size());
    ProgressWatch watch(true);
    RunScript(MatchScript(2, 4, 1));
    EXPECT_EQ(watch.Seen().made, 1);
    const std::string& html = main->Report()->Text();
    const std::size_t note = html.find(kStoppedRunNoteStart);
    ASSERT_NE(note, std::string::npos);
    EXPECT_NE(html.find(" 0 of 1000 source rows computed.", note), std::string::npos);
    EXPECT_EQ(Store().GetNumColumns(), 4);
    EXPECT_EQ(SheetDigest(Store()), before);
    for (long c = 1; c <= 4; ++c)
        EXPECT_EQ(Store().ColumnArray(c).size(), sizes[static_cast<std::size_t>(c - 1)]) << "column " << c;
}

}  // namespace
}  // namespace shelltest

namespace shelltest {
namespace {

using CooccurrenceTest = ScriptRunTest;

TEST_F(CooccurrenceTest, PairCountsBecomeADissimilarityTable)
{
    // The Part's example: codes 1, 2, 3 and 2, 3 without weights.
    FillSheet({{1, 2, 3}, {2, 3}});
    EXPECT_EQ(RunScript("StapelInMatrix\r\n0\r\n"), kStart + "Maximum in der Matrix = 4\r\n" + kEnd);
    EXPECT_EQ(Store().GetNumColumns(), 3);
    EXPECT_EQ(Column(1), (Series{0, 0.5, 0.5}));
    EXPECT_EQ(Column(2), (Series{0.5, 0, 0}));
    EXPECT_EQ(Column(3), (Series{0.5, 0, 0}));
    EXPECT_EQ(Name(1) + Name(2) + Name(3), "mat1mat2mat3");

    // Weighted columns against the frequency-table cross products of the reference.
    const auto ref = ReadReference("transform_reference.txt");
    main->Sheet()->Files().ClearSheet();
    FillSheet({{4, 0.5, 9}, {1, 2, 3, 2, 7}, {2, 3, 2.9, 0, -3, 4105}, {7, 7, 1}});
    // 0, -3 and 4105 are no codes; the run says so.
    EXPECT_EQ(RunScript("StapelInMatrix\r\n2\r\n"),
              kStart + "StapelInMatrix: values left out (no code from 1 to 4104): 3\r\n" +
                  "Maximum in der Matrix = " + ref.at("stapel_max")[0] + "\r\n" + kEnd);
    const std::vector<std::string>& codes = ref.at("stapel_codes");
    ASSERT_EQ(Store().GetNumColumns(), long(codes.size()));
    for (std::size_t c = 0; c < codes.size(); ++c) {
        EXPECT_EQ(Name(long(c) + 1), "mat" + codes[c]);
        const Series expected = ReferenceSeries(ref.at("stapel_mat" + codes[c]));
        const Series stored = Column(long(c) + 1);
        ASSERT_EQ(stored.size(), expected.size()) << codes[c];
        for (std::size_t r = 0; r < expected.size(); ++r)
            EXPECT_NEAR(stored[r], expected[r], 1e-12) << codes[c] << " row " << r;
    }

    // Every ordered pair of positions visited as the rule states it gives the same table.
    main->Sheet()->Files().ClearSheet();
    std::vector<Series> columns = {{3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5}, {8, 9, 7, 9, 3, 2, 3, 8, 4}, {6, 2, 6, 4, 3}};
    FillSheet(columns);
    double count[10][10] = {};
    for (const Series& col : columns)
        for (std::size_t i = 0; i < col.size(); ++i)
            for (std::size_t j = 0; j < col.size(); ++j) {
                if (i == j)
                    continue;
                const int a = int(col[i]), b = int(col[j]);
                const double t1 = count[a][b] + 1, t2 = count[b][a] + 1;
                count[a][b] = t1;
                count[b][a] = t2;
            }
    double largest = 0;
    for (auto& row : count)
        for (double v : row)
            largest = std::max(largest, v);
    RunScript("StapelInMatrix\r\n0\r\n");
    long out = 0;
    for (int c = 1; c < 10; ++c) {
        bool used = false;
        for (int r = 1; r < 10; ++r)
            used = used || count[r][c] > 0;
        if (!used)
            continue;
        ++out;
        EXPECT_EQ(Name(out), "mat" + std::to_string(c));
        Series expected;
        for (int r = 1; r < 10; ++r) {
            bool rowUsed = false;
            for (int q = 1; q < 10; ++q)
                rowUsed = rowUsed || count[q][r] > 0;
            if (rowUsed)
                expected.push_back(r == c ? 0 : 1 - count[r][c] / largest);
        }
        EXPECT_EQ(Column(out), expected) << c;
    }
    EXPECT_EQ(Store().GetNumColumns(), out);

    // A code met twice alone in its column is the only one, and nothing at all empties the sheet.
    main->Sheet()->Files().ClearSheet();
    FillSheet({{7, 7}});
    EXPECT_EQ(RunScript("StapelInMatrix\r\n0\r\n"), kStart + "Maximum in der Matrix = 2\r\n" + kEnd);
    EXPECT_EQ(Name(1), "mat7");
    EXPECT_EQ(Column(1), (Series{0}));
    // With no code (mat7's 0 beside 0, -3 and 5000, all said to be left out)
    // the message stays under test, and "Max" runs on it: it finds no column
    // list after it.
    FillSheet({{0, -3, 5000}});
    EXPECT_EQ(RunScript("StapelInMatrix\r\n0\r\n"),
              kStart + "StapelInMatrix: values left out (no code from 1 to 4104): 4\r\n" +
                  "Maximum in der Matrix = 0\r\nLine 3: Max: the list has no \"}\"; it ends with the script\r\n" +
                  kEnd);
    EXPECT_EQ(Store().GetNumColumns(), 0);
}

}  // namespace
}  // namespace shelltest

namespace shelltest {
namespace {

using MatrixCommandsTest = ScriptRunTest;

TEST_F(MatrixCommandsTest, MatricesAreBuiltKeptTransposedAndWrittenBack)
{
    FillSheet({{2, 1}, {1, 2}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4}, {1, M}, {5, 6}});
    const std::string script =
        "InputMatrix\r\n1\r\n1\r\nA\r\n"          // one column
        "InputMatrix\r\n3\r\n5\r\nB\r\n"          // lengths 5, 5, 4
        "InputMatrix\r\n6\r\n7\r\nB\r\n"          // a missing cell
        "InputMatrix\r\n1\r\n2\r\nA  Wort\r\n"
        "OutputMatrix\r\nAT\r\n"
        "EigenwertMatrix\r\nA\r\n"
        "OutputMatrix\r\nV\r\n"
        "OutputMatrix\r\nAE\r\n"
        "OutputMatrix\r\nA  Wort\r\n";
    EXPECT_EQ(RunScript(script), kStart + "\r\nFehler bei Matrizenerzeugung\r\n\r\nFehler bei Matrizenerzeugung\r\n"
                                          "\r\nFehler bei Matrizenerzeugung\r\n\r\nMatrize A  Wort initialisiert\r\n"
                                          "\r\nFehler bei Matrizenausgabe\r\n" +
                                          kEnd);
    ASSERT_EQ(Store().GetNumColumns(), 12);
    EXPECT_EQ(Name(8), "V1");
    const Series values = Column(8);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_NEAR(values[0], 3, 1e-6);
    EXPECT_NEAR(values[1], 1, 1e-6);
    EXPECT_EQ(Name(9) + Name(10), "AE1AE2");
    EXPECT_NEAR(Column(9)[0], 1, 1e-6);
    EXPECT_NEAR(Column(9)[1], 1, 1e-6);
    EXPECT_NEAR(Column(10)[0], -1, 1e-6);
    EXPECT_NEAR(Column(10)[1], 1, 1e-6);
    // The decomposition worked on a copy: slot A still holds its matrix.
    EXPECT_EQ(Name(11) + " " + Name(12), "A  Wort1 A  Wort2");
    EXPECT_EQ(Column(11), (Series{2, 1}));
    EXPECT_EQ(Column(12), (Series{1, 2}));

    main->Sheet()->Files().ClearSheet();
    FillSheet({{1}, {2}, {3}});
    EXPECT_EQ(RunScript("InputMatrix\r\n1\r\n3\r\nC\r\nTransponiereMatrix\r\nC\r\n"),
              kStart + "\r\nMatrize C initialisiert\r\n\r\nFehler beim Transponieren\r\n" + kEnd);
}

TEST_F(MatrixCommandsTest, RotationTowardsAnotherMatrixAgreesWithTheReference)
{
    const auto ref = ReadReference("transform_reference.txt");
    const Series a = ReferenceSeries(ref.at("rotate_a")), b = ReferenceSeries(ref.at("rotate_b"));
    FillSheet({Series(a.begin(), a.begin() + 4), Series(a.begin() + 4, a.end()), Series(b.begin(), b.begin() + 4),
               Series(b.begin() + 4, b.end())});
    const std::string text = RunScript("InputMatrix\r\n1\r\n2\r\nA\r\nInputMatrix\r\n3\r\n4\r\nB\r\nErzeugeMatrixM\r\nx\r\n"
                                       "OutputMatrix\r\nB\r\n");
    const Series eigenvalues = ReferenceSeries(ref.at("rotate_eigenvalues"));
    char expected[200];
    std::snprintf(expected, sizeof expected, "Eigenvalue = %f\r\nEigenvalue = %f\r\n", eigenvalues[0], eigenvalues[1]);
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    // M, U, T and the new B: two columns each.
    ASSERT_EQ(Store().GetNumColumns(), 12);
    EXPECT_EQ(Name(5) + Name(6) + Name(7) + Name(8) + Name(9) + Name(10) + Name(11) + Name(12), "M1M2U1U2T1T2B1B2");
    // M, U, T and B after the rotation, each stored column by column.
    const std::pair<const char*, long> results[] = {
        {"rotate_m", 5}, {"rotate_u", 7}, {"rotate_t", 9}, {"rotate_new_b", 11}};
    for (const auto& [key, first] : results) {
        const Series expected = ReferenceSeries(ref.at(key));
        Series stored = Column(first);
        const Series second = Column(first + 1);
        stored.insert(stored.end(), second.begin(), second.end());
        ASSERT_EQ(stored.size(), expected.size()) << key;
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(stored[i], expected[i], 1e-9 * std::fmax(1.0, std::fabs(expected[i]))) << key << " " << i;
    }
}

TEST_F(MatrixCommandsTest, RotationTowardsAnotherMatrixNeedsRoomForAllItsColumns)
{
    struct Case {
        std::vector<Series> sheet;
        const char* script;
        long left;  // free columns, one fewer than M, U and T take
    };
    const Case cases[] = {
        // M, U and T of two columns each.
        {{{1, 2, 3, 4}, {2, 1, 0, 1}, {2, 1, 1, 3}, {1, 1, 2, 0}},
         "InputMatrix\r\n1\r\n2\r\nA\r\nInputMatrix\r\n3\r\n4\r\nB\r\nErzeugeMatrixM\r\nx\r\n",
         5},
        // A of three columns, B of two: M and U take two columns, T three.
        {{{1, 2, 3, 4}, {2, 1, 0, 1}, {0, 1, 1, 2}, {2, 1, 1, 3}, {1, 1, 2, 0}},
         "InputMatrix\r\n1\r\n3\r\nA\r\nInputMatrix\r\n4\r\n5\r\nB\r\nErzeugeMatrixM\r\nx\r\n",
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        main->Sheet()->Files().ClearSheet();
        FillSheet(c.sheet);
        for (long column = static_cast<long>(c.sheet.size()) + 1; column <= kMaxDataColumns - c.left; ++column)
            Store().AddColumn({1.0}, "x", 0);
        ASSERT_EQ(Store().GetNumColumns(), kMaxDataColumns - c.left);
        const std::string text = RunScript(c.script);
        EXPECT_NE(text.find("Too many columns. Sorry."), std::string::npos) << text;
        EXPECT_EQ(Store().GetNumColumns(), kMaxDataColumns - c.left);
    }
}

TEST_F(MatrixCommandsTest, MatrixColumnsAreStoredAllOrNone)
{
    // A of three columns and B of two, over five rows.
    const std::vector<Series> sheet = {
        {1, 2, 3, 4, 5}, {2, 1, 0, 1, 3}, {0, 1, 1, 2, 5}, {2, 1, 1, 3, 1}, {1, 1, 2, 0, 2}};
    const std::string read = "InputMatrix\r\n1\r\n3\r\nA\r\nInputMatrix\r\n4\r\n5\r\nB\r\n";
    struct Case {
        const char* script;
        long columns;
        std::uint64_t cells;
    };
    const Case cases[] = {
        // AT: five columns of three values.
        {"TransponiereMatrix\r\nA\r\nOutputMatrix\r\nAT\r\n", 5, 15},
        // M (two columns of two values), U (two of three) and T (three of two).
        {"ErzeugeMatrixM\r\nx\r\n", 7, 16},
    };
    const auto said = [](const std::string& text) {
        int times = 0;
        for (std::size_t at = text.find("Not enough memory. Sorry."); at != std::string::npos;
             at = text.find("Not enough memory. Sorry.", at + 1))
            ++times;
        return times;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        for (const bool room : {false, true}) {
            main->Sheet()->Files().ClearSheet();
            FillSheet(sheet);
            const std::uint64_t held = Store().CellsHeld();
            BudgetScope budget(BudgetScope::BytesFor(held + c.cells - (room ? 0 : 1)));
            const std::string text = RunScript(read + c.script);
            if (room) {
                EXPECT_EQ(said(text), 0) << text;
                EXPECT_EQ(Store().GetNumColumns(), 5 + c.columns);
                EXPECT_EQ(Store().CellsHeld(), held + c.cells);
            } else {
                // One cell short: refused once, for all of them.
                EXPECT_EQ(said(text), 1) << text;
                EXPECT_EQ(Store().GetNumColumns(), 5);
                EXPECT_EQ(Store().CellsHeld(), held);
            }
        }
    }
}

// The passes over a whole matrix hear Stop: a transpose stopped as its
// progress appears leaves slot AT as it was, and a rotation stopped while
// B T is made leaves B and writes neither U nor T; each says so under its
// own heading.
TEST_F(MatrixCommandsTest, StoppedMatrixPassesLeaveTheirResultsUnmade)
{
    // Seven columns of a million rows: both runs show their progress at once.
    constexpr long kColumns = 7;
    std::vector<Series> sheet;
    for (long c = 0; c < 2 * kColumns; ++c) {
        Series column(1000000);
        for (std::size_t i = 0; i < column.size(); ++i)
            column[i] = static_cast<double>((i * (c + 3)) % 101) - 50;
        sheet.push_back(std::move(column));
    }
    FillSheet(sheet);
    const std::string a = "InputMatrix\r\n1\r\n7\r\nA\r\n", b = "InputMatrix\r\n8\r\n14\r\nB\r\n";
    struct Case {
        std::string script;
        const char* progress;  // Stop is pressed in this one
        int stopAt;            // as its bar first reaches this (below 0: as it appears)
        const char* heading;
        const char* note;
        const char* skipped;  // what the command after it says of its matrix (null: it ran)
    };
    const Case cases[] = {
        {a + "TransponiereMatrix\r\nA\r\nOutputMatrix\r\nAT\r\n", "TransponiereMatrix...", -1,
         "<h1>TransponiereMatrix</h1>",
         "0 of 1 transposition computed; Stop ended TransponiereMatrix before its work was done, and the run went "
         "on with line 7.",
         "Line 7: OutputMatrix skipped: Stop ended TransponiereMatrix before matrix AT was made\r\n"},
        // B T is the last fifth of the rotation's work.
        {a + b + "ErzeugeMatrixM\r\nx\r\nOutputMatrix\r\nB\r\n", "ErzeugeMatrixM...", 81,
         "<h1>ErzeugeMatrixM</h1>",
         "0 of 1 rotation computed; Stop ended ErzeugeMatrixM before its work was done, and the run went on with "
         "line 11.",
         nullptr},
    };
    TOutput& report = *main->Report();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        const std::size_t from = report.Text().size();
        {
            ProgressWatch* watching = nullptr;
            ProgressWatch watch(false, [&] {
                if (watching->Seen().text != c.progress)
                    return;
                if (c.stopAt < 0)
                    gStopRequested = 1;  // as its Stop does
                else
                    watching->PressStopAt(c.stopAt);
            });
            watching = &watch;
            const std::string text = RunScript(c.script);
            EXPECT_EQ(text.find("OutputMatrix skipped") != std::string::npos, c.skipped != nullptr) << text;
            if (c.skipped)
                EXPECT_NE(text.find(c.skipped), std::string::npos) << text;
        }
        const std::string added = report.Text().substr(from);
        const std::size_t note = added.find(c.note);
        ASSERT_NE(note, std::string::npos) << added;
        EXPECT_NE(added.rfind(c.heading, note), std::string::npos) << added;
        // No transpose or U and T is written, and B is as it was read (the
        // run goes on after a command that Stop ended).
        bool bWritten = false;
        for (long column = 2 * kColumns + 1; column <= Store().GetNumColumns(); ++column) {
            const std::string name = Name(column);
            EXPECT_TRUE(name.rfind("AT", 0) != 0 && name[0] != 'U' && name[0] != 'T') << name;
            if (name == "B1") {
                bWritten = true;
                EXPECT_EQ(Column(column), sheet[kColumns]);
            }
        }
        EXPECT_EQ(bWritten, c.script.find("OutputMatrix\r\nB\r\n") != std::string::npos);
        main->Sheet()->Files().ClearSheet();
        FillSheet(sheet);
    }
}

}  // namespace
}  // namespace shelltest
