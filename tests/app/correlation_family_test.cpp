// The correlation family from its menu commands through the selection
// dialog: pair order, r, N and p against R (cor, pt, rank), the two-list
// tables, lagged correlations, congruence, mutual information, NMSE,
// autocorrelation and the time lag.

#include <new>

#include "builtin_fixture.h"
#include "complexity/Mutualshort.h"
#include "numeric/distributions.h"
#include "numeric/TFort.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "numeric/stopped_run_note.h"
#include "numeric/kernels_rank_pairs.h"
#include "support/progress_watch.h"

namespace {

class CorrelationTest : public BuiltinTest {
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        Put(1, "A", ref["columnA"]);
        Put(2, "B", ref["columnB"]);
        Put(3, "C", ref["columnC"]);
        Put(4, "D", ref["columnD"]);
        Put(5, "F", ref["columnF"]);
    }

    void ExpectPair(const std::vector<std::string>& row, const Series& r)
    {
        ASSERT_EQ(row.size(), 5u);
        ExpectCell(row[1], r[0]);
        EXPECT_EQ(row[2], Printf("%.0f", r[1]));
        EXPECT_NEAR(Number(row[3]), r[2], 1e-6);
        EXPECT_NEAR(Number(row[4]), 2 * r[2], 1e-6);
    }

    // Columns 6..15, L6..L15: 45 pairs long enough to show the progress.
    void PutLongColumns()
    {
        for (long c = 6; c <= 15; ++c) {
            Series x(120000);
            for (std::size_t i = 0; i < x.size(); ++i)
                x[i] = std::sin(0.001 * static_cast<double>(i) * static_cast<double>(c)) + static_cast<double>(i % 7);
            Put(c, "L" + std::to_string(c), x);
        }
    }

    std::string ColumnName(long c) { return store.GetColumnName(c) ? store.GetColumnName(c) : ""; }
    long FindColumn(const std::string& name)
    {
        for (long c = 1; c <= store.GetNumColumns(); ++c)
            if (ColumnName(c) == name)
                return c;
        return 0;
    }
};

TEST_F(CorrelationTest, AllPairsInColumnOrderMatchR)
{
    struct Case {
        int command;
        const char* caption;
        const char* heading;
        const char* prefix;
    };
    for (const Case& c : {Case{11271, "Correlation", "Bivariate Correlation", "pearson"},
                          Case{11431, "Rank Correlation", "Bivariate Rank-Correlation", "rank"}}) {
        const std::size_t before = report.Text().size();
        Open(c.command);
        EXPECT_EQ(dialog->GetWindowText(), c.caption);
        EXPECT_FALSE(platform::harness::IsControlEnabled(*dialog, Auswahl::kLeftList));
        Pick(Auswahl::kRightList, {3, 1, 2});
        Start();
        EXPECT_NE(report.Text().find(c.heading, before), std::string::npos);
        const Rows rows = TableRows(before);
        ASSERT_EQ(rows.size(), 4u) << c.caption;
        EXPECT_EQ(rows[0], (std::vector<std::string>{"Correlations", "r", "N", "p-1-tailed", "p-2-tailed"}));
        EXPECT_EQ(rows[1][0], "A - B");
        EXPECT_EQ(rows[2][0], "A - C");
        EXPECT_EQ(rows[3][0], "B - C");
        ExpectPair(rows[1], ref[std::string(c.prefix) + "AB"]);
        ExpectPair(rows[2], ref[std::string(c.prefix) + "AC"]);
        ExpectPair(rows[3], ref[std::string(c.prefix) + "BC"]);
        EXPECT_EQ(store.CountMarkedColumns(), 0);
    }
}

TEST_F(CorrelationTest, IdenticalAndConstantColumns)
{
    Put(6, "B2", ref["columnB"]);
    Put(7, "K", Series(24, 3.0));
    Open(11271);
    Pick(Auswahl::kRightList, {2, 6, 7});
    Start();
    const Rows rows = TableRows();
    EXPECT_EQ(Row(rows, "B - B2"), (std::vector<std::string>{"B - B2", "1.000000", "24", "0.000000", "0.000000"}));
    // A zero SD: the r and p cells stay empty, N is written.
    EXPECT_EQ(Row(rows, "B - K"), (std::vector<std::string>{"B - K", " ", "24", "", ""}));
}

