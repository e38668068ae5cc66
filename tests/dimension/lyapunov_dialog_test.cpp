#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "complexity/Mutualshort.h"
#include "dimension/Lyapunov.h"
#include "dimension/lyapunov_estimators.h"
#include "dimension_series.h"
#include "lyapunov_dialog_fixture.h"
#include "numeric/TFort.h"
#include "numeric/kernel_progress.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "numeric/stopped_run_note.h"
#include "dimension/d2_text.h"
#include "platform/note_tab.h"
#include "platform/resource_registry.h"
#include "support/stop_flag_listener.h"

namespace {

namespace h = platform::harness;

std::vector<double> ReferenceLine(const std::string& file, const std::string& key)
{
    std::ifstream f(std::string(ZELVOX_TEST_DATA) + "/" + file);
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string k;
        in >> k;
        if (k != key)
            continue;
        std::vector<double> v;
        double d;
        while (in >> d)
            v.push_back(d);
        return v;
    }
    return {};
}

class LyapunovDialog : public LyapunovDialogTest {
protected:
    Lyapunov& OpenLyapunov()
    {
        Lyapunov& d = Open<Lyapunov>(11189);
        lyapunov = &d;
        return d;
    }
    // Settings of the nearest-neighbour reference: m 2, tau 1, Theiler 10,
    // evolution 20, fit over steps 0 .. 7.
    void RosensteinReferenceSettings()
    {
        Tab(Lyapunov::kRosenstein);
        Type(50049, "2");
        Type(50044, "1");
        Type(50115, "10");
        Type(50121, "20");
        Type(50282, "0");
        Type(50284, "8");
    }
    Lyapunov* lyapunov = nullptr;
};

}  // namespace

// A single run of the nearest-neighbour method writes its settings, the fit
// and the result table per time unit; the curve it keeps for "Show Slope"
// is the reference script's curve.
TEST_F(LyapunovDialog, RosensteinRunMatchesTheReference)
{
    const std::vector<double> curve = ReferenceLine("lyapunov_reference.txt", "curve");
    const std::vector<double> slope = ReferenceLine("lyapunov_reference.txt", "slope");
    ASSERT_EQ(slope.size(), 1u);
    Put(1, "Henon", dimtest::Henon(2000));
    EXPECT_TRUE(Item(11189).enabled);
    OpenLyapunov();
    EXPECT_EQ(Text(50049), "7");
    EXPECT_EQ(Text(50121), "150");
    EXPECT_EQ(Text(50242), "0.80");
    Pick(50303, 0);
    RosensteinReferenceSettings();
    Type(50060, "2");  // time per iteration
    const std::size_t from = Html().size();
    Press(50231);
    const std::string added = Html().substr(from);
    EXPECT_NE(added.find("<h1>LLE</h1>"), std::string::npos);
    EXPECT_NE(added.find("Final results from Rosenstein's algorithm"), std::string::npos);
    const ReportRows rows = RowsSince(from);
    const ReportRows settings = {
        {"Settings", ""},
        {"Dim", "2"},
        {"Time-Lag", "1"},
        {"Vector Spacing", "1"},
        {"Theiler Window", "10"},
        {"Evolution Time", "20"},
        {"Minimum Seperation", "0.000000"},
        {"Maximum Seperation", "0.000000"},
        {"Minimum Scaling", "0"},
        {"Maximum Scaling", "8"},
        {"Suppress First Section", "0"},
        {"One Section Only", "0"},
        {"Minimum Correlation", "0.800000"},
        {"Stop Correlation &gt; as", "0.000000"},
        {"Stop Correlation &lt; as", "0.000000"},
        {"Time Per Iteration", "2.000000"},
    };
    ASSERT_GE(rows.size(), settings.size());
    for (std::size_t i = 0; i < settings.size(); ++i)
        EXPECT_EQ(rows[i], settings[i]) << i;
    const double perTime = slope[0] / 2;
    const ReportRows result = {{"LLE(e)", Printf("%f", perTime)}, {"LLE(2)", Printf("%f", perTime / std::log(2.0))}};
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(ReportRows(rows.end() - 2, rows.end()), result);
    EXPECT_NE(added.find(">LLE\t<br></th><th>Value"), std::string::npos) << added;

    const Series& kept = lyapunov->SlopeCurve();
    ASSERT_EQ(kept.size(), curve.size());
    for (std::size_t k = 0; k < curve.size(); ++k)
        EXPECT_NEAR(kept[k], curve[k], 1e-9) << k;
    EXPECT_FALSE(lyapunov->Running());
    EXPECT_TRUE(Enabled(50231));
}

