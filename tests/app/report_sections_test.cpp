// Every analysis that writes into the report leaves well-formed HTML: run
// each on a small sheet, take what it appended to the report buffer and
// check that its tags balance and nest (tests/support/html_balance.h). The
// report view shows a section as soon as the next one starts, so a row or
// table left open there spoils the rest of the report.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/shell_fixture.h"
#include "complexity/GrammDiag.h"
#include "complexity/MutualInformation.h"
#include "complexity/Recurrance.h"
#include "complexity/Symbolic.h"
#include "complexity/dynamiccomplexity.h"
#include "dimension/Lyapunov.h"
#include "dimension/Predict.h"
#include "numeric/TOutput.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/test_harness.h"
#include "stats/ChaidDialog.h"
#include "stats/CoxRegressdialog.h"
#include "stats/KaplanDialog.h"
#include "stats/LogRegressdialog.h"
#include "stats/Matching.h"
#include "stats/MultiRegressDialog.h"
#include "stats/PolyDialog.h"
#include "stats/Testverfahren.h"
#include "support/html_balance.h"

namespace {

namespace h = platform::harness;

// Drives the application's analyses through menus, commands and dialogs and examines the HTML that
// a run adds to the report. The fixture fills six sheet columns; its helpers open a dialog by
// command, fill its controls and press a button, sharing the open dialog through the member
// dialog. A run is judged by noting the report's length beforehand and cutting out what follows it
// afterwards. One test walks the table from Analyses() and looks at tag balance, another looks at
// the heading that opens a section, and a third tries the balance checker itself on fixed strings.
constexpr std::size_t kRows = 300;

// Hénon's map: a series with structure for the dimension and complexity
// analyses.
Series Henon()
{
    Series x(kRows);
    double a = 0.1, b = 0.1;
    // The first 100 steps are dropped, so the series starts once the path from 0.1 has settled.
    // The first step gives next = 1 - 0.014 + 0.1 = 1.086 and b = 0.3 * 0.1 = 0.03; b needs the
    // old a, so it is set before a is overwritten.
    for (std::size_t i = 0; i < 100 + kRows; ++i) {
        const double next = 1 - 1.4 * a * a + b;
        b = 0.3 * a;
        a = next;
        if (i >= 100)
            x[i - 100] = a;
    }
    return x;
}

// Declared ahead because the two types refer to each other: the fixture returns a reference to a
// vector of these, and the functions stored in an Analysis take the fixture.
struct Analysis;

// The dialog of the last Open() stays open between helpers, so a further run can build on it.
// Columns count from 1 in Put(), Mark() and the matching dialog's fields, but list items count
// from 0: column 5, "time", is item 4 in a list.
class ReportSections : public shelltest::ShellTest {
protected:
    // A static member rather than a free function, so that the lambdas in its body may call the
    // fixture's protected helpers.
    static const std::vector<Analysis>& Analyses();

    void SetUp() override
    {
        ShellTest::SetUp();
        Start("-");
        const Series x = Henon();
        Series y(kRows), g(kRows), k(kRows), time(kRows), cases(kRows);
        double logistic = 0.3;
        for (std::size_t i = 0; i < kRows; ++i) {
            // The logistic map from 0.3: the first value is 3.9 * 0.3 * 0.7 = 0.819. Adding 0.2 of
            // x relates y to x without making it an exact multiple, so a regression keeps a
            // residual.
            logistic = 3.9 * logistic * (1 - logistic);
            y[i] = logistic + 0.2 * x[i];
            g[i] = x[i] > 0.3 ? 1 : 0;
            // Rows 0, 3, 6 and so on get a 1, which makes 100 events in 300 rows for the survival
            // analyses; the other 200 rows are cases without the event.
            k[i] = i % 3 == 0 ? 1 : 0;
            // Time runs from 1 to 5 and starts over, while the case number steps up after five
            // rows: row 7 gets time 3 and case 2. The 300 rows make 60 cases of five times each.
            time[i] = static_cast<double>(i % 5 + 1);
            cases[i] = static_cast<double>(i / 5 + 1);
        }
        // Names with mark-up characters: every writer must escape them.
        Put(1, "x<&>", x);
        Put(2, "y \"b\"", y);
        Put(3, "g<1>", g);
        Put(4, "k&", k);
        Put(5, "time", time);
        Put(6, "case", cases);
    }