// A p value is never negative: with a strong rank correlation the t
// distribution's series may round its CDF a hair above 1, and 1 minus it
// printed "-0.000000". Ranks 1..34 against the same ranks with 1 and 13
// swapped: Spearman's rho = 1 - 6 * 2 * 12^2 / (34 (34^2 - 1)).
TEST_F(CorrelationTest, StrongRankCorrelationPrintsNoNegativeP)
{
    Series x(34), y(34);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = y[i] = static_cast<double>(i + 1);
    std::swap(y[0], y[12]);
    Put(6, "X", x);
    Put(7, "Y", y);
    Open(11431);
    Pick(Auswahl::kRightList, {6, 7});
    Start();
    EXPECT_EQ(Row(TableRows(), "X - Y"),
              (std::vector<std::string>{"X - Y", Printf("%lf", 1 - 6.0 * 2 * 144 / (34 * (34 * 34 - 1))), "34",
                                        "0.000000", "0.000000"}));
}

TEST_F(CorrelationTest, CorrelationWithTwoListsAndRanks)
{
    Open(11402);
    EXPECT_EQ(dialog->GetWindowText(), "Correlation ... with ...");
    EXPECT_TRUE(platform::harness::IsControlEnabled(*dialog, Auswahl::kLeftList));
    Pick(Auswahl::kRightList, {3, 4});
    Pick(Auswahl::kLeftList, {2});
    Start();
    EXPECT_EQ(selection.Lists[0], 2);
    EXPECT_EQ(selection.Lists[1], 3);
    EXPECT_EQ(selection.Lists[2], -1);
    EXPECT_EQ(selection.Lists[3], 1);
    EXPECT_EQ(selection.Lists[4], -1);
    EXPECT_EQ(work.gMainListA, (Series{3, 4}));
    EXPECT_EQ(work.gMainListB, (Series{2}));
    Rows rows = TableRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "B with");
    ExpectPair(Row(rows, "C"), ref["pearsonBC"]);
    ExpectPair(Row(rows, "D"), ref["pearsonBD"]);

    const std::size_t before = report.Text().size();
    Open(11427);
    Pick(Auswahl::kRightList, {4});
    Pick(Auswahl::kLeftList, {2});
    Start();
    rows = TableRows(before);
    ExpectCell(Row(rows, "D")[1], ref["spearmanBD"][0]);

    // With the user missing value 3 the pair where D is 3 is left out before
    // ranking; a rank of 3 is a rank, not the missing value.
    const std::size_t second = report.Text().size();
    Open(11427);
    ASSERT_TRUE(platform::harness::ClickControl(*dialog, Auswahl::kMissingBox));
    ASSERT_TRUE(platform::harness::TypeText(*dialog, Auswahl::kMissingEdit, "3"));
    Pick(Auswahl::kRightList, {4});
    Pick(Auswahl::kLeftList, {2});
    Start();
    rows = TableRows(second);
    ExpectPair(Row(rows, "D"), ref["spearmanBDwithout3"]);
}

