#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "app/shell_fixture.h"
#include "complexity/report_rows.h"
#include "dimension/D2Komplett.h"
#include "graphs/Grafik2.h"
#include "numeric/TDataVerwaltenNew.h"
#include "dimension/dimension_wrappers.h"
#include "dimension_series.h"
#include "numeric/TFort.h"
#include "numeric/TOutput.h"
#include "numeric/kernel_progress.h"
#include "numeric/kernels_moving_windows.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "platform/button.h"
#include "platform/list_box.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/resource_registry.h"
#include "platform/test_harness.h"
#include "support/test_support.h"

namespace {

namespace h = platform::harness;

class D2DialogTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        folder = testsupport::MakeTempFolder("d2dialog");
        setenv("ZELVOX_DOCUMENTS_DIR", folder.c_str(), 1);
        Start("-");
        main->Report()->SetDecimalComma(false);
    }

    D2Komplett& Open()
    {
        dialog = OpenedBy<D2Komplett>(10842);
        if (!dialog)
            throw std::runtime_error("no D2 dialog");
        return *dialog;
    }

    void Type(int id, const std::string& text)
    {
        ASSERT_TRUE(h::ReplaceText(*dialog, id, text)) << id;
    }
    void Pick(int index) { ASSERT_TRUE(h::PickListItem(*dialog, 50171, index)); }
    void Press(int id) { ASSERT_TRUE(h::ClickControl(*dialog, id)) << id; }
    void Tab(int page) { ASSERT_TRUE(h::PickTab(*dialog, 50373, page)); }
    std::string Text(int id) { return h::ControlText(*dialog, id); }
    bool Checked(int id)
    {
        return static_cast<platform::CheckBox*>(dialog->ChildWithId(id))->GetCheck() == platform::BF_CHECKED;
    }
    void Check(int id)
    {
        if (!Checked(id))
            Press(id);
    }

    const std::string& Html() { return main->Report()->Text(); }
    std::string Log() { return testsupport::ReadFileText(dialog->LogPath()); }
    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    std::string folder;
    D2Komplett* dialog = nullptr;
};

Series Fixture()
{
    std::ifstream f(std::string(ZELVOX_TEST_DATA) + "/correlation_reference.txt");
    std::string key;
    int n = 0;
    f >> key >> n;
    Series x(n);
    for (double& v : x)
        f >> v;
    return x;
}

}  // namespace