    void TearDown() override
    {
        CloseDialog();
        ShellTest::TearDown();
    }

    // Old marks are cleared first, so an analysis works on just these columns and not also on
    // those marked for the run before.
    void Mark(std::initializer_list<long> columns)
    {
        Store().ClearColumnMarks();
        for (long c : columns)
            Store().SetMarked(c, true);
    }

    // The dialog the command opens: a new child of the main window or of
    // the sheet.
    void Open(int command)
    {
        CloseDialog();
        // The new dialog is found by comparison: both child lists are taken before the command and
        // again after its events have run, and a dialog that is only in the second set is the one
        // opened. The previous dialog is closed first, which also clears the pointer, so an old
        // dialog cannot pass for a new one below.
        std::vector<platform::Window*> before = main->Children();
        const std::vector<platform::Window*> sheetBefore = main->Sheet()->Children();
        before.insert(before.end(), sheetBefore.begin(), sheetBefore.end());
        // Some analyses have no menu item, only their command.
        if (!frame->ChooseMenuItem(command))
            main->SendCommand(command);
        h::ProcessEvents();
        std::vector<platform::Window*> now = main->Children();
        const std::vector<platform::Window*> sheetNow = main->Sheet()->Children();
        now.insert(now.end(), sheetNow.begin(), sheetNow.end());
        for (platform::Window* w : now)
            if (std::find(before.begin(), before.end(), w) == before.end())
                if (auto* d = dynamic_cast<platform::Dialog*>(w))
                    dialog = d;
        // Callers use dialog at once, so a command that opened nothing ends the run by exception.
        // EveryAnalysisAppendsWellFormedHtml catches it, records a failure and goes on with the
        // next analysis.
        if (!dialog)
            throw std::runtime_error("no dialog opened by " + std::to_string(command));
    }

    // May be called with nothing open. The pointer is cleared along with the closing, so a second
    // call does not close the same window again.
    void CloseDialog()
    {
        if (dialog)
            dialog->CloseWindow();
        dialog = nullptr;
        h::ProcessEvents();
    }

    // ASSERT_TRUE returns from this helper only, as in the ones below: the calling lambda still
    // carries on with its next line. The id in the message tells which field was meant.
    void Type(int id, const std::string& text)
    {
        ASSERT_TRUE(h::ReplaceText(*dialog, id, text)) << id;
    }
    // Pass kControl as modifiers where several items of one list are to be selected together, as
    // for the predictors of a regression.
    void Pick(int list, int index, unsigned modifiers = 0)
    {
        ASSERT_TRUE(h::PickListItem(*dialog, list, index, modifiers)) << list;
    }
    void Press(int id) { ASSERT_TRUE(h::ClickControl(*dialog, id)) << id; }
    // The id is that of the tab control in the D2 and Lyapunov dialogs. The time-lag dialog has
    // another one and therefore calls PickTab directly.
    void Tab(int page) { ASSERT_TRUE(h::PickTab(*dialog, 50373, page)); }

    // A test of the test dialog on two columns.
    void RunTest(int command, long first, long second)
    {
        Open(command);
        // Column numbers become list positions by subtracting 1: RunTest(11353, 5, 1) picks item
        // 4, "time", and then item 0, x<&>. A second column of 0 leaves the other list alone, as
        // for the normality test.
        Pick(Testverfahren::kList1, static_cast<int>(first - 1));
        if (second > 0)
            Pick(Testverfahren::kList2, static_cast<int>(second - 1));
        Press(Testverfahren::kCalculate);
    }

    // A D2 run of dimensions 2 and 3 with delay 1 over the first column.
    void RunD2()
    {
        Open(10842);
        Pick(50171, 0);
        Type(50393, "1");
        Type(50384, "2");
        Type(50391, "3");
        Press(50378);
    }

    // A prediction of x<&> in two dimensions (lag 0: one pass; above 0: a
    // forecast pass, then the pass that fills gaps).
    void RunPrediction(const char* lag)
    {
        Open(11237);
        Pick(50074, 0);
        // The first element spells out the pair type so that the type of the braced list can be
        // deduced; the elements after it convert to that type.
        for (auto [id, text] : {std::pair<int, const char*>{50049, "2"}, {50044, "1"}, {50055, "MISSING"},
                                {50060, lag}, {50068, "0.3"}})
            Type(id, text);
        Press(50201);
    }