// A rank-correlation run ranks each column once where a pair's complete
// rows are that column's values and every other pair by itself: its cells
// are those of ranking each pair alone, digit for digit. The columns have
// ties, a gap, a user missing value and a shorter length.
TEST_F(CorrelationTest, RankTablesAreThoseOfRankingEachPairAlone)
{
    std::vector<Series> columns(5);
    for (int i = 0; i < 300; ++i) {
        columns[0].push_back(std::floor(8 * std::sin(0.37 * i)));
        columns[1].push_back(std::floor(6 * std::cos(0.11 * i) + (i % 7)));
        columns[2].push_back(i == 40 ? kMissingValue : (i * 7919) % 101);
        columns[3].push_back(i % 50 == 3 ? 3 : std::sin(0.05 * i));
        if (i < 250)
            columns[4].push_back((i * 31) % 17);
    }
    for (long c = 0; c < 5; ++c)
        Put(6 + c, "R" + std::to_string(c), columns[static_cast<std::size_t>(c)]);
    auto cells = [&](long a, long b, bool missingDefined) {
        Series x = columns[static_cast<std::size_t>(a - 6)], y = columns[static_cast<std::size_t>(b - 6)];
        RankCompletePairs(x, y, missingDefined ? 1 : 0, 3);
        const StatRecord s = DescriptiveStatisticsKernels::Regress(x, y, -1, -1, 0, 0.0, 0, 0);
        const double p = CorrelationPValue(s.r, s.n);
        return std::vector<std::string>{Printf("%lf", s.r), Printf("%.0f", s.n), Printf("%f", p), Printf("%f", 2 * p)};
    };
    auto tail = [](const std::vector<std::string>& row) {
        return std::vector<std::string>(row.begin() + 1, row.end());
    };
    for (bool missingDefined : {false, true}) {
        std::size_t before = report.Text().size();
        Open(11431);
        if (missingDefined) {
            ASSERT_TRUE(platform::harness::ClickControl(*dialog, Auswahl::kMissingBox));
            ASSERT_TRUE(platform::harness::TypeText(*dialog, Auswahl::kMissingEdit, "3"));
        }
        Pick(Auswahl::kRightList, {6, 7, 8, 9, 10});
        Start();
        Rows rows = TableRows(before);
        ASSERT_EQ(rows.size(), 11u);
        for (long a = 6; a <= 10; ++a)
            for (long b = a + 1; b <= 10; ++b) {
                const std::string key = "R" + std::to_string(a - 6) + " - R" + std::to_string(b - 6);
                EXPECT_EQ(tail(Row(rows, key)), cells(a, b, missingDefined)) << key << " " << missingDefined;
            }

        before = report.Text().size();
        Open(11427);
        if (missingDefined) {
            ASSERT_TRUE(platform::harness::ClickControl(*dialog, Auswahl::kMissingBox));
            ASSERT_TRUE(platform::harness::TypeText(*dialog, Auswahl::kMissingEdit, "3"));
        }
        Pick(Auswahl::kRightList, {6, 8, 10});
        Pick(Auswahl::kLeftList, {7, 9});
        Start();
        rows = TableRows(before);
        ASSERT_EQ(rows.size(), 8u);
        for (long a : {7, 9})
            for (std::size_t r = 0; r < 3; ++r) {
                const long b = 6 + 2 * static_cast<long>(r);
                const std::size_t at = (a == 7 ? 1 : 5) + r;
                EXPECT_EQ(rows[at][0], "R" + std::to_string(b - 6));
                EXPECT_EQ(tail(rows[at]), cells(a, b, missingDefined)) << a << " with " << b;
            }
    }
}