// A fresh dialog needs a delay; with it, a fixed-region D2 run writes its
// settings table and the reference D2 into the report, the whole report into
// the log, and the settings it used back into the edits.
TEST_F(D2DialogTest, D2RunReportsLogsAndWritesBack)
{
    h::ScriptedAsker asker;
    Put(1, "Henon", Fixture());
    EXPECT_TRUE(Item(10842).enabled);  // "D2-KQ7"
    Open();
    Pick(0);
    Press(50378);
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Missing setting: time spacing delay. Sorry.");
    EXPECT_EQ(asker.Asked()[0].caption, "Warning");
    EXPECT_EQ(Html().find("<h1>D2</h1>"), std::string::npos);

    Press(50348);  // Calculate (Mutual)
    EXPECT_FALSE(Text(50393).empty());
    Type(50393, "1");
    Type(50384, "2");
    Type(50391, "2");
    Check(50134);
    Type(50049, "-4.5");
    Type(50060, "-1.5");
    const std::size_t from = Html().size();
    Press(50378);
    ASSERT_EQ(asker.Asked().size(), 1u);
    const ReportRows rows = ReadReportRows(Html(), from);
    const std::vector<std::vector<std::string>> settings = {
        {"Settings", " "},
        {"Series", "Henon"},
        {"N", "2000"},
        {"Tau", "1"},
        {"Vector Spacing", "1"},
        {"Theiler-Window", "1"},
        {"Accuracy", "120"},
        {"Adjust Vector Spacing", "0"},
        {"Embedding Start", "2"},
        {"Embedding End", "2"},
        {"Exact D2", "0"},
        {"D2 Fixed Scaling Region", "1"},
        {"log(l) Minimum", "-4.500000"},
        {"log(l) Maximum", "-1.500000"},
    };
    ASSERT_GE(rows.size(), settings.size());
    for (std::size_t i = 0; i < settings.size(); ++i)
        EXPECT_EQ(rows[i], settings[i]) << i;
    // The D2 table's rows end without a line break, as the report writes them.
    const std::string table = Html().substr(Html().find("<h1>D2</h1>", from));
    EXPECT_NE(table.find("<tr><th style=\"text-align: left;\">Dim\t<br></th><th>  min"), std::string::npos);
    // The reference script's D2 of m = 2 over this region is 1.1971331609872355.
    const std::size_t row = table.find("<tr><td style=\"text-align: left;\"> 2<br></td>");
    ASSERT_NE(row, std::string::npos);
    EXPECT_NE(table.find("  1.1971<br>", row), std::string::npos);
    EXPECT_NE(Html().find("D2 calculation for single embedding:<br>D2=1.19713<br>"), std::string::npos);
    EXPECT_NEAR(dialog->Summary()[3], 1.1971331609872355, 1e-10);

    // The log holds every report line, each ended by CR LF.
    const std::string log = Log();
    std::string expected;
    for (int i = 0; i < main->Report()->GetNumLines(); ++i)
        expected += std::string(main->Report()->GetLine(i)) + "\r\n";
    EXPECT_EQ(log, expected);
    EXPECT_EQ(Text(50049), "-4.500000");
    EXPECT_EQ(Text(50060), "-1.500000");
    EXPECT_EQ(Text(50359), "-4.500000");  // l for K2: the lower end of the union of regions
    EXPECT_TRUE(dialog->Idle());

    // A second run appends the whole report again.
    Press(50378);
    EXPECT_EQ(Count(Log(), "<h1>D2</h1>"), 1 + 2);
}

TEST_F(D2DialogTest, WrongSettingsStopWithTheirMessage)
{
    Put(1, "Henon", dimtest::Henon(300));
    Open();
    Pick(0);
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> typed;
        bool fixed;
        std::string message;
    };
    const Case cases[] = {
        {"max below min", {{50393, "1"}, {50384, "5"}, {50391, "3"}}, false,
         "Missing or wrong setting: maximum dimension. Sorry."},
        {"negative delay", {{50384, "2"}, {50391, "4"}, {50393, "-2"}}, false,
         "Missing setting: time spacing delay. Sorry."},
        // The exponent belongs to the number, which the range then judges.
        {"delay with an exponent", {{50393, "1e9"}}, false, "Invalid setting: time spacing delay (1 to 299). Sorry."},
        {"zero accuracy", {{50393, "1"}, {50398, "0"}}, false, "Missing setting: accuracy. Sorry."},
        {"negative spacing", {{50398, "120"}, {50394, "-1"}}, false, "Missing setting: vector spacing. Sorry."},
        {"equal region", {{50394, "1"}, {50049, "-2"}, {50060, "-2"}}, true,
         "Missing or wrong setting: max slope <= min slope. Sorry."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h::ScriptedAsker asker;
        if (c.fixed)
            Check(50134);
        for (const auto& [id, text] : c.typed)
            Type(id, text);
        const std::size_t before = Html().size();
        Press(50378);
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text, c.message);
        EXPECT_EQ(asker.Owners()[0], dialog) << "the box is not centred over the dialog";
        EXPECT_EQ(Html().size(), before);
        EXPECT_TRUE(dialog->Idle());
    }
}