    // Case matching of the g<1> groups on y, labelled by case; OK runs the
    // group matching and closes the dialog.
    void RunMatching(int button)
    {
        Open(11275);
        // These fields take column numbers as text, counted from 1, not list positions: "6" is the
        // case column, "3" is g<1> and "2" is y. The key and match values 1 and 0 are the two
        // values g<1> holds.
        for (auto [id, text] : {std::pair<int, const char*>{Matching::kLabelColumn, "6"}, {Matching::kGroupColumn, "3"},
                                {Matching::kKeyValue, "1"}, {Matching::kMatchValue, "0"},
                                {Matching::kVariableIds[0], "2"}, {Matching::kWeightIds[0], "1"}})
            Type(id, text);
        Press(button);
        // OK has already closed the dialog, so the pointer is dropped here; otherwise the next
        // CloseDialog() would call into a window that is gone. After the total comparison it stays
        // set, and CloseDialog() does the closing.
        if (button == platform::IDOK)
            dialog = nullptr;
    }

    // CHAID of y on x<&> and time in dialog d.
    static void FillChaid(platform::Dialog& d)
    {
        // The dialog is a parameter because there are two kinds of caller: one passes the member
        // dialog, the other the dialog that a script receives. The predictors need kControl so
        // that picking item 4 keeps item 0 selected.
        ASSERT_TRUE(h::PickListItem(d, ChaidDialog::kCriterionList, 1));
        for (int p : {0, 4})
            ASSERT_TRUE(h::PickListItem(d, ChaidDialog::kPredictorList, p, platform::kControl));
    }

    // A special version of CHAID: its command opens the dialog modally.
    void RunChaidSpecial(int command)
    {
        // The script has to exist before the command is sent, because SendCommand() does not
        // return until the modal dialog is closed. Dialogs of another type are left alone, and the
        // member dialog stays null throughout.
        h::DialogScript script([](platform::Dialog& d) {
            if (!dynamic_cast<ChaidDialog*>(&d))
                return;
            FillChaid(d);
            EXPECT_TRUE(h::ClickControl(d, platform::IDOK));
        });
        ASSERT_TRUE(main->SendCommand(command));
        h::ProcessEvents();
    }

    // The tests use earlier sizes of this text as offsets into it, which holds only while a run
    // appends and does not start the report again.
    const std::string& Html() { return main->Report()->Text(); }