// The fixed-evolution method on the Wolf tab against its reference (Henon
// N 2000, m 2, resolution 20: 0.416708); it leaves no curve to show. An
// error value of a method (no fitted size on the Kantz tab with m = 1) is
// reported as such.
TEST_F(LyapunovDialog, WolfRunAndErrorValues)
{
    const std::vector<double> ref = ReferenceLine("fixed_evolution_reference.txt", "henon-m2");
    ASSERT_EQ(ref.size(), 9u);
    Put(1, "Henon", dimtest::Henon(2000));
    OpenLyapunov();
    Pick(50303, 0);
    EXPECT_TRUE(h::IsControlVisible(*dialog, 50086));
    EXPECT_FALSE(h::IsControlVisible(*dialog, 50115));
    Type(50049, "2");
    Type(50044, "1");
    Type(50055, "20");
    Type(50073, "0.001");
    Type(50079, "0.1");
    Type(50086, "30");
    Type(50121, "2");
    std::size_t from = Html().size();
    Press(50231);
    ReportRows rows = RowsSince(from);
    const ReportRows settings = {
        {"Settings", ""},
        {"Dim", "2"},
        {"Time-Lag", "1"},
        {"Grid Resolution", "20"},
        {"Evolution Time", "2"},
        {"Minimum Seperation", "0.001000"},
        {"Maximum Seperation", "0.100000"},
        {"Maximum Orientation Error", "30.000000"},
        {"Time Per Iteration", "1.000000"},
        {"LLE", "Value"},
        {"LLE(e)", Printf("%f", ref[7])},
        {"LLE(2)", Printf("%f", ref[7] / std::log(2.0))},
    };
    EXPECT_EQ(rows, settings);
    EXPECT_NE(Html().find("Final results from Wolf's algorithm", from), std::string::npos);
    EXPECT_TRUE(lyapunov->SlopeCurve().empty());

    Tab(Lyapunov::kKantz);
    EXPECT_FALSE(h::IsControlVisible(*dialog, 50086));
    EXPECT_TRUE(h::IsControlVisible(*dialog, 50055));
    EXPECT_TRUE(h::IsControlVisible(*dialog, 50115));
    Type(50049, "1");
    from = Html().size();
    Press(50231);
    const std::string added = Html().substr(from);
    EXPECT_NE(added.find("Final results from Kantz's algorithm"), std::string::npos);
    EXPECT_NE(added.find("<br>LLE calculation error<br>"), std::string::npos);
    EXPECT_EQ(added.find("LLE(e)"), std::string::npos);
}