// The "D2" run reads the fields of its own page only: every edit of the
// dialog's template that this page hides (the KQ7 settings, the test series,
// the length for K2), typed as 0, as -1 or as a count far beyond the series,
// leaves the run as it was: nothing refused, the same report.
TEST_F(D2DialogTest, AFieldTheD2RunDoesNotReadNeverStopsIt)
{
    Put(1, "Henon", dimtest::Henon(300));
    Open();
    Pick(0);
    Type(50384, "2");
    Type(50391, "3");
    Type(50393, "1");
    auto run = [this] {
        h::ScriptedAsker asker;
        const std::size_t from = Html().size();
        Press(50378);
        std::vector<std::string> said;
        for (const auto& q : asker.Asked())
            said.push_back(q.text);
        // The report's flush timer adds line ends of its own, when it fires.
        std::string report;
        for (const char c : Html().substr(from))
            if (c != '\r' && c != '\n')
                report += c;
        return std::pair{said, report};
    };
    const auto computed = run();
    ASSERT_TRUE(computed.first.empty()) << computed.first[0];
    ASSERT_NE(computed.second.find("<h1>D2</h1>"), std::string::npos);
    int unread = 0;
    for (const platform::ControlTemplate& c : platform::resources_registry::FindDialog(dialog->GetResourceId())->controls) {
        if (c.kind != platform::ControlKind::Edit || h::IsControlVisible(*dialog, c.id))
            continue;
        ++unread;
        for (const char* text : {"0", "-1", "99999999"}) {
            const std::string kept = Text(c.id);
            dialog->SetDlgItemText(c.id, text);
            const auto outcome = run();
            EXPECT_EQ(outcome.first, computed.first) << "field " << c.id << " \"" << text << "\"";
            EXPECT_TRUE(outcome.second == computed.second) << "field " << c.id << " \"" << text << "\"";
            dialog->SetDlgItemText(c.id, kept);
        }
    }
    EXPECT_GE(unread, 6);
}

// Enter presses the run of the page shown: "D2", "KQ7", "Automatic"; Stop
// and Close are never the default.
TEST_F(D2DialogTest, EnterPressesTheRunOfThePageShown)
{
    Open();
    auto isDefault = [this](int id) {
        auto* b = dynamic_cast<platform::Button*>(dialog->ChildWithId(id));
        return b && b->IsDefault();
    };
    const int runs[] = {50378, 50149, 50352};
    for (int page : {0, 1, 2, 0}) {
        SCOPED_TRACE(page);
        Tab(page);
        EXPECT_TRUE(isDefault(runs[page]));
        for (int other : {50158, 1})
            EXPECT_FALSE(isDefault(other)) << other;
    }
    // With nothing picked, Enter from the list asks for a variable: the D2
    // button ran, not Stop.
    h::ScriptedAsker asker;
    ASSERT_TRUE(h::FocusControl(*dialog, 50171));
    h::PressKey(platform::VK_RETURN);
    h::ProcessEvents();
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Missing setting: variable. Sorry.");
}

// "KQ7" after "D2": the mean region of the D2 run, three new columns, and
// the dialog shows the fixed union region.
TEST_F(D2DialogTest, KQ7AfterD2AddsColumns)
{
    h::ScriptedAsker asker;
    Put(1, "Henon", dimtest::Henon(800));
    Open();
    Pick(0);
    Type(50393, "1");
    Type(50384, "2");
    Type(50391, "5");
    Press(50378);
    EXPECT_FALSE(Text(50049).empty());
    Tab(1);
    Type(50360, "1");
    Press(50149);
    EXPECT_TRUE(asker.Asked().empty());
    EXPECT_STREQ(Store().GetColumnName(2), "P-D2");
    EXPECT_STREQ(Store().GetColumnName(3), "P-K2(e)");
    EXPECT_STREQ(Store().GetColumnName(4), "P-K2(2)");
    EXPECT_EQ(Store().GetColumnLength(2), 800 - 4);
    EXPECT_TRUE(Checked(50134));
    EXPECT_NE(Html().find("<h1>KQ7</h1>"), std::string::npos);
    EXPECT_NE(Html().find("Over all"), std::string::npos);
    // The list follows the new columns.
    auto* list = static_cast<platform::ListBox*>(dialog->ChildWithId(50171));
    EXPECT_EQ(list->GetCount(), 4);
    EXPECT_TRUE(list->GetSel(0));
    EXPECT_TRUE(dialog->Curve().logL.empty());  // the pointwise run empties the curve
}

