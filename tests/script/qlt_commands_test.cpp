// The QLT commands from the editor on small QLT sheets and over a DoForAll
// folder of them: time axis, interpolation, check and outcome rows and the
// scale scores, against as.Date, rle, rowMeans, rowSums and stats::filter in
// R (data/make_qlt_reference.R); the "Fehler" boxes are answered by script.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "numeric/TOutput.h"
#include "numeric/text_functions.h"
#include "platform/messages.h"
#include "platform/test_harness.h"
#include "sheet/CalendarDate.h"
#include "script_run_fixture.h"

namespace shelltest {
namespace {

// Fixture for the QLT commands. The sheet side of a run is compared with columns computed in R,
// the report side by cutting the report's HTML back into TAB-joined rows, so one string comparison
// covers a whole outcome row, empty cells included.
class QltTest : public ScriptRunTest {
protected:
    void SetUp() override
    {
        ScriptRunTest::SetUp();
        ref = ReadReference("qlt_reference.txt");
    }
    // A name absent from the reference file makes at() throw, so a misspelt key fails the test
    // instead of comparing against an empty series.
    Series Ref(const std::string& name) { return ReferenceSeries(ref.at(name)); }

    // Sheet columns count from 1, and so do the reference names: prefix "qlt_time" with count 11
    // compares columns 1 to 11 with qlt_time1 to qlt_time11.
    void ExpectColumns(const std::string& prefix, int count)
    {
        for (int j = 1; j <= count; ++j)
            EXPECT_EQ(Column(j), Stored(Ref(prefix + std::to_string(j)))) << prefix << j;
    }

    // The data rows of the report's tables, cells joined by TAB.
    std::vector<std::string> DataRows()
    {
        const std::string& html = main->Report()->Text();
        // Only a row whose first cell is a left-aligned td matches; header rows start with th and
        // are passed over, which is why Headers() counts them separately.
        const std::string open = "<tr><td style=\"text-align: left;\">";
        std::vector<std::string> rows;
        for (std::size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1)) {
            const std::size_t from = at + open.size();
            std::size_t end = html.find("<tr>", from);
            // A row ends at the next row or at the end of the table body, whichever comes first.
            // npos is the largest value, so a marker that is not found loses the comparison.
            end = std::min(end, html.find("</tbody>", from));
            std::string row = html.substr(from, end - from);
            // The cell boundary is 15 characters long, CR and LF included. Each becomes one TAB,
            // so an empty cell shows as two TABs in a row; the row's end, 16 characters, is
            // dropped below.
            for (std::size_t p; (p = row.find("<br></td><td>\r\n")) != std::string::npos;)
                row.replace(p, 15, "\t");
            for (std::size_t p; (p = row.find("<br></td></tr>\r\n")) != std::string::npos;)
                row.erase(p, 16);
            rows.push_back(row);
        }
        return rows;
    }

    // Counts header rows. Together with DataRows() this tells one table that grew over several
    // files from a new table for each file.
    int Headers() const
    {
        const std::string& html = main->Report()->Text();
        int count = 0;
        for (std::size_t at = html.find("<tr><th"); at != std::string::npos; at = html.find("<tr><th", at + 1))
            ++count;
        return count;
    }

