// Every command whose count, size or repetition setting lets it run for
// seconds keeps the program alive: run on a workload of at least 2 s, the
// windows are served at least every 0.5 s, and Stop pressed as its progress
// appears ends it within 0.5 s with the report saying so. One row per
// command; ctest runs the rows side by side. Each row's workload is sized
// for about 2.5 s here; on a faster machine it grows until one run takes
// 2 s, so that the run is long wherever the test runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dimension/dimension_series.h"
#include "numeric/TFort.h"
#include "numeric/TOutput.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "numeric/stopped_run_note.h"
#include "platform/clipboard_text.h"
#include "platform/dialog.h"
#include "platform/test_harness.h"
#include "platform/window.h"
#include "script/script_run_fixture.h"
#include "sheet/THexdraVer6Window.h"

namespace {

namespace h = platform::harness;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Times the gaps between two services of the window system: a hidden window
// whose 10 ms timer can only fire when the event queue is served.
class PumpGapWatch {
public:
    PumpGapWatch()
    {
        window_.Responses().OnTimer([this](unsigned) { Tick(); });
        window_.Create();
        window_.SetTimer(1, 10);
    }
    ~PumpGapWatch() { window_.KillTimer(1); }

    void Start()
    {
        last_ = Clock::now();
        largest_ = 0;
        watching_ = true;
    }
    // The largest gap, the one from the last service to now included.
    double Stop()
    {
        Tick();
        watching_ = false;
        return largest_;
    }

private:
    void Tick()
    {
        if (!watching_)
            return;
        const Clock::time_point now = Clock::now();
        largest_ = std::max(largest_, Seconds(now - last_));
        last_ = now;
    }
    platform::Window window_{nullptr, "pump watch"};
    Clock::time_point last_;
    double largest_ = 0;
    bool watching_ = false;
};

// Presses Stop on the first progress dialog that appears and notes when.
struct StopAtFirstProgress {
    StopAtFirstProgress()
    {
        Pressed() = false;
        KernelProgress::SetObserver(&Observe);
    }
    ~StopAtFirstProgress()
    {
        KernelProgress::SetObserver(nullptr);
        gStopRequested = 0;
    }
    static bool& Pressed()
    {
        static bool pressed = false;
        return pressed;
    }
    static Clock::time_point& PressedAt()
    {
        static Clock::time_point at;
        return at;
    }
    static void Observe(KernelProgress& progress, bool finished)
    {
        if (finished || Pressed() || !progress.Dialog())
            return;
        Pressed() = true;
        PressedAt() = Clock::now();
        h::ClickControl(*progress.Dialog(), KernelProgress::kStopId);
    }
};

class LongRunTest;

struct LongRun {
    const char* name;
    // Fills the sheet and prepares the dialog or the script, with the
    // workload's sizes taken through Scaled().
    std::function<void(LongRunTest&)> prepare;
    // Runs the command once (returns when it has ended).
    std::function<void(LongRunTest&)> run;
    // Where a command without a report writes its results (empty: the report).
    std::function<std::string(LongRunTest&)> written = {};
};

class LongRunTest : public shelltest::ScriptRunTest, public ::testing::WithParamInterface<LongRun> {
public:
    using ShellTest::main;
    using ScriptRunTest::folder;
    using ScriptRunTest::Store;
    void Put(long column, const std::string& name, const Series& values)
    {
        Store().AddColumn(values, name.c_str(), 0);
        ASSERT_EQ(Store().GetNumColumns(), column);
        main->Sheet()->RefreshGrid();
    }
    void Mark(long column) { Store().SetMarked(column, true); }

    // The dialog the command opens (a new child of the main window or the sheet).
    platform::Dialog& Open(int command)
    {
        auto children = [this] {
            std::vector<platform::Window*> all = main->Children();
            for (platform::Window* w : main->Sheet()->Children())
                all.push_back(w);
            return all;
        };
        const std::vector<platform::Window*> before = children();
        main->SendCommand(command);
        h::ProcessEvents();
        for (platform::Window* w : children())
            if (std::find(before.begin(), before.end(), w) == before.end())
                if (auto* d = dynamic_cast<platform::Dialog*>(w))
                    dialog = d;
        if (!dialog)
            throw std::runtime_error("no dialog opened by " + std::to_string(command));
        return *dialog;
    }
    void Type(int id, const std::string& text)
    {
        ASSERT_TRUE(h::ReplaceText(*dialog, id, text)) << id;
    }
    void Pick(int list, int index, unsigned modifiers = 0)
    {
        ASSERT_TRUE(h::PickListItem(*dialog, list, index, modifiers));
    }
    void Press(int id) { ASSERT_TRUE(h::ClickControl(*dialog, id)) << id; }
    void Tab(int tabs, int page) { ASSERT_TRUE(h::PickTab(*dialog, tabs, page)); }

    // Script lines given as "a|b|c".
    void SetScript(const std::string& lines)
    {
        std::string text = lines;
        for (std::size_t at = text.find('|'); at != std::string::npos; at = text.find('|', at))
            text.replace(at, 1, "\r\n");
        script = text + "\r\n";
    }
    // Runs the script with the run button; the run text stays unread, as
    // reading it is no part of the run.
    void RunScript()
    {
        Editor().SetText(script);
        h::Activate(*frame);
        h::ProcessEvents();
        Editor().SetFocus();
        app->ToolBar()->IdleAction();
        EXPECT_TRUE(app->ToolBar()->PressButton(Syntax::kRunCommand));
    }

    // The nearest-neighbour page of the Lyapunov dialog: m 2, tau 1,
    // Theiler 10, the evolution given, fit over steps 0 .. 7.
    void RosensteinSettings(const char* evolution)
    {
        Pick(50303, 0);
        Tab(50373, 1);
        Type(50049, "2");
        Type(50044, "1");
        Type(50115, "10");
        Type(50121, evolution);
        Type(50282, "0");
        Type(50284, "8");
    }
    // The D2 dialog on the first column with the dimensions given (delay
    // empty: the run that needs one gets it itself).
    void D2Settings(const char* first, const char* last)
    {
        Open(10842);
        Pick(50171, 0);
        Type(50384, first);
        Type(50391, last);
    }