// "Test Time Lag" with empty edits: five runs with delays 1 .. 5, and the
// controls stay disabled through the whole series.
TEST_F(D2DialogTest, TimeLagSeriesKeepsControlsDisabled)
{
    h::ScriptedAsker asker;
    Put(1, "Henon", dimtest::Henon(200));
    Open();
    Pick(0);
    Type(50384, "2");
    Type(50391, "3");
    Tab(2);
    static bool enabledDuringRun;
    static platform::Window* d2Button;
    enabledDuringRun = false;
    d2Button = dialog->ChildWithId(50144);
    KernelProgress::SetObserver([](KernelProgress&, bool) { enabledDuringRun |= d2Button->IsWindowEnabled(); });
    Press(50155);
    KernelProgress::SetObserver(nullptr);
    EXPECT_FALSE(enabledDuringRun);
    EXPECT_TRUE(d2Button->IsWindowEnabled());
    EXPECT_EQ(Text(50190), "1");
    EXPECT_EQ(Text(50194), "1");
    EXPECT_EQ(Text(50198), "5");
    const ReportRows rows = ReadReportRows(Html());
    std::vector<std::string> taus;
    for (const auto& r : rows)
        if (r.size() == 2 && r[0] == "Tau")
            taus.push_back(r[1]);
    EXPECT_EQ(taus, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(Text(50393), "5");
    EXPECT_EQ(Count(Log(), "<h1>D2</h1>"), 1 + 2 + 3 + 4 + 5);
}

// A series of test runs reads its settings quietly: a count beyond what the
// series embeds (a largest dimension typed as 99999999999 once asked two
// arrays of 10^9 doubles) reads like the empty field, and so do accuracies
// that the steps carry past int, and a number of runs beyond a column.
TEST_F(D2DialogTest, TestSeriesTakesCountsBeyondTheSeriesAsEmptyFields)
{
    h::ScriptedAsker asker;
    Put(1, "Henon", dimtest::Henon(200));
    Open();
    Pick(0);
    Type(50384, "2");
    Type(50391, "99999999999");
    Type(50393, "1");
    Type(50100, "");
    Tab(2);
    Type(50190, "1000000000");
    Type(50194, "1500000000");
    Type(50198, "2");
    Press(50144);
    EXPECT_TRUE(asker.Asked().empty()) << asker.Asked()[0].text;
    EXPECT_EQ(Text(50391), "20");
    std::vector<std::string> accuracies, ends;
    for (const auto& r : ReadReportRows(Html())) {
        if (r.size() == 2 && r[0] == "Accuracy")
            accuracies.push_back(r[1]);
        if (r.size() == 2 && r[0] == "Embedding End")
            ends.push_back(r[1]);
    }
    // The first accuracy is beyond 2^24 bins, the second beyond int: both 120.
    EXPECT_EQ(accuracies, (std::vector<std::string>{"120", "120"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"20", "20"}));
    Type(50198, "1000001");
    Type(50190, "100");
    Type(50194, "1");
    Press(50144);
    EXPECT_EQ(Text(50198), "5");
}

// An empty Theiler window is three delays, within the series however long
// the delay (a delay of 715,827,883 or more once overflowed the product).
TEST_F(D2DialogTest, AnEmptyTheilerWindowIsThreeDelaysWithinTheSeries)
{
    h::ScriptedAsker asker;
    Put(1, "Henon", dimtest::Henon(300));
    Open();
    Pick(0);
    Type(50384, "2");
    Type(50391, "3");
    Type(50393, "2");
    Type(50100, "");
    Press(50378);
    EXPECT_EQ(Text(50100), "6");
    Type(50393, "150");
    Type(50100, "");
    Press(50378);
    EXPECT_EQ(Text(50100), "300");
    Type(50393, "715827883");
    Type(50100, "");
    Press(50378);
    ASSERT_FALSE(asker.Asked().empty());
    EXPECT_EQ(asker.Asked().back().text, "Invalid setting: time spacing delay (1 to 299). Sorry.");
}

// Surrogate runs over one dimension have no within-run spread and no K2:
// the pooled lines say so instead of dividing by zero.
TEST_F(D2DialogTest, SurrogatePoolingWithoutSpreadIsNotComputable)
{
    h::ScriptedAsker asker;
    Put(1, "Henon", dimtest::Henon(300));
    Open();
    Pick(0);
    Type(50384, "3");
    Type(50391, "3");
    Tab(2);
    Type(50198, "2");
    Press(50184);
    EXPECT_EQ(Count(Html(), "<h1>D2 - Random Surrogates</h1>"), 2);
    EXPECT_NE(Html().find("Mean results for best D2 calculation (even without saturation):\r\n<br>D2="), std::string::npos);
    EXPECT_NE(Html().find("(+/- not computable) n = 2"), std::string::npos);
    EXPECT_NE(Html().find("K2(e)=not computable (+/- not computable) n = 0"), std::string::npos);
    EXPECT_EQ(Html().find("-1.00000"), std::string::npos);
    EXPECT_TRUE(Text(50190).empty());
}

// "Automatic" fills gaps (and says so), runs D2 twice and KQ7 once.
TEST_F(D2DialogTest, AutomaticFillsGapsAndEndsWithKQ7)
{
    h::ScriptedAsker asker;
    Series x = dimtest::Henon(600);
    x[10] = kMissingValue;
    Put(1, "Henon", x);
    Open();
    Pick(0);
    Type(50393, "1");
    Type(50384, "2");
    Type(50391, "4");
    Tab(2);
    Press(50352);
    EXPECT_EQ(Count(Html(), "Missing data was recoded with last valid data point."), 1);
    EXPECT_EQ(Count(Html(), "<th style=\"text-align: left;\">Dim"), 3);  // two D2 tables and the KQ7 table
    EXPECT_STREQ(Store().GetColumnName(2), "P-D2");
    EXPECT_TRUE(Checked(50134));
    EXPECT_TRUE(dialog->Idle());
}

// Close during a run stops it and keeps the dialog; closing an idle dialog
// leaves the stop flag alone.
TEST_F(D2DialogTest, CloseStopsARunAndClosesWhenIdle)
{
    h::ScriptedAsker asker;
    Put(1, "Henon", dimtest::Henon(3000));
    Open();
    Pick(0);
    Type(50393, "1");
    Type(50384, "2");
    Type(50391, "12");
    static D2Komplett* running;
    static int refused;
    running = dialog;
    refused = 0;
    KernelProgress::SetObserver([](KernelProgress&, bool finished) {
        if (!finished && !running->CanClose())
            ++refused;
    });
    Press(50378);
    KernelProgress::SetObserver(nullptr);
    EXPECT_EQ(refused, 1);  // the first refusal stopped the run at its next test
    EXPECT_EQ(Count(Html(), "<tr><td style=\"text-align: left;\"> 3"), 0);
    // The cut table does not stand without a word: the note counts the
    // dimensions whose rows it holds (the first, when its pairs were counted
    // before the stop was seen).
    const std::string note = "Run stopped by the user: ";
    ASSERT_EQ(Count(Html(), note), 1);
    const std::string said = Html().substr(Html().find(note) + note.size());
    const int done = std::stoi(said);
    EXPECT_EQ(said.rfind(std::to_string(done) + " of 11 dimensions computed.<br>", 0), 0u) << said;
    EXPECT_EQ(Count(Html(), "<tr><td style=\"text-align: left;\"> 2"), done);
    EXPECT_TRUE(dialog->Idle());
    gStopRequested = 0;
    dialog->SetDeleteOnClose(false);
    dialog->CmCancel();
    EXPECT_EQ(gStopRequested, 0);
    EXPECT_FALSE(dialog->IsCreated());
    delete dialog;
}

// The graph buttons fit the stored curve over the shown region and hand the
// curve, its local slopes or their second-order slopes to the plot.
TEST_F(D2DialogTest, GraphButtonsPlotTheLastCurve)
{
    h::ScriptedAsker asker;
    Put(1, "Henon", Fixture());
    Open();
    Pick(0);
    Type(50393, "1");
    Type(50384, "2");
    Type(50391, "2");
    Check(50134);
    Type(50049, "-4.5");
    Type(50060, "-1.5");
    Press(50378);
    const D2Curve& c = dialog->Curve();
    const std::size_t n = c.logL.size();
    Press(50035);
    ASSERT_NE(dialog->Workspace().xyPlot, nullptr);
    const Grafik2& plot = *dialog->Workspace().xyPlot;
    EXPECT_EQ(plot.Settings().pointStyle, 1);
    EXPECT_EQ(plot.Settings().gridLines, 0);
    EXPECT_EQ(plot.Settings().yDataMin, c.logC.front());
    EXPECT_EQ(plot.Settings().yDataMax, 0.0);  // ln C of the largest distance
    // The marks are the first and last point inside the region.
    const int first = plot.Settings().marks[0], last = plot.Settings().marks[1];
    EXPECT_GE(c.logL[first], -4.5);
    EXPECT_LT(c.logL[first - 1], -4.5);
    EXPECT_LE(c.logL[last], -1.5);
    EXPECT_GT(c.logL[last + 1], -1.5);
    EXPECT_EQ(plot.Settings().marks[2], -1);
    EXPECT_EQ(Text(50075).substr(0, 13), "D2 = 1.197133");

    // Local slopes, then their slopes over three points.
    Press(50042);
    double sum = 0;
    for (std::size_t i = 0; i + 1 < n; ++i)
        sum += (c.logC[i + 1] - c.logC[i]) / (c.logL[i + 1] - c.logL[i]);
    EXPECT_NEAR(dialog->Workspace().xyPlot->Settings().yMean, sum / (n - 1), 1e-12);
    Press(50089);
    EXPECT_NE(dialog->Workspace().xyPlot->Settings().yMean, sum / (n - 1));

}

// The script's entry: method 1 searches the region and then fixes it;
// method 3 without a region writes its line and computes nothing; the
// automatic sequence works on the smoothed series it announces.
TEST_F(D2DialogTest, ScriptEntryMethods)
{
    h::ScriptedAsker asker;
    Put(1, "Henon", dimtest::Henon(400));
    RunD2Komplett(main, 1, 1, main->Sheet(), main->Report(), 2, 4, 3, 2, 1, 0, 4, 15, -1, -1, 0);
    EXPECT_NE(Html().find("Loading variable"), std::string::npos);
    EXPECT_EQ(Count(Html(), "<th style=\"text-align: left;\">Dim"), 2);
    EXPECT_TRUE(asker.Asked().empty());

    const std::size_t before = Html().size();
    RunD2Komplett(main, 1, 3, main->Sheet(), main->Report(), 2, 4, 3, 2, 1, 0, 4, 15, -1, -1, 0);
    const std::string added = Html().substr(before);
    EXPECT_NE(added.find("Start of KQ7"), std::string::npos);
    EXPECT_EQ(added.find("KQ7-AM"), std::string::npos);
    EXPECT_EQ(Store().GetNumColumns(), 1);
}

TEST_F(D2DialogTest, AutomaticSequenceAnalysesTheSmoothedSeries)
{
    h::ScriptedAsker asker;
    Put(1, "Henon", dimtest::Henon(400));
    auto* d = new D2Komplett(main, main->Sheet(), main->Report());
    d->SetDeleteOnClose(false);
    ASSERT_TRUE(d->Create());
    d->ShowWindow(platform::SW_SHOW);
    d->RunAutomatic(1, 4, 2, 4, 2, 2, 1, 0, 4, 1, 15, -1, -1, 3);
    EXPECT_NE(Html().find("Smoothing with 3 iterations"), std::string::npos);
    Series smoothed = dimtest::Henon(400);
    MovingWindowKernels::Smooth(smoothed, 3);
    EXPECT_EQ(d->SeriesUnderAnalysis(), smoothed);
    EXPECT_NE(Html().find("Automatic: "), std::string::npos);
    EXPECT_EQ(h::ControlText(*d, 50393), "2");  // the script's delay, not mutual information
    d->CmCancel();
    delete d;
}