    std::map<std::string, std::vector<std::string>> ref;
};

// A QLT sheet of the given rows: flag, day, month, year, 8, 30, then items.
std::vector<Series> QltColumns(const Series& flags, const std::vector<CalendarDate>& dates, const std::vector<Series>& items)
{
    // Flags are read by the index of the dates, so there must be at least as many flags as dates.
    // Items go in unchecked from column 7 on and may be shorter than the dates, as the outcome
    // test needs.
    std::vector<Series> columns(6);
    for (std::size_t r = 0; r < dates.size(); ++r) {
        columns[0].push_back(flags[r]);
        columns[1].push_back(dates[r].day);
        columns[2].push_back(dates[r].month);
        columns[3].push_back(dates[r].year);
        columns[4].push_back(8);
        columns[5].push_back(30);
    }
    columns.insert(columns.end(), items.begin(), items.end());
    return columns;
}

CalendarDate Date(int day, int month, int year)
{
    CalendarDate d;
    d.day = day;
    d.month = month;
    d.year = year;
    return d;
}

// The three commands run on one sheet and build on each other: the first inserts rows for missing
// days, the second fills them, the third sums up the result. Changing the order changes every
// later expectation.
TEST_F(QltTest, TimeAxisInterpolationAndCheckRowAgreeWithR)
{
    std::vector<Series> in;
    for (int j = 1; j <= 11; ++j)
        in.push_back(Ref("qlt_in" + std::to_string(j)));
    FillSheet(in);
    // One row per missing day across the year end and before the 27th; none
    // before a date going backwards nor for a gap longer than the sheet.
    EXPECT_EQ(RunScript("QLTTestTime\r\n"), kStart + kEnd);
    ExpectColumns("qlt_time", 11);
    EXPECT_EQ(Name(1), "interp");
    EXPECT_EQ(ScriptDataSet(4), (Series{1, 1, 1}));

    EXPECT_EQ(RunScript("QLTInterpolation\r\n1\r\n"), kStart + kEnd);
    ExpectColumns("qlt_interp", 11);
    EXPECT_EQ(Name(1), "interN");

    // "0" after the keyword is not consumed: it runs as a line of its own.
    EXPECT_EQ(RunScript("QLTTest\r\n0\r\n"), kStart + kEnd);
    const Series t = Ref("qlt_test");
    // The count t[1] stands in the row twice, before the dates and again as the second number
    // after them. The reference therefore has nine values for ten numeric cells.
    char row[300];
    std::snprintf(row, sizeof row, "blatt\t%f\t%i\t30.12.2019\t27.01.2020\t%i\t%i\t%i\t%i\t%i\t%i\t%i\t%i", t[0],
                  static_cast<int>(t[1]), static_cast<int>(t[2]), static_cast<int>(t[1]), static_cast<int>(t[3]),
                  static_cast<int>(t[4]), static_cast<int>(t[5]), static_cast<int>(t[6]), static_cast<int>(t[7]),
                  static_cast<int>(t[8]));
    std::string comma = row;
    ToDecimalComma(comma);
    const std::vector<std::string> rows = DataRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], comma);
    // A literal beside the value from R: it fails if the fraction in the reference changes or if
    // the conversion to a decimal comma did nothing.
    EXPECT_NE(comma.find("0,444444"), std::string::npos);
}

