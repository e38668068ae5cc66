// The Cox regression, Kaplan-Meier and case matching dialogs run from their
// commands, headless, against the R fixtures of data/survival_reference.txt.

#include "tests/stats/dialog_fixture.h"

#include "numeric/missing_value.h"
#include "platform/list_box.h"
#include "stats/CoxRegressdialog.h"
#include "stats/KaplanDialog.h"
#include "stats/Matching.h"
#include "stats/report_text.h"
#include "tests/stats/survival_reference.h"

namespace {

// Fixture that drives dialogs opened by command. Open sets current, which PickIn, Press and TypeIn
// act on, and Start marks where the new report text begins, so that NewText and the returned rows
// leave out earlier runs.
class SurvivalDialogs : public StatsDialogTest {
protected:
    // Closes the dialogs a test left open before the base class takes the windows down. The loop
    // reads the stored pointers, so a test whose dialog has closed itself must clear opened first,
    // or this would touch a deleted object.
    void TearDown() override
    {
        for (platform::Dialog* d : opened)
            if (d && d->IsCreated())
                d->CloseWindow();
        StatsDialogTest::TearDown();
    }

    // Opens a dialog through its command; it is the newest of its class
    // among the children of the sheet (or of the main window).
    template <class D>
    D& Open(int command)
    {
        // The matching command has no menu item.
        EXPECT_TRUE(command == 11275 ? frame->SendCommand(command) : frame->ChooseMenuItem(command)) << command;
        platform::harness::ProcessEvents();
        D* found = Newest<D>();
        // The function returns a reference and has no value to give back without a dialog, so it
        // throws, which ends the test instead of letting it go on with a stale current.
        if (!found)
            throw std::runtime_error("no dialog for " + std::to_string(command));
        current = found;
        opened.push_back(found);
        return *found;
    }
    // The newest open dialog of class D, or null once it closed (a closed
    // dialog deletes itself, so the test may not ask the old pointer).
    template <class D>
    D* Newest()
    {
        D* found = nullptr;
        // The last match wins, and the sheet is searched before the main window, so a match among
        // the main window's children takes precedence over one in the sheet.
        for (platform::Window* parent : {static_cast<platform::Window*>(main->Sheet()), static_cast<platform::Window*>(main)})
            for (platform::Window* w : parent->Children())
                if (auto* d = dynamic_cast<D*>(w))
                    found = d;
        return found;
    }
    void PickIn(int list, long column, unsigned modifiers = 0)
    {
        // Callers give sheet columns counted from 1, while list items count from 0: column 3 is
        // item 2. A failed ASSERT leaves just this helper, and the calling test goes on.
        ASSERT_TRUE(platform::harness::PickListItem(*current, list, static_cast<int>(column - 1), modifiers));
    }
    void Press(int id)
    {
        ASSERT_TRUE(platform::harness::ClickControl(*current, id)) << id;
        platform::harness::ProcessEvents();
    }
    void TypeIn(int id, const std::string& text) { ASSERT_TRUE(platform::harness::TypeText(*current, id, text)) << id; }
    Rows Start(int button)
    {
        // The length must be taken before the button is pressed; taken afterwards it would skip
        // the very text the run has written.
        reportStart = main->Report()->Text().size();
        Press(button);
        return TableRows(reportStart);
    }
    std::string NewText() const { return main->Report()->Text().substr(reportStart); }

    // The Cox fixture as sheet columns: time, status, x1, x2, x3, g.
    void PutCoxData()
    {
        // The tests pick by these positions: time is column 1, status column 2 and the predictors
        // columns 3 to 6.
        Put(1, S("cox.time"), "time");
        Put(2, S("cox.status"), "status");
        Put(3, S("cox.x1"), "x1");
        Put(4, S("cox.x2"), "x2");
        Put(5, S("cox.x3"), "x3");
        Put(6, S("cox.g"), "g");
    }
    Series Column(long c)
    {
        Series v;
        Store().GetColumn(v, c, 1, 0, -1, 0);
        return v;
    }