// A zero is a missing setting and a negative count an invalid one, each
// said; equal separations are refused except on the Rosenstein tab. Nothing
// reaches the report when a setting is refused.
TEST_F(LyapunovDialog, EveryRefusedSettingIsSaid)
{
    Put(1, "Henon", dimtest::Henon(400));
    OpenLyapunov();
    struct Case {
        const char* what;
        int tab;
        std::vector<std::pair<int, std::string>> typed;
        bool pick;
        std::string message;
    };
    const std::vector<std::pair<int, std::string>> wolf = {
        {50044, "1"}, {50073, "0.001"}, {50079, "0.1"}, {50121, "2"}, {50049, "2"}};
    auto with = [&wolf](std::vector<std::pair<int, std::string>> more) {
        std::vector<std::pair<int, std::string>> all = wolf;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const Case cases[] = {
        {"nothing picked", 0, wolf, false, "Missing setting: variable. Sorry."},
        {"dimension 0", 0, with({{50049, "0"}}), true, "Missing setting: embedding dimension. Sorry."},
        {"dimension negative", 0, with({{50049, "-2"}}), true,
         "Invalid setting: embedding dimension (at least 1). Sorry."},
        {"delay empty", 0, with({{50044, ""}}), true, "Missing setting: time spacing delay. Sorry."},
        {"delay negative", 0, with({{50044, "-1"}}), true, "Invalid setting: time spacing delay (at least 1). Sorry."},
        {"evolution 0", 0, with({{50121, "0"}}), true, "Missing setting: evolution time. Sorry."},
        {"evolution negative", 0, with({{50121, "-5"}}), true, "Invalid setting: evolution time (at least 1). Sorry."},
        {"equal separations on Wolf", 0, with({{50073, ""}, {50079, ""}}), true,
         "Missing setting: maximum separation at replacement. Sorry."},
        {"equal separations on Kantz", 2, with({{50073, "0.1"}}), true,
         "Invalid setting: maximum separation at replacement (above the minimum). Sorry."},
        {"minimum separation 0 on Kantz", 2, with({{50073, "0"}}), true,
         "Invalid setting: minimum separation at replacement (above 0). Sorry."},
        {"minimum separation negative on Kantz", 2, with({{50073, "-0.01"}}), true,
         "Invalid setting: minimum separation at replacement (above 0). Sorry."},
        {"orientation 0 on Wolf", 0, with({{50086, "0"}}), true, "Missing setting: maximum orientation error. Sorry."},
        {"resolution 0 on Wolf", 0, with({{50055, "0"}}), true, "Missing setting: grid resolution. Sorry."},
        {"spacing 0 on Rosenstein", 1, with({{50107, "0"}}), true, "Missing setting: vector spacing. Sorry."},
        // The exponent belongs to the number, which the range then judges.
        {"evolution with an exponent", 0, with({{50121, "1e9"}}), true,
         "Invalid setting: evolution time (1 to 400). Sorry."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h::ScriptedAsker asker;
        Tab(c.tab);
        dialog->SetDlgItemText(50086, "30");
        dialog->SetDlgItemText(50055, "8");
        dialog->SetDlgItemText(50107, "1");
        for (const auto& [id, text] : c.typed)
            Type(id, text);
        if (c.pick)
            Pick(50303, 0);
        const std::size_t from = Html().size();
        Press(50231);
        EXPECT_EQ(Html().size(), from);
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text, c.message);
        EXPECT_EQ(asker.Asked()[0].caption, "Warning");
        EXPECT_TRUE(Enabled(50231));
        if (c.pick)
            Pick(50303, 0);  // a second click takes the pick away
    }

    // Equal (empty) separations run on the Rosenstein tab; the Theiler
    // window rises to the next multiple of the vector spacing.
    Tab(Lyapunov::kRosenstein);
    Type(50073, "");
    Type(50079, "");
    Type(50049, "2");
    Type(50121, "10");
    Type(50107, "3");
    Type(50115, "7");
    Pick(50303, 0);
    const std::size_t from = Html().size();
    Press(50231);
    EXPECT_EQ(Text(50115), "9");
    const ReportRows rows = RowsSince(from);
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[4], (std::vector<std::string>{"Theiler Window", "9"}));
}