TEST_F(QltTest, CheckRowWithoutFlagsOrFirstDateLeavesThoseFieldsEmpty)
{
    // Column 1 empty, the first day missing.
    const std::vector<Series> columns = {{M, 2, 3}, {3, 3, 3}, {2020, 2020, 2020}, {8, 8, 8}, {30, 30, 30},
                                         {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    // Columns go in from position 2, so column 1, the flags, exists but holds nothing.
    for (std::size_t c = 0; c < columns.size(); ++c)
        Store().AddColumn(columns[c], "q", static_cast<long>(c) + 2);
    EXPECT_EQ(RunScript("QLTTest\r\n"), kStart + kEnd);
    ASSERT_EQ(DataRows().size(), 1u);
    // Without flags the fraction and both counts stay empty. Without the first date that date is
    // empty, and so is the number after the dates, which needs both ends. The run lengths of the
    // items do not depend on either and are still given.
    EXPECT_EQ(DataRows()[0], "blatt\t\t\t\t03.03.2020\t\t\t1\t1\t1\t1\t1\t1");
}

TEST_F(QltTest, FlaggedFirstRowStaysAndTheRowLimitIsCheckedOnce)
{
    FillSheet(QltColumns({1, 0, 1}, {Date(1, 3, 2020), Date(2, 3, 2020), Date(3, 3, 2020)}, {{5, 6, 7}}));
    EXPECT_EQ(RunScript("QLTInterpolation\r\n1\r\n"),
              kStart + "Line 1: QLTInterpolation: the first row is flagged; it stays as it is\r\n" + kEnd);
    // Row 3 is flagged and takes over row 2: the item 7 becomes 6, and the day 3 becomes 2, so the
    // date columns are overwritten too. Row 1 has no row above to copy from and keeps its values.
    EXPECT_EQ(Column(2), (Series{1, 2, 2}));
    EXPECT_EQ(Column(7), (Series{5, 6, 6}));

    // 500,001 rows two days apart would need 500,000 more: beyond 1,000,000.
    Store().Clear();
    // 500,001 rows plus 500,000 inserted ones make 1,000,001, a single row over the limit.
    const long rows = 500001;
    Series flags(rows, 0.0), day(rows), month(rows), year(rows);
    std::tm first{};
    first.tm_year = 100;
    first.tm_mday = 1;
    // timegm reads the fields as UTC, where each day has 86,400 seconds, so no clock change can
    // shift a date. The last row lies 1,000,000 days after 1 January 2000, in the year 4737, which
    // is more seconds than 32 bits hold.
    const std::time_t start = timegm(&first);
    for (long r = 0; r < rows; ++r) {
        const std::time_t at = start + static_cast<std::time_t>(2 * r) * 86400;
        std::tm d{};
        gmtime_r(&at, &d);
        day[r] = d.tm_mday;
        month[r] = d.tm_mon + 1;
        year[r] = d.tm_year + 1900;
    }
    FillSheet({flags, day, month, year});
    EXPECT_EQ(RunScript("QLTTestTime\r\n"), kStart + "Too many rows.\r\n" + kEnd);
    // The row count is unchanged, so the refusal comes before anything is inserted.
    EXPECT_EQ(Store().GetNumRows(), rows);
}

TEST_F(QltTest, CheckRowsOverAFolderWithWarningsOncePerRun)
{
    const std::vector<Series> ones3(5, Series{1, 1, 1});
    const std::vector<Series> ones2(5, Series{1, 1});
    // WriteSheet takes rows while QltColumns gives columns, so the cells are turned round here.
    // The first column sets the number of rows; no other column may be longer.
    const auto write = [&](const std::string& name, const std::vector<Series>& columns) {
        std::vector<Series> rows(columns[0].size());
        for (const Series& c : columns)
            for (std::size_t r = 0; r < c.size(); ++r)
                rows[r].push_back(c[r]);
        WriteSheet(folder + "/" + name, {"Interp", "Tag", "Monat", "Jahr", "Stunde", "Minute", "f1", "f2", "f3",
                                         "f4", "f5"},
                   rows);
    };
    write("s1.dat", QltColumns({0, 0, 1}, {Date(1, 3, 2020), Date(2, 3, 2020), Date(3, 3, 2020)}, ones3));
    write("s2.dat", QltColumns({0, M, 0}, {Date(10, 3, 2020), Date(11, 3, 2020), Date(12, 3, 2020)}, ones3));
    write("s3.dat", QltColumns({0, 1}, {Date(31, 12, 2019), Date(1, 1, 2020)}, ones2));
    // Points instead of commas in this report, unlike in the other tests, so the expected rows
    // below carry 0.333333.
    main->Report()->SetDecimalComma(false);
    platform::harness::ScriptedAsker asker;
    // Two answers for three warnings: s3.dat raises the same text as s1.dat, which is written to
    // the run text again but opens no second box.
    asker.AnswerButton(platform::IDOK);
    asker.AnswerButton(platform::IDOK);
    const std::string text = RunScript("DoForAll\r\n" + folder + "/s*.dat\r\n\r\nQLTTest\r\n");
    const std::string s1 = folder + "/s1.dat", s2 = folder + "/s2.dat", s3 = folder + "/s3.dat";
    // The loop names each file (ended by CR alone), then the file's notes.
    EXPECT_EQ(text, kStart + s1 + "\rFehler: Interpolation am Anfang oder am Ende: " + s1 + "\r\n" + s2 +
                        "\rFehler: Missings in den Daten: " + s2 + "\r\n" + s3 +
                        "\rFehler: Interpolation am Anfang oder am Ende: " + s3 + "\r\n" + kEnd);
    // One box per text in the run.
    ASSERT_EQ(asker.Asked().size(), 2u);
    EXPECT_EQ(asker.Asked()[0].caption, "Fehler");
    EXPECT_EQ(asker.Asked()[0].text, "Interpolation am Anfang oder am Ende");
    EXPECT_EQ(asker.Asked()[1].text, "Missings in den Daten");
    // Three files, one header: the rows of a whole DoForAll run go into the same table.
    EXPECT_EQ(Headers(), 1);
    const std::vector<std::string> rows = DataRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], s1 + "\t0.333333\t3\t01.03.2020\t03.03.2020\t3\t3\t3\t3\t3\t3\t3\t3");
    // The missing flag is left out of the count, giving 0 of 2, while the span from 10 to 12 March
    // is still 3 days.
    EXPECT_EQ(rows[1], s2 + "\t0.000000\t2\t10.03.2020\t12.03.2020\t3\t2\t3\t3\t3\t3\t3\t3");
    EXPECT_EQ(rows[2], s3 + "\t0.500000\t2\t31.12.2019\t01.01.2020\t2\t2\t2\t2\t2\t2\t2\t2");
}

