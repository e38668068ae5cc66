// Every command whose count, size or repetition setting lets it run for
// seconds keeps the program alive: run on a workload of at least 2 s, the
// windows are served at least every 0.5 s, and Stop pressed as its progress
// appears ends it within 0.5 s with the report saying so. One row per
// command; ctest runs the rows side by side.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <ostream>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/shell_fixture.h"
#include "numeric/TFort.h"
#include "numeric/TOutput.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "numeric/stopped_run_note.h"
#include "platform/dialog.h"
#include "platform/test_harness.h"
#include "platform/window.h"
#include "script/Syntax.h"
#include "sheet/THexdraVer6Window.h"
#include "support/test_support.h"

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
        start_ = last_;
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
        if (Seconds(now - last_) > 0.15) std::printf("GAP %.3f ending at %.3f\n", Seconds(now - last_), Seconds(now - start_));
        largest_ = std::max(largest_, Seconds(now - last_));
        last_ = now;
    }
    platform::Window window_{nullptr, "pump watch"};
    Clock::time_point last_, start_;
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
    // Fills the sheet and prepares the dialog or the script.
    std::function<void(LongRunTest&)> prepare;
    // Runs the command once (returns when it has ended).
    std::function<void(LongRunTest&)> run;
};

class LongRunTest : public shelltest::ShellTest, public ::testing::WithParamInterface<LongRun> {
public:
    using ShellTest::main;
    ColumnStore& Store() { return main->Sheet()->Store(); }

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
        h::Activate(*dialog);
        ASSERT_TRUE(h::FocusControl(*dialog, id)) << id;
        h::PressKey('A', platform::kControl);
        ASSERT_TRUE(h::TypeText(*dialog, id, text)) << id;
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
    void RunScript()
    {
        main->ScriptEditor()->SetText(script);
        h::Activate(*frame);
        h::ProcessEvents();
        main->ScriptEditor()->SetFocus();
        app->ToolBar()->IdleAction();
        ASSERT_TRUE(app->ToolBar()->PressButton(Syntax::kRunCommand));
    }

    const std::string& Html() { return main->Report()->Text(); }

    platform::Dialog* dialog = nullptr;
    std::string script;
    std::string folder;

protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        folder = testsupport::MakeTempFolder("long_runs");
        setenv("ZELVOX_DOCUMENTS_DIR", folder.c_str(), 1);
        Start("-");
    }
};

TEST_P(LongRunTest, PumpsWhileRunningAndEndsSoonAtStop)
{
    h::ScriptedAsker asker;  // a question the run may ask is answered at once
    const LongRun& row = GetParam();
    row.prepare(*this);
    ASSERT_FALSE(HasFatalFailure());

    PumpGapWatch gaps;
    std::size_t from = Html().size();
    gaps.Start();
    const Clock::time_point start = Clock::now();
    row.run(*this);
    const double took = Seconds(Clock::now() - start);
    const double largestGap = gaps.Stop();
    std::printf("TIMING %s took %.2f gap %.3f\n", row.name, took, largestGap);
    EXPECT_GE(took, 2.0) << "the workload should run for seconds";
    EXPECT_LT(largestGap, 0.5) << "ran " << took << " s";
    EXPECT_EQ(Html().find(kStoppedRunNoteStart, from), std::string::npos);

    from = Html().size();
    {
        StopAtFirstProgress stop;
        row.run(*this);
        const Clock::time_point ended = Clock::now();
        ASSERT_TRUE(StopAtFirstProgress::Pressed()) << "no progress dialog appeared";
        EXPECT_LT(Seconds(ended - StopAtFirstProgress::PressedAt()), 0.5);
        std::printf("TIMING %s stop %.3f\n", row.name, Seconds(ended - StopAtFirstProgress::PressedAt()));
    }
    EXPECT_NE(Html().find(kStoppedRunNoteStart, from), std::string::npos) << Html().substr(from);
}