// The correlation tables of columns read once and correlated in blocks
// print, cell for cell, what one Regress over each pair's columns as read
// prints: over two row blocks and a part, with gaps, gaps in runs, a user
// missing value, a shorter column, a level far from 0, a column constant
// over the rows where another has values, and a constant column.
TEST_F(CorrelationTest, TablesAreThoseOfRegressingEachPairAlone)
{
    const int rowsLong = 2500;
    std::vector<Series> columns(7);
    for (int i = 0; i < rowsLong; ++i) {
        const double t = static_cast<double>(i);
        const bool gap = i % 37 == 5;
        columns[0].push_back(gap ? kMissingValue : std::sin(0.013 * t) + 0.3 * std::cos(0.7 * t));
        columns[1].push_back(i % 41 == 0 ? 3 : 0.002 * t + std::sin(0.05 * t));
        columns[2].push_back(1e7 + 1e-3 * std::sin(0.031 * t) + 1e-4 * (i % 9));
        if (i < 2100)
            columns[3].push_back((i / 200) % 5 == 2 ? kMissingValue : std::floor(8 * std::cos(0.021 * t)));
        columns[4].push_back(gap ? 7 : 5);
        columns[5].push_back(4.25);
        columns[6].push_back((i * 7919) % 13);
    }
    for (long c = 0; c < 7; ++c)
        Put(6 + c, "P" + std::to_string(c), columns[static_cast<std::size_t>(c)]);
    // The cells of the pair as one Regress over the columns as read gives them.
    auto cells = [&](long a, long b, bool missingDefined, const char* emptyP) {
        Series x, y;
        store.GetColumn(x, a, 1, 1, -1, 0);
        store.GetColumn(y, b, 1, 1, -1, 0);
        const StatRecord s = DescriptiveStatisticsKernels::Regress(x, y, -1, -1, missingDefined ? 1 : 0, 3, 0, 0);
        if (s.r == kNotComputedCorrelation)
            return std::vector<std::string>{" ", Printf("%.0f", s.n), emptyP, emptyP};
        const double p = CorrelationPValue(s.r, s.n);
        return std::vector<std::string>{Printf("%lf", s.r), Printf("%.0f", s.n), Printf("%f", p), Printf("%f", 2 * p)};
    };
    auto tail = [](const std::vector<std::string>& row) {
        return std::vector<std::string>(row.begin() + 1, row.end());
    };
    auto start = [&](int command, bool missingDefined) {
        Open(command);
        if (missingDefined) {
            ASSERT_TRUE(platform::harness::ClickControl(*dialog, Auswahl::kMissingBox));
            ASSERT_TRUE(platform::harness::TypeText(*dialog, Auswahl::kMissingEdit, "3"));
        }
    };
    for (bool missingDefined : {false, true}) {
        std::size_t before = report.Text().size();
        start(11271, missingDefined);
        Pick(Auswahl::kRightList, {6, 7, 8, 9, 10, 11, 12});
        Start();
        Rows rows = TableRows(before);
        ASSERT_EQ(rows.size(), 22u);
        for (long a = 6; a <= 12; ++a)
            for (long b = a + 1; b <= 12; ++b) {
                const std::string key = "P" + std::to_string(a - 6) + " - P" + std::to_string(b - 6);
                EXPECT_EQ(tail(Row(rows, key)), cells(a, b, missingDefined, "")) << key << " " << missingDefined;
            }
        EXPECT_EQ(Row(rows, "P0 - P4")[1], " ");  // no spread over the rows where P0 has values
        EXPECT_EQ(Row(rows, "P0 - P5")[1], " ");

        before = report.Text().size();
        start(11402, missingDefined);
        Pick(Auswahl::kRightList, {6, 8, 9, 10, 12});
        Pick(Auswahl::kLeftList, {7, 11});
        Start();
        rows = TableRows(before);
        ASSERT_EQ(rows.size(), 12u);
        for (long a : {7, 11})
            for (std::size_t r = 0; r < 5; ++r) {
                const long b = std::vector<long>{6, 8, 9, 10, 12}[r];
                const std::size_t at = (a == 7 ? 1 : 7) + r;
                EXPECT_EQ(rows[at][0], "P" + std::to_string(b - 6));
                EXPECT_EQ(tail(rows[at]), cells(a, b, missingDefined, " ")) << a << " with " << b;
            }
    }
}