TEST_F(QltTest, DoForAllImportsQltExportsBeforeTheCommands)
{
    const std::string head = "QLT monitoring export;;;\r\nUserName:;A;;\r\nQUESTIONNAIRE:;Mood;;\r\n"
                             "Exported:;14.12.2026 09:00;;\r\nDATE:;f1;f2;f3;f4;f5\r\n";
    // Binary mode writes the line ends exactly as given. The stream is a temporary, so the file is
    // closed at the end of the statement, before the script opens it.
    std::ofstream(folder + "/e1.csv", std::ios::binary)
        << head << "01.03.2020 08:00:00;1;2;3;4;5\r\n02.03.2020 08:00:00;1;2;3;4;5\r\n"
        << "05.03.2020 08:00:00;2;2;2;2;2\r\n";
    std::ofstream(folder + "/e2.csv", std::ios::binary)
        << head << "30.12.2019 20:00:00;1;1;1;1;1\r\n31.12.2019 20:00:00;2;2;2;2;2\r\n";
    // The line after the file pattern names the import here; in the run over .dat files it is
    // empty.
    RunScript("DoForAll\r\n" + folder + "/e*.csv\r\nQuite ImportQLT\r\nQLTTestTime\r\nQLTInterpolation\r\n1\r\n"
              "QLTTest\r\n");
    // e1: two days inserted and filled from 2 March; e2 needs none.
    const std::vector<std::string> rows = DataRows();
    ASSERT_EQ(rows.size(), 2u);
    // Two of five rows are inserted: 0,4. After the two counts come the longest runs of equal
    // values: f1 is 1, 1, 1, 1, 2 and gives 4, f2 is 2 throughout and gives 5.
    EXPECT_EQ(rows[0], folder + "/e1.csv\t0,400000\t5\t01.03.2020\t05.03.2020\t5\t5\t4\t5\t4\t4\t4\t4");
    EXPECT_EQ(rows[1], folder + "/e2.csv\t0,000000\t2\t30.12.2019\t31.12.2019\t2\t2\t1\t1\t1\t1\t1\t1");
}