// Moving windows on the Rosenstein tab: one value per window, each the
// method's estimate on that window, as the columns "LLE(e)" and "LLE(2)";
// the status lines show the last window and the mean and SD.
TEST_F(LyapunovDialog, PointwiseWindowsBecomeColumns)
{
    const Series x = dimtest::Henon(700);
    Put(1, "Henon", x);
    OpenLyapunov();
    Pick(50303, 0);
    RosensteinReferenceSettings();
    Type(50092, "300");
    Type(50101, "100");
    Press(50201);
    ASSERT_EQ(ColumnName(2), "LLE(e)");
    ASSERT_EQ(ColumnName(3), "LLE(2)");
    const Series e = Column(2);
    const Series two = Column(3);
    ASSERT_EQ(e.size(), 4u);  // windows from 0, 100, 200, 300 (each below 700 - 300)
    ASSERT_EQ(two.size(), 4u);
    NearestNeighbourSettings s;
    s.dimension = 2;
    s.delay = 1;
    s.theilerWindow = 10;
    s.evolution = 20;
    s.minimumScaling = 0;
    s.maximumScaling = 8;
    s.fit.minimumCorrelation = 0.8;
    Series values;
    for (int k = 0; k < 4; ++k) {
        Series window(x.begin() + 100 * k, x.begin() + 100 * k + 300);
        double r = 999;
        const double lle = LleNearestNeighbourDivergence(window, s, r, nullptr, false);
        const double expected = std::fabs(r) <= 0.8 || std::fabs(r) >= 2 ? 0 : lle;
        EXPECT_DOUBLE_EQ(e[k], expected) << k;
        EXPECT_DOUBLE_EQ(two[k], expected / std::log(2.0)) << k;
        if (expected != 0)
            values.push_back(expected);
    }
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(Text(50222), "301 - 601");
    const StatRecord d = DescriptiveStatisticsKernels::Describe(values, -1, -1, 0, 0.0);
    EXPECT_EQ(Text(50263), Printf("AM = %.3f, SD = %.3f", d.meanX, d.sdX));
    EXPECT_EQ(Html().find("<h1>LLE</h1>"), std::string::npos);

    // Fewer than ten values: "Show Pointwise" says so and shows nothing;
    // with 14 windows it shows the values scaled to a largest value of 0.9.
    {
        h::ScriptedAsker asker;
        Press(50279);
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text,
                  "No pointwise values to show: calculate them first (at least 10 windows). Sorry.");
    }
    EXPECT_EQ(Text(50300), "Factor:");
    Type(50101, "30");
    Press(50201);
    const Series many = Column(4);
    ASSERT_EQ(many.size(), 14u);
    Press(50279);
    EXPECT_EQ(Text(50300), Printf("Factor = X %f", 0.9 / *std::max_element(many.begin(), many.end())));
    {
        // A pointwise run keeps no slope curve: "Show Slope" says so.
        h::ScriptedAsker asker;
        Press(50235);
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text, "No slope to show: calculate the LLE first. Sorry.");
    }

    // Window settings that cannot give windows are said, a width as long as
    // the series too; none adds a column.
    struct Case {
        const char* width;
        const char* step;
        std::string message;
    };
    const Case cases[] = {
        {"300", "0", "Invalid setting: delta steps (at least 1). Sorry."},
        {"300", "-4", "Invalid setting: delta steps (at least 1). Sorry."},
        {"1", "1", "Invalid setting: window width (more than (embedding dimension - 1) x delay values). Sorry."},
        {"700", "1", "Invalid setting: window width (less than the length of the series). Sorry."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width + std::string(" ") + c.step);
        h::ScriptedAsker asker;
        Type(50092, c.width);
        Type(50101, c.step);
        Press(50201);
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text, c.message);
        EXPECT_EQ(Store().GetNumColumns(), 5);
    }
}

// A window in which the fixed-evolution method finds no admissible
// neighbour gives an error value; it counts as 0 like a poor fit instead of
// entering the column as -99.99.
TEST_F(LyapunovDialog, PointwiseErrorValuesCountAsZero)
{
    Put(1, "Henon", dimtest::Henon(200));
    OpenLyapunov();
    Pick(50303, 0);
    Type(50049, "2");
    Type(50044, "1");
    Type(50055, "20");
    Type(50073, "100");  // beyond every distance
    Type(50079, "200");
    Type(50121, "2");
    Type(50092, "50");
    Type(50101, "50");
    Press(50201);
    const Series e = Column(2);
    ASSERT_EQ(e.size(), 3u);
    for (double v : e)
        EXPECT_EQ(v, 0.0);
}