// An allocation that fails while the run computes (here thrown where its
// bar moves) ends the run, never the program: it says "Not enough memory.
// Sorry.", adds no column, and the same run goes through afterwards.
TEST_F(CorrelationTest, AnAllocationThatFailsEndsTheRunNotTheProgram)
{
    PutLongColumns();
    const long columns = store.GetNumColumns();
    KernelProgress::SetMoveObserver([](KernelProgress& progress, int percent) {
        if (percent >= 20 && progress.Dialog())
            throw std::bad_alloc();
    });
    {
        platform::harness::ScriptedAsker asker;
        Open(11271);
        Pick(Auswahl::kRightList, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
        Start();
        KernelProgress::SetMoveObserver(nullptr);
        std::vector<std::string> asked;
        for (const platform::Question& q : asker.Asked())
            asked.push_back(q.text);
        EXPECT_EQ(asked, std::vector<std::string>{"Not enough memory. Sorry."});
    }
    KernelProgress::SetMoveObserver(nullptr);
    EXPECT_EQ(store.GetNumColumns(), columns);
    const std::size_t before = report.Text().size();
    Open(11271);
    Pick(Auswahl::kRightList, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    Start();
    EXPECT_EQ(TableRows(before).size(), 46u);
}

// Stop part way through a long run keeps the rows of the pairs done, closes
// the table and says how many pairs were done.
TEST_F(CorrelationTest, StopKeepsThePairsDone)
{
    PutLongColumns();
    KernelProgress::SetMoveObserver([](KernelProgress& progress, int percent) {
        if (percent >= 40 && progress.Dialog() && !progress.StopPressed())
            platform::harness::ClickControl(*progress.Dialog(), KernelProgress::kStopId);
    });
    const std::size_t before = report.Text().size();
    Open(11271);
    Pick(Auswahl::kRightList, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    Start();
    KernelProgress::SetMoveObserver(nullptr);
    gStopRequested = 0;
    const Rows rows = TableRows(before);
    ASSERT_GE(rows.size(), 2u);
    const std::size_t done = rows.size() - 1;
    EXPECT_LT(done, 45u);
    std::vector<std::string> pairs;
    for (long a = 6; a <= 15; ++a)
        for (long b = a + 1; b <= 15; ++b)
            pairs.push_back("L" + std::to_string(a) + " - L" + std::to_string(b));
    for (std::size_t i = 0; i < done; ++i)
        EXPECT_EQ(rows[i + 1][0], pairs[i]);
    EXPECT_NE(report.Text().find(StoppedRunText(static_cast<long long>(done), 45, "pairs"), before), std::string::npos)
        << report.Text().substr(before);
}

// A Stop during the last pair's mutual information (sorts of a million
// values each) reaches the kernel between its sorts: the pair is cut short
// and not written, and the note counts the pairs done.
TEST_F(CorrelationTest, StopInThePairsMutualInformationEndsItThere)
{
    for (long c = 6; c <= 8; ++c) {
        Series x(1000000);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<double>((i * (c + 7919)) % 1009);
        Put(c, "M" + std::to_string(c), x);
    }
    const std::size_t before = report.Text().size();
    {
        ProgressWatch watch;
        watch.PostStopAt(66);  // the bar as the third pair starts
        Open(11344);
        Pick(Auswahl::kRightList, {6, 7, 8});
        Start();
        EXPECT_EQ(watch.Seen().made, 1);
    }
    const std::string added = report.Text().substr(before);
    EXPECT_NE(added.find("X(M6) - Y(M8)"), std::string::npos) << added;
    EXPECT_EQ(added.find("X(M7) - Y(M8)"), std::string::npos) << added;
    EXPECT_NE(added.find(StoppedRunText(2, 3, "pairs")), std::string::npos) << added;
}

// Stopped before its first pair, the run writes no table; its note starts
// the run's own section instead of standing in the analysis's before.
TEST_F(CorrelationTest, StopBeforeTheFirstPairNotesItUnderTheRunsHeading)
{
    PutLongColumns();
    report.Heading("Kaplan-Meier");
    report.AppendText("survival table\r\n");
    const std::size_t before = report.Text().size();
    {
        ProgressWatch watch(true);
        Open(11271);
        Pick(Auswahl::kRightList, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
        Start();
        EXPECT_EQ(watch.Seen().made, 1);
    }
    const std::string added = report.Text().substr(before);
    const std::size_t note = added.find(StoppedRunText(0, 45, "pairs"));
    ASSERT_NE(note, std::string::npos) << added;
    const std::size_t heading = added.find("<h1>Bivariate Correlation</h1>");
    EXPECT_LT(heading, note) << added;
    EXPECT_EQ(added.find("<table"), std::string::npos) << added;
}

TEST_F(CorrelationTest, CrossLinkedCorrelation)
{
    Open(11273);
    EXPECT_EQ(dialog->GetWindowText(), "Cross Linked Correlation");
    EXPECT_EQ(platform::harness::ControlText(*dialog, Auswahl::kCategorizeBox), "Set max time-lag");
    EXPECT_EQ(platform::harness::ControlText(*dialog, Auswahl::kOptionIds[0]), "x(t+)y");
    EXPECT_FALSE(platform::harness::IsControlEnabled(*dialog, Auswahl::kStandard));
    EXPECT_FALSE(platform::harness::IsControlEnabled(*dialog, Auswahl::kOptionIds[2]));
    Pick(Auswahl::kRightList, {4});
    Pick(Auswahl::kLeftList, {2});
    Start();
    const long xy = FindColumn("B(t+)-D"), yx = FindColumn("B-D(t+)");
    ASSERT_GT(xy, 0);
    ASSERT_GT(yx, 0);
    Series lags;
    store.GetColumn(lags, xy, 1, 1, -1, 0);
    ASSERT_EQ(lags.size(), 7u);
    ExpectCell(Printf("%lf", lags[0]), ref["pearsonBD"][0]);
    const std::string& text = report.Text();
    EXPECT_NE(text.find("B vs. D (X vs. Y): " + Printf("%lf ", ref["pearsonBD"][0]) + "(N = 24 - p-1-tailed = "),
              std::string::npos);
    EXPECT_NE(text.find("[B(t+TAU="), std::string::npos);
    EXPECT_EQ(text.find("TAU=0"), std::string::npos);

    // Without "x-y(t+)": no second column and no lines of that direction.
    const long columns = store.GetNumColumns();
    const std::size_t before = text.size();
    ASSERT_TRUE(platform::harness::ClickControl(*dialog, Auswahl::kOptionIds[1]));
    Start();
    EXPECT_EQ(store.GetNumColumns(), columns + 1);
    EXPECT_EQ(report.Text().find("vs. D(t+TAU=", before), std::string::npos);
    EXPECT_NE(report.Text().find("(X vs. Y)", before), std::string::npos);
}

TEST_F(CorrelationTest, CongruenceMutualInformationAndNmse)
{
    Open(11362);
    Pick(Auswahl::kRightList, {2, 4});
    Start();
    ExpectCell(Row(TableRows(), "B - D")[1], ref["congruenceBD"][0]);

    std::size_t before = report.Text().size();
    Open(11344);
    Pick(Auswahl::kRightList, {1, 5});
    Start();
    Rows rows = TableRows(before);
    const Series& mi = ref["mutualAF"];  // N, H(A), H(F), MI
    EXPECT_EQ(Row(rows, "N")[1], "23");
    ExpectCell(Row(rows, "Shannon (A)")[1], mi[1]);
    ExpectCell(Row(rows, "Shannon (F)")[1], mi[2]);
    ExpectCell(Row(rows, "Mutual Information")[1], mi[3]);
    ExpectCell(Row(rows, "H(Y|X)")[1], mi[2] - mi[3]);
    EXPECT_EQ(Row(rows, "Information of A explained by F")[1], Printf("%.3lf%%", mi[3] / mi[2] * 100));

    // Reference on the right: column 4 is the reference, column 2 the prediction.
    before = report.Text().size();
    Put(7, "K", Series(24, 2.0));
    Open(11312);
    Pick(Auswahl::kRightList, {2, 4});
    Start();
    rows = TableRows(before);
    ExpectCell(Row(rows, "D (original) - B")[1], [&] {
        const Series &b = ref["columnB"], &d = ref["columnD"];
        double mean = 0, num = 0, den = 0;
        for (double v : d)
            mean += v / d.size();
        for (std::size_t i = 0; i < d.size(); ++i) {
            num += (d[i] - b[i]) * (d[i] - b[i]);
            den += (d[i] - mean) * (d[i] - mean);
        }
        return num / den;
    }());
    before = report.Text().size();
    Open(11310);
    Pick(Auswahl::kRightList, {2, 4, 7});
    Start();
    rows = TableRows(before);
    ExpectCell(Row(rows, "B (original) - D")[1], ref["nmseBD"][0]);
    EXPECT_EQ(Row(rows, "B (original) - K")[1], Printf("%lf", [&] {
                  double n = 0, d = 0, mean = 18.716666666666667;
                  for (double v : ref["columnB"]) {
                      n += (v - 2) * (v - 2);
                      d += (v - mean) * (v - mean);
                  }
                  return n / d;
              }()));
    int nmseColumns = 0;
    for (long c = 1; c <= store.GetNumColumns(); ++c)
        nmseColumns += ColumnName(c) == "NMSE";
    EXPECT_EQ(nmseColumns, 3);

    // A reference without spread is not computable.
    before = report.Text().size();
    Open(11312);
    Pick(Auswahl::kRightList, {2, 7});
    Start();
    EXPECT_EQ(Row(TableRows(before), "K (original) - B")[1], "not computable");
}

// B (original) and D times 2^k at the ends of the doubles: the NMSE is the
// ratio of the unscaled data, while every per-point term (b - d)² 2^2k lies
// beyond the doubles (above the largest, or below the smallest subnormal).
// No column can hold them, and the report says so.
TEST_F(CorrelationTest, NmseTermsAtTheEndsOfTheDoubles)
{
    for (int k : {-600, -1020, 600, 1000}) {
        Series o = ref["columnB"], p = ref["columnD"];
        for (double& v : o)
            v = std::ldexp(v, k);
        for (double& v : p)
            v = std::ldexp(v, k);
        Put(6, "O", o);
        Put(7, "P", p);
        const long columns = store.GetNumColumns();
        const std::size_t before = report.Text().size();
        Open(11310);
        Pick(Auswahl::kRightList, {6, 7});
        Start();
        ExpectCell(Row(TableRows(before), "O (original) - P")[1], ref["nmseBD"][0]);
        EXPECT_NE(report.Text().find("No column NMSE for P: its per-point terms are too large or too small to be "
                                     "stored.",
                                     before),
                  std::string::npos)
            << k;
        EXPECT_EQ(store.GetNumColumns(), columns) << k;
    }
}

TEST_F(CorrelationTest, AutocorrelationAndTimeLag)
{
    Put(6, "S7", {1, 2, 3, 4, 5, 6, 7});
    Mark({2, 6});
    {
        platform::harness::ScriptedAsker asker;
        ASSERT_TRUE(commands->Run(11164));
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text, "Invalid setting: marked column S7 (at least 8 values). Sorry.");
    }
    const long ac = FindColumn("AC(B)");
    ASSERT_GT(ac, 0);
    EXPECT_EQ(FindColumn("AC(S7)"), 0);  // L = 3 is too short
    Series values;
    store.GetColumn(values, ac, 1, 1, -1, 0);
    ExpectSeries(values, ref["autocorrelationB"], 1e-9);

    Series wave(300);
    for (std::size_t i = 0; i < wave.size(); ++i)
        wave[i] = std::sin(2 * M_PI * i / 40.0) + 0.3 * std::sin(2 * M_PI * i / 7.3);
    Series gappy = wave;
    gappy[17] = kMissingValue;
    Put(8, "W", wave);
    Put(9, "G", gappy);
    Mark({8, 9});
    ASSERT_TRUE(commands->Run(11191));
    Series filled = gappy;
    filled[17] = filled[16];
    const int tauW = Mutualshort().Estimate(wave, 100, nullptr, nullptr, 0);
    const int tauG = Mutualshort().Estimate(filled, 100, nullptr, nullptr, 0);
    const std::string& text = report.Text();
    EXPECT_NE(text.find(Printf("Tau(W) = %i<br>", tauW)), std::string::npos) << text;
    EXPECT_NE(text.find(Printf("Tau(G) = %i<br>", tauG)), std::string::npos);
    const std::size_t warning = text.find("Missing data was recoded with last valid data point.");
    EXPECT_GT(warning, text.find("Tau(W)"));
    EXPECT_LT(warning, text.find("Tau(G)"));

    bool dialogAsked = false;
    commands->openTimeLagDialog = [&dialogAsked] { dialogAsked = true; };
    Mark({});
    ASSERT_TRUE(commands->Run(11191));
    EXPECT_TRUE(dialogAsked);
}

}  // namespace