TEST_F(QltTest, ScaleScoresAgreeWithRowMeansAndSums)
{
    const std::vector<CalendarDate> dates = {Date(1, 3, 2020), Date(2, 3, 2020), Date(3, 3, 2020)};
    // The reference lists the items by row, the sheet takes them by column, so each row is dealt
    // out over the 30 columns.
    std::vector<Series> items(30);
    for (int r = 1; r <= 3; ++r) {
        const Series row = Ref("isr_items" + std::to_string(r));
        for (int k = 0; k < 30; ++k)
            items[k].push_back(row[k]);
    }
    FillSheet(QltColumns({0, 0, 0}, dates, items));
    EXPECT_EQ(RunScript("QLTISR\r\n"), kStart + kEnd);
    const char* names[] = {"D(Depression)", "A(Angst)", "Z(Zwangssyndrom)", "S(Somatoformes Syndrom)",
                           "E(Essstörung)", "Z(Zusatzsskala)", "T(Total)"};
    std::string row = "blatt\t01.03.2020\t03.03.2020";
    std::string last;
    for (int j = 1; j <= 7; ++j) {
        const Series expected = Ref("isr_score" + std::to_string(j));
        // The seven scores stand in columns 7 to 13, before the items, which moves item 1 from
        // column 7 to column 14.
        const Series actual = Column(6 + j);
        ASSERT_EQ(actual.size(), 3u) << j;
        for (int r = 0; r < 3; ++r) {
            if (expected[r] == M)
                EXPECT_EQ(actual[r], M) << j;
            else
                EXPECT_NEAR(actual[r], expected[r], 1e-12) << j;
        }
        EXPECT_EQ(Name(6 + j), names[j - 1]);
        char cell[40];
        std::snprintf(cell, sizeof cell, "\t%0.6lf", expected[0]);
        row += cell;
        std::snprintf(cell, sizeof cell, "\t%0.6lf", expected[2]);
        // The report gives all seven scores of the first day and then all seven of the last, so
        // the last day's cells are gathered apart and joined on after the loop.
        last += cell;
    }
    EXPECT_EQ(Name(14), "rec(item1)");
    EXPECT_EQ(Column(14), (Series{1, 1, 5}));
    row += last;
    ToDecimalComma(row);
    ASSERT_EQ(DataRows().size(), 1u);
    EXPECT_EQ(DataRows()[0], row);

    // DASS-21 on its own sheet, the first row flagged: the warning, and the row.
    Store().Clear();
    std::vector<Series> dass(21);
    for (int r = 1; r <= 3; ++r) {
        const Series values = Ref("dass_items" + std::to_string(r));
        for (int k = 0; k < 21; ++k)
            dass[k].push_back(values[k]);
    }
    FillSheet(QltColumns({1, 0, 0}, dates, dass));
    platform::harness::ScriptedAsker asker;
    asker.AnswerButton(platform::IDOK);
    EXPECT_EQ(RunScript("QLTDASS21\r\n"), kStart + "Fehler: Interpolation am Anfang oder am Ende: blatt\r\n" + kEnd);
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(Column(7), Ref("dass_D"));
    EXPECT_EQ(Column(8), Stored(Ref("dass_A")));
    EXPECT_EQ(Column(9), Ref("dass_S"));
    EXPECT_EQ(Name(7) + Name(8) + Name(9), "D(Depression)A(Angst)S(Stress)");
    // Scores cut to integers: the last depression score 7.5 shows as 7; the
    // last anxiety score is the last valid one.
    ASSERT_EQ(DataRows().size(), 2u);
    // Index 1, because clearing the sheet leaves the report alone and the QLTISR row is still its
    // first.
    EXPECT_EQ(DataRows()[1], "blatt\t01.03.2020\t03.03.2020\t14\t14\t14\t7\t10\t7");
}