    platform::Dialog* dialog = nullptr;
};

// One row of the table: name labels failures through SCOPED_TRACE, and prepare may be null. The
// functions receive the fixture as an argument because the table is built once, independent of any
// test object.
struct Analysis {
    const char* name;
    // Runs before the report is watched (a run the analysis builds on).
    std::function<void(ReportSections&)> prepare;
    std::function<void(ReportSections&)> run;
};

const std::vector<Analysis>& ReportSections::Analyses()
{
    using T = ReportSections;
    static const std::vector<Analysis> analyses = {
        {"D2", nullptr, [](T& t) { t.RunD2(); }},
        {"KQ7 after D2", [](T& t) { t.RunD2(); },
         [](T& t) {
             // Works in the dialog that RunD2() left open in the prepare step. Calling Open() here
             // would close that dialog and lose the run this one builds on.
             t.Tab(1);
             t.Type(50360, "1");
             t.Press(50149);
         }},
        {"D2 random surrogates", nullptr,
         [](T& t) {
             t.Open(10842);
             t.Pick(50171, 0);
             t.Type(50384, "2");
             t.Type(50391, "2");
             t.Tab(2);
             t.Type(50198, "1");
             t.Press(50184);
         }},
        {"Lyapunov (Rosenstein)", nullptr,
         [](T& t) {
             t.Open(11189);
             t.Pick(50303, 0);
             t.Tab(Lyapunov::kRosenstein);
             t.Type(50049, "2");
             t.Type(50044, "1");
             t.Type(50115, "10");
             t.Type(50121, "20");
             t.Type(50282, "0");
             t.Type(50284, "8");
             t.Press(50231);
         }},
        {"Cross Lyapunov", nullptr,
         [](T& t) {
             t.Open(11417);
             t.Pick(50303, 0);
             t.Type(50049, "1");
             t.Type(50044, "1");
             t.Type(50079, "5");
             t.Type(50086, "2");
             t.Press(50231);
         }},
        {"Time lag, fixed boxes", nullptr,
         [](T& t) {
             t.Open(11191);
             t.Pick(MutualInformation::kPicker, 0);
             t.Press(MutualInformation::kFixedBoxes);
             t.Type(MutualInformation::kBoxes, "16");
             t.Type(MutualInformation::kLargestDelay, "10");
             t.Press(MutualInformation::kCalculate);
         }},
        {"Time lag, autocorrelation", nullptr,
         [](T& t) {
             t.Open(11191);
             t.Pick(MutualInformation::kPicker, 1);
             ASSERT_TRUE(h::PickTab(*t.dialog, MutualInformation::kTabs, 1));
             t.Type(MutualInformation::kLargestDelay, "40");
             t.Press(MutualInformation::kCalculate);
         }},
        {"Symbolic dynamics", nullptr,
         [](T& t) {
             t.Open(11367);
             t.Pick(Symbolic::kPicker, 0);
             t.Press(Symbolic::kShannon);
         }},
        {"Grammar complexity", nullptr,
         [](T& t) {
             t.Open(11403);
             // Item 2 is g<1>, which holds only the values 0 and 1.
             t.Pick(50056, 2);
             t.Press(GrammDiag::kGrammar);
         }},
        {"Recurrence plot windows", nullptr,
         [](T& t) {
             t.Open(11169);
             t.Pick(Recurrance::kPicker, 0);
             t.Press(Recurrance::kStandardDeviation);
             t.Type(Recurrance::kDistance, "0.3");
             t.Type(Recurrance::kDimension, "2");
             t.Type(Recurrance::kWindowWidth, "40");
             t.Type(Recurrance::kSteps, "4");
             t.Press(Recurrance::kPointwise);
         }},
        {"Dynamic complexity", nullptr,
         [](T& t) {
             t.Open(11418);
             t.Pick(dynamiccomplexity::kPicker, 0);
             t.Press(dynamiccomplexity::kZTransform);
             t.Press(dynamiccomplexity::kOverall);
             t.Press(dynamiccomplexity::kCalculate);
         }},
        {"T-test", nullptr, [](T& t) { t.RunTest(11288, 1, 2); }},
        {"Paired t-test", nullptr, [](T& t) { t.RunTest(11423, 1, 2); }},
        {"U-test", nullptr, [](T& t) { t.RunTest(11426, 1, 2); }},
        {"F-test", nullptr, [](T& t) { t.RunTest(11291, 1, 2); }},
        {"KS normality", nullptr, [](T& t) { t.RunTest(11293, 1, 0); }},
        {"Four fields chi square", nullptr, [](T& t) { t.RunTest(11357, 3, 4); }},
        // Groups from the whole numbers of "time", values from "x".
        {"One-factor ANOVA", nullptr, [](T& t) { t.RunTest(11353, 5, 1); }},
        {"Multiple regression", nullptr,
         [](T& t) {
             t.Open(11302);
             // Item 1, y, is the criterion; items 0 and 2, x<&> and g<1>, are the predictors. The
             // logistic run below turns this round and takes the two-valued g<1> as its criterion.
             t.Pick(MultiRegressDialog::kCriterionList, 1);
             t.Pick(MultiRegressDialog::kPredictorList, 0, platform::kControl);
             t.Pick(MultiRegressDialog::kPredictorList, 2, platform::kControl);
             t.Press(MultiRegressDialog::kRun);
         }},
        {"Logistic regression", nullptr,
         [](T& t) {
             t.Open(11345);
             t.Pick(LogRegressdialog::kCriterionList, 2, platform::kControl);
             t.Pick(LogRegressdialog::kPredictorList, 0, platform::kControl);
             t.Pick(LogRegressdialog::kPredictorList, 1, platform::kControl);
             t.Press(platform::IDOK);
         }},
        {"Cox regression", nullptr,
         [](T& t) {
             t.Open(11354);
             // Item 3 is k&, the 0/1 event column, and item 4 is "time" with its values 1 to 5.
             // The Kaplan-Meier run uses the same pair and splits it by g<1>.
             t.Pick(CoxRegressdialog::kEventList, 3);
             t.Pick(CoxRegressdialog::kTimeList, 4);
             t.Pick(CoxRegressdialog::kPredictorList, 0, platform::kControl);
             t.Pick(CoxRegressdialog::kPredictorList, 1, platform::kControl);
             t.Press(CoxRegressdialog::kDetailed);
             t.Press(CoxRegressdialog::kStart);
         }},
        {"Kaplan-Meier", nullptr,
         [](T& t) {
             t.Open(40002);
             t.Pick(KaplanDialog::kEventList, 3);
             t.Pick(KaplanDialog::kTimeList, 4);
             t.Pick(KaplanDialog::kFactorList, 2);
             t.Press(KaplanDialog::kStart);
         }},
        {"Frequencies", nullptr,
         [](T& t) {
             // No dialog here: the command works on the marked columns. Both have few distinct
             // values, two in g<1> and five in "time", so the frequency table stays short.
             t.Mark({3, 5});
             ASSERT_TRUE(t.frame->ChooseMenuItem(11168));
         }},
        {"Descriptive statistics", nullptr,
         [](T& t) {
             t.Mark({1, 2, 3});
             ASSERT_TRUE(t.frame->ChooseMenuItem(11167));
         }},
        {"Gradient", nullptr,
         [](T& t) {
             t.Mark({1, 2});
             ASSERT_TRUE(t.frame->ChooseMenuItem(11282));
         }},
        {"Forward DFT", nullptr,
         [](T& t) {
             t.Mark({1});
             ASSERT_TRUE(t.frame->ChooseMenuItem(11243));
         }},
        {"Polynomial fit", nullptr,
         [](T& t) {
             // This dialog is modal as well, so the script is set up before the menu item is
             // chosen and ends by pressing OK.
             h::DialogScript script([](platform::Dialog& d) {
                 ASSERT_TRUE(h::PickListItem(d, PolyDialog::kXList, 0));
                 ASSERT_TRUE(h::PickListItem(d, PolyDialog::kYList, 1));
                 EXPECT_TRUE(h::ClickControl(d, platform::IDOK));
             });
             ASSERT_TRUE(t.frame->ChooseMenuItem(11255));
         }},
    };
    return analyses;
}

// The checker itself: what it takes as well formed and what it finds.
TEST(HtmlBalance, FindsWhatIsNotWellFormed)
{
    struct Case {
        const char* html;
        bool wellFormed;
    };
    // A paragraph may stay unclosed, but a row or cell may not: in the first false case </tbody>
    // arrives while <tr> and <th> are still open. A bare < passes in a title but not in running
    // text.
    const Case cases[] = {
        {"<!DOCTYPE html><html><head><meta charset=\"x\"><title>a < b</title></head><body></body></html>", true},
        {"<div class=\"box\"><h1>T</h1><br><p>\r\ntext<img src='a>b.png'><hr></div>", true},
        {"<div><p>one<p>two<table><tbody><tr><td>1<br></td></tr></tbody></table></div>", true},
        {"<!-- <td> --><a href=\"x\">A &lt; B</a>", true},
        {"<TABLE><TBODY></tbody></table>", true},
        {"<table><tbody><tr><th>Dim<br></th><th>D2</tbody></table>", false},
        {"<div><span></div></span>", false},
        {"</div>", false},
        {"<p></p></p>", false},
        {"a < 5 is 100%", false},
        {"<br></br>", false},
        {"<div/>", false},
        {"<a href=\"x>y</a>", false},
        {"<div><!-- never closed", false},
    };
    for (const Case& c : cases) {
        const testsupport::HtmlBalance b = testsupport::CheckHtmlBalance(c.html);
        // Both parts count: problem reports markup that breaks a rule, while open lists the tags
        // still waiting for their end, which may be the only sign of an unfinished table.
        EXPECT_EQ(b.problem.empty() && b.open.empty(), c.wellFormed) << c.html << ": " << b.problem;
    }
    // Open tags are listed from the outermost inwards.
    EXPECT_EQ(testsupport::CheckHtmlBalance("<div><table><tbody><tr>").open,
              (std::vector<std::string>{"div", "table", "tbody", "tr"}));

    // A run that starts a section leaves only that section open.
    const std::string section = std::string(kReportSectionEnd) + "<div class=\"box\"><h1>D2</h1><br><p>\r\n";
    EXPECT_EQ(testsupport::ReportSectionProblems(section + "<table><tbody></tbody></table>"), "");
    EXPECT_EQ(testsupport::ReportSectionProblems("text<br>"), "");
    // The section's own <div> is tolerated and not named; only what was left open inside it is
    // reported.
    EXPECT_EQ(testsupport::ReportSectionProblems(section + "<table><tbody>"), "left open: <table> <tbody>");
    EXPECT_EQ(testsupport::ReportSectionProblems("<table>"), "left open: <table>");
    EXPECT_NE(testsupport::ReportSectionProblems("</tbody></table>"), "");
    EXPECT_EQ(testsupport::WholeReportProblems(section + "r<br>"), "");
    EXPECT_NE(testsupport::WholeReportProblems(section + "<table>"), "");
}

TEST_F(ReportSections, EveryAnalysisAppendsWellFormedHtml)
{
    // Lives as long as the loop, so a question asked during any of the runs finds an answer.
    h::ScriptedAsker asker;  // answers what an analysis asks
    for (const Analysis& a : Analyses()) {
        SCOPED_TRACE(a.name);
        std::size_t from = 0;
        try {
            if (a.prepare)
                a.prepare(*this);
            // Taken after prepare, so what the preparing run wrote is not counted as output of
            // this analysis.
            from = Html().size();
            a.run(*this);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        // Closing also processes waiting events, so it comes before the text is cut out.
        CloseDialog();
        const std::string appended = Html().substr(from);
        // Empty text has no tags out of balance, so a run that did nothing has to be caught
        // separately.
        EXPECT_FALSE(appended.empty()) << "nothing written";
        EXPECT_EQ(testsupport::ReportSectionProblems(appended), "");
        // Markup the program meant as a line break, not shown as text.
        EXPECT_EQ(appended.find("&lt;br&gt;"), std::string::npos);
    }
}

// Analyses whose lines would otherwise stand under the heading of the
// analysis before: each run opens its section with its own heading, once,
// before anything else it writes.
TEST_F(ReportSections, EachRunOpensItsOwnSection)
{
    struct Case {
        const char* name;
        const char* heading;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"prediction", "Prediction", [this] { RunPrediction("0"); }},
        {"prediction with a forecast", "Prediction", [this] { RunPrediction("2"); }},
        {"group matching", "Matching", [this] { RunMatching(platform::IDOK); }},
        {"total comparison", "Matching Total Comparison", [this] { RunMatching(Matching::kTotalComparison); }},
        {"CHAID", "Talmos CHAID",
         [this] {
             Open(11257);
             FillChaid(*dialog);
             Press(ChaidDialog::kCalculate);
         }},
        {"CHAID, one predictor", "Talmos CHAID", [this] { RunChaidSpecial(11315); }},
        {"CHAID, two predictors", "Talmos CHAID", [this] { RunChaidSpecial(11313); }},
    };
    const std::string opening = std::string(kReportSectionEnd) + "<div class=\"box\"><h1>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t from = Html().size();
        c.run();
        CloseDialog();
        std::string appended = Html().substr(from);
        const std::size_t heading = appended.find("<h1>");
        if (heading == std::string::npos) {
            ADD_FAILURE() << "no heading in\n" << appended.substr(0, 400);
            continue;
        }
        // Only the report's own line ends (its flushes) may come before it.
        std::string before = appended.substr(0, heading + 4);
        // The + 4 above takes in the four characters of <h1> itself, to match the end of opening.
        // Line ends are removed before comparing, so anything else written ahead of the heading
        // makes the strings differ.
        std::erase(before, '\r');
        std::erase(before, '\n');
        EXPECT_EQ(before, opening) << "written before the heading";
        const std::size_t end = appended.find("</h1>", heading);
        // Cuts the text between the tags: with <h1> at 40 and </h1> at 52 it starts at 44 and is
        // 52 - 40 - 4 = 8 characters long, as "Matching" is.
        EXPECT_EQ(appended.substr(heading + 4, end - heading - 4), c.heading);
        EXPECT_EQ(appended.find("<h1>", end), std::string::npos) << "a second heading";
        // Counted from the start of </h1>, whose five characters are included, so at least 196
        // characters must follow the closing tag.
        EXPECT_GT(appended.size(), end + 200) << "the run wrote nothing under its heading";
    }
}

}  // namespace