// Stop ends a run of moving windows without columns; the controls stay
// disabled until the run has ended, so a click on "Calculate LLE" meanwhile
// starts nothing; afterwards they are back.
TEST_F(LyapunovDialog, StopEndsTheRunAndNoSecondRunStartsInside)
{
    Put(1, "Henon", dimtest::Henon(3000));
    OpenLyapunov();
    Pick(50303, 0);
    RosensteinReferenceSettings();
    Type(50092, "300");
    Type(50101, "2");
    ASSERT_TRUE(h::PostClick(*dialog, 50231));
    ASSERT_TRUE(h::PostClick(*dialog, 50216));
    gLastPumpTick = 0;  // the run's first pump serves the queued clicks, however soon after the last one
    Press(50201);
    EXPECT_EQ(Store().GetNumColumns(), 1);
    EXPECT_EQ(Html().find("<h1>LLE</h1>"), std::string::npos);
    EXPECT_FALSE(lyapunov->Running());
    EXPECT_LT(lyapunov->Pointwise().size(), 1349u);  // not every window ran
    EXPECT_TRUE(Enabled(50231));
    EXPECT_TRUE(Enabled(50201));
    EXPECT_TRUE(Enabled(1));
    testsupport::ExpectStopPressedAndClear();
}

// "Automatic Settings" per tab, and "Calculate (Mutual)" writes a delay of
// at least 1 (an estimate of 0, no minimum, becomes 1).
TEST_F(LyapunovDialog, AutomaticSettingsAndDelayEstimate)
{
    const Series x = dimtest::Henon(1000);
    Put(1, "Henon", x);
    Series ramp;
    for (int i = 0; i < 200; ++i)
        ramp.push_back(i);
    Put(2, "Ramp", ramp);
    OpenLyapunov();
    Pick(50303, 0);
    const StatRecord d = DescriptiveStatisticsKernels::Describe(x, -1, -1, 0, 0.0);
    Type(50049, "3");
    Type(50044, "5");
    Press(50184);  // Wolf
    EXPECT_EQ(Text(50121), "2");
    EXPECT_EQ(Text(50079), Printf("%f", (d.maxX - d.minX) * 0.125));
    EXPECT_EQ(Text(50073), Printf("%f", (d.maxX - d.minX) * 0.01));
    Tab(Lyapunov::kKantz);
    Press(50184);
    EXPECT_EQ(Text(50115), "15");
    EXPECT_EQ(Text(50121), "50");
    EXPECT_EQ(Text(50079), Printf("%f", std::sqrt(3.0) * d.sdX * 0.25));
    EXPECT_EQ(Text(50073), Printf("%f", std::sqrt(3.0) * d.sdX * 0.18));
    Tab(Lyapunov::kRosenstein);
    Type(50092, "40");
    Press(50184);
    EXPECT_EQ(Text(50121), "20");
    EXPECT_EQ(Text(50079), "");
    EXPECT_EQ(Text(50073), "");

    Mutualshort mutual;
    ASSERT_EQ(mutual.Estimate(ramp, 250, nullptr, nullptr, 0), 0);
    Pick(50303, 0);
    Pick(50303, 1);
    Type(50044, "");
    Press(50310);
    EXPECT_EQ(Text(50044), "1");
}

// The Theiler window that "Automatic Settings" writes is three delays held
// to the series, however long the delay typed (three times the longest
// delay the field reads is beyond int).
TEST_F(LyapunovDialog, AutomaticTheilerWindowStaysWithinTheSeries)
{
    Put(1, "Henon", dimtest::Henon(1000));
    OpenLyapunov();
    Pick(50303, 0);
    Tab(Lyapunov::kKantz);
    Type(50049, "3");
    for (const auto& [delay, window] : {std::pair{"5", "15"}, std::pair{"333", "999"}, std::pair{"334", "1000"},
                                         std::pair{"715827883", "1000"}, std::pair{"999999999", "1000"}}) {
        Type(50044, delay);
        Press(50184);
        EXPECT_EQ(Text(50115), window) << "delay " << delay;
    }
}