TEST_F(QltTest, ScoresNeedRoomForTheirColumnsFirst)
{
    std::vector<Series> items(30, Series{1, 2});
    FillSheet(QltColumns({0, 0}, {Date(1, 3, 2020), Date(2, 3, 2020)}, items));
    // The sheet starts with 6 + 30 = 36 columns and is filled up to 9,993. Seven scores would make
    // exactly 10,000, which is already refused; below, 9,997 plus three reaches the same total.
    for (long c = 37; c <= 9993; ++c)
        Store().AddColumn(Series{1}, "filler", 0);
    ASSERT_EQ(Store().GetNumColumns(), 9993);
    EXPECT_EQ(RunScript("QLTISR\r\n"), kStart + "Too many columns. Sorry.\r\n" + kEnd);
    // Nothing recoded, nothing inserted.
    EXPECT_EQ(Name(7), "v7");
    EXPECT_EQ(Column(7), (Series{1, 2}));
    EXPECT_EQ(Store().GetNumColumns(), 9993);
    // DASS-21 needs three.
    for (long c = 9994; c <= 9997; ++c)
        Store().AddColumn(Series{1}, "filler", 0);
    EXPECT_EQ(RunScript("QLTDASS21\r\n"), kStart + "Too many columns. Sorry.\r\n" + kEnd);
    EXPECT_EQ(Name(7), "v7");
    EXPECT_EQ(Store().GetNumColumns(), 9997);
}

TEST_F(QltTest, OutcomeMissingAndFactorThreeRows)
{
    // The first factor covers all 14 days, the other four stop after day 5, so one sheet tests
    // both the full calculation and the case with too few values.
    std::vector<Series> factors = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}};
    for (int k = 0; k < 4; ++k)
        factors.push_back({1, 2, 3, 4, 5});
    Series flags(14, 0.0);
    std::vector<CalendarDate> dates;
    for (int d = 1; d <= 14; ++d)
        dates.push_back(Date(d, 3, 2020));
    FillSheet(QltColumns(flags, dates, factors));
    EXPECT_EQ(RunScript("QLTTherapieerfolg\r\nQLTTest_Missing\r\n"), kStart + kEnd);
    const Series o = Ref("outcome");
    char group[200];
    std::snprintf(group, sizeof group, "\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf\t%0.6lf", o[0], o[1], o[2],
                  o[3], o[4], o[5], o[6]);
    std::string expected = std::string("blatt") + group;
    ToDecimalComma(expected);
    // Days 1 to 7 average 4 and days 8 to 14 average 11, hence 4 - 11 = -7 in the third cell. The
    // literal pins the values taken from R.
    EXPECT_EQ(expected, "blatt\t4,000000\t11,000000\t-7,000000\t11,000000\t4,000000\t7,000000\t0,000000");
    // Under seven values: seven empty cells per factor.
    for (int k = 0; k < 4; ++k)
        expected += "\t\t\t\t\t\t\t";
    const std::vector<std::string> rows = DataRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], expected);
    // 0 belongs to the factor filled to the last day, -1 to each of the four that end early.
    EXPECT_EQ(rows[1], "blatt\t0\t-1\t-1\t-1\t-1");

    // Factor 3 of the five-factor layout: item 34 reversed on a copy.
    Store().Clear();
    std::vector<Series> wide(35, Series{0});
    // Column numbers count from 1, the vector from 0. All other columns are 0, so a wrong column
    // drawn into the factor would lower the score.
    for (int c : {29, 30, 32, 35})
        wide[c - 1] = {5};
    wide[33] = {1};
    FillSheet(wide);
    EXPECT_EQ(RunScript("QLTFac3\r\n"), kStart + kEnd);
    EXPECT_EQ(Name(9), "fac3(*)");
    // With item 34 turned from 1 to 5 all five items are 5 and so is their mean; unreversed it
    // would be 21 / 5 = 4.2.
    EXPECT_EQ(Column(9), (Series{5}));
    // Column 34 keeps both its value and its place, so the score was written over column 9 and not
    // inserted before it.
    EXPECT_EQ(Column(34), (Series{1}));
}

}  // namespace
}  // namespace shelltest