    const std::string& Html() { return main->Report()->Text(); }

    // A size of the workload: base at the first attempt, grown with the
    // workload's scale; power 2 for a size whose cost grows with its square.
    long Scaled(long base, int power = 1) const
    {
        return std::lround(static_cast<double>(base) * std::pow(scale, 1.0 / power));
    }
    std::string ScaledText(long base, int power = 1) const { return std::to_string(Scaled(base, power)); }

    // The series generator's model at index of its list, run with the
    // fields given (edit id, text).
    void Generate(int model, const std::vector<std::pair<int, std::string>>& fields)
    {
        Open(11259);
        Pick(50056, model);
        for (const auto& [id, text] : fields)
            Type(id, text);
        Press(platform::IDOK);
    }

    // The program started anew for a larger workload.
    void Restart()
    {
        TearDown();
        dialog = nullptr;
        script.clear();
        file.clear();
        written.clear();
        SetUp();
    }

    double scale = 1;
    platform::Dialog* dialog = nullptr;
    std::string script;
    std::string file;
    std::string written;
};

// A run counts as long from here; a shorter one is run again on a larger
// workload, sized for kAimedSeconds from the time it took.
constexpr double kLongSeconds = 2.0;
constexpr double kAimedSeconds = 2.6;
constexpr int kAttempts = 4;

TEST_P(LongRunTest, PumpsWhileRunningAndEndsSoonAtStop)
{
    h::ScriptedAsker asker;  // a question the run may ask is answered at once
    const LongRun& row = GetParam();
    auto since = [&](std::size_t at) { return row.written ? row.written(*this) : Html().substr(at); };
    double took = 0;
    for (int attempt = 1;; ++attempt) {
        row.prepare(*this);
        ASSERT_FALSE(HasFatalFailure());
        PumpGapWatch gaps;
        const std::size_t from = Html().size();
        gaps.Start();
        const Clock::time_point start = Clock::now();
        row.run(*this);
        took = Seconds(Clock::now() - start);
        const double largestGap = gaps.Stop();
        EXPECT_LT(largestGap, 0.5) << "ran " << took << " s at workload scale " << scale;
        EXPECT_EQ(since(from).find(kStoppedRunNoteStart), std::string::npos);
        if (took >= kLongSeconds || attempt == kAttempts)
            break;
        scale *= std::clamp(kAimedSeconds / took, 1.5, 16.0);
        Restart();
    }
    EXPECT_GE(took, kLongSeconds) << "the workload should run for seconds (scale " << scale << ")";

    const std::size_t from = Html().size();
    {
        StopAtFirstProgress stop;
        row.run(*this);
        const Clock::time_point ended = Clock::now();
        ASSERT_TRUE(StopAtFirstProgress::Pressed()) << "no progress dialog appeared";
        EXPECT_LT(Seconds(ended - StopAtFirstProgress::PressedAt()), 0.5);
    }
    EXPECT_NE(since(from).find(kStoppedRunNoteStart), std::string::npos) << since(from);
}

// Whole numbers 0..9 of a logistic map: symbols for the grammar and entropies.
Series Digits(std::size_t n)
{
    Series x;
    double v = 0.3;
    for (std::size_t i = 0; i < n; ++i) {
        v = 3.9 * v * (1 - v);
        x.push_back(std::floor(v * 10));
    }
    return x;
}

// Survival times of a proportional-hazards model in three predictors, one in
// five censored, as time, status, x1, x2, x3.
void PutSurvival(LongRunTest& t, std::size_t n)
{
    Series time, status, x1, x2, x3;
    std::uint32_t state = 12345;
    auto uniform = [&state] {
        state = state * 1664525u + 1013904223u;
        return (static_cast<double>(state >> 8) + 0.5) / 16777216.0;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const double a = uniform(), b = uniform(), c = uniform();
        x1.push_back(a);
        x2.push_back(b);
        x3.push_back(c);
        time.push_back(-std::log(uniform()) / std::exp(0.8 * a - 0.5 * b));
        status.push_back(uniform() < 0.8 ? 1 : 0);
    }
    t.Put(1, "time", time);
    t.Put(2, "status", status);
    t.Put(3, "x1", x1);
    t.Put(4, "x2", x2);
    t.Put(5, "x3", x3);
}

// Cases for the matching dialog: label, group 1 or 2 (key or match), and
// three variables.
void PutCases(LongRunTest& t, std::size_t n)
{
    Series label, group, a, b, c;
    for (std::size_t i = 0; i < n; ++i) {
        label.push_back(static_cast<double>(i + 1));
        group.push_back(i % 2 == 0 ? 1 : 2);
        a.push_back(std::sin(0.37 * static_cast<double>(i)));
        b.push_back(std::cos(0.11 * static_cast<double>(i)));
        c.push_back(static_cast<double>((i * 7919) % 1000));
    }
    t.Put(1, "label", label);
    t.Put(2, "group", group);
    t.Put(3, "a", a);
    t.Put(4, "b", b);
    t.Put(5, "c", c);
}

// The matching fields: key group 1 against group 2 over the three variables.
void MatchingSettings(LongRunTest& t)
{
    t.Open(11275);
    const std::pair<int, const char*> fields[] = {
        {50380, "1"}, {50381, "2"}, {50383, "1"}, {50031, "2"}, {50036, "3"},
        {50249, "1"}, {50044, "4"}, {50252, "2"}, {50049, "5"}, {50256, "0.5"}};
    for (const auto& [id, text] : fields)
        t.Type(id, text);
}

// count columns of the Henon series, rows long, each from its own start.
void PutHenonColumns(LongRunTest& t, long count, long rows)
{
    for (long c = 1; c <= count; ++c)
        t.Put(c, "x" + std::to_string(c), dimtest::Henon(static_cast<int>(rows), 1000 + static_cast<int>(c)));
}

// The selection dialog of the command with the first `right` columns picked
// in its right list and the next `left` ones in its left list.
void SelectionSettings(LongRunTest& t, int command, long right, long left = 0)
{
    t.Open(command);
    for (long c = 0; c < right; ++c)
        t.Pick(50032, static_cast<int>(c), platform::kControl);
    for (long c = right; c < right + left; ++c)
        t.Pick(50177, static_cast<int>(c), platform::kControl);
}

// Columns a run added after the first `kept` go before the next run.
void KeepColumns(LongRunTest& t, long kept)
{
    while (t.Store().GetNumColumns() > kept)
        t.Store().DeleteColumn(t.Store().GetNumColumns() - 1);  // 0-based
}

// Columns 1 .. count of a Hénon series each (lengths a little apart, so no
// two are the same), all marked: the menu's transforms walk them.
void PutMarkedColumns(LongRunTest& t, long count, int length)
{
    for (long c = 1; c <= count; ++c) {
        t.Put(c, "x" + std::to_string(c), dimtest::Henon(length - static_cast<int>(c)));
        t.Mark(c);
    }
}

// A marked-column command of the main window on count columns of length values.
LongRun MarkedColumnsRun(const char* name, int command, long count, int length = 1000000)
{
    return {name, [count, length](LongRunTest& t) { PutMarkedColumns(t, t.Scaled(count), length); },
            [command](LongRunTest& t) { ASSERT_TRUE(t.main->SendCommand(command)); }};
}

// Rows for MatchData: column 1 the source key, 2 the receiving block, 3 the
// source rows' data, 4 the receiving key, which lies in the copied range
// (columns 3 on), so every copy may change a key. All receiving rows share
// one key: each source row is offered to all of them.
void PutMatchRows(LongRunTest& t, long rows)
{
    Series sourceKey(static_cast<std::size_t>(2 * rows), 1.0), block(static_cast<std::size_t>(rows), 1.0);
    Series data(static_cast<std::size_t>(2 * rows), kMissingValue), key(static_cast<std::size_t>(rows), 1.0);
    for (long r = rows; r < 2 * rows; ++r)
        data[static_cast<std::size_t>(r)] = static_cast<double>(r % 97);
    t.Put(1, "sourcekey", sourceKey);
    t.Put(2, "block", block);
    t.Put(3, "data", data);
    t.Put(4, "key", key);
}

const LongRun kRuns[] = {
    {"GrammarScript",
     [](LongRunTest& t) {
         t.Put(1, "x", Digits(400));
         t.SetScript("GrammarComplexity|1|1|-1|-1|" + t.ScaledText(15000) + "|2|3");
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"GrammarDialog",
     [](LongRunTest& t) {
         t.Put(1, "x", Digits(400));
         t.Open(11403);
         t.Pick(50056, 0);
         t.Type(50176, t.ScaledText(15000));
     },
     [](LongRunTest& t) { t.Press(50083); }},
    {"RecurrenceRandomSurrogates",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(1000));
         t.Open(11169);
         t.Pick(50056, 0);
         t.Type(50380, t.ScaledText(700));
     },
     [](LongRunTest& t) { t.Press(50412); }},
    {"SymbolicBootstraps",
     [](LongRunTest& t) {
         t.Put(1, "x", Digits(20000));
         t.Open(11367);
         t.Pick(50056, 0);
         t.Type(50049, t.ScaledText(2400));
     },
     [](LongRunTest& t) { t.Press(50378); }},
    {"BdsMenu",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(t.Scaled(145000, 2)));
         t.Mark(1);
     },
     [](LongRunTest& t) { ASSERT_TRUE(t.main->SendCommand(11388)); }},
    {"CoxStepwiseBootstrap",
     [](LongRunTest& t) {
         PutSurvival(t, 400);
         t.Open(11354);
         t.Pick(50032, 1);  // event
         t.Pick(50074, 0);  // time
         for (int c : {2, 3, 4})
             t.Pick(50037, c, platform::kControl);
         t.Press(50084);  // stepwise
         t.Press(50090);  // bootstrap
         t.Type(50100, t.ScaledText(1250));
     },
     [](LongRunTest& t) { t.Press(50133); }},
    {"CoxFit",
     [](LongRunTest& t) {
         PutSurvival(t, t.Scaled(300000));
         t.Open(11354);
         t.Pick(50032, 1);
         t.Pick(50074, 0);
         for (int c : {2, 3, 4})
             t.Pick(50037, c, platform::kControl);
     },
     [](LongRunTest& t) { t.Press(50133); }},
    {"D2Dialog",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(t.Scaled(47000, 2)));
         t.D2Settings("2", "10");
         t.Type(50393, "1");
     },
     [](LongRunTest& t) { t.Press(50378); }},
    {"D2MovingWindowScript",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(1000 + t.Scaled(600)));
         t.SetScript("D2MovingWindow|1|2|4|1000|1");
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"RosensteinScript",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(3000));
         t.SetScript("Rosenstein|1|2|1|1|10|12|1|10|" + t.ScaledText(1000));
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"TimeLagMutualInformation",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(200000));
         t.Open(11191);
         t.Pick(50056, 0);
         t.Type(50044, t.ScaledText(100));
     },
     [](LongRunTest& t) { t.Press(50378); }},
    {"TimeLagCorrelationIntegral",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(12000));
         t.Open(11191);
         t.Pick(50056, 0);
         t.Tab(50373, 2);
         t.Type(50044, t.ScaledText(80));
         t.Type(50073, "2");
     },
     [](LongRunTest& t) { t.Press(50378); }},
    {"GrammarPointwise",
     [](LongRunTest& t) {
         t.Put(1, "x", Digits(t.Scaled(20000)));
         t.Open(11403);
         t.Pick(50056, 0);
         t.Type(50176, "3");
         t.Type(50031, "100");
         t.Type(50078, "1");
     },
     [](LongRunTest& t) { t.Press(50112); }},
    {"RecurrenceFtSurrogates",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(1000));
         t.Open(11169);
         t.Pick(50056, 0);
         t.Type(50380, t.ScaledText(700));
     },
     [](LongRunTest& t) { t.Press(50413); }},
    {"RecurrenceWhole",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(t.Scaled(40000, 2)));
         t.Open(11169);
         t.Pick(50056, 0);
         t.Press(50239);  // no plot bitmap, so no file question
     },
     [](LongRunTest& t) { t.Press(50378); }},
    {"RecurrenceScript",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(t.Scaled(40000, 2)));
         t.SetScript("Recurrence-Plot Kennwerte|1|1|-1|1|1|3|0.05");
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"RecurrencePointwise",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(t.Scaled(7000)));
         t.Open(11169);
         t.Pick(50056, 0);
         t.Type(50031, "300");
         t.Type(50078, "1");
     },
     [](LongRunTest& t) { t.Press(50112); }},
    {"SymbolicSurrogates",
     [](LongRunTest& t) {
         t.Put(1, "x", Digits(20000));
         t.Open(11367);
         t.Pick(50056, 0);
         t.Type(50049, t.ScaledText(400));
     },
     [](LongRunTest& t) { t.Press(50382); }},
    {"SymbolicPointwise",
     [](LongRunTest& t) {
         t.Put(1, "x", Digits(t.Scaled(550000)));
         t.Open(11367);
         t.Pick(50056, 0);
         t.Type(50031, "64");
         t.Type(50078, "1");
     },
     [](LongRunTest& t) { t.Press(50112); }},
    {"BdsMovingWindowScript",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(1500 + t.Scaled(4500)));
         t.SetScript("BDS-MovingWindow|1|1|3|1500");
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"SmoothingScript",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(200000));
         t.SetScript("Smoothing|1|" + t.ScaledText(450));
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"PermutationEntropyWindowScript",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(t.Scaled(100000)));
         t.SetScript("HPermutationGleitfenster|1|4|500|-1|0");
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"PatternEntropyWindowScript",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(t.Scaled(120000)));
         t.SetScript("TalmoEntropieGleitfenster|1|4|500|-1|0|0|1");
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"BoxCounting",
     [](LongRunTest& t) {
         const Series x = dimtest::Henon(200000);
         t.file = t.folder + "/henon.dat";
         std::ofstream out(t.file);
         out.precision(17);
         for (double v : x)
             out << v << "\n";
     },
     [](LongRunTest& t) {
         h::DialogScript script([&t](platform::Dialog& d) {
             if (d.GetResourceId() != 50377)
                 return;
             d.SetDlgItemText(50381, t.file);
             d.SetDlgItemText(50391, "2");
             d.SetDlgItemText(50393, "1");
             d.SetDlgItemText(50394, "1");
             d.SetDlgItemText(50398, t.ScaledText(40));
             h::ClickControl(d, 50378);
             t.written = h::ControlText(d, 50031);
             d.CmOk();
         });
         t.main->SendCommand(11144);
     },
     [](LongRunTest& t) { return t.written; }},
    {"LyapunovRosenstein",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(t.Scaled(300000)));
         t.Open(11189);
         t.RosensteinSettings("8000");
     },
     [](LongRunTest& t) { t.Press(50231); }},
    {"LyapunovMovingWindow",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(t.Scaled(34000)));
         t.Open(11189);
         t.RosensteinSettings("20");
         t.Type(50092, "1000");
         t.Type(50101, "2");
     },
     [](LongRunTest& t) { t.Press(50201); }},
    {"D2TestTimeLag",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(5000));
         t.D2Settings("2", "5");
         t.Tab(50373, 2);
         t.Type(50198, t.ScaledText(110));
     },
     [](LongRunTest& t) { t.Press(50155); }},
    {"D2RandomSurrogates",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(5000));
         t.D2Settings("2", "5");
         t.Tab(50373, 2);
         t.Type(50198, t.ScaledText(80));
     },
     [](LongRunTest& t) { t.Press(50184); }},
    {"KQ7",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(t.Scaled(28000, 2)));
         t.D2Settings("2", "5");
         t.Type(50393, "1");
         t.Press(50378);  // KQ7 takes its regions from a D2 run
         t.Tab(50373, 1);
         t.Type(50360, "1");
     },
     [](LongRunTest& t) { t.Press(50149); }},
    {"MultipleRegressionBootstrap",
     [](LongRunTest& t) {
         PutSurvival(t, 20000);
         t.Open(11302);
         t.Pick(50032, 0);
         for (int c : {2, 3, 4})
             t.Pick(50037, c, platform::kControl);
         t.Press(50099);  // forward
         t.Press(50066);  // bootstrap
         t.Type(50073, t.ScaledText(500));
     },
     [](LongRunTest& t) { t.Press(50376); }},
    {"LogisticBootstrap",
     [](LongRunTest& t) { PutSurvival(t, 2000); },
     [](LongRunTest& t) {
         t.Open(11345);
         t.Pick(50032, 1, platform::kControl);
         for (int c : {2, 3, 4})
             t.Pick(50037, c, platform::kControl);
         t.Press(50072);  // stepwise
         t.Press(50077);  // bootstrap
         t.Type(50085, t.ScaledText(130));
         t.Press(platform::IDOK);
     }},
    {"RocMenu",
     [](LongRunTest& t) { PutSurvival(t, t.Scaled(40000, 2)); },
     [](LongRunTest& t) {
         h::DialogScript answer([](platform::Dialog& d) {
             if (d.GetResourceId() != 50026)
                 return;
             h::PickListItem(d, 50032, 1);  // event: the status column
             h::PickListItem(d, 50037, 2);
             h::PickListItem(d, 50108, 3);
             h::ClickControl(d, platform::IDOK);
         });
         ASSERT_TRUE(t.main->SendCommand(11363));
     }},
    {"AutocorrelationMenu",
     [](LongRunTest& t) {
         // One column takes well under a second: ten of them.
         for (long c = 1; c <= t.Scaled(10); ++c) {
             t.Put(c, "x" + std::to_string(c), dimtest::Henon(500000 - c));
             t.Mark(c);
         }
     },
     [](LongRunTest& t) { ASSERT_TRUE(t.main->SendCommand(11164)); }},
    {"MissingValuePrediction",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(t.Scaled(15500, 2)));
         t.Open(11237);
         t.Pick(50074, 0);
         t.Type(50049, "3");
         t.Type(50044, "1");
         t.Type(50055, "MISSING");
         t.Type(50060, "0");
         t.Type(50068, "0.2");
     },
     [](LongRunTest& t) { t.Press(50201); }},
    {"GeneratorRoessler", [](LongRunTest&) {},
     [](LongRunTest& t) { t.Generate(8, {{50384, "100000"}, {50406, t.ScaledText(250000000)}}); }},
    {"GeneratorVerhulstSweep", [](LongRunTest&) {},
     [](LongRunTest& t) {
         t.Generate(13, {{50383, "3.5"}, {50031, "4"}, {50036, "0.0005"}, {50044, "20"}, {50049, "5"},
                         {50384, t.ScaledText(260)}, {50406, "100"}});
     }},
    {"MdsScript",
     [](LongRunTest& t) {
         // Distances of n points on a circle, with a little noise: an n x n matrix.
         const long n = t.Scaled(1560, 3);
         for (long j = 0; j < n; ++j) {
             Series column(static_cast<std::size_t>(n));
             for (long i = 0; i < n; ++i)
                 column[static_cast<std::size_t>(i)] =
                     std::fabs(std::sin(0.001 * (i - j) * 3.14159)) + 0.001 * ((i * 7 + j * 13) % 10);
             t.Store().AddColumn(column, ("d" + std::to_string(j + 1)).c_str(), 0);
         }
         t.main->Sheet()->RefreshGrid();
         t.SetScript("MDS|3|0|1|1|0|2|2|1|30|0|0|0|0|1|0.001|0.005");
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"RotateScript",
     [](LongRunTest& t) {
         // Loadings of 75 factors, spread over the variables.
         const long variables = t.Scaled(4000);
         for (long j = 0; j < 75; ++j) {
             Series column(static_cast<std::size_t>(variables));
             for (long i = 0; i < variables; ++i)
                 column[static_cast<std::size_t>(i)] = std::sin(0.37 * (i + 1) * (j + 1)) * 0.8;
             t.Store().AddColumn(column, ("f" + std::to_string(j + 1)).c_str(), 0);
         }
         t.main->Sheet()->RefreshGrid();
         t.SetScript("Rotate");
     },
     [](LongRunTest& t) {
         // The rotated loadings of an earlier run go: the sheet holds the 75 factors.
         while (t.Store().GetNumColumns() > 75)
             t.Store().DeleteColumn(t.Store().GetNumColumns() - 1);  // 0-based
         t.RunScript();
     }},
    {"TimeLagFixedBoxes",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(100000));
         t.Open(11191);
         t.Pick(50056, 0);
         t.Press(50048);  // fixed boxes
         t.Type(50036, "2000");
         t.Type(50044, t.ScaledText(600));
     },
     [](LongRunTest& t) { t.Press(50378); }},
    {"DynamicComplexityDialog",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(t.Scaled(40000)));
         t.Open(11418);
         t.Pick(50056, 0);
         t.Type(50049, "200");
     },
     [](LongRunTest& t) { t.Press(50378); }},
    {"DistributionScript",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(t.Scaled(40000)));
         t.SetScript("Verteilung-D|1|200|-1");
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"FluctuationScript",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(500000));
         t.SetScript("Fluktuation-F|1|" + t.ScaledText(2800) + "|-1");
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"DynamicComplexityDataSetScript",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(t.Scaled(40000)));
         t.SetScript("Einlesen aus Arbeitsblatt|1|1|1|-1|Dynamische Komplexität|1|2|200|-1");
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"MatchingGroups", [](LongRunTest& t) { PutCases(t, t.Scaled(40000, 2)); },
     [](LongRunTest& t) {
         MatchingSettings(t);
         t.Press(platform::IDOK);  // Start: the dialog closes after the run
     }},
    {"MatchingTotalComparison",
     [](LongRunTest& t) {
         PutCases(t, t.Scaled(20000, 2));
         MatchingSettings(t);
     },
     [](LongRunTest& t) { t.Press(50053); }},
    {"ScriptOverFiles",
     [](LongRunTest& t) {
         // Files of 2000 values, each one's distribution measure a few milliseconds.
         std::vector<Series> rows(2000, Series(1));
         for (long f = 0; f < t.Scaled(150); ++f) {
             for (std::size_t i = 0; i < rows.size(); ++i)
                 rows[i][0] = static_cast<double>((i * 31 + static_cast<std::size_t>(f)) % 97);
             shelltest::WriteSheet(t.folder + "/f" + std::to_string(100000 + f) + ".dat", {"x"}, rows);
         }
         t.SetScript("DoForAll|" + t.folder + "/*.dat|Quite|Verteilung-D|1|60|-1");
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"MovingCorrelationScript",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(200000));
         t.SetScript("Einlesen aus Arbeitsblatt|1|1|1|-1|Einlesen aus Arbeitsblatt|1|2|1|-1|"
                     "Korrelieren Abschnittsweise|3|1|" +
                     t.ScaledText(350));
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"CrossLinkedCorrelation",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(200000));
         t.Put(2, "y", dimtest::Henon(200000, 1100));
         t.Open(11273);
         t.Pick(50032, 0);
         t.Pick(50177, 1);
         t.Press(50054);  // set max time-lag
         t.Type(50036, t.ScaledText(350));
     },
     [](LongRunTest& t) { t.Press(50133); }},
    {"SpectralAnalysisScript",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(t.Scaled(40000, 2)));
         t.SetScript("Einlesen aus Arbeitsblatt|1|1|1|-1|Spektralanalyse|1|2");
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"MeanCorrelationWindowScript",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(200000));
         t.Put(2, "y", dimtest::Henon(200000, 1100));
         t.SetScript("MeanCorrelationWindow|{|1|2|}|" + t.ScaledText(400) + "|1");
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"BlockPolynomialBootstrapScript",
     [](LongRunTest& t) {
         // An outcome share 0..1 falling with a predictor 0..100.
         Series x, y;
         for (int i = 0; i < 100000; ++i) {
             const double at = (i * 7919 % 100000) / 1000.0;
             x.push_back(at);
             y.push_back((i * 31 % 97) / 96.0 * (1 - at / 100));
         }
         t.Put(1, "x", x);
         t.Put(2, "y", y);
         t.SetScript("BNP|1|2|100|3|1|" + t.ScaledText(60));
     },
     [](LongRunTest& t) {
         while (t.Store().GetNumColumns() > 2)  // the curves of an earlier run go
             t.Store().DeleteColumn(t.Store().GetNumColumns() - 1);  // 0-based
         t.RunScript();
     }},
    {"BdsValueScript",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(t.Scaled(270000, 2)));
         t.SetScript("BDS-Value|1|1.0|2");
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"ReliabilityStepwise",
     [](LongRunTest& t) {
         // Items of one scale: a shared factor and noise of its own each.
         const long rows = t.Scaled(5000);
         for (long c = 1; c <= 40; ++c) {
             Series item;
             for (long r = 0; r < rows; ++r)
                 item.push_back(std::floor(3 + 2 * std::sin(0.37 * r) + ((r * (c + 11) * 7919) % 5) * 0.5));
             t.Put(c, "i" + std::to_string(c), item);
         }
         t.Open(11197);
         for (int c = 0; c < 40; ++c)
             t.Pick(50108, c, platform::kControl);
         t.Type(50044, "6");  // recode factor (no item recoded)
         t.Press(50261);      // stepwise
         t.Type(50265, "30");
         t.Type(50271, "4");  // intercorrelation
     },
     [](LongRunTest& t) { t.Press(50378); },
     [](LongRunTest& t) { return h::ControlText(*t.dialog, 50031); }},
    {"ChaidGeneralRun",
     [](LongRunTest& t) {
         // A score and ten whole-number predictors, two of them bearing on it.
         const long n = 300000;
         Series score, p[10];
         for (long r = 0; r < n; ++r) {
             double sum = 0;
             for (int k = 0; k < 10; ++k) {
                 p[k].push_back(static_cast<double>((r * (k + 3) * 7919 / 11 + k) % 5 + 1));
                 sum += k < 2 ? p[k].back() : 0;
             }
             score.push_back(sum + static_cast<double>(r * 31 % 7));
         }
         t.Put(1, "score", score);
         for (int k = 0; k < 10; ++k)
             t.Put(k + 2, "p" + std::to_string(k + 1), p[k]);
         t.Open(11257);
         t.Pick(50032, 0);
         for (int k = 1; k <= 10; ++k)
             t.Pick(50037, k, platform::kControl);
         t.Type(50170, "-" + std::to_string(0.9 / static_cast<double>(t.Scaled(10))));  // a series of centiles
         t.Type(50044, "7");
         t.Type(50073, "25");
         t.Type(50086, "0.05");
         t.Type(50049, "0");
     },
     [](LongRunTest& t) {
         while (t.Store().GetNumColumns() > 11)  // the columns of an earlier run go
             t.Store().DeleteColumn(t.Store().GetNumColumns() - 1);  // 0-based
         t.Press(50163);
     }},
    {"CorrelationIntegralScript",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(t.Scaled(40000, 2)));
         t.SetScript("CorrelationIntegral|1|1|10|2|10|0");
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"D2Kq7Script",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(t.Scaled(30000, 2)));
         t.SetScript("D2/KQ7|1|2|10|1|1|0|1|0|0|1|0");
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"LyapunovWolf",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(t.Scaled(170000)));
         t.Open(11189);
         t.Pick(50303, 0);
         const std::pair<int, const char*> fields[] = {{50049, "2"},     {50044, "1"},    {50055, "20"}, {50073, "0.001"},
                                                       {50079, "0.1"},  {50086, "30"},   {50121, "2"}};
         for (const auto& [id, text] : fields)
             t.Type(id, text);
     },
     [](LongRunTest& t) { t.Press(50231); }},
    {"LyapunovKantz",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(t.Scaled(25000)));
         t.Open(11189);
         t.Pick(50303, 0);
         t.Tab(50373, 2);
         const std::pair<int, const char*> fields[] = {{50049, "2"},     {50044, "1"},    {50055, "20"}, {50073, "0.001"},
                                                       {50079, "0.1"},  {50121, "8"}};
         for (const auto& [id, text] : fields)
             t.Type(id, text);
     },
     [](LongRunTest& t) { t.Press(50231); }},
    {"CrossLyapunov",
     [](LongRunTest& t) {
         // Cases of 50 rows, times 1 .. 50: each focus row of a case seeks its
         // nearest row among the other cases.
         const long n = 50 * t.Scaled(850, 2);
         const Series x = dimtest::Henon(static_cast<int>(n));
         Series times, cases;
         for (long r = 0; r < n; ++r) {
             times.push_back(static_cast<double>(r % 50 + 1));
             cases.push_back(static_cast<double>(r / 50 + 1));
         }
         t.Put(1, "x", x);
         t.Put(2, "time", times);
         t.Put(3, "case", cases);
         t.Open(11417);
         t.Pick(50303, 0);
         const std::pair<int, const char*> fields[] = {{50049, "2"},  {50044, "1"},  {50079, "2"}, {50086, "5"},
                                                       {50115, "1"},  {50121, "10"}, {50055, "1"}, {50073, "40"}};
         for (const auto& [id, text] : fields)
             t.Type(id, text);
     },
     [](LongRunTest& t) { t.Press(50231); }},
    {"DistancesBetweenCasesScript",
     [](LongRunTest& t) {
         const long rows = t.Scaled(6500, 2);
         for (long c = 1; c <= 5; ++c) {
             Series v;
             for (long r = 0; r < rows; ++r)
                 v.push_back(std::sin(0.1 * static_cast<double>(r * c)));
             t.Put(c, "v" + std::to_string(c), v);
         }
         t.SetScript("EuklidBetweenCases|{|1|2|3|4|5|}");
     },
     [](LongRunTest& t) {
         while (t.Store().GetNumColumns() > 5)  // the columns of an earlier run go
             t.Store().DeleteColumn(t.Store().GetNumColumns() - 1);  // 0-based
         t.RunScript();
     }},
    {"AllModelsScript",
     [](LongRunTest& t) {
         for (long c = 1; c <= t.Scaled(3); ++c)
             t.Put(c, "x" + std::to_string(c), dimtest::Henon(4000 + static_cast<int>(c)));
         t.SetScript("AllModels|1|" + t.ScaledText(3));
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"D2Automatic",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(t.Scaled(16000, 2)));
         t.D2Settings("2", "10");
         t.Type(50393, "1");
         t.Tab(50373, 2);
     },
     [](LongRunTest& t) { t.Press(50352); }},
    {"EigenvaluesScript",
     [](LongRunTest& t) {
         // A diagonal matrix whose eigenvalues lie a millionth apart: each
         // takes the power iteration's whole 800,000 steps.
         const long n = t.Scaled(9, 3);
         for (long c = 1; c <= n; ++c) {
             Series column(static_cast<std::size_t>(n), 0.0);
             column[static_cast<std::size_t>(c - 1)] = 1 + 1e-6 * static_cast<double>(c);
             t.Store().AddColumn(column, ("m" + std::to_string(c)).c_str(), 0);
         }
         t.main->Sheet()->RefreshGrid();
         t.SetScript("InputMatrix|1|" + std::to_string(n) + "|A|EigenwertMatrix|A");
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"CorrelationFull",
     [](LongRunTest& t) {
         PutHenonColumns(t, 40, t.Scaled(100000));
         SelectionSettings(t, 11271, 40);
     },
     [](LongRunTest& t) { t.Press(50133); }},
    {"RankCorrelationFull",
     [](LongRunTest& t) {
         PutHenonColumns(t, 20, t.Scaled(100000));
         SelectionSettings(t, 11431, 20);
     },
     [](LongRunTest& t) { t.Press(50133); }},
    {"CorrelationWith",
     [](LongRunTest& t) {
         PutHenonColumns(t, 40, t.Scaled(100000));
         SelectionSettings(t, 11402, 20, 20);
     },
     [](LongRunTest& t) { t.Press(50133); }},
    {"RankCorrelationWith",
     [](LongRunTest& t) {
         PutHenonColumns(t, 20, t.Scaled(100000));
         SelectionSettings(t, 11427, 10, 10);
     },
     [](LongRunTest& t) { t.Press(50133); }},
    {"CongruenceCoefficient",
     [](LongRunTest& t) {
         PutHenonColumns(t, 40, t.Scaled(100000));
         SelectionSettings(t, 11362, 40);
     },
     [](LongRunTest& t) { t.Press(50133); }},
    {"MutualInformation",
     [](LongRunTest& t) {
         PutHenonColumns(t, 10, t.Scaled(100000));
         SelectionSettings(t, 11344, 10);
     },
     [](LongRunTest& t) { t.Press(50133); }},
    {"Nmse",
     [](LongRunTest& t) {
         PutHenonColumns(t, t.Scaled(60), 200000);
         SelectionSettings(t, 11310, t.Scaled(60));
     },
     [](LongRunTest& t) {
         KeepColumns(t, t.Scaled(60));  // the NMSE columns of an earlier run go
         t.Press(50133);
     }},
    {"DescriptiveStatistics",
     [](LongRunTest& t) {
         PutHenonColumns(t, t.Scaled(12), 200000);
         SelectionSettings(t, 11167, t.Scaled(12));  // no column marked: the selection dialog
         for (int option : {50155, 50077, 50106, 50145})  // standard, quartiles, their difference, CI95
             t.Press(option);
     },
     [](LongRunTest& t) { t.Press(50133); }},
    {"Frequencies",
     [](LongRunTest& t) {
         // Every value distinct: a table row each, in one table (the sheet
         // holds a million rows at most).
         PutHenonColumns(t, 1, std::min(t.Scaled(200000), 1000000L));
         t.Mark(1);
     },
     [](LongRunTest& t) { ASSERT_TRUE(t.main->SendCommand(11168)); }},
    {"KaplanMeier",
     [](LongRunTest& t) {
         // Times of 100 groups, one case in five censored.
         const long n = t.Scaled(100000);
         Series time, status, group;
         for (long i = 0; i < n; ++i) {
             time.push_back(static_cast<double>((i * 7919) % 100003) / 100.0);
             status.push_back(i % 5 == 0 ? 0 : 1);
             group.push_back(static_cast<double>(i % 100));
         }
         t.Put(1, "time", time);
         t.Put(2, "status", status);
         t.Put(3, "group", group);
         t.Open(40002);
         t.Pick(50032, 1);  // event
         t.Pick(50074, 0);  // time
         t.Pick(50037, 2);  // factor
     },
     [](LongRunTest& t) {
         KeepColumns(t, 3);  // the tables of an earlier run go
         t.Press(50133);
     }},
    {"MultipleRegressionForward",
     [](LongRunTest& t) {
         // A criterion and 20 predictors, six of them bearing on it.
         const std::size_t n = static_cast<std::size_t>(t.Scaled(200000));
         std::vector<Series> x;
         Series y(n);
         for (int c = 1; c <= 20; ++c) {
             x.push_back(dimtest::Henon(static_cast<int>(n), 1000 + 37 * c));
             for (std::size_t i = 0; c % 3 == 0 && i < n; ++i)
                 y[i] += x.back()[i] / c;
         }
         for (std::size_t i = 0; i < n; ++i)
             y[i] += std::sin(0.37 * static_cast<double>(i));
         t.Put(1, "y", y);
         for (int c = 1; c <= 20; ++c)
             t.Put(c + 1, "x" + std::to_string(c), x[static_cast<std::size_t>(c - 1)]);
         t.Open(11302);
         t.Pick(50032, 0);
         for (int c = 1; c <= 20; ++c)
             t.Pick(50037, c, platform::kControl);
         t.Press(50099);  // forward
     },
     [](LongRunTest& t) { t.Press(50376); }},
    {"LogisticStepwise", [](LongRunTest& t) { PutSurvival(t, t.Scaled(1000000)); },
     [](LongRunTest& t) {
         t.Open(11345);
         t.Pick(50032, 1, platform::kControl);
         for (int c : {2, 3, 4})
             t.Pick(50037, c, platform::kControl);
         t.Press(50072);  // stepwise
         t.Press(platform::IDOK);
     }},
    MarkedColumnsRun("ForwardDft", 11243, 8),
    MarkedColumnsRun("DftSurrogate", 11392, 2),
    MarkedColumnsRun("RankOrder", 11433, 2),
    MarkedColumnsRun("Make40Intervals", 11471, 2),
    MarkedColumnsRun("Smoothing10Fold", 11387, 3),
    MarkedColumnsRun("SortAscending", 11162, 10),
    MarkedColumnsRun("ZTransformation", 11286, 20),
    MarkedColumnsRun("CalculateGradient", 11282, 20),
    MarkedColumnsRun("RandomOrder", 11160, 1),
    MarkedColumnsRun("CentileClasses", 11472, 4),
    MarkedColumnsRun("DistributionD", 11155, 4),
    MarkedColumnsRun("TrendAdjustment", 11284, 20),
    MarkedColumnsRun("PermutationEntropy", 11343, 8),
    MarkedColumnsRun("ShannonEntropy", 11370, 10),
    MarkedColumnsRun("DynamicComplexityColumn", 11307, 4),
    MarkedColumnsRun("FluctuationColumn", 11158, 8),
    MarkedColumnsRun("PeakSeries", 11368, 4),
    {"BootstrapSamples", [](LongRunTest& t) { PutMarkedColumns(t, 1, t.Scaled(100000)); },
     [](LongRunTest& t) {
         while (t.Store().GetNumColumns() > 1)  // the samples of an earlier run go
             t.Store().DeleteColumn(t.Store().GetNumColumns() - 1);  // 0-based
         ASSERT_TRUE(t.main->SendCommand(40004));
     }},
    {"CopySheet",
     [](LongRunTest& t) {
         for (long c = 1; c <= t.Scaled(20); ++c)
             t.Put(c, "x" + std::to_string(c), dimtest::Henon(500000));
     },
     [](LongRunTest& t) {
         ASSERT_TRUE(platform::SetClipboardText("before the copy"));
         ASSERT_TRUE(t.main->Sheet()->SendCommand(THexdraVer6Window::CmCopySheetId));
     },
     // A copy has no report: its result is the clipboard, which a stopped
     // copy leaves as it was.
     [](LongRunTest&) {
         const std::optional<std::string> text = platform::GetClipboardText();
         return text && *text == "before the copy" ? std::string(kStoppedRunNoteStart) + "clipboard kept"
                                                   : std::string();
     }},
    {"MatchDataScript",
     [](LongRunTest& t) {
         PutMatchRows(t, t.Scaled(20000, 2));
         std::string script = "MatchData|2|4";
         for (int k = 0; k < 9; ++k)
             script += "|0";
         script += "|1";
         for (int k = 0; k < 9; ++k)
             script += "|0";
         t.SetScript(script + "|0|0|0|0|0|0|0");
     },
     [](LongRunTest& t) {
         while (t.Store().GetNumColumns() > 4)  // the match column of an earlier run goes
             t.Store().DeleteColumn(t.Store().GetNumColumns() - 1);  // 0-based
         t.RunScript();
     }},
    {"AutocorrelationScript",
     [](LongRunTest& t) {
         // A million values, lags up to half of them; a longer workload
         // appends the series to itself.
         t.Put(1, "x", dimtest::Henon(1000000));
         const long copies = t.Scaled(1);
         std::string script = "Einlesen aus Arbeitsblatt|1|1|1|-1|Einlesen aus Arbeitsblatt|1|2|1|-1";
         for (long k = 1; k < copies; ++k)
             script += "|Anfügen";
         t.SetScript(script + "|Autokorrelation|1|1|3|" + std::to_string(500000 * copies));
     },
     [](LongRunTest& t) { t.RunScript(); }},
};

void PrintTo(const LongRun& run, std::ostream* out) { *out << run.name; }

INSTANTIATE_TEST_SUITE_P(Commands, LongRunTest, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<LongRun>& info) { return std::string(info.param.name); });

}  // namespace