    // Not owned. It dangles once the dialog has closed itself, so open another dialog before using
    // the helpers again.
    platform::Dialog* current = nullptr;
    std::vector<platform::Dialog*> opened;
};

// The last row whose first cell is key.
std::vector<std::string> LastRow(const Rows& rows, const std::string& key)
{
    std::vector<std::string> found;
    for (const auto& r : rows)
        if (!r.empty() && r[0] == key)
            found = r;
    EXPECT_FALSE(found.empty()) << key;
    // Pads the row to three cells, so that a caller reading row[1] or row[2] stays in range even
    // when the key was not found and the failure has been recorded.
    found.resize(std::max<std::size_t>(found.size(), 3));
    return found;
}

void ExpectPrinted(const std::vector<std::string>& row, std::size_t cell, double expected)
{
    ASSERT_GT(row.size(), cell);
    // The tolerance is half a unit of the sixth decimal, with a little room, plus a relative part
    // of 1e-5. For an expected value of 2 it is about 2.05e-5; for values near 0 the absolute part
    // decides.
    EXPECT_NEAR(std::stod(row[cell]), expected, 5.01e-7 + 1e-5 * std::fabs(expected)) << row[0] << " cell " << cell;
}

TEST_F(SurvivalDialogs, CoxFullModelReportMatchesCoxph)
{
    using D = CoxRegressdialog;
    PutCoxData();
    Open<D>(11354);
    PickIn(D::kEventList, 2);
    PickIn(D::kTimeList, 1);
    // Control adds a pick to the earlier ones, which is how the list comes to hold four
    // predictors.
    for (long c : {3, 4, 5, 6})
        PickIn(D::kPredictorList, c, platform::kControl);
    Press(D::kDetailed);
    const Rows rows = Start(D::kStart);
    EXPECT_EQ(Row(rows, "x1")[1], "[1]");
    const std::vector<std::string> names = {"x1", "x2", "x3", "g"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::vector<std::string> row = Row(rows, names[i], 2);  // predictor list, descriptive, coefficients
        ExpectPrinted(row, 1, S("full.b")[i]);
        ExpectPrinted(row, 2, S("full.se")[i]);
        ExpectPrinted(row, 3, S("full.p")[i]);
        // The limits are stored as pairs and the hazard ratios as triples, one after the other by
        // predictor. For x2, i is 1, so the limits are entries 2 and 3 and the ratios entries 3, 4
        // and 5.
        ExpectPrinted(row, 4, S("full.limits")[2 * i]);
        ExpectPrinted(row, 5, S("full.limits")[2 * i + 1]);
        for (std::size_t h = 0; h < 3; ++h)
            ExpectPrinted(row, 6 + h, S("full.hr")[3 * i + h]);
    }
    ExpectPrinted(Row(rows, "Null Model"), 1, S("full.ll")[0]);
    ExpectPrinted(Row(rows, "Converged"), 1, S("full.ll")[1]);
    ExpectPrinted(Row(rows, "Chi Square"), 1, S("full.ll")[2]);
    // One degree of freedom for each of the four predictors.
    EXPECT_EQ(Row(rows, "df")[1], "4");
    ExpectPrinted(Row(rows, "c-index"), 1, S("full.cindex")[0]);
    ExpectPrinted(Row(rows, "r(rank)"), 1, S("full.rrank")[0]);
    ExpectPrinted(Row(rows, "r(prediction with survival time)"), 1, S("full.rtime")[0]);
    // The third cell counts the rows that entered the model. It is 86 with four predictors and 88
    // in the test that picks x2 alone, since a row counts only if its picked columns are complete.
    EXPECT_EQ(Row(rows, "r(prediction with survival time)")[2], "86");
    // Baseline table: one row per event time, shortest first.
    const Series& times = S("full.baseline.time");
    const Series& s = S("full.baseline.s");
    // The baseline rows are keyed by the event time as "%f" prints it, so a time of 5 is looked up
    // as "5.000000".
    for (std::size_t i = 0; i < times.size(); ++i)
        ExpectPrinted(Row(rows, Format("%f", times[i])), 1, s[i]);
}

TEST_F(SurvivalDialogs, CoxStepwiseWithBootstrapAndSummaryMode)
{
    using D = CoxRegressdialog;
    PutCoxData();
    Open<D>(11354);
    PickIn(D::kEventList, 2);
    PickIn(D::kTimeList, 1);
    for (long c : {3, 4, 5})
        PickIn(D::kPredictorList, c, platform::kControl);
    Press(D::kStepwise);
    Press(D::kBootstrap);
    TypeIn(D::kSamples, "8");
    const Rows rows = Start(D::kStart);
    EXPECT_NE(NewText().find("Final Stepwise Model"), std::string::npos);
    // Occurrence 1 is the second "Converged" row, which belongs to the final stepwise model; the
    // first one comes from a model reported before it.
    ExpectPrinted(Row(rows, "Converged", 1), 1, S("final.ll")[1]);
    EXPECT_EQ(Row(rows, "Number Bootstrap Samples")[1], "8");
    ExpectPrinted(Row(rows, "Model-Fit r"), 1, S("final.rtime")[0]);
    for (const char* name : {"x1", "x2", "x3"}) {
        // A predictor name heads rows in several tables, and the bootstrap frequencies come last,
        // hence LastRow and not Row.
        const std::vector<std::string> row = LastRow(rows, name);
        const double frequency = std::stod(row[1]);
        EXPECT_GE(frequency, 0);
        EXPECT_LE(frequency, 8);
        // The share is taken from the 8 samples: a predictor chosen in 6 of them prints "75.000%".
        // The resampling is random, so the test checks the range and this relation instead of a
        // fixed frequency.
        EXPECT_EQ(row[2], Format("%.3f%%", 100 * frequency / 8));
    }

    // Summary mode: event/time pairs (2, 1), (4, 3), (6, 5) with -9; the
    // pickers come back to the first pair.
    Put(3, S("cox.time"), "time2");
    Put(4, S("cox.status"), "status2");
    Put(5, S("cox.time"), "time3");
    Put(6, S("cox.status"), "status3");
    Put(7, S("cox.x1"), "x1");
    Open<D>(11354);
    PickIn(D::kEventList, 2);
    PickIn(D::kTimeList, 1);
    PickIn(D::kPredictorList, 7);
    TypeIn(D::kSamples, "-9");
    reportStart = main->Report()->Text().size();
    Press(D::kStart);
    const std::string text = WithoutBreaks(NewText());
    EXPECT_EQ(text.find("Cox Regression"), std::string::npos);
    EXPECT_EQ(text.find("Hazard Ratio"), std::string::npos);
    std::size_t lines = 0;
    // Each summary line ends in a tab, a star and a line break, so counting that ending counts the
    // models: one for each of the three event/time pairs.
    for (std::size_t at = text.find("\t*\r\n"); at != std::string::npos; at = text.find("\t*\r\n", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u) << text;
    auto selected = [this](int id) { return dynamic_cast<platform::ListBox&>(*current->ChildWithId(id)).GetSelIndex(); };
    EXPECT_EQ(selected(D::kEventList), 1);
    EXPECT_EQ(selected(D::kTimeList), 0);
}

TEST_F(SurvivalDialogs, CoxEnterRunsWithAFreshMaskAndCloses)
{
    using D = CoxRegressdialog;
    PutCoxData();
    Open<D>(11354);
    PickIn(D::kEventList, 2);
    PickIn(D::kTimeList, 1);
    PickIn(D::kPredictorList, 4);
    Rows rows = Start(D::kStart);
    EXPECT_EQ(Row(rows, "r(prediction with survival time)")[2], "88");
    // A cell made missing after the first run leaves its row out of the next.
    Store().SetCell(0, 3, kMissingValue);
    // SendCommand does not go through Start, so the beginning of the new text has to be marked by
    // hand.
    reportStart = main->Report()->Text().size();
    EXPECT_TRUE(current->SendCommand(platform::IDOK));  // the dialog has no OK button
    platform::harness::ProcessEvents();
    rows = TableRows(reportStart);
    EXPECT_EQ(Row(rows, "r(prediction with survival time)")[2], "87");
    EXPECT_EQ(Newest<D>(), nullptr);
    // The dialog has deleted itself. Without this, TearDown would call IsCreated on a dangling
    // pointer.
    opened.clear();
}

TEST_F(SurvivalDialogs, CoxRefusesAndReportsFailures)
{
    using D = CoxRegressdialog;
    Put(1, {5, 4, 3, 3, 2, 1}, "time");
    Put(2, {1, 0, 1, 2, 1, 1}, "status");
    Put(3, {1, 2, 3, 4, 5, 6}, "x1");
    Put(4, {2, 1, 2, 1, 2, 1}, "x2");
    // This column is the exact sum of the two before it: 1+2, 2+1, 3+2, 4+1, 5+2 and 6+1 give 3,
    // 3, 5, 5, 7 and 7. With x1 and x2 also picked, the predictors are linearly dependent.
    Put(5, {3, 3, 5, 5, 7, 7}, "x3 = x1 + x2");
    Put(6, {7, 7, 7, 7, 7, 7}, "c");
    // All zeros pass the check for 0 and 1, so this column gets as far as the fit and fails there
    // for want of an event. The status column, with a 2 in row 4, is stopped earlier by a message
    // box.
    Put(7, {0, 0, 0, 0, 0, 0}, "censored");
    Put(8, {1, 0, 1, 0, 1, 1}, "status01");
    Open<D>(11354);
    // Exactly one of box and report is set in each case: bad settings are refused in a message
    // box, while a model that cannot be computed is explained in the report. An event of 0 means
    // that no event column is picked.
    struct Case {
        long event, time;
        std::vector<long> predictors;
        const char* box;     // message box, or null
        const char* report;  // report text, or null
    } cases[] = {
        {0, 1, {3}, "Missing setting: event column. Sorry.", nullptr},
        {2, 1, {3}, "Invalid setting: event column must hold 0 and 1. Sorry.", nullptr},
        {8, 1, {3, 6}, "Invalid setting: predictor c is constant. Sorry.", nullptr},
        {7, 1, {3}, nullptr, "Cox model not computable: no event."},
        {8, 1, {3, 4, 5}, nullptr, "Cox model not computable: predictor x3 = x1 + x2 depends on the others."},
    };
    for (const Case& c : cases) {
        // A fresh dialog for each case, so that picks of the case before do not mix with the new
        // ones.
        Open<D>(11354);
        if (c.event > 0)
            PickIn(D::kEventList, c.event);
        PickIn(D::kTimeList, c.time);
        for (long p : c.predictors)
            PickIn(D::kPredictorList, p, platform::kControl);
        platform::harness::ScriptedAsker asker;
        asker.AnswerButton(platform::IDOK);
        Start(D::kStart);
        if (c.box) {
            ASSERT_EQ(asker.Asked().size(), 1u) << c.box;
            EXPECT_EQ(asker.Asked()[0].text, c.box);
        } else {
            EXPECT_TRUE(asker.Asked().empty()) << c.report;
            EXPECT_NE(NewText().find(c.report), std::string::npos) << NewText();
        }
    }
}

TEST_F(SurvivalDialogs, KaplanMeierColumnsAndLogRankMatchR)
{
    using D = KaplanDialog;
    Put(1, S("km.time"), "t");
    Put(2, S("km.status"), "s");
    Put(3, S("km.group"), "group");
    Open<D>(40002);
    PickIn(D::kEventList, 2);
    PickIn(D::kTimeList, 1);
    PickIn(D::kFactorList, 3);
    TypeIn(D::kLastTime, "12");
    const Rows rows = Start(D::kStart);
    // The data fill columns 1 to 3, so the output starts at column 4. The nine columns 8 to 16
    // belong to the factor levels 1, 2 and 4, in that order.
    EXPECT_EQ(Store().GetColumnName(4), std::string("time"));
    EXPECT_EQ(Store().GetColumnName(7), std::string("survival"));
    EXPECT_EQ(Store().GetColumnName(8), std::string("Events(1.0)"));
    EXPECT_EQ(Store().GetColumnName(16), std::string("Sur(4.0)"));
    const Series time = Column(4), survival = Column(7);
    const Series& times = S("km.times");
    for (std::size_t i = 0; i < times.size(); ++i) {
        // Tied times take several rows, and the survival value is complete only after the last of
        // them, so the comparison uses the last row with that time.
        std::size_t last = 0;
        for (std::size_t r = 0; r < time.size(); ++r)
            if (time[r] == times[i])
                last = r;
        EXPECT_NEAR(survival[last], S("km.overall")[i], 1e-12) << times[i];
    }
    for (const char* level : {"1", "2", "4"}) {
        const std::vector<std::string> row = Row(rows, std::string(level) + ".0");
        const Series& counts = S(std::string("km.level") + level + ".counts");
        EXPECT_EQ(std::stod(row[1]), counts[0]);
        EXPECT_EQ(std::stod(row[2]), counts[1]);
        // The third number is the difference of the first two: a level with 10 cases and 4 events
        // would show 6.
        EXPECT_EQ(std::stod(row[3]), counts[0] - counts[1]);
    }
    const std::pair<const char*, const char*> pairs[] = {{"1", "2"}, {"1", "4"}, {"2", "4"}};
    for (const auto& [a, b] : pairs) {
        const std::vector<std::string> row =
            Row(rows, Format("Events(%s.0) vs. Events(%s.0)", a, b));
        const Series& r = S(Format("km.logrank.%s.%s", a, b));
        for (std::size_t i = 0; i < 4; ++i)
            ExpectPrinted(row, i + 1, r[i]);
    }

    // A missing factor is refused before anything is written.
    Open<D>(40002);
    PickIn(D::kEventList, 2);
    PickIn(D::kTimeList, 1);
    platform::harness::ScriptedAsker asker;
    asker.AnswerButton(platform::IDOK);
    // Counted after the first run has added its columns, so an unchanged count shows that the
    // refused run wrote none.
    const long columns = Store().GetNumColumns();
    Start(D::kStart);
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Missing setting: factor column. Sorry.");
    EXPECT_EQ(Store().GetNumColumns(), columns);
}

TEST_F(SurvivalDialogs, MatchingWritesLinesAndLeavesTheSheet)
{
    Put(1, S("match.label"), "label");
    Put(2, S("match.group"), "group");
    Put(3, S("match.v1"), "v1");
    Put(4, S("match.v2"), "v2");
    const Series groupBefore = Column(2);
    Open<Matching>(11275);
    // This dialog takes column numbers typed as text, counted from 1. Columns 3 and 4 are the
    // matching variables with weights 1 and 2; key cases carry group value 1 and match cases 2.
    for (const auto& [id, text] : std::vector<std::pair<int, std::string>>{
             {Matching::kLabelColumn, "1"}, {Matching::kGroupColumn, "2"}, {Matching::kKeyValue, "1"},
             {Matching::kMatchValue, "2"}, {Matching::kVariableIds[0], "3"}, {Matching::kWeightIds[0], "1"},
             {Matching::kVariableIds[1], "4"}, {Matching::kWeightIds[1], "2"}})
        TypeIn(id, text);
    Start(Matching::kTotalComparison);
    std::string text = WithoutBreaks(NewText());
    for (const std::string& line : SurvivalLines("match.total.line"))
        EXPECT_NE(text.find(line + "\r\n"), std::string::npos) << line << "\n" << text;

    // The total comparison left the dialog open with its settings, so the same one can be started
    // here.
    Start(platform::IDOK);
    text = WithoutBreaks(NewText());
    // The counts add up: 5 key cases, 6 match cases and 1 without a match make 12.
    EXPECT_NE(text.find("n = 12 - n(key) = 5 - n(match) = 6 - no match = 1"), std::string::npos) << text;
    for (const std::string& line : SurvivalLines("match.group.line"))
        EXPECT_NE(text.find(line + "\r\n"), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(Column(2), groupBefore);
    EXPECT_EQ(Newest<Matching>(), nullptr);  // "Start" closes the dialog
    opened.clear();
}

TEST_F(SurvivalDialogs, ClosingTheProgramRunsNoOpenDialog)
{
    PutCoxData();
    Open<CoxRegressdialog>(11354);
    PickIn(CoxRegressdialog::kEventList, 2);
    PickIn(CoxRegressdialog::kTimeList, 1);
    PickIn(CoxRegressdialog::kPredictorList, 3);
    Open<Matching>(11275);
    TypeIn(Matching::kLabelColumn, "1");
    TypeIn(Matching::kGroupColumn, "2");
    Open<KaplanDialog>(40002);
    const std::string before = main->Report()->Text();
    const long columns = Store().GetNumColumns();
    // Three dialogs are open with settings filled in. Asking whether the program may close must
    // not start their analyses, which would show as new report text or new sheet columns.
    EXPECT_TRUE(app->CanClose());
    EXPECT_EQ(main->Report()->Text(), before);
    EXPECT_EQ(Store().GetNumColumns(), columns);
}

}  // namespace