// Stop in the delay estimate of "Calculate (Mutual)" or "Automatic
// Settings" leaves every setting as it was; the report says how many
// delays were done.
TEST_F(LyapunovDialog, StopInTheDelayEstimateLeavesTheSettingsAsTheyWere)
{
    Put(1, "Henon", dimtest::Henon(20000));
    OpenLyapunov();
    Pick(50303, 0);
    Tab(Lyapunov::kKantz);
    Type(50115, "7");
    Type(50121, "9");
    KernelProgress::SetObserver([](KernelProgress& progress, bool finished) {
        if (!finished && progress.Dialog())
            h::ClickControl(*progress.Dialog(), KernelProgress::kStopId);
    });
    for (const auto& [button, delay] : {std::pair{50310, "4"}, std::pair{50184, "0"}}) {
        SCOPED_TRACE(button);
        Type(50044, delay);
        const std::size_t from = Html().size();
        Press(button);
        EXPECT_EQ(Text(50044), delay);
        EXPECT_EQ(Text(50115), "7");
        EXPECT_EQ(Text(50121), "9");
        EXPECT_NE(Html().find(kStoppedRunNoteStart, from), std::string::npos);
        testsupport::ExpectStopPressedAndClear();
    }
    KernelProgress::SetObserver(nullptr);
}

namespace {

// What one press of a run button left: the messages said, the report
// written and, for moving windows, the values of the columns added.
struct RunOutcome {
    std::vector<std::string> said;
    std::string report;
    std::vector<Series> columns;
    bool operator==(const RunOutcome&) const = default;
    friend void PrintTo(const RunOutcome& o, std::ostream* os)
    {
        *os << o.said.size() << " said" << (o.said.empty() ? "" : ": " + o.said[0]) << "; report \"" << o.report
            << "\"; " << o.columns.size() << " columns";
    }
};

class LyapunovFields : public LyapunovDialog {
protected:
    RunOutcome Run(int button)
    {
        h::ScriptedAsker asker;
        const std::size_t from = Html().size();
        const long columns = Store().GetNumColumns();
        Press(button);
        RunOutcome o;
        for (const auto& q : asker.Asked())
            o.said.push_back(q.text);
        // The report's flush timer adds line ends of its own, when it fires.
        for (const char c : Html().substr(from))
            if (c != '\r' && c != '\n')
                o.report += c;
        for (long c = columns + 1; c <= Store().GetNumColumns(); ++c)
            o.columns.push_back(Column(c));
        return o;
    }
    int Tabs() { return static_cast<platform::NoteTab*>(dialog->ChildWithId(50373))->GetCount(); }
};

}  // namespace

// A field the chosen method does not read never stops its run: each edit of
// the dialog that a tab hides, and the Theiler window of Kantz's moving
// windows (which take a window of 1), typed as 0, as -1 and as a count far
// beyond the series, leaves every run of every tab as it was. The edits come
// from the dialog's template, the tabs from its note tab.
TEST_F(LyapunovFields, AFieldTheMethodDoesNotReadNeverStopsItsRun)
{
    Put(1, "Henon", dimtest::Henon(40));
    OpenLyapunov();
    Pick(50303, 0);
    Type(50044, "1");
    Type(50073, "0.01");
    Type(50079, "0.5");
    Type(50121, "5");
    dialog->SetDlgItemText(50115, "5");  // the Theiler window, within the series
    Type(50092, "20");
    Type(50101, "5");
    std::vector<int> edits;
    for (const platform::ControlTemplate& c : platform::resources_registry::FindDialog(Lyapunov::kResourceId)->controls)
        if (c.kind == platform::ControlKind::Edit)
            edits.push_back(c.id);
    ASSERT_EQ(Tabs(), 3);
    const std::size_t moving = 1;
    const int buttons[] = {50231, 50201};  // "Calculate LLE", "Calculate Pointwise"
    for (int tab = 0; tab < Tabs(); ++tab) {
        Tab(tab);
        for (std::size_t b = 0; b < std::size(buttons); ++b) {
            SCOPED_TRACE("tab " + std::to_string(tab) + ", button " + std::to_string(buttons[b]));
            std::vector<int> unread;
            for (int id : edits)
                if (!h::IsControlVisible(*dialog, id))
                    unread.push_back(id);
            if (b == moving && tab == Lyapunov::kKantz)
                unread.push_back(50115);
            ASSERT_FALSE(unread.empty());
            const RunOutcome computed = Run(buttons[b]);
            ASSERT_TRUE(computed.said.empty()) << computed.said[0];
            if (b == moving)
                ASSERT_EQ(computed.columns.size(), 2u);
            else
                ASSERT_NE(computed.report.find("Final results from"), std::string::npos);
            for (int id : unread)
                for (const char* text : {"0", "-1", "99999999"}) {
                    const std::string kept = Text(id);
                    dialog->SetDlgItemText(id, text);
                    EXPECT_EQ(Run(buttons[b]), computed) << "field " << id << " \"" << text << "\"";
                    dialog->SetDlgItemText(id, kept);
                }
        }
    }
}