Series Henon(std::size_t n)
{
    Series x;
    double a = 0.1, b = 0.1;
    for (std::size_t i = 0; i < n + 100; ++i) {
        const double next = 1 - 1.4 * a * a + b;
        b = 0.3 * a;
        a = next;
        if (i >= 100)
            x.push_back(a);
    }
    return x;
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

const LongRun kRuns[] = {
    {"GrammarScript",
     [](LongRunTest& t) {
         t.Put(1, "x", Digits(400));
         t.SetScript("GrammarComplexity|1|1|-1|-1|12000|2|3");
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"GrammarDialog",
     [](LongRunTest& t) {
         t.Put(1, "x", Digits(400));
         t.Open(11403);
         t.Pick(50056, 0);
         t.Type(50176, "12000");
     },
     [](LongRunTest& t) { t.Press(50083); }},
    {"RecurrenceRandomSurrogates",
     [](LongRunTest& t) {
         t.Put(1, "x", Henon(1000));
         t.Open(11169);
         t.Pick(50056, 0);
         t.Type(50380, "400");
     },
     [](LongRunTest& t) { t.Press(50412); }},
    {"SymbolicBootstraps",
     [](LongRunTest& t) {
         t.Put(1, "x", Digits(20000));
         t.Open(11367);
         t.Pick(50056, 0);
         t.Type(50049, "2000");
     },
     [](LongRunTest& t) { t.Press(50378); }},
    {"BdsMenu",
     [](LongRunTest& t) {
         t.Put(1, "x", Henon(120000));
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
         t.Type(50100, "800");
     },
     [](LongRunTest& t) { t.Press(50133); }},
    {"CoxFit",
     [](LongRunTest& t) {
         PutSurvival(t, 400000);
         t.Open(11354);
         t.Pick(50032, 1);
         t.Pick(50074, 0);
         for (int c : {2, 3, 4})
             t.Pick(50037, c, platform::kControl);
     },
     [](LongRunTest& t) { t.Press(50133); }},
    {"D2Dialog",
     [](LongRunTest& t) {
         t.Put(1, "x", Henon(36000));
         t.Open(10842);
         t.Pick(50171, 0);
         t.Type(50393, "1");
         t.Type(50384, "2");
         t.Type(50391, "10");
     },
     [](LongRunTest& t) { t.Press(50378); }},
    {"D2MovingWindowScript",
     [](LongRunTest& t) {
         t.Put(1, "x", Henon(1400));
         t.SetScript("D2MovingWindow|1|2|4|1000|1");
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"RosensteinScript",
     [](LongRunTest& t) {
         t.Put(1, "x", Henon(3000));
         t.SetScript("Rosenstein|1|2|1|1|10|12|1|10|1000");
     },
     [](LongRunTest& t) { t.RunScript(); }},
    {"TimeLagMutualInformation",
     [](LongRunTest& t) {
         t.Put(1, "x", Henon(200000));
         t.Open(11191);
         t.Pick(50056, 0);
         t.Type(50044, "100");
     },
     [](LongRunTest& t) { t.Press(50378); }},
    {"TimeLagCorrelationIntegral",
     [](LongRunTest& t) {
         t.Put(1, "x", Henon(12000));
         t.Open(11191);
         t.Pick(50056, 0);
         t.Tab(50373, 2);
         t.Type(50044, "50");
         t.Type(50073, "2");
     },
     [](LongRunTest& t) { t.Press(50378); }},
    {"AutocorrelationMenu",
     [](LongRunTest& t) {
         // The longest column the sheet holds takes under a second: four.
         for (long c = 1; c <= 4; ++c) {
             t.Put(c, "x" + std::to_string(c), Henon(999999 - c));
             t.Mark(c);
         }
     },
     [](LongRunTest& t) { ASSERT_TRUE(t.main->SendCommand(11164)); }},
};

void PrintTo(const LongRun& run, std::ostream* out) { *out << run.name; }

INSTANTIATE_TEST_SUITE_P(Commands, LongRunTest, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<LongRun>& info) { return std::string(info.param.name); });

}  // namespace