// "Automatic Settings" writes what its own run accepts: on every tab nothing
// is refused. At 40 values every method computes its exponent, and at 260
// values of a slow sine, whose estimated delay (44 or more) would leave no
// pairs to follow past the Theiler window, the held delay lets the nearest
// neighbours of Wolf and Rosenstein be followed; Kantz's neighbourhoods find
// no point of another time on barely one period of a smooth curve. At the
// smallest series the default dimension embeds (7 values with a delay of 1:
// one delay vector) each method says it cannot compute.
TEST_F(LyapunovFields, AutomaticSettingsFitTheSeriesOfEveryTab)
{
    Series sine;
    for (int i = 0; i < 260; ++i)
        sine.push_back(std::sin(2 * M_PI * i / 240));
    Mutualshort mutual;
    ASSERT_GE(6 * mutual.Estimate(sine, 250, nullptr, nullptr, 0), 260);
    Put(1, "Henon 7", dimtest::Henon(7));
    Put(2, "Henon 40", dimtest::Henon(40));
    Put(3, "Sine", sine);
    const struct {
        int column;
        const char* delay;  // typed; empty: estimated
        const char* heldDelay;
        const char* heldEvolution;  // on the Rosenstein and Kantz tabs
        bool computes[3];           // on each tab
    } cases[] = {{0, "1", "1", "1", {false, false, false}},
                 {1, "1", "1", "17", {true, true, true}},
                 {2, "", "21", "50", {true, true, false}}};
    OpenLyapunov();
    ASSERT_EQ(Tabs(), 3);
    for (const auto& c : cases)
        for (int tab = 0; tab < Tabs(); ++tab) {
            SCOPED_TRACE("column " + std::to_string(c.column) + ", tab " + std::to_string(tab));
            Pick(50303, c.column);
            Tab(tab);
            Type(50044, c.delay);
            const RunOutcome automatic = Run(50184);
            EXPECT_TRUE(automatic.said.empty());
            EXPECT_EQ(Text(50044), c.heldDelay);
            if (tab != Lyapunov::kWolf)
                EXPECT_EQ(Text(50121), c.heldEvolution);
            const RunOutcome run = Run(50231);
            EXPECT_TRUE(run.said.empty()) << run.said[0];
            const std::size_t results = run.report.find("Final results from");
            ASSERT_NE(results, std::string::npos);
            EXPECT_EQ(run.report.find("LLE(e)", results) != std::string::npos, c.computes[tab])
                << run.report.substr(results);
            EXPECT_EQ(run.report.find("LLE calculation error", results) == std::string::npos, c.computes[tab]);
            Pick(50303, c.column);  // a second click takes the pick away
        }
}

// A dimension the run refuses is refused by "Automatic Settings" too, in the
// run's words, and no field is written ("-nan" from the root of it).
TEST_F(LyapunovFields, AutomaticSettingsRefuseADimensionTheRunRefuses)
{
    Put(1, "Henon 40", dimtest::Henon(40));
    OpenLyapunov();
    Pick(50303, 0);
    for (int tab = 0; tab < Tabs(); ++tab)
        for (const char* dimension : {"-3", "0"}) {
            SCOPED_TRACE("tab " + std::to_string(tab) + ", dimension " + dimension);
            Tab(tab);
            Type(50049, dimension);
            Type(50044, "1");
            const std::string maximum = Text(50079), minimum = Text(50073), evolution = Text(50121);
            const RunOutcome refused = Run(50184);
            ASSERT_EQ(refused.said.size(), 1u);
            EXPECT_EQ(refused.said[0], Run(50231).said.at(0));
            EXPECT_EQ(Text(50079), maximum);
            EXPECT_EQ(Text(50073), minimum);
            EXPECT_EQ(Text(50121), evolution);
        }
}
