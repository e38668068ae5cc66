// Every command whose count, size or repetition setting lets it run long
// keeps the program alive: its work is cut by message pumps into short
// pieces, and Stop ends it soon with the report saying so. One row per
// command, each run at the largest input its command takes: series of a
// million values, the largest counts its dialog or keyword accepts, and as
// many columns as its work grows with. Such a run would go on for minutes;
// Stop is wanted once it has used kRunCpu of CPU time, and a run that ends
// sooner is short even at its largest input. What is timed is CPU time, not
// the clock on the wall, so that a machine busy with other work does not
// decide: between two services of the event queue, each thread of the
// process (the interface thread and the workers it waits for) has used only
// so much CPU time.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/OrdinalCountDialog.h"
#include "complexity/SPAMuster.h"
#include "dimension/dimension_series.h"
#include "long_run_rows.h"
#include "numeric/TFort.h"
#include "numeric/TOutput.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "numeric/setting_refusal.h"
#include "numeric/stopped_run_note.h"
#include "platform/busy_guard.h"
#include "platform/clipboard_text.h"
#include "platform/dialog.h"
#include "platform/stop_state.h"
#include "platform/test_harness.h"
#include "platform/window.h"
#include "pump_cpu_watch.h"
#include "script/commands/hexdra_time_points.h"
#include "script/script_parameters.h"
#include "script/script_run_fixture.h"
#include "stopped_note_check.h"
#include "support/ci_sample.h"
#include "sheet/sheet_limits.h"
#include "sheet/THexdraVer6Window.h"
#include "stats/Matching.h"

namespace {

namespace h = platform::harness;
using apptest::PumpCpuWatch;

// The progress dialog a run shows now; Stop can be pressed on it at its
// first appearance or later.
struct ProgressInSight {
    ProgressInSight()
    {
        Shown() = nullptr;
        Pressed() = false;
        Texts().clear();
        KernelProgress::SetObserver(&Observe);
    }
    ~ProgressInSight()
    {
        KernelProgress::SetObserver(nullptr);
        Own() = nullptr;
        Shown() = nullptr;
        OnAppear() = nullptr;
        platform::ClearStopRequests();
    }
    static KernelProgress*& Shown()
    {
        static KernelProgress* shown = nullptr;
        return shown;
    }
    static bool& PressAtOnce()
    {
        static bool atOnce = false;
        return atOnce;
    }
    static bool& Pressed()
    {
        static bool pressed = false;
        return pressed;
    }
    static std::function<void()>& OnPress()
    {
        static std::function<void()> fn;
        return fn;
    }
    // Runs as a progress dialog of the kernels appears.
    static std::function<void()>& OnAppear()
    {
        static std::function<void()> fn;
        return fn;
    }
    // A command's own progress dialog in sight (null: none) and its Stop.
    static std::function<platform::Dialog*()>& Own()
    {
        static std::function<platform::Dialog*()> fn;
        return fn;
    }
    static int& OwnStopId()
    {
        static int id = 0;
        return id;
    }
    // A progress window with Stop on the screen, whichever progress of the
    // run shows it (null: none).
    static TFort* StoppableOnScreen()
    {
        for (platform::Window* w : h::OpenWindows())
            if (auto* fort = dynamic_cast<TFort*>(w);
                fort && fort->IsWindowVisible() && h::IsControlVisible(*fort, KernelProgress::kStopId))
                return fort;
        return nullptr;
    }
    // The progress dialog with Stop in sight (null: none).
    static platform::Dialog* InSight()
    {
        if (Shown() && Shown()->Dialog())
            return Shown()->Dialog();
        if (TFort* fort = StoppableOnScreen())
            return fort;
        return Own() ? Own()() : nullptr;
    }
    // Presses Stop on the dialog in sight; false when there is none.
    static bool Press()
    {
        if (Pressed())
            return false;
        platform::Window* dialog = Shown() ? Shown()->Dialog() : StoppableOnScreen();
        int stop = KernelProgress::kStopId;
        if (!dialog && Own()) {
            dialog = Own()();
            stop = OwnStopId();
        }
        if (!dialog)
            return false;
        Pressed() = true;
        if (OnPress())
            OnPress()();
        h::ClickControl(*dialog, stop);
        return true;
    }
    // The texts of the progress windows that appeared.
    static std::vector<std::string>& Texts()
    {
        static std::vector<std::string> texts;
        return texts;
    }
    static bool Appeared(const char* text)
    {
        return std::find(Texts().begin(), Texts().end(), text) != Texts().end();
    }
    // Whether the progress window in sight shows text (any window: null).
    static bool Showing(const char* text)
    {
        if (!text)
            return true;
        return Shown() && Shown()->Dialog() && Shown()->Dialog()->Message() == text;
    }
    // Whether the bar of the progress in sight has come to percent.
    static bool AtPercent(int percent)
    {
        return percent < 0 || (Shown() && Shown()->Dialog() && Shown()->Dialog()->Position() >= percent);
    }
    static void Observe(KernelProgress& progress, bool finished)
    {
        if (finished) {
            if (Shown() == &progress)
                Shown() = nullptr;
            return;
        }
        Shown() = &progress;
        if (progress.Dialog())
            Texts().push_back(progress.Dialog()->Message());
        if (OnAppear())
            OnAppear()();
        if (PressAtOnce())
            Press();
    }
};

class LongRunTest;

// The rows time pieces that are mostly first touches of fresh memory at a
// million values, and the machine's memory is shared: more than two rows
// side by side measure each other more than the program (pieces of 0.2 s
// seen at 0.6-2.4 s with eight at once). A row holds one of two slots,
// locks on files of the temporary folder that the system releases with the
// process, from its preparation to its end.
class LongRunSlot {
public:
    LongRunSlot()
    {
        const std::string base = (std::filesystem::temp_directory_path() / "zelvox-long-run-slot-").string();
        for (int slot = 0; slot < kSlots && fd_ < 0; ++slot)
            Take(base + std::to_string(slot), LOCK_EX | LOCK_NB);
        if (fd_ < 0)
            Take(base + std::to_string(getpid() % kSlots), LOCK_EX);  // waits; without the file, runs unlocked
    }
    ~LongRunSlot()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    LongRunSlot(const LongRunSlot&) = delete;
    LongRunSlot& operator=(const LongRunSlot&) = delete;

private:
    void Take(const std::string& path, int how)
    {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return;
        if (flock(fd, how) == 0)
            fd_ = fd;
        else
            close(fd);
    }
    static constexpr int kSlots = 2;
    int fd_ = -1;
};

struct LongRun {
    const char* name;
    // Fills the sheet at the command's largest input and prepares the
    // dialog or the script.
    std::function<void(LongRunTest&)> prepare;
    // Runs the command once (returns when it has ended).
    std::function<void(LongRunTest&)> run;
    // Where a command without a report writes its results (empty: the report).
    std::function<std::string(LongRunTest&)> written = {};
    // What the row runs, as the coverage check names it: "main 11388" (a
    // command of a window's table), "dialog 50021 50412" (a dialog's button)
    // or "keyword BDS-Value".
    std::vector<std::string> covers = {};
    // A command whose work no setting sizes (a fixed simulation of minutes):
    // its run is stopped once it has used this much CPU time (0: it runs to
    // its end). A row that wants Stop early or late in its run gives the
    // moment here too.
    double fixedWorkCpu = 0;
    // A command with a progress dialog of its own instead of the kernels'
    // one: the dialog while it is in sight (else null), its Stop button, and
    // the text its stopped run leaves instead of the stopped-run note.
    std::function<platform::Dialog*(LongRunTest&)> ownProgress = {};
    int ownStopId = 0;
    const char* stoppedText = nullptr;
    // A script whose lines in front of the command it is for run long too:
    // Stop is wanted only while that command's progress window (with this
    // text) is in sight.
    const char* stopIn = nullptr;
    // Stop later in the run: wanted only once the bar of the progress in
    // sight has reached this share (below 0: from its first appearance on).
    int stopAtPercent = -1;
};

class LongRunTest : public shelltest::ScriptRunTest, public ::testing::WithParamInterface<LongRun> {
public:
    using ShellTest::frame;
    using ShellTest::main;
    using ScriptRunTest::folder;
    using ScriptRunTest::Store;
    void Put(long column, const std::string& name, const Series& values)
    {
        // A workload that outgrows the sheet grows in another of its sizes.
        ASSERT_LE(static_cast<long>(values.size()), kMaxRows) << "more rows than the sheet holds, for " << name;
        Store().AddColumn(values, name.c_str(), 0);
        ASSERT_EQ(Store().GetNumColumns(), column);
        main->Sheet()->RefreshGrid();
    }
    void Mark(long column)
    {
        Store().SetMarked(column, true);
        marked.insert(column);
    }

    // The dialog the command opens (a new child of the main window or the sheet).
    platform::Dialog& Open(int command)
    {
        if (auto* d = OpenedBy(command))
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
        if (!(modifiers & platform::kControl))
            picked[list].clear();
        picked[list].insert(index);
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

    // Lets ProgressInSight find the row's own progress dialog.
    void WatchOwnProgress(const LongRun& row)
    {
        if (!row.ownProgress)
            return;
        ProgressInSight::Own() = [this, &row] { return row.ownProgress(*this); };
        ProgressInSight::OwnStopId() = row.ownStopId;
    }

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

    // A row that reads a file from the working folder (the scaling engine's
    // cards) works in the folder it lies in, until the row ends.
    void WorkIn(const std::string& folder)
    {
        if (left_.empty())
            left_ = std::filesystem::current_path();
        std::filesystem::current_path(folder);
    }
    ~LongRunTest() override
    {
        if (!left_.empty())
            std::filesystem::current_path(left_);
    }

    platform::Dialog* dialog = nullptr;
    std::string script;
    std::string file;
    std::string written;
    // What the user gave the run: the columns marked in the sheet, and the
    // items picked in each list of the dialog (by the list's id).
    std::set<long> marked;
    std::map<int, std::set<int>> picked;

private:
    LongRunSlot slot_;
    std::filesystem::path left_;
};

// Stop is wanted once a run has used this much CPU time along its longest
// thread.
constexpr double kRunCpu = 0.75;

// The longest piece of CPU time allowed between two services of the event
// queue, and from Stop to the run's end. The pump serves at most every
// 50 ms, and quiet pieces stay under 0.3 s; the rest is for the machine's
// load: at the largest inputs much of a piece is first touches of fresh
// memory, which rows running side by side slow down more than the pace
// gauge's arithmetic shows (0.40-0.49 s seen for pieces of 0.2-0.3 s).
double PieceLimit(double) { return 0.5; }

// A run shows its progress window with Stop once it has used about a second
// of CPU time: Stop wanted before then is offered within this much more.
constexpr double kStopOfferedWithin = 1.0;

// The stretches of a run, from its first progress window on, in which the
// queue was served with no progress window in sight.
class WindowGaps {
public:
    explicit WindowGaps(PumpCpuWatch& watch) : watch_(watch) {}
    // At a service of the queue.
    void Look()
    {
        const bool inSight = ProgressInSight::InSight() != nullptr;
        if (inSight) {
            shown_ = true;
            End();
        } else if (shown_ && gapFrom_ < 0) {
            gapFrom_ = watch_.Mark();
            ++gaps_;
        }
    }
    // Once the run has returned.
    void Expect()
    {
        End();
        EXPECT_EQ(gaps_, 0) << "after the first progress window showed, the queue was served without one in "
                            << gaps_ << " stretches, the longest " << longest_ << " s CPU";
    }

private:
    void End()
    {
        if (gapFrom_ >= 0)
            longest_ = std::max(longest_, watch_.Since(gapFrom_));
        gapFrom_ = -1;
    }
    PumpCpuWatch& watch_;
    bool shown_ = false;
    double gapFrom_ = -1;
    double longest_ = 0;
    int gaps_ = 0;
};

// The counts of columns or predictors (and of their pairs) that the user
// gave a run by marking columns or picking them in a dialog's lists.
std::set<long long> CountsGiven(const LongRunTest& t)
{
    std::set<long long> counts;
    if (!t.marked.empty())
        counts.insert(static_cast<long long>(t.marked.size()));
    for (const auto& [list, items] : t.picked)
        counts.insert(static_cast<long long>(items.size()));
    std::set<long long> withPairs = counts;
    for (long long a : counts) {
        withPairs.insert(a * (a - 1) / 2);
        for (long long b : counts)
            withPairs.insert(a * b);
    }
    return withPairs;
}

// A stopped run writes one note, and where the user marked or picked what
// it works on, the note counts those columns or predictors (or their pairs)
// as given, not as many as the run's stages pass over them.
void ExpectOneNoteCountingTheInput(const LongRunTest& t, const LongRun& row, const std::string& written)
{
    if (row.written || row.stoppedText)
        return;
    const std::vector<std::string> clauses = apptest::StoppedNoteClauses(written);
    for (const std::string& clause : clauses)
        std::printf("[ measured ] %s note: %s\n", row.name, clause.c_str());
    ASSERT_EQ(clauses.size(), 1u) << "one note for one run";
    const std::string count = apptest::CountOfNote(clauses[0]);
    const std::size_t space = count.find(' ');
    const std::string items = space == std::string::npos ? std::string() : count.substr(space + 1);
    static const std::set<std::string> picks = {"column", "columns", "predictor", "predictors", "pairs"};
    if (picks.count(items) == 0 || (t.marked.empty() && t.picked.empty()))
        return;
    const long long total = std::atoll(count.c_str());
    const std::set<long long> given = CountsGiven(t);
    EXPECT_TRUE(given.count(total)) << "the note counts " << count << ", not what was marked or picked";
}

// Every thread of the run, a worker as much as the interface thread, ends
// its work soon after a Stop or a close (what), whether the run waits for it
// or has returned.
void ExpectEveryThreadEndsSoonAfter(const PumpCpuWatch& watch, const PumpCpuWatch::ThreadsMark& mark, double runCpu,
                                    const char* what)
{
    const auto [thread, cpu] = watch.BusiestThreadSince(mark);
    std::printf("[ measured ] busiest thread after the %s: %.3f s CPU\n", what, cpu);
    EXPECT_LE(cpu, PieceLimit(runCpu)) << "CPU time of thread " << thread << " after the " << what;
}

// The window closed in place of Stop.
enum class Closing { kProgressWindow, kProgram, kDialog };

// Runs the row once more and closes a window of the run as its progress
// comes in sight, in place of Stop: the progress window (with its close box
// or Alt+F4), the program's frame, or the dialog that runs the row. The run
// ends within the same CPU time as after Stop and says so, and then the
// close goes on. The frame asks about the changed sheet, and is answered
// "No" so that the program stays. The close comes as the progress appears,
// as Stop is pressed, where the run has served messages already (a user's
// close arrives with them); else, and for a command's own progress dialog,
// at the next service of the queue.
void RunClosedInPlaceOfStop(LongRunTest& t, const LongRun& row, double runCpu, Closing closing)
{
    const char* const what[] = {"progress window closed", "main window closed", "dialog closed"};
    SCOPED_TRACE(what[static_cast<int>(closing)]);
    h::ProcessEvents();  // as between two commands: the last run's window has gone
    t.Store().SetModified();
    t.Store().SyncModifiedMark();
    const std::size_t from = t.Html().size();
    h::ScriptedAsker asker;
    PumpCpuWatch watch;
    ProgressInSight progress;
    t.WatchOwnProgress(row);
    double closedAt = -1;
    PumpCpuWatch::ThreadsMark closedThreads;
    platform::Window* closed = nullptr;
    auto close = [&] {
        closed = closing == Closing::kProgram ? t.frame
                 : closing == Closing::kDialog ? static_cast<platform::Window*>(t.dialog)
                                                : ProgressInSight::InSight();
        closedAt = watch.Mark();
        closedThreads = watch.MarkThreads();
        h::CloseWindow(*closed);
    };
    ProgressInSight::OnAppear() = [&] {
        if (closedAt < 0 && platform::BusyGuard::Active())
            close();
    };
    watch.OnService([&] {
        if (closedAt < 0 && ProgressInSight::InSight())
            close();
    });
    watch.Start();
    row.run(t);
    watch.Stop();
    ProgressInSight::OnAppear() = nullptr;
    // A run stopped only because the machine was busy the first time may
    // end by itself now, before its progress window is due.
    const double budget = row.fixedWorkCpu > 0 ? row.fixedWorkCpu : kRunCpu;
    if (closedAt < 0 && watch.Total() < budget) {
        std::printf("[ measured ] %s: ended by itself within %.2f s CPU before a window could be closed\n", row.name,
                    budget);
        return;
    }
    ASSERT_GE(closedAt, 0) << "no progress dialog appeared";
    const double toEnd = watch.Since(closedAt);
    std::printf("[ measured ] %s %s: %.3f s CPU to the end, pace stretch %.2f\n", row.name,
                what[static_cast<int>(closing)], toEnd, watch.Stretch());
    EXPECT_LE(toEnd, PieceLimit(runCpu)) << "CPU time from the close to the run's end";
    ExpectEveryThreadEndsSoonAfter(watch, closedThreads, runCpu, "close");
    const std::string written = row.written ? row.written(t) : t.Html().substr(from);
    // A dialog that shows its own results takes them with it when it closes.
    if (!(closing == Closing::kDialog && row.written)) {
        apptest::ExpectNoteUnderItsOwnHeading(written, !row.written, row.stoppedText);
        ExpectOneNoteCountingTheInput(t, row, written);
    }

    const char* const question = "Work Sheet is not empty. Do you still want to close it?";
    const std::size_t askedInRun = asker.Asked().size();
    for (const platform::Question& q : asker.Asked())
        EXPECT_NE(q.text, question) << "the close asks once the run has ended";
    h::ProcessEvents();
    if (closing == Closing::kProgram) {
        ASSERT_EQ(asker.Asked().size(), askedInRun + 1);
        EXPECT_EQ(asker.Asked().back().text, question);
        EXPECT_TRUE(t.frame->IsCreated());
    } else {
        EXPECT_EQ(asker.Asked().size(), askedInRun);
        const std::vector<platform::Window*> open = h::OpenWindows();
        EXPECT_EQ(std::find(open.begin(), open.end(), closed), open.end()) << "the window closes after its run";
        if (closing == Closing::kDialog)
            t.dialog = nullptr;
    }
}

TEST_P(LongRunTest, PumpsWhileRunningAndEndsSoonAtStop)
{
    const LongRun& row = GetParam();
    if (!testsupport::InSample(row.name, kLongRunSample))
        GTEST_SKIP() << "not in this commit's sample (make check-all runs every row)";
    h::ScriptedAsker asker;  // a question the run may ask is answered at once
    row.prepare(*this);
    ASSERT_FALSE(HasFatalFailure());
    // The event loop turns before the user's next click, as it does
    // between two commands: a progress window of a preparing run goes then.
    h::ProcessEvents();
    const std::size_t from = Html().size();
    const double budget = row.fixedWorkCpu > 0 ? row.fixedWorkCpu : kRunCpu;
    double runCpu = 0;
    {
        PumpCpuWatch watch;
        ProgressInSight progress;
        WatchOwnProgress(row);
        // Stop is wanted from the first service after the budget; it is
        // pressed there, or as soon after as a progress window offers it;
        // the end counts from the press.
        double wantedAt = -1;
        double pressedAt = -1;
        // Once a progress window has shown, one stays in sight through every
        // stage of the run to its end: each service of the queue without one
        // is a moment where a click on Stop would land on what lies beneath.
        WindowGaps gaps(watch);
        PumpCpuWatch::ThreadsMark pressedThreads;
        ProgressInSight::OnPress() = [&] {
            pressedAt = watch.Mark();
            pressedThreads = watch.MarkThreads();
        };
        watch.OnService([&] {
            gaps.Look();
            if (wantedAt < 0 && watch.Total() >= budget && ProgressInSight::Showing(row.stopIn) &&
                ProgressInSight::AtPercent(row.stopAtPercent))
                wantedAt = watch.Mark();
            if (wantedAt >= 0)
                ProgressInSight::Press();
        });
        const auto wallStart = std::chrono::steady_clock::now();
        watch.Start();
        row.run(*this);
        watch.Stop();
        ProgressInSight::OnPress() = nullptr;
        runCpu = watch.Total();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        std::printf("[ measured ] %s: run %.3f s CPU (%.3f s wall), longest piece %.3f s, pace stretch %.2f\n",
                    row.name, runCpu, wall, watch.LargestPiece(), watch.Stretch());
        EXPECT_LE(watch.LargestPiece(), PieceLimit(runCpu)) << "ran " << runCpu << " s CPU";
        gaps.Expect();
        // Stop was wanted by the pace timed as the run began; a machine that
        // grew busier meanwhile stretched the run past the budget, and the
        // pace timed over the whole run tells whether it was short after all.
        const bool shortAfterAll = wantedAt >= 0 && !ProgressInSight::Pressed() && runCpu < budget;
        if (shortAfterAll)
            std::printf("[ measured ] %s: Stop wanted by the pace at the start, short at the pace of the whole run\n",
                        row.name);
        if (wantedAt < 0 || shortAfterAll) {
            // Short at its largest input: it ends by itself, saying nothing
            // of a stop. A script past the budget whose command never
            // showed its progress window offered no Stop for it.
            if (row.stopIn)
                EXPECT_TRUE(runCpu < budget || ProgressInSight::Appeared(row.stopIn))
                    << "ran " << runCpu << " s CPU, and no progress window \"" << row.stopIn << "\" offered Stop";
            EXPECT_EQ(Html().substr(from).find(kStoppedRunNoteStart), std::string::npos);
            std::printf("[ measured ] %s ended by itself within %.2f s CPU\n", row.name, budget);
            return;
        }
        ASSERT_TRUE(ProgressInSight::Pressed()) << "no progress window offered Stop";
        const double offeredAfter = watch.Since(wantedAt) - watch.Since(pressedAt);
        EXPECT_LE(offeredAfter, kStopOfferedWithin) << "CPU time from Stop wanted to a progress window offering it";
        const double toEnd = watch.Since(pressedAt);
        std::printf("[ measured ] %s Stop: offered %.3f s CPU after it was wanted, %.3f s CPU to the end, pace stretch %.2f\n",
                    row.name, offeredAfter, toEnd, watch.Stretch());
        EXPECT_LE(toEnd, PieceLimit(runCpu)) << "CPU time from Stop to the run's end";
        ExpectEveryThreadEndsSoonAfter(watch, pressedThreads, runCpu, "Stop");
    }
    const std::string written = row.written ? row.written(*this) : Html().substr(from);
    apptest::ExpectNoteUnderItsOwnHeading(written, !row.written, row.stoppedText);
    ExpectOneNoteCountingTheInput(*this, row, written);

    // Closing the run's progress window, or the main window, in place of
    // Stop ends the run as soon, and so does closing the dialog that runs it.
    RunClosedInPlaceOfStop(*this, row, runCpu, Closing::kProgressWindow);
    RunClosedInPlaceOfStop(*this, row, runCpu, Closing::kProgram);
    const std::vector<platform::Window*> open = h::OpenWindows();  // a dialog closed by its OK is gone
    if (std::find(open.begin(), open.end(), dialog) != open.end())
        RunClosedInPlaceOfStop(*this, row, runCpu, Closing::kDialog);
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

// The logistic map at 3.7 with a little noise added to each value.
Series NoisyLogisticMap(long n)
{
    Series x;
    double v = 0.3;
    std::uint32_t state = 777;
    for (long i = 0; i < n; ++i) {
        v = 3.7 * v * (1 - v);
        state = state * 1664525u + 1013904223u;
        x.push_back(v + 0.01 * (static_cast<double>(state >> 8) / 16777216.0 - 0.5));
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

// 40 items of one scale at the sheet's limit of rows, a shared factor and
// noise of its own each, all picked in the reliability dialog (none
// recoded).
void OpenReliabilityOnAScale(LongRunTest& t)
{
    for (long c = 1; c <= 40; ++c) {
        Series item;
        for (long r = 0; r < kMaxRows; ++r)
            item.push_back(std::floor(3 + 2 * std::sin(0.37 * r) + ((r * (c + 11) * 7919) % 5) * 0.5));
        t.Put(c, "i" + std::to_string(c), item);
    }
    t.Open(11197);
    for (int c = 0; c < 40; ++c)
        t.Pick(50108, c, platform::kControl);
    t.Type(50044, "6");  // recode factor
}

// Cases for the matching dialog: label, group 1 or 2 (key or match), and
// three variables.
void PutCases(LongRunTest& t, std::size_t n)
{
    Series label, group;
    for (std::size_t i = 0; i < n; ++i) {
        label.push_back(static_cast<double>(i + 1));
        group.push_back(i % 2 == 0 ? 1 : 2);
    }
    t.Put(1, "label", label);
    t.Put(2, "group", group);
    // As many variables as the dialog takes.
    for (int v = 0; v < static_cast<int>(std::size(Matching::kVariableIds)); ++v) {
        Series values(n);
        for (std::size_t i = 0; i < n; ++i)
            values[i] = v % 3 == 0   ? std::sin(0.37 * (v + 1) * static_cast<double>(i))
                        : v % 3 == 1 ? std::cos(0.11 * (v + 1) * static_cast<double>(i))
                                     : static_cast<double>((i * (7919 + v)) % 1000);
        t.Put(3 + v, "v" + std::to_string(v + 1), values);
    }
}

// The matching fields: key group 1 against group 2 over every variable.
void MatchingSettings(LongRunTest& t)
{
    t.Open(11275);
    const std::pair<int, const char*> fields[] = {{50380, "1"}, {50381, "2"}, {50383, "1"}, {50031, "2"}};
    for (const auto& [id, text] : fields)
        t.Type(id, text);
    for (int v = 0; v < static_cast<int>(std::size(Matching::kVariableIds)); ++v) {
        t.Type(Matching::kVariableIds[v], std::to_string(3 + v));
        t.Type(Matching::kWeightIds[v], v % 2 == 0 ? "1" : "0.5");
    }
}

// count columns of the Henon series, rows long, each from its own start:
// column c is dimtest::Henon(rows, 1000 + c), cut from one series that
// the process computes once, as a sheet of a hundred columns of a million
// would otherwise take seconds to fill.
void PutHenonColumns(LongRunTest& t, long count, long rows)
{
    static Series series;
    const std::size_t needed = static_cast<std::size_t>(rows + count + 1);
    if (series.size() < needed)
        series = dimtest::Henon(static_cast<int>(needed), 1000);
    Series column;
    for (long c = 1; c <= count; ++c) {
        column.assign(series.begin() + c, series.begin() + c + rows);
        t.Put(c, "x" + std::to_string(c), column);
    }
}

// Columns of a million values fill about 1 GB of sheet at this count (8 MB
// each). A command whose work grows with the columns it takes is given
// this many where its results go to the report, and half as many where it
// adds a column as long as each one it reads, so that the sheet holds
// about 1 GB once it is through.
constexpr long kWidestSheet = 120;
constexpr long kWidestSheetAdding = kWidestSheet / 2;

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

// A command of the selection dialog run on right + left columns of a
// million Henon values, picked as SelectionSettings picks them.
LongRun SelectionRun(const char* name, int command, long right, long left = 0)
{
    return {name,
            [command, right, left](LongRunTest& t) {
                PutHenonColumns(t, right + left, kMaxRows);
                SelectionSettings(t, command, right, left);
            },
            [](LongRunTest& t) { t.Press(50133); },
            {},
            {"main " + std::to_string(command) + " > dialog 50011 50133"}};
}

// Columns a run added after the first `kept` go before the next run.
void KeepColumns(LongRunTest& t, long kept)
{
    while (t.Store().GetNumColumns() > kept)
        t.Store().DeleteColumn(t.Store().GetNumColumns() - 1);  // 0-based
}

// Columns 1 .. count of a Hénon series each, length values from its own
// start (so no two are the same), all marked: the menu's transforms walk them.
void PutMarkedColumns(LongRunTest& t, long count, int length)
{
    PutHenonColumns(t, count, length);
    for (long c = 1; c <= count; ++c)
        t.Mark(c);
}

// A marked-column command of the main window on count columns of length values.
LongRun MarkedColumnsRun(const char* name, int command, long count, int length = kMaxRows)
{
    return {name, [count, length](LongRunTest& t) { PutMarkedColumns(t, count, length); },
            [command](LongRunTest& t) { ASSERT_TRUE(t.main->SendCommand(command)); },
            {},
            {"main " + std::to_string(command)}};
}

// A score and whole-number predictors, two of them bearing on it, on n
// rows; the columns are made one at a time.
void PutChaidData(LongRunTest& t, long n, int predictors = 10)
{
    const auto predictor = [](long r, int k) { return static_cast<double>((r * (k + 3) * 7919 / 11 + k) % 5 + 1); };
    Series column(static_cast<std::size_t>(n));
    for (long r = 0; r < n; ++r)
        column[static_cast<std::size_t>(r)] = predictor(r, 0) + predictor(r, 1) + static_cast<double>(r * 31 % 7);
    t.Put(1, "score", column);
    for (int k = 0; k < predictors; ++k) {
        for (long r = 0; r < n; ++r)
            column[static_cast<std::size_t>(r)] = predictor(r, k);
        t.Put(k + 2, "p" + std::to_string(k + 1), column);
    }
}

// The CHAID dialog's choices: the score as criterion, the first predictors,
// and a series of centiles (from seven on, a run shows its progress), in
// steps that end at the last centile a run takes, 0.95: "-9.5e-07" for a
// million, as many as the criterion has rows (the field reads nine
// characters).
void ChaidSettings(platform::Dialog& d, int predictors, long centiles)
{
    EXPECT_TRUE(h::PickListItem(d, 50032, 0));
    for (int k = 1; k <= predictors; ++k)
        EXPECT_TRUE(h::PickListItem(d, 50037, k, platform::kControl));
    char step[16];
    std::snprintf(step, sizeof step, "-%g", 0.95 / static_cast<double>(centiles));
    const std::pair<int, std::string> fields[] = {
        {50170, step},
        {50044, "7"}, {50073, "25"}, {50086, "0.05"}, {50049, "0"}};
    for (const auto& [id, text] : fields)
        EXPECT_TRUE(h::ReplaceText(d, id, text)) << id;
}

// A special version of CHAID: its modal dialog is filled and closed with
// OK, which starts the run over the predictors (each alone, or each pair):
// a million rows, the sheet's widest of predictors and a centile series as
// long as the criterion.
LongRun ChaidSpecialRun(const char* name, int command)
{
    constexpr int predictors = kWidestSheet - 1;
    return {name, [](LongRunTest& t) { PutChaidData(t, kMaxRows, predictors); },
            [command](LongRunTest& t) {
                h::DialogScript choose([](platform::Dialog& d) {
                    ChaidSettings(d, predictors, kMaxRows);
                    EXPECT_TRUE(h::ClickControl(d, platform::IDOK));
                });
                KeepColumns(t, predictors + 1);
                ASSERT_TRUE(t.main->SendCommand(command));
            },
            {},
            {"main " + std::to_string(command)}};
}

// The NMSE of the command's selection dialog over Hénon columns: a column
// of per-point terms for each.
LongRun NmseRun(const char* name, int command)
{
    return {name,
            [command](LongRunTest& t) {
                PutHenonColumns(t, kWidestSheetAdding, kMaxRows);
                SelectionSettings(t, command, kWidestSheetAdding);
            },
            [](LongRunTest& t) {
                KeepColumns(t, kWidestSheetAdding);  // the NMSE columns of an earlier run go
                t.Press(50133);
            },
            {},
            {"main " + std::to_string(command) + " > dialog 50011 50133"}};
}

// A copy has no report: its result is the clipboard, which a stopped copy
// leaves as it was.
constexpr const char* kBeforeTheCopy = "before the copy";
std::string ClipboardKept(LongRunTest&)
{
    const std::optional<std::string> text = platform::GetClipboardText();
    return text && *text == kBeforeTheCopy ? std::string(kStoppedRunNoteStart) + "clipboard kept" : std::string();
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

// Four columns for the row-wise proportion test: sizes of samples 1 and 2
// of about `size` cases each and their rates in percent, one row each.
void PutProportions(LongRunTest& t, long rows, long size)
{
    Series n1, p1, n2, p2;
    for (long i = 0; i < rows; ++i) {
        n1.push_back(static_cast<double>(size + i % 7));
        p1.push_back(static_cast<double>(i % 101));
        n2.push_back(static_cast<double>(size + i % 11));
        p2.push_back(static_cast<double>((i * 37) % 101));
    }
    t.Put(1, "n1", n1);
    t.Put(2, "p1", p1);
    t.Put(3, "n2", n2);
    t.Put(4, "p2", p2);
}

// A transform of the sheet's column-header menu on the marked columns of a
// million values, each result a new column; the columns marked anew and
// the results of an earlier run gone before each run, as a run clears the
// marks.
LongRun SheetTransformRun(const char* name, int command)
{
    return {name, [](LongRunTest& t) { PutHenonColumns(t, kWidestSheetAdding, kMaxRows); },
            [command](LongRunTest& t) {
                KeepColumns(t, kWidestSheetAdding);
                for (long c = 1; c <= kWidestSheetAdding; ++c)
                    t.Mark(c);
                ASSERT_TRUE(t.main->Sheet()->SendCommand(command));
            },
            {},
            {"sheet " + std::to_string(command)}};
}

// Inputs of the rows from GrammarScript on.

// The largest count a dialog's count field takes (samples, surrogates,
// iterations), and the longest series as a field's text.
const std::string kCountText = std::to_string(kLargestCount);
const std::string kRowsText = std::to_string(kMaxRows);

// The moving window with the most work: n - w windows of w values each
// (the widest window the field takes, the whole series, leaves one).
// Embedding dimensions of the moving windows stay as small as the rows had
// them: at dimensions up to the window a pair of vectors alone is as many
// terms as the window has values, in every window.
constexpr long kMostWorkWindow = kMaxRows / 2;

// Rows below the largest input say why on the row: a piece or a step after
// Stop that is too long at a million values, left open in the program.

// The Hénon series at the most values a column holds.
Series LongestHenon(int transient = 1000) { return dimtest::Henon(static_cast<int>(kMaxRows), transient); }

// A series file of one value a line, every digit kept.
void WriteSeriesFile(const std::string& path, const Series& values)
{
    std::ofstream out(path);
    out.precision(17);
    for (double v : values)
        out << v << "\n";
}

// A coding file of the pattern analysis: records of a time point and 17
// codes, each code drawn, so that the patterns take many values and their
// sorts the most steps.
void WriteCodingFile(const std::string& path, long records)
{
    std::ofstream out(path, std::ios::binary);
    std::uint32_t state = 4711;
    std::string line;
    for (long i = 0; i < records; ++i) {
        line = std::to_string(i + 1);
        for (int c = 0; c < 17; ++c) {
            state = state * 1664525u + 1013904223u;
            line += (state >> 31) != 0 ? "\t1" : "\t0";
        }
        out << line << "\r\n";
    }
}

// The lists of the pattern analysis, every record in its place, as one number.
std::uint64_t PatternListsStamp(const SPAMuster& dialog)
{
    const PatternLists& lists = dialog.Lists();
    std::uint64_t stamp = 0;
    for (const PatternList* list : {&lists.therapist, &lists.client, &lists.joint, &lists.therapistFrequencies,
                                    &lists.clientFrequencies, &lists.jointFrequencies})
        for (const PatternRecord& r : *list)
            stamp = (stamp ^ static_cast<std::uint32_t>(r.Pattern) ^ (std::uint64_t(static_cast<std::uint32_t>(r.Time)) << 20) ^
                     (std::uint64_t(static_cast<std::uint32_t>(r.Rank)) << 40) ^ static_cast<std::uint32_t>(r.Count)) *
                    1099511628211u;
    return stamp;
}

// The lists the pattern analysis held before a run.
std::uint64_t& PatternListsBefore()
{
    static std::uint64_t stamp = 0;
    return stamp;
}

// The pattern analysis opened on a coding file of records time points,
// read when asked.
void OpenPatternAnalysis(LongRunTest& t, long records, bool read)
{
    t.file = t.folder + "/codes.txt";
    WriteCodingFile(t.file, records);
    t.Open(11225);
    t.Type(SPAMuster::kPath, t.file);
    if (read)
        t.Press(SPAMuster::kReadData);
    PatternListsBefore() = PatternListsStamp(dynamic_cast<SPAMuster&>(*t.dialog));
}

// A press of a button of the pattern analysis, keeping what its results
// box shows after.
std::function<void(LongRunTest&)> PressInPatternAnalysis(int button)
{
    return [button](LongRunTest& t) {
        t.Press(button);
        t.written = h::ControlText(*t.dialog, SPAMuster::kResults);
    };
}

// What a run of the pattern analysis showed; one that Stop ended left the
// lists as they were before it. A dialog closed in place of Stop has gone
// with both.
std::string PatternResultsOfAStoppedRun(LongRunTest& t)
{
    const std::vector<platform::Window*> open = h::OpenWindows();
    if (std::find(open.begin(), open.end(), t.dialog) == open.end())
        return t.written;
    EXPECT_EQ(PatternListsStamp(dynamic_cast<SPAMuster&>(*t.dialog)), PatternListsBefore())
        << "a stopped run changed the lists";
    return t.written;
}

// The coding file of the pattern analysis's rows: six million records
// (260 MB), a twentieth of the most the memory budget lets its reader take
// here, so that the file stays a test's size; reading it, sorting its
// series or counting them takes seconds.
constexpr long kCodingRecords = 6000000;

// Inputs of the rows from BdsValueScript on.
//
// A series or column holds the sheet's million values. A count that
// repeats the work (runs, surrogates, samples, steps, centiles, lags) is
// the largest its field or keyword takes. Where the run's settings share
// the series (embedding dimension times delay, the evolution, a window's
// width) and the largest of one would leave no work for the others, the
// series is shared out so that the run's work is the most it can be.
// Settings that only leave work out (Theiler windows, vector spacing,
// separations) stay as a user would give them.

// count marked columns of a million Hénon values each.
void PutMarkedMillionColumns(LongRunTest& t, long count)
{
    PutHenonColumns(t, count, kMaxRows);
    for (long c = 1; c <= count; ++c)
        t.Mark(c);
}

// A criterion and `predictors` Hénon predictors of rows values, every third
// bearing on it: the criterion in column 1, predictor c in column c + 1.
void PutRegressionData(LongRunTest& t, long predictors, long rows)
{
    const auto predictor = [rows](long c) {
        return dimtest::Henon(static_cast<int>(rows), 1000 + 37 * static_cast<int>(c));
    };
    Series y(static_cast<std::size_t>(rows));
    for (long r = 0; r < rows; ++r)
        y[static_cast<std::size_t>(r)] = std::sin(0.37 * static_cast<double>(r));
    for (long c = 3; c <= predictors; c += 3) {
        const Series x = predictor(c);
        for (long r = 0; r < rows; ++r)
            y[static_cast<std::size_t>(r)] += x[static_cast<std::size_t>(r)] / static_cast<double>(c);
    }
    t.Put(1, "y", y);
    for (long c = 1; c <= predictors; ++c)
        t.Put(c + 1, "x" + std::to_string(c), predictor(c));
}

// Series files of a million values each, read and merged into one table by
// the merge dialog.
LongRun MergeRow(const char* name, int files)
{
    return {name,
            [files](LongRunTest& t) {
                for (int f = 0; f < files; ++f)
                    WriteSeriesFile(t.folder + "merge" + std::to_string(f) + ".txt", LongestHenon(1000 + f));
            },
            [files](LongRunTest& t) {
                const std::string out = t.folder + "/merged.txt";
                std::filesystem::remove(out);
                const std::size_t from = t.Html().size();
                h::ScriptedAsker asker;
                asker.AnswerFile(out);
                const int rows[10][2] = {{50030, 50036}, {50048, 50055}, {50066, 50073}, {50084, 50092},
                                         {50106, 50115}, {50127, 50135}, {50145, 50151}, {50159, 50165},
                                         {50175, 50181}, {50189, 50194}};
                h::DialogScript script([&t, &rows, files](platform::Dialog& d) {
                    if (d.GetResourceId() != 50004)
                        return;
                    for (int f = 0; f < files; ++f) {
                        h::ClickControl(d, rows[f][0]);
                        d.SetDlgItemText(rows[f][1], t.folder + "merge" + std::to_string(f) + ".txt");
                    }
                    h::ClickControl(d, 50201);
                    d.CmCancel();
                });
                t.main->SendCommand(11396);
                // A stopped merge writes no table; a Stop that came once it
                // was written says so.
                const std::string said = t.Html().substr(from);
                const bool stopped = said.find(kStoppedRunNoteStart) != std::string::npos &&
                                     said.find("had finished when Stop came") == std::string::npos;
                EXPECT_FALSE(stopped && std::filesystem::exists(out)) << "a stopped merge wrote its table";
            },
            {},
            {"main 11396 > dialog 50004 50201"}};
}

// Distances of the points on a circle, with a little noise: the largest
// matrix the scaling engine takes.
constexpr long kCirclePoints = 4471;

void PutCircleDistances(LongRunTest& t)
{
    const long n = kCirclePoints;
    for (long j = 0; j < n; ++j) {
        Series column(static_cast<std::size_t>(n));
        for (long i = 0; i < n; ++i)
            column[static_cast<std::size_t>(i)] =
                std::fabs(std::sin(0.001 * (i - j) * 3.14159)) + 0.001 * ((i * 7 + j * 13) % 10);
        t.Store().AddColumn(column, ("d" + std::to_string(j + 1)).c_str(), 0);
    }
    t.main->Sheet()->RefreshGrid();
}

// The MDS script on ordinal distances of n points on a circle, with a
// little noise: an n x n matrix. 4,471 points, not the 9,999 columns the
// sheet holds: the engine's work area takes at most 120,000,000 words,
// about six for each cell of the matrix, and 4,472 points would need more
// (the run takes about 0.5 GB). Reading ordinal data takes about 40 s of
// CPU time (the additive constant grows with the cube of the points), and
// the bar stays at 40 in a hundred until the iterations: Stop wanted early
// (from the first progress window on) or late (at stopAtPercent, after the
// first of 20 iterations), so that every step of the reading is watched.
LongRun MdsOrdinalRun(const char* name, int stopAtPercent, int iterations)
{
    LongRun row{name,
                [iterations](LongRunTest& t) {
                    PutCircleDistances(t);
                    t.SetScript("MDS|3|0|1|1|0|2|2|1|" + std::to_string(iterations) + "|0|0|0|0|1|0.001|0.005");
                },
                [](LongRunTest& t) { t.RunScript(); },
                {},
                {"keyword MDS"}};
    row.stopAtPercent = stopAtPercent;
    return row;
}

// The ALSCAL script on the largest matrix its engine takes (as MdsScript),
// ratio data (read in about 3 s of CPU time, ordinal ones take far longer),
// its initial configuration read from the card file in the working folder,
// as large as the run can use: a format card and each coordinate of each
// point on a line of 1 KB of its own. Stop is wanted early (at the run's
// first progress window, while the data are read), in its middle, or late
// (the cards read, in the iterations). Or, sparse, a card file of 64 GB of
// NUL bytes, which holds no card within what the run can use: the run ends
// once it comes to the cards.
LongRun MdsFromCardsRun(const char* name, double stopAfterCpu, bool sparse = false)
{
    LongRun row{name,
                [sparse](LongRunTest& t) {
                    PutCircleDistances(t);
                    t.WorkIn(t.folder);
                    std::ofstream cards("fort.1", std::ios::binary);
                    t.SetScript("MDS|1|0|1|1|0|2|2|1|99999|0|0|0|0|2|0.001|0.005");
                    if (sparse) {
                        cards.close();
                        ASSERT_EQ(truncate("fort.1", off_t{64} << 30), 0);
                        return;
                    }
                    const auto line = [&cards](std::string text) { cards << text.append(1023 - text.size(), ' ') << '\n'; };
                    line("(F10.4/F10.4)");
                    const long n = kCirclePoints;
                    for (long i = 0; i < n; ++i) {
                        char value[32];
                        for (const double v : {std::cos(2 * 3.14159 * i / n), std::sin(2 * 3.14159 * i / n)}) {
                            std::snprintf(value, sizeof value, "%10.4f", v);
                            line(value);
                        }
                    }
                },
                [](LongRunTest& t) { t.RunScript(); },
                {},
                {"keyword MDS"}};
    row.fixedWorkCpu = stopAfterCpu;
    return row;
}

// Stop early (at the budget), in the middle or late in a run: once its bar
// has come to half way or 85 in a hundred of the way.
constexpr int kMiddle = 50, kLate = 85;

// CHAID on 50,000 rows of ten whole-number predictors of 400 values each,
// over eight centiles: a node's exact tests run a series of 45,000 terms
// each, thousands to a node.
LongRun ChaidFiftyThousandRows(const char* name, int stopAtPercent)
{
    LongRun row = {name,
                   [](LongRunTest& t) {
                       constexpr long n = 50000;
                       const auto predictor = [](long r, int k) {
                           return static_cast<double>((r * (k + 3) * 7919 / 11 + 13 * k) % 400);
                       };
                       Series column(static_cast<std::size_t>(n));
                       for (long r = 0; r < n; ++r)
                           column[static_cast<std::size_t>(r)] =
                               predictor(r, 0) + predictor(r, 1) + static_cast<double>(r * 31 % 97);
                       t.Put(1, "score", column);
                       for (int k = 0; k < 10; ++k) {
                           for (long r = 0; r < n; ++r)
                               column[static_cast<std::size_t>(r)] = predictor(r, k);
                           t.Put(k + 2, "p" + std::to_string(k + 1), column);
                       }
                       t.Open(11257);
                       ChaidSettings(*t.dialog, 10, 8);
                   },
                   [](LongRunTest& t) {
                       KeepColumns(t, 11);
                       t.Press(50163);
                   },
                   {}, {"main 11257 > dialog 50015 50163"}};
    row.stopAtPercent = stopAtPercent;
    return row;
}

// Answers as the scripted asker does, and sees whether a progress window
// was still on the screen when a box was asked.
class AskerAfterTheRun : public h::ScriptedAsker {
public:
    platform::Answer Ask(platform::Window* owner, const platform::Question& question) override
    {
        progressOnScreen = progressOnScreen || ProgressInSight::StoppableOnScreen() != nullptr;
        return ScriptedAsker::Ask(owner, question);
    }
    bool progressOnScreen = false;
};

// Splits t.file from the split dialog; what it asked is what the run wrote.
// The split's progress window has gone by the time its box asks.
void SplitTheTableFile(LongRunTest& t)
{
    AskerAfterTheRun asker;
    h::DialogScript script([&t](platform::Dialog& d) {
        if (d.GetResourceId() != 50008)
            return;
        d.SetDlgItemText(50031, t.file);
        h::ClickControl(d, 50035);
        d.CmCancel();
    });
    t.main->SendCommand(11205);
    t.written.clear();
    for (const platform::Question& q : asker.Asked())
        t.written += q.text + "\n";
    EXPECT_FALSE(asker.progressOnScreen) << "the progress window stayed behind the box: " << t.written;
}

// A table of 8,618 headings over two rows (some 40 KB): a file per column
// to make, fill, sync and move, a few system calls each. A stopped split
// leaves nothing but the table in its folder.
LongRun SplitOfManyHeadings(const char* name, int stopAtPercent)
{
    LongRun row = {name,
                   [](LongRunTest& t) {
                       t.file = t.folder + "/wide.txt";
                       std::string text;
                       for (int row = 0; row < 3; ++row)
                           for (int c = 0; c < 8618; ++c)
                               text += (c ? "\t" : "") + std::to_string(row == 0 ? c : c % 10) + (c == 8617 ? "\r\n" : "");
                       std::ofstream(t.file, std::ios::binary) << text;
                   },
                   SplitTheTableFile,
                   [](LongRunTest& t) {
                       // The column files and their temporaries are named by the headings, numbers.
                       long left = 0;
                       for (const auto& entry : std::filesystem::directory_iterator(t.folder))
                           left += std::isdigit(static_cast<unsigned char>(entry.path().filename().string()[0])) != 0;
                       EXPECT_EQ(left, 0) << "column files or temporaries left beside the table";
                       // Its progress shows long after the table was read: the note says so.
                       EXPECT_NE(t.written.find("1 of 1 file read; 0 of 8618 column files written."),
                                 std::string::npos)
                           << t.written;
                       return t.written;
                   },
                   {"main 11205 > dialog 50008 50035"}};
    row.stopAtPercent = stopAtPercent;
    return row;
}

// A script that ends in OutputMatrix: 40 columns of a million values read
// into slot A and stored back as 40 new columns; Stop is for the storing.
LongRun ScriptEndingInOutputMatrix(const char* name, int stopAtPercent)
{
    LongRun row = {name,
                   [](LongRunTest& t) {
                       constexpr long columns = 40;
                       PutHenonColumns(t, columns, kMaxRows);
                       t.SetScript("InputMatrix|1|" + std::to_string(columns) + "|A|OutputMatrix|A");
                   },
                   [](LongRunTest& t) {
                       KeepColumns(t, 40);
                       t.RunScript();
                   },
                   {}, {"keyword OutputMatrix"}, 0, {}, 0, nullptr, "OutputMatrix..."};
    row.stopAtPercent = stopAtPercent;
    return row;
}

// --- Steps whose work per row or per value once went seconds without a
// poll: a split of many short rows, CHAID of a million distinct values.

// A table of 8,618 headings over rows of one short field each (13,430 rows:
// some 80 KB), read in a moment: each row then gives a line to every column
// file, 230 MB of them. With a last row of every field (after 100,000 short
// rows), that row alone gives 1.7 GB of lines to the files.
LongRun SplitOfManyShortRows(const char* name, long rows, bool lastRowWhole, int stopAtPercent)
{
    LongRun row = SplitOfManyHeadings(name, stopAtPercent);
    row.prepare = [rows, lastRowWhole](LongRunTest& t) {
        constexpr int headings = 8618;
        t.file = t.folder + "/short.txt";
        std::string text;
        for (int c = 0; c < headings; ++c)
            text += (c ? "\t" : "") + std::to_string(c);
        text += "\r\n";
        for (long r = 0; r < rows; ++r)
            text += std::to_string(r % 10) + "\r\n";
        for (int c = 0; lastRowWhole && c < headings; ++c)
            text += (c ? "\t" : "") + std::to_string(c % 10) + (c + 1 == headings ? "\r\n" : "");
        std::ofstream(t.file, std::ios::binary) << text;
    };
    return row;
}

// CHAID over a million rows of predictors whose values are all distinct:
// each predictor is a million categories to code, count and merge. Stop is
// wanted once the predictors are coded and the root's categories made.
LongRun ChaidOfDistinctValues(const char* name)
{
    LongRun row = {name,
                   [](LongRunTest& t) {
                       constexpr long n = kMaxRows;
                       constexpr int predictors = 3;
                       // 7919 k + 1 is prime to 1,000,003, a prime: a million distinct values.
                       const auto predictor = [](long r, int k) {
                           return static_cast<double>((static_cast<long long>(r) * (7919 * k + 1) + 13 * k) % 1000003);
                       };
                       Series column(static_cast<std::size_t>(n));
                       for (long r = 0; r < n; ++r)
                           column[static_cast<std::size_t>(r)] =
                               std::floor(predictor(r, 0) / 1e5) + std::floor(predictor(r, 1) / 2e5) +
                               static_cast<double>(r * 31 % 7);
                       t.Put(1, "score", column);
                       for (int k = 0; k < predictors; ++k) {
                           for (long r = 0; r < n; ++r)
                               column[static_cast<std::size_t>(r)] = predictor(r, k);
                           t.Put(k + 2, "p" + std::to_string(k + 1), column);
                       }
                       t.Open(11257);
                       ChaidSettings(*t.dialog, predictors, 8);
                   },
                   [](LongRunTest& t) {
                       KeepColumns(t, 4);
                       t.Press(50163);
                   },
                   {}, {"main 11257 > dialog 50015 50163"}};
    row.fixedWorkCpu = 2.5;
    return row;
}

const LongRun kStepRuns[] = {
    SplitOfManyShortRows("SplitOfManyShortRows", 13430, false, -1),
    SplitOfManyShortRows("SplitOfManyShortRowsLate", 13430, false, kLate),
    SplitOfManyShortRows("SplitOfManyShortRowsAndAWholeOne", 100000, true, -1),
    ChaidOfDistinctValues("ChaidOfDistinctValues"),
};

INSTANTIATE_TEST_SUITE_P(Steps, LongRunTest, ::testing::ValuesIn(kStepRuns),
                         [](const ::testing::TestParamInfo<LongRun>& info) { return std::string(info.param.name); });

// --- end of the steps' rows

const LongRun kRuns[] = {
    {"GrammarScript",
     [](LongRunTest& t) {
         t.Put(1, "x", Digits(kMaxRows));
         t.SetScript("GrammarComplexity|1|1|-1|-1|" + std::to_string(kMostSurrogates) + "|2|3");
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword GrammarComplexity"}},
    {"GrammarDialog",
     [](LongRunTest& t) {
         t.Put(1, "x", Digits(kMaxRows));
         t.Open(11403);
         t.Pick(50056, 0);
         t.Type(50176, kCountText);
     },
     [](LongRunTest& t) { t.Press(50083); },
     {}, {"main 11403 > dialog 50028 50083"}},
    {"RecurrenceRandomSurrogates",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.Open(11169);
         t.Pick(50056, 0);
         t.Type(50380, kCountText);
     },
     [](LongRunTest& t) { t.Press(50412); },
     {}, {"main 11169 > dialog 50023 50412"}},
    {"SymbolicBootstraps",
     [](LongRunTest& t) {
         t.Put(1, "x", Digits(kMaxRows));
         t.Open(11367);
         t.Pick(50056, 0);
         t.Type(50049, kCountText);
     },
     [](LongRunTest& t) { t.Press(50378); },
     {}, {"main 11367 > dialog 50027 50378"}},
    {"BdsMenu",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.Mark(1);
     },
     [](LongRunTest& t) { ASSERT_TRUE(t.main->SendCommand(11388)); },
     {}, {"main 11388"}},
    {"CoxStepwiseBootstrap",
     [](LongRunTest& t) {
         PutSurvival(t, kMaxRows);
         t.Open(11354);
         t.Pick(50032, 1);  // event
         t.Pick(50074, 0);  // time
         for (int c : {2, 3, 4})
             t.Pick(50037, c, platform::kControl);
         t.Press(50084);  // stepwise
         t.Press(50090);  // bootstrap
         t.Type(50100, kCountText);
     },
     [](LongRunTest& t) { t.Press(50133); },
     {}, {"main 11354 > dialog 50025 50133"}},
    {"CoxFit",
     [](LongRunTest& t) {
         PutSurvival(t, kMaxRows);
         t.Open(11354);
         t.Pick(50032, 1);
         t.Pick(50074, 0);
         for (int c : {2, 3, 4})
             t.Pick(50037, c, platform::kControl);
     },
     [](LongRunTest& t) { t.Press(50133); },
     {}, {"main 11354 > dialog 50025 50133"}},
    {"D2Dialog",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.D2Settings("2", kRowsText.c_str());
         t.Type(50393, "1");
     },
     [](LongRunTest& t) { t.Press(50378); },
     {}, {"main 10842 > dialog 50003 50378"}},
    {"D2MovingWindowScript",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.SetScript("D2MovingWindow|1|2|4|" + std::to_string(kMostWorkWindow) + "|1");
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword D2MovingWindow"}},
    {"RosensteinScript",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.SetScript("Rosenstein|1|2|1|1|10|12|1|10|" + std::to_string(kMostSurrogates));
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword Rosenstein"}},
    {"TimeLagMutualInformation",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.Open(11191);
         t.Pick(50056, 0);
         // Every delay takes the same 2^k samples, the most that fit the
         // largest delay: at the field's end, 10^6 - 1, one sample is left,
         // and the most work is 2^19 samples at each delay up to the rest.
         t.Type(50044, std::to_string(kMaxRows - (1L << 19)));
     },
     [](LongRunTest& t) { t.Press(50378); },
     {}, {"main 11191 > dialog 50006 50378"}},
    {"TimeLagCorrelationIntegral",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.Open(11191);
         t.Pick(50056, 0);
         t.Tab(50373, 2);
         t.Type(50044, std::to_string(kMaxRows - 1));
         t.Type(50073, "2");
     },
     [](LongRunTest& t) { t.Press(50378); },
     {}, {"main 11191 > dialog 50006 50378"}},
    {"GrammarPointwise",
     [](LongRunTest& t) {
         t.Put(1, "x", Digits(kMaxRows));
         t.Open(11403);
         t.Pick(50056, 0);
         t.Type(50176, "3");
         t.Type(50031, "100");
         t.Type(50078, "1");
     },
     [](LongRunTest& t) { t.Press(50112); },
     {}, {"main 11403 > dialog 50028 50112"}},
    {"RecurrenceFtSurrogates",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.Open(11169);
         t.Pick(50056, 0);
         t.Type(50380, kCountText);
     },
     [](LongRunTest& t) { t.Press(50413); },
     {}, {"main 11169 > dialog 50023 50413"}},
    {"RecurrenceWhole",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.Open(11169);
         t.Pick(50056, 0);
         t.Press(50239);  // no plot bitmap, so no file question
     },
     [](LongRunTest& t) { t.Press(50378); },
     {}, {"main 11169 > dialog 50023 50378"}},
    {"RecurrenceScript",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.SetScript("Recurrence-Plot Kennwerte|1|1|-1|1|1|3|0.05");
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword Recurrence-Plot Kennwerte"}},
    {"RecurrencePointwise",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.Open(11169);
         t.Pick(50056, 0);
         t.Type(50031, "300");
         t.Type(50078, "1");
     },
     [](LongRunTest& t) { t.Press(50112); },
     {}, {"main 11169 > dialog 50023 50112"}},
    {"SymbolicSurrogates",
     [](LongRunTest& t) {
         t.Put(1, "x", Digits(kMaxRows));
         t.Open(11367);
         t.Pick(50056, 0);
         t.Type(50049, kCountText);
     },
     [](LongRunTest& t) { t.Press(50382); },
     {}, {"main 11367 > dialog 50027 50382"}},
    {"SymbolicPointwise",
     [](LongRunTest& t) {
         t.Put(1, "x", Digits(kMaxRows));
         t.Open(11367);
         t.Pick(50056, 0);
         t.Type(50031, "64");
         t.Type(50078, "1");
     },
     [](LongRunTest& t) { t.Press(50112); },
     {}, {"main 11367 > dialog 50027 50112"}},
    {"BdsMovingWindowScript",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.SetScript("BDS-MovingWindow|1|1|3|" + std::to_string(kMostWorkWindow));
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword BDS-MovingWindow"}},
    {"SmoothingScript",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         // Each pass makes the series one value shorter: at most n - 2 passes.
         t.SetScript("Smoothing|1|" + std::to_string(kMaxRows - 2));
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword Smoothing"}},
    {"PermutationEntropyWindowScript",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.SetScript("HPermutationGleitfenster|1|10|" + std::to_string(kMostWorkWindow) + "|-1|0");
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword HPermutationGleitfenster"}},
    {"PatternEntropyWindowScript",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.SetScript("TalmoEntropieGleitfenster|1|10|" + std::to_string(kMostWorkWindow) + "|-1|0|0|1");
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword TalmoEntropieGleitfenster"}},
    {"BoxCounting",
     [](LongRunTest& t) {
         t.file = t.folder + "/henon.dat";
         WriteSeriesFile(t.file, LongestHenon());
     },
     [](LongRunTest& t) {
         h::DialogScript script([&t](platform::Dialog& d) {
             if (d.GetResourceId() != 50377)
                 return;
             d.SetDlgItemText(50381, t.file);
             d.SetDlgItemText(50391, "2");
             d.SetDlgItemText(50393, "1");
             d.SetDlgItemText(50394, "1");
             d.SetDlgItemText(50398, kCountText);
             h::ClickControl(d, 50378);
             t.written = h::ControlText(d, 50031);
             d.CmOk();
         });
         t.main->SendCommand(11144);
     },
     [](LongRunTest& t) { return t.written; },
     {"main 11144", "main 11144 > dialog 50377 50378"}},
    {"MergeShuffledFiles",
     [](LongRunTest& t) {
         // Ten series files of a million values each, each shuffled 51
         // times by the surrogate option.
         for (int f = 0; f < 10; ++f)
             WriteSeriesFile(t.folder + "merge" + std::to_string(f) + ".txt", LongestHenon(1000 + f));
     },
     [](LongRunTest& t) {
         const int rows[10][2] = {{50030, 50036}, {50048, 50055}, {50066, 50073}, {50084, 50092}, {50106, 50115},
                                  {50127, 50135}, {50145, 50151}, {50159, 50165}, {50175, 50181}, {50189, 50194}};
         h::DialogScript script([&t, &rows](platform::Dialog& d) {
             for (int f = 0; f < 10; ++f) {
                 h::ClickControl(d, rows[f][0]);
                 d.SetDlgItemText(rows[f][1], t.folder + "merge" + std::to_string(f) + ".txt");
             }
             h::ClickControl(d, 50212);  // surrogate
             h::ClickControl(d, 50201);
             d.CmCancel();
         });
         t.main->SendCommand(11396);
     },
     {}, {"main 11396 > dialog 50004 50201"}},
    MergeRow("MergeFiles", 10),
    ChaidFiftyThousandRows("ChaidFiftyThousandRows", -1),
    ChaidFiftyThousandRows("ChaidFiftyThousandRowsMiddle", kMiddle),
    ChaidFiftyThousandRows("ChaidFiftyThousandRowsLate", kLate),
    SplitOfManyHeadings("SplitOfManyHeadings", -1),
    SplitOfManyHeadings("SplitOfManyHeadingsMiddle", kMiddle),
    SplitOfManyHeadings("SplitOfManyHeadingsLate", kLate),
    ScriptEndingInOutputMatrix("ScriptEndingInOutputMatrix", -1),
    ScriptEndingInOutputMatrix("ScriptEndingInOutputMatrixMiddle", kMiddle),
    ScriptEndingInOutputMatrix("ScriptEndingInOutputMatrixLate", kLate),
    // Four files are read in less than the budget: Stop falls in the making
    // of the table's text.
    MergeRow("MergeFilesWriting", 4),
    {"SplitTable",
     [](LongRunTest& t) {
         // A table of the most rows a column file takes, fifty columns
         // wide (470 MB): its two passes take seconds.
         t.file = t.folder + "/table.txt";
         std::ofstream out(t.file, std::ios::binary);
         for (int c = 0; c < 50; ++c)
             out << (c ? "\t" : "") << "column" << c;
         out << "\r\n";
         char cell[32];
         for (long r = 0; r < kMaxRows; ++r) {
             std::string line;
             for (int c = 0; c < 50; ++c) {
                 std::snprintf(cell, sizeof cell, "%s%.6f", c ? "\t" : "", 0.001 * static_cast<double>(r * 7 + c));
                 line += cell;
             }
             out << line << "\r\n";
         }
     },
     SplitTheTableFile,
     [](LongRunTest& t) {
         // A stopped split leaves no column file beside the table.
         for (const auto& entry : std::filesystem::directory_iterator(t.folder))
             EXPECT_EQ(entry.path().filename().string().rfind("column", 0), std::string::npos) << entry.path();
         return t.written;
     },
     {"main 11205 > dialog 50008 50035"}},
    {"PatternAnalysisRead", [](LongRunTest& t) { OpenPatternAnalysis(t, kCodingRecords, false); },
     PressInPatternAnalysis(SPAMuster::kReadData), PatternResultsOfAStoppedRun, {"main 11225 > dialog 50010 50042"}},
    {"PatternAnalysisSort", [](LongRunTest& t) { OpenPatternAnalysis(t, kCodingRecords, true); },
     PressInPatternAnalysis(SPAMuster::kSortPatterns), PatternResultsOfAStoppedRun,
     {"main 11225 > dialog 50010 50053"}},
    {"PatternAnalysisFrequencyTables", [](LongRunTest& t) { OpenPatternAnalysis(t, kCodingRecords, true); },
     PressInPatternAnalysis(SPAMuster::kFrequencyTable), PatternResultsOfAStoppedRun,
     {"main 11225 > dialog 50010 50058"}},
    {"LyapunovRosenstein",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.Open(11189);
         t.RosensteinSettings(kRowsText.c_str());
     },
     [](LongRunTest& t) { t.Press(50231); },
     {}, {"main 11189 > dialog 50005 50231"}},
    {"LyapunovMovingWindow",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.Open(11189);
         t.RosensteinSettings("20");
         t.Type(50092, std::to_string(kMostWorkWindow));
         t.Type(50101, "2");
     },
     [](LongRunTest& t) { t.Press(50201); },
     {}, {"main 11189 > dialog 50005 50201"}},
    {"D2TestTimeLag",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.D2Settings("2", "5");
         t.Tab(50373, 2);
         t.Type(50198, kCountText);
     },
     [](LongRunTest& t) { t.Press(50155); },
     {}, {"main 10842 > dialog 50003 50155"}},
    {"D2RandomSurrogates",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.D2Settings("2", "5");
         t.Tab(50373, 2);
         t.Type(50198, kCountText);
     },
     [](LongRunTest& t) { t.Press(50184); },
     {}, {"main 10842 > dialog 50003 50184"}},
    {"KQ7",
     [](LongRunTest& t) {
         // A fixed scaling region: KQ7 takes no regions from a D2 run, so
         // the row needs no D2 over a million values first.
         t.Put(1, "x", LongestHenon());
         t.D2Settings("2", kRowsText.c_str());
         t.Type(50393, "1");
         t.Press(50134);
         t.Type(50049, "-2");
         t.Type(50060, "-1");
         t.Tab(50373, 1);
         t.Type(50360, kRowsText);
     },
     [](LongRunTest& t) { t.Press(50149); },
     {}, {"main 10842 > dialog 50003 50149"}},
    {"MultipleRegressionBootstrap",
     [](LongRunTest& t) {
         PutSurvival(t, kMaxRows);
         t.Open(11302);
         t.Pick(50032, 0);
         for (int c : {2, 3, 4})
             t.Pick(50037, c, platform::kControl);
         t.Press(50099);  // forward
         t.Press(50066);  // bootstrap
         t.Type(50073, kCountText);
     },
     [](LongRunTest& t) { t.Press(50376); },
     {}, {"main 11302 > dialog 50022 50376"}},
    {"LogisticBootstrap",
     [](LongRunTest& t) { PutSurvival(t, kMaxRows); },
     [](LongRunTest& t) {
         t.Open(11345);
         t.Pick(50032, 1, platform::kControl);
         for (int c : {2, 3, 4})
             t.Pick(50037, c, platform::kControl);
         t.Press(50072);  // stepwise
         t.Press(50077);  // bootstrap
         t.Type(50085, kCountText);
         t.Press(platform::IDOK);
     },
     {}, {"main 11345 > dialog 50024 1"}},
    {"RocMenu",
     [](LongRunTest& t) { PutSurvival(t, kMaxRows); },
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
     },
     {}, {"main 11363"}},
    MarkedColumnsRun("AutocorrelationMenu", 11164, kWidestSheet),
    {"MissingValuePrediction",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.Open(11237);
         t.Pick(50074, 0);
         t.Type(50049, "3");
         t.Type(50044, "1");
         t.Type(50055, "MISSING");
         t.Type(50060, "0");
         t.Type(50068, "0.2");
     },
     [](LongRunTest& t) { t.Press(50201); },
     {}, {"main 11237 > dialog 50012 50201"}},
    {"GeneratorRoessler", [](LongRunTest&) {},
     [](LongRunTest& t) { t.Generate(8, {{50384, kRowsText}, {50406, std::to_string(INT32_MAX)}}); },
     {}, {"main 11259 > dialog 50016 1"}},
    {"GeneratorVerhulstSweep", [](LongRunTest&) {},
     [](LongRunTest& t) {
         // A million r values of a million kept values each (a longer
         // transient would only lengthen the stepping before them).
         t.Generate(13, {{50383, "3.5"}, {50031, "4"}, {50036, "0.0000005"}, {50044, "20"}, {50049, "5"},
                         {50384, kRowsText}, {50406, "100"}});
     },
     {}, {"main 11259 > dialog 50016 1"}},
    MdsOrdinalRun("MdsScript", -1, 99999),
    MdsOrdinalRun("MdsScriptStopLate", 43, 20),
    MdsFromCardsRun("MdsFromCardsStopEarly", 0.05),
    MdsFromCardsRun("MdsFromCardsStopMiddle", kRunCpu),
    MdsFromCardsRun("MdsFromCardsStopLate", 8.0),
    MdsFromCardsRun("MdsFromSparseCardsOf64GB", 8.0, true),
    {"RotateScript",
     [](LongRunTest& t) {
         // Loadings of 75 factors, spread over the variables: 400,000, not a
         // column's million. A whole run holds the sheet's 75 columns, the
         // three it adds for each factor and two float copies of the
         // loadings, about 3 KB a variable: 1.2 GB here, 3 GB at a million.
         const long variables = 400000;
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
     },
     {}, {"keyword Rotate"}},
    {"TimeLagFixedBoxes",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.Open(11191);
         t.Pick(50056, 0);
         t.Press(50048);  // fixed boxes
         t.Type(50036, "2000");
         t.Type(50044, std::to_string(kMaxRows - 1));
     },
     [](LongRunTest& t) { t.Press(50378); },
     {}, {"main 11191 > dialog 50006 50378"}},
    {"DynamicComplexityDialog",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.Open(11418);
         t.Pick(50056, 0);
         t.Type(50049, std::to_string(kMostWorkWindow));
     },
     [](LongRunTest& t) { t.Press(50378); },
     {}, {"main 11418 > dialog 50344 50378"}},
    {"DistributionScript",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.SetScript("Verteilung-D|1|" + std::to_string(kMostWorkWindow) + "|-1");
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword Verteilung-D"}},
    {"FluctuationScript",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.SetScript("Fluktuation-F|1|" + std::to_string(kMostWorkWindow) + "|-1");
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword Fluktuation-F"}},
    {"DynamicComplexityDataSetScript",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.SetScript("Einlesen aus Arbeitsblatt|1|1|1|-1|Dynamische Komplexität|1|2|" +
                     std::to_string(kMostWorkWindow) + "|-1");
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword Dynamische Komplexität"}},
    {"MatchingGroups", [](LongRunTest& t) { PutCases(t, kMaxRows); },
     [](LongRunTest& t) {
         MatchingSettings(t);
         t.Press(platform::IDOK);  // Start: the dialog closes after the run
     },
     {}, {"main 11275 > dialog 50020 1"}},
    {"MatchingTotalComparison",
     [](LongRunTest& t) {
         PutCases(t, kMaxRows);
         MatchingSettings(t);
     },
     [](LongRunTest& t) { t.Press(50053); },
     {}, {"main 11275 > dialog 50020 50053"}},
    {"ScriptOverFiles",
     [](LongRunTest& t) {
         // The run's length is the number of files, which has no end: files
         // of 2000 values, each one's distribution measure (at the window
         // of most work) a few milliseconds. A file of a million values
         // would be one long command, already the row DistributionScript;
         // and a close during its first file finds the sheet as loaded, so
         // the program rightly closes without asking.
         std::vector<Series> rows(2000, Series(1));
         for (long f = 0; f < 150; ++f) {
             for (std::size_t i = 0; i < rows.size(); ++i)
                 rows[i][0] = static_cast<double>((i * 31 + static_cast<std::size_t>(f)) % 97);
             shelltest::WriteSheet(t.folder + "/f" + std::to_string(100000 + f) + ".dat", {"x"}, rows);
         }
         t.SetScript("DoForAll|" + t.folder + "/*.dat|Quite|Verteilung-D|1|" + std::to_string(rows.size() / 2) +
                     "|-1");
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword Verteilung-D"}},
    {"MovingCorrelationScript",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.SetScript("Einlesen aus Arbeitsblatt|1|1|1|-1|Einlesen aus Arbeitsblatt|1|2|1|-1|"
                     "Korrelieren Abschnittsweise|3|1|" +
                     std::to_string(kMostWorkWindow));
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword Korrelieren Abschnittsweise"}},
    {"CrossLinkedCorrelation",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.Put(2, "y", LongestHenon(1100));
         t.Open(11273);
         t.Pick(50032, 0);
         t.Pick(50177, 1);
         t.Press(50054);  // set max time-lag
         t.Type(50036, std::to_string(kMaxRows - 1));
     },
     [](LongRunTest& t) { t.Press(50133); },
     {}, {"main 11273 > dialog 50011 50133"}},
    {"SpectralAnalysisScript",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.SetScript("Einlesen aus Arbeitsblatt|1|1|1|-1|Spektralanalyse|1|2");
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword Spektralanalyse"}},
    {"MeanCorrelationWindowScript",
     [](LongRunTest& t) {
         t.Put(1, "x", LongestHenon());
         t.Put(2, "y", LongestHenon(1100));
         t.SetScript("MeanCorrelationWindow|{|1|2|}|" + std::to_string(kMostWorkWindow) + "|1");
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword MeanCorrelationWindow"}},
    {"BlockPolynomialBootstrapScript",
     [](LongRunTest& t) {
         // An outcome share 0..1 falling with a predictor 0..100.
         Series x, y;
         for (long i = 0; i < kMaxRows; ++i) {
             const double at = static_cast<double>(i * 7919 % kMaxRows) / (kMaxRows / 100.0);
             x.push_back(at);
             y.push_back((i * 31 % 97) / 96.0 * (1 - at / 100));
         }
         t.Put(1, "x", x);
         t.Put(2, "y", y);
         // Each bootstrap sample is a column: as many as the sheet has room for.
         t.SetScript("BNP|1|2|100|3|1|" + std::to_string(kMaxDataColumns - 4));
     },
     [](LongRunTest& t) {
         while (t.Store().GetNumColumns() > 2)  // the curves of an earlier run go
             t.Store().DeleteColumn(t.Store().GetNumColumns() - 1);  // 0-based
         t.RunScript();
     },
     {}, {"keyword BNP"}},
    {"BdsValueScript",
     [](LongRunTest& t) {
         // The largest embedding dimension the statistic is defined for.
         t.Put(1, "x", dimtest::Henon(kMaxRows));
         t.SetScript("BDS-Value|1|1.0|15");
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword BDS-Value"}},
    {"ReliabilityStepwise",
     [](LongRunTest& t) {
         // A step is seconds of work: each of the 40 items' analyses
         // passes over the rows of the others, asking Stop as it goes.
         OpenReliabilityOnAScale(t);
         t.Press(50261);  // stepwise
         t.Type(50265, "30");
         t.Type(50271, "4");  // intercorrelation
     },
     [](LongRunTest& t) { t.Press(50378); },
     [](LongRunTest& t) { return h::ControlText(*t.dialog, 50031); },
     {"main 11197 > dialog 50007 50378"}},
    // The checked analyses of one Start: alpha with the discrimination
    // index and the intercorrelation, and the complete item analysis, whose
    // every item passes over the other items' rows.
    {"ReliabilityItemAnalysis",
     [](LongRunTest& t) {
         OpenReliabilityOnAScale(t);
         t.Press(50145);  // alpha
         t.Press(50236);  // discrimination index
         t.Press(50239);  // intercorrelation
         t.Press(50232);  // complete item analysis
     },
     [](LongRunTest& t) { t.Press(50378); },
     [](LongRunTest& t) { return h::ControlText(*t.dialog, 50031); },
     {"main 11197 > dialog 50007 50378"}},
    {"ChaidGeneralRun",
     [](LongRunTest& t) {
         PutChaidData(t, kMaxRows);
         t.Open(11257);
         ChaidSettings(*t.dialog, 10, 8);
         // The finest centile series the rows allow, a million centiles
         // (the field reads nine characters).
         t.Type(50170, "-9.5e-7");
     },
     [](LongRunTest& t) {
         KeepColumns(t, 11);  // the columns of an earlier run go
         t.Press(50163);
     },
     {}, {"main 11257 > dialog 50015 50163"}},
    ChaidSpecialRun("ChaidOnePredictor", 11315),
    ChaidSpecialRun("ChaidTwoPredictors", 11313),
    {"CorrelationIntegralScript",
     [](LongRunTest& t) {
         // Dimensions 2 to the series' length, then the refit.
         t.Put(1, "x", dimtest::Henon(kMaxRows));
         t.SetScript("CorrelationIntegral|1|1|10|2|1000000|1");
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword CorrelationIntegral"}},
    {"D2Kq7Script",
     [](LongRunTest& t) {
         // Every column of the widest sheet, dimensions 2 to the series'
         // length, a million focus points and smoothing iterations.
         PutHenonColumns(t, kWidestSheet, kMaxRows);
         t.SetScript("D2/KQ7|ALL|2|1000000|1|1|0|1000000|0|0|1|1000000");
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword D2/KQ7"}},
    {"LyapunovWolf",
     [](LongRunTest& t) {
         // The grid files every vector by its cells, a level per dimension,
         // and holds 19,999 records: on a million Hénon values at resolution
         // 20 it holds them up to dimension 10 (11 overflows, and so does any
         // higher one, which the run then says).
         t.Put(1, "x", dimtest::Henon(kMaxRows));
         t.Open(11189);
         t.Pick(50303, 0);
         const std::pair<int, const char*> fields[] = {{50049, "10"},    {50044, "1"},   {50055, "20"},
                                                       {50073, "0.001"}, {50079, "0.1"}, {50086, "30"},
                                                       {50121, "2"}};
         for (const auto& [id, text] : fields)
             t.Type(id, text);
     },
     [](LongRunTest& t) { t.Press(50231); },
     {}, {"main 11189 > dialog 50005 50231"}},
    {"LyapunovKantz",
     [](LongRunTest& t) {
         // The embedding (a third of the series), the evolution (a third)
         // and the vectors that evolve (the last third) share the series.
         t.Put(1, "x", dimtest::Henon(kMaxRows));
         t.Open(11189);
         t.Pick(50303, 0);
         t.Tab(50373, 2);
         const std::pair<int, const char*> fields[] = {{50049, "333334"}, {50044, "1"},   {50055, "20"},
                                                       {50073, "0.001"},  {50079, "0.1"}, {50121, "333333"}};
         for (const auto& [id, text] : fields)
             t.Type(id, text);
     },
     [](LongRunTest& t) { t.Press(50231); },
     {}, {"main 11189 > dialog 50005 50231"}},
    {"CrossLyapunov",
     [](LongRunTest& t) {
         // Cases of 50 rows, times 1 .. 50, over the sheet's million rows:
         // each focus row of a case seeks its nearest row among the other
         // cases.
         const long n = kMaxRows;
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
     [](LongRunTest& t) { t.Press(50231); },
     {}, {"main 11417 > dialog 50343 50231"}},
    {"DistancesBetweenCasesScript",
     [](LongRunTest& t) {
         // Every case against every case over the columns of the widest
         // sheet. Each case gets a column of its own: as many cases as the
         // sheet has columns left for.
         PutHenonColumns(t, kWidestSheet, kMaxDataColumns - kWidestSheet);
         std::string script = "EuklidBetweenCases|{";
         for (long c = 1; c <= kWidestSheet; ++c)
             script += "|" + std::to_string(c);
         t.SetScript(script + "|}");
     },
     [](LongRunTest& t) {
         KeepColumns(t, kWidestSheet);  // the columns of an earlier run go
         t.RunScript();
     },
     {}, {"keyword EuklidBetweenCases"}},
    {"AllModelsScript",
     [](LongRunTest& t) {
         PutHenonColumns(t, kWidestSheet, kMaxRows);
         t.SetScript("AllModels|1|" + std::to_string(kWidestSheet));
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword AllModels"}},
    {"D2Automatic",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(kMaxRows));
         t.D2Settings("2", "1000000");
         t.Type(50393, "1");
         t.Tab(50373, 2);
     },
     [](LongRunTest& t) { t.Press(50352); },
     {}, {"main 10842 > dialog 50003 50352"}},
    {"EigenvaluesScript",
     [](LongRunTest& t) {
         // A diagonal matrix whose eigenvalues lie a millionth apart: each
         // takes the power iteration's whole 800,000 steps. The command takes
         // up to 9,999 columns, which memory does not allow: the run holds
         // the sheet, the slot and the copy the decomposition deflates (and,
         // once an eigenvalue is found, the matrix of the vectors), n x n
         // doubles each, 3.2 GB at 9,999 rows. It stays at 5,000 rows
         // (0.8 GB; 1.2 GB at 6,000). InputMatrix in front copies every cell
         // twice: Stop is wanted once the decomposition's progress is in
         // sight (over its symmetry test and its copy too).
         constexpr long n = 5000;
         for (long c = 1; c <= n; ++c) {
             Series column(static_cast<std::size_t>(n), 0.0);
             column[static_cast<std::size_t>(c - 1)] = 1 + 1e-6 * static_cast<double>(c);
             t.Store().AddColumn(column, ("m" + std::to_string(c)).c_str(), 0);
         }
         t.main->Sheet()->RefreshGrid();
         t.SetScript("InputMatrix|1|" + std::to_string(n) + "|A|EigenwertMatrix|A");
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword EigenwertMatrix"}, 0, {}, 0, nullptr, "Eigenvalues..."},
    {"InputMatrixScript",
     [](LongRunTest& t) {
         // The matrix is a copy of the columns: 80 of them keep the sheet and
         // the copy within about 1.3 GB.
         constexpr long columns = 80;
         PutHenonColumns(t, columns, kMaxRows);
         t.SetScript("InputMatrix|1|" + std::to_string(columns) + "|A");
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword InputMatrix"}},
    {"TransposeMatrixScript",
     [](LongRunTest& t) {
         // The transpose writes every cell into fresh memory, as InputMatrix
         // in front of it does twice; Stop is for the transpose. 40 columns
         // keep the sheet, slot A and its transpose within about 1.3 GB.
         constexpr long columns = 40;
         PutHenonColumns(t, columns, kMaxRows);
         t.SetScript("InputMatrix|1|" + std::to_string(columns) + "|A|TransponiereMatrix|A");
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword TransponiereMatrix"}, 0, {}, 0, nullptr, "TransponiereMatrix..."},
    {"ProcrustesProductsScript",
     [](LongRunTest& t) {
         // Two solutions of p factors over a million rows: the products pass
         // over the rows, with terms growing as p squared. The two matrices
         // are copies of the columns: 2 x 40 keep all within about 1.3 GB.
         // Stop is for the products: one in a read in front of them ends
         // that read, and the run goes on.
         constexpr long p = 40;
         PutHenonColumns(t, 2 * p, kMaxRows);
         t.SetScript("InputMatrix|1|" + std::to_string(p) + "|A|InputMatrix|" + std::to_string(p + 1) + "|" +
                     std::to_string(2 * p) + "|B|ErzeugeMatrixM|x");
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword ErzeugeMatrixM"}, 0, {}, 0, nullptr, "ErzeugeMatrixM..."},
    {"FactorStructureScript",
     [](LongRunTest& t) {
         // As ProcrustesProductsScript.
         constexpr long p = 40;
         PutHenonColumns(t, 2 * p, kMaxRows);
         t.SetScript("Faktorstrukturvergleich|1|" + std::to_string(p) + "|" + std::to_string(p + 1) + "|" +
                     std::to_string(2 * p) + "|100|300|0|0");
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword Faktorstrukturvergleich"}},
    {"TimeLagMenu",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(kMaxRows));
         t.Mark(1);
     },
     [](LongRunTest& t) { ASSERT_TRUE(t.main->SendCommand(11191)); },
     {}, {"main 11191"}},
    {"CoxFitOk", [](LongRunTest& t) { PutSurvival(t, kMaxRows); },
     [](LongRunTest& t) {
         // OK (the dialog has no button of its own for it) runs the
         // regression, then closes the dialog.
         t.Open(11354);
         t.Pick(50032, 1);
         t.Pick(50074, 0);
         for (int c : {2, 3, 4})
             t.Pick(50037, c, platform::kControl);
         ASSERT_TRUE(t.dialog->SendCommand(platform::IDOK));
     },
     {}, {"main 11354 > dialog 50025 1"}},
    {"BdsScript",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(kMaxRows));
         t.SetScript("BDS|1");
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword BDS"}},
    {"LogisticPowerSimulation", [](LongRunTest&) {},
     [](LongRunTest& t) { ASSERT_TRUE(t.main->SendCommand(11347)); },
     {}, {"main 11347"}, 1.0},
    {"OrdinalPatternCount", [](LongRunTest&) {},
     [](LongRunTest& t) { ASSERT_TRUE(t.main->SendCommand(11411)); },
     {}, {"main 11411"}, 1.0,
     [](LongRunTest& t) -> platform::Dialog* {
         for (platform::Window* w : t.main->Children())
             if (auto* d = dynamic_cast<OrdinalCountDialog*>(w); d && d->IsCreated())
                 return d;
         return nullptr;
     },
     OrdinalCountDialog::kStopId, "Count stopped before its end; no result."},
    {"D2FftSurrogates",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(kMaxRows));
         t.D2Settings("2", "1000000");
         t.Tab(50373, 2);
         t.Type(50198, "1000000");
     },
     [](LongRunTest& t) { t.Press(50029); }, {}, {"main 10842 > dialog 50003 50029"}},
    {"D2DelayByMutualInformation",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(kMaxRows));
         t.D2Settings("2", "1000000");
     },
     [](LongRunTest& t) { t.Press(50348); }, {}, {"main 10842 > dialog 50003 50348"}},
    {"LyapunovDelayByMutualInformation",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(kMaxRows));
         t.Open(11189);
         t.Pick(50303, 0);
     },
     [](LongRunTest& t) { t.Press(50310); }, {}, {"main 11189 > dialog 50005 50310"}},
    {"CrossLyapunovDelayByMutualInformation",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(kMaxRows));
         t.Open(11417);
         t.Pick(50303, 0);
     },
     [](LongRunTest& t) { t.Press(50310); }, {}, {"main 11417 > dialog 50343 50310"}},
    {"MutualInformationScript",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(kMaxRows));
         // The sample is the largest power of two that the largest delay
         // leaves of the series: delays up to 475,712 keep 2^19 values, the
         // most work (a larger delay halves the sample). The estimate ends
         // at the first minimum.
         t.SetScript("MutualInformation|1|475712|0");
     },
     [](LongRunTest& t) { t.RunScript(); }, {}, {"keyword MutualInformation"}},
    {"SpectrumGraphicScript",
     [](LongRunTest& t) {
         const Series x = dimtest::Henon(kMaxRows);
         t.file = t.folder + "/henon.dat";
         std::ofstream out(t.file);
         out.precision(17);
         for (double v : x)
             out << v << "\n";
         out.close();
         t.SetScript("WordSpektralanalyse|" + t.file);
     },
     [](LongRunTest& t) { t.RunScript(); }, {}, {"keyword WordSpektralanalyse"}},
    {"DistributionDataSetScript",
     [](LongRunTest& t) {
         // One window as wide as the series: its pairs are the most work.
         t.Put(1, "x", dimtest::Henon(kMaxRows));
         t.SetScript("Einlesen aus Arbeitsblatt|1|1|1|-1|Verteilungswert D|1|2|1000000|-1");
     },
     [](LongRunTest& t) { t.RunScript(); }, {}, {"keyword Verteilungswert D"}},
    {"FluctuationDataSetScript",
     [](LongRunTest& t) {
         // Windows of half the series: their number times their width is
         // the most work.
         t.Put(1, "x", dimtest::Henon(kMaxRows));
         t.SetScript("Einlesen aus Arbeitsblatt|1|1|1|-1|Fluktuation F|1|2|500000|-1");
     },
     [](LongRunTest& t) { t.RunScript(); }, {}, {"keyword Fluktuation F"}},
    {"SubsampleEntropyScript",
     [](LongRunTest& t) {
         // The hundred subsamples show their progress.
         t.Put(1, "x", dimtest::Henon(kMaxRows));
         t.SetScript("ShannonSpezialDiss|1");
     },
     [](LongRunTest& t) { t.RunScript(); }, {}, {"keyword ShannonSpezialDiss"}},
    {"SubsampleEntropyMillionScript",
     [](LongRunTest& t) {
         // A column of a million values: each subsample's shuffles and
         // sorts are the longest passes, Stop looked at between them.
         t.Put(1, "x", dimtest::Henon(kMaxRows));
         t.SetScript("ShannonSpezialDiss|1");
     },
     [](LongRunTest& t) { t.RunScript(); }, {}, {"keyword ShannonSpezialDiss"}, 1.0},
    {"MixScript",
     [](LongRunTest& t) {
         // Twenty shuffles of the data set, each asking Stop as it goes.
         t.Put(1, "x", dimtest::Henon(kMaxRows));
         t.SetScript("Einlesen aus Arbeitsblatt|1|1|1|-1|Mix|1");
     },
     [](LongRunTest& t) { t.RunScript(); }, {}, {"keyword Mix"}},
    {"VerhulstScript",
     [](LongRunTest& t) {
         // Each step of the search is a pass over the series.
         t.Put(1, "x", NoisyLogisticMap(kMaxRows));
         t.SetScript("Verhulst|1");
     },
     [](LongRunTest& t) { t.RunScript(); }, {}, {"keyword Verhulst"}},
    {"D2TestAccuracy",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(kMaxRows));
         t.D2Settings("2", "1000000");
         t.Tab(50373, 2);
         t.Type(50198, "1000000");
     },
     [](LongRunTest& t) { t.Press(50144); }, {}, {"main 10842 > dialog 50003 50144"}},
    {"LyapunovAutomaticSettings",
     [](LongRunTest& t) {
         t.Put(1, "x", dimtest::Henon(kMaxRows));
         t.Open(11189);
         t.Pick(50303, 0);
     },
     [](LongRunTest& t) {
         t.Type(50044, "0");  // no delay yet: the settings start with its estimate
         t.Press(50184);
     },
     {}, {"main 11189 > dialog 50005 50184"}},
    SelectionRun("CorrelationFull", 11271, kWidestSheet),
    SelectionRun("RankCorrelationFull", 11431, kWidestSheet),
    SelectionRun("CorrelationWith", 11402, kWidestSheet / 2, kWidestSheet / 2),
    SelectionRun("RankCorrelationWith", 11427, kWidestSheet / 2, kWidestSheet / 2),
    {"CongruenceCoefficient",
     [](LongRunTest& t) {
         // Every pair of the columns of the widest sheet.
         PutHenonColumns(t, kWidestSheet, kMaxRows);
         SelectionSettings(t, 11362, kWidestSheet);
     },
     [](LongRunTest& t) { t.Press(50133); },
     {}, {"main 11362 > dialog 50011 50133"}},
    SelectionRun("MutualInformation", 11344, kWidestSheet),
    NmseRun("Nmse", 11310),
    {"DescriptiveStatistics",
     [](LongRunTest& t) {
         PutHenonColumns(t, kWidestSheet, kMaxRows);
         SelectionSettings(t, 11167, kWidestSheet);  // no column marked: the selection dialog
         for (int option : {50155, 50077, 50106, 50145})  // standard, quartiles, their difference, CI95
             t.Press(option);
     },
     [](LongRunTest& t) { t.Press(50133); },
     {}, {"main 11167 > dialog 50011 50133"}},
    {"Frequencies",
     [](LongRunTest& t) {
         // Every value distinct: a table row each, a table per column.
         PutMarkedMillionColumns(t, kWidestSheet);
     },
     [](LongRunTest& t) { ASSERT_TRUE(t.main->SendCommand(11168)); },
     {}, {"main 11168"}},
    {"KaplanMeier",
     [](LongRunTest& t) {
         // Times of 100 groups, one case in five censored.
         const long n = kMaxRows;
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
     },
     {}, {"main 40002 > dialog 50345 50133"}},
    {"MultipleRegressionForward",
     [](LongRunTest& t) {
         // A criterion and the rest of the widest sheet as predictors.
         constexpr long predictors = kWidestSheet - 1;
         PutRegressionData(t, predictors, kMaxRows);
         t.Open(11302);
         t.Pick(50032, 0);
         for (int c = 1; c <= predictors; ++c)
             t.Pick(50037, c, platform::kControl);
         t.Press(50099);  // forward
     },
     [](LongRunTest& t) { t.Press(50376); },
     {}, {"main 11302 > dialog 50022 50376"}},
    // At the sheet's limit of rows: the copies of the cases for each trial
    // model are the longest pieces.
    {"LogisticStepwise", [](LongRunTest& t) { PutSurvival(t, kMaxRows); },
     [](LongRunTest& t) {
         t.Open(11345);
         t.Pick(50032, 1, platform::kControl);
         for (int c : {2, 3, 4})
             t.Pick(50037, c, platform::kControl);
         t.Press(50072);  // stepwise
         t.Press(platform::IDOK);
     },
     {}, {"main 11345 > dialog 50024 1"}},
    // Each predictor fitted alone: every fit reads the criterion again.
    {"LogisticSeparately", [](LongRunTest& t) { PutSurvival(t, kMaxRows); },
     [](LongRunTest& t) {
         t.Open(11345);
         t.Pick(50032, 1, platform::kControl);
         for (int c : {2, 3, 4})
             t.Pick(50037, c, platform::kControl);
         t.Press(50371);  // test predictors separately
         t.Press(platform::IDOK);
     },
     {}, {"main 11345 > dialog 50024 1"}},
    // Columns of a value less than a million: half of that, 31 · 127², has
    // a factor too large for the radix passes, so each column's transform
    // is a chirp convolution, several times as long as a million's.
    MarkedColumnsRun("ForwardDft", 11243, kWidestSheetAdding, kMaxRows - 2),
    MarkedColumnsRun("DftSurrogate", 11392, kWidestSheetAdding),
    MarkedColumnsRun("RankOrder", 11433, kWidestSheetAdding),
    MarkedColumnsRun("Make40Intervals", 11471, kWidestSheetAdding),
    MarkedColumnsRun("Smoothing10Fold", 11387, kWidestSheetAdding),
    MarkedColumnsRun("SortAscending", 11162, kWidestSheetAdding),
    MarkedColumnsRun("ZTransformation", 11286, kWidestSheetAdding),
    MarkedColumnsRun("CalculateGradient", 11282, kWidestSheet),
    MarkedColumnsRun("RandomOrder", 11160, kWidestSheetAdding),
    MarkedColumnsRun("CentileClasses", 11472, kWidestSheetAdding),
    MarkedColumnsRun("DistributionD", 11155, kWidestSheetAdding),
    MarkedColumnsRun("TrendAdjustment", 11284, kWidestSheetAdding),
    MarkedColumnsRun("PermutationEntropy", 11343, kWidestSheet),
    MarkedColumnsRun("ShannonEntropy", 11370, kWidestSheet),
    MarkedColumnsRun("DynamicComplexityColumn", 11307, kWidestSheetAdding),
    MarkedColumnsRun("FluctuationColumn", 11158, kWidestSheetAdding),
    MarkedColumnsRun("PeakSeries", 11368, kWidestSheetAdding),
    {"BootstrapSamples", [](LongRunTest& t) { PutMarkedMillionColumns(t, 1); },
     [](LongRunTest& t) {
         KeepColumns(t, 1);  // the samples of an earlier run go
         ASSERT_TRUE(t.main->SendCommand(40004));
     },
     {}, {"main 40004"}},
    {"CopySheet", [](LongRunTest& t) { PutHenonColumns(t, kWidestSheet, kMaxRows); },
     [](LongRunTest& t) {
         ASSERT_TRUE(platform::SetClipboardText(kBeforeTheCopy));
         ASSERT_TRUE(t.main->Sheet()->SendCommand(THexdraVer6Window::CmCopySheetId));
     },
     ClipboardKept,
     {"sheet 11360"}},
    {"MatchDataScript",
     [](LongRunTest& t) {
         // Source rows and receiving rows fill the sheet's million rows.
         PutMatchRows(t, kMaxRows / 2);
         std::string script = "MatchData|2|4";
         for (int k = 0; k < 9; ++k)
             script += "|0";
         script += "|1";
         for (int k = 0; k < 9; ++k)
             script += "|0";
         t.SetScript(script + "|0|0|0|0|0|0|0");
     },
     [](LongRunTest& t) {
         KeepColumns(t, 4);  // the match column of an earlier run goes
         t.RunScript();
     },
     {}, {"keyword MatchData"}},
    {"AutocorrelationScript",
     [](LongRunTest& t) {
         // A million values, lags up to all of them.
         t.Put(1, "x", dimtest::Henon(kMaxRows));
         t.SetScript("Einlesen aus Arbeitsblatt|1|1|1|-1|Einlesen aus Arbeitsblatt|1|2|1|-1|Autokorrelation|1|1|3|" +
                     std::to_string(kMaxRows));
     },
     [](LongRunTest& t) { t.RunScript(); },
     {}, {"keyword Autokorrelation"}},
    NmseRun("NmseRight", 11312),
    {"DescriptiveStatisticsMarked", [](LongRunTest& t) { PutMarkedMillionColumns(t, kWidestSheet); },
     [](LongRunTest& t) { ASSERT_TRUE(t.main->SendCommand(11167)); },
     {}, {"main 11167"}},
    {"FrequenciesSelection",
     [](LongRunTest& t) {
         PutHenonColumns(t, kWidestSheet, kMaxRows);
         SelectionSettings(t, 11168, kWidestSheet);  // no column marked: the selection dialog
     },
     [](LongRunTest& t) { t.Press(50133); },
     {}, {"main 11168 > dialog 50011 50133"}},
    {"CopyMarkedColumns", [](LongRunTest& t) { PutMarkedMillionColumns(t, kWidestSheet); },
     [](LongRunTest& t) {
         ASSERT_TRUE(platform::SetClipboardText(kBeforeTheCopy));
         ASSERT_TRUE(t.main->Sheet()->SendCommand(THexdraVer6Window::CmCopyMarkedColumnsId));
     },
     ClipboardKept,
     {"sheet 11361"}},
    // The column transforms of the menus, each through the walk over the
    // marked columns: elementwise ones, sorts, splits at proportions (a
    // sort and a pass per group), smoothing and permutation words.
    MarkedColumnsRun("SortDescending", 11161, kWidestSheetAdding),
    MarkedColumnsRun("BootstrapSample", 11414, kWidestSheetAdding),
    MarkedColumnsRun("Dichotomize", 11157, kWidestSheetAdding),
    MarkedColumnsRun("Make7Intervals", 11159, kWidestSheetAdding),
    MarkedColumnsRun("Make100Intervals", 11156, kWidestSheetAdding),
    MarkedColumnsRun("FisherZ", 11226, kWidestSheetAdding),
    MarkedColumnsRun("InverseFisherZ", 11247, kWidestSheetAdding),
    MarkedColumnsRun("LnReturn", 11356, kWidestSheetAdding),
    MarkedColumnsRun("SimpleReturn", 11355, kWidestSheetAdding),
    MarkedColumnsRun("GradientBetweenFollowers", 11371, kWidestSheetAdding),
    // Its results are a value longer: the sheet holds them to columns of
    // a value less than a million.
    MarkedColumnsRun("ShiftDown", 11475, kWidestSheetAdding, kMaxRows - 1),
    MarkedColumnsRun("ShiftUp", 11476, kWidestSheetAdding),
    MarkedColumnsRun("SplitLe11436", 11436, kWidestSheetAdding),
    MarkedColumnsRun("SplitLe11438", 11438, kWidestSheetAdding),
    MarkedColumnsRun("SplitLe11440", 11440, kWidestSheetAdding),
    MarkedColumnsRun("SplitLe11442", 11442, kWidestSheetAdding),
    MarkedColumnsRun("SplitLe11444", 11444, kWidestSheetAdding),
    MarkedColumnsRun("SplitLe11446", 11446, kWidestSheetAdding),
    MarkedColumnsRun("SplitLe11448", 11448, kWidestSheetAdding),
    MarkedColumnsRun("SplitLe11450", 11450, kWidestSheetAdding),
    MarkedColumnsRun("SplitLe11452", 11452, kWidestSheetAdding),
    MarkedColumnsRun("SplitLe11454", 11454, kWidestSheetAdding),
    MarkedColumnsRun("SplitLe11469", 11469, kWidestSheetAdding),
    MarkedColumnsRun("SplitLe11470", 11470, kWidestSheetAdding),
    MarkedColumnsRun("SplitLt11455", 11455, kWidestSheetAdding),
    MarkedColumnsRun("SplitLt11456", 11456, kWidestSheetAdding),
    MarkedColumnsRun("SplitLt11457", 11457, kWidestSheetAdding),
    MarkedColumnsRun("SplitLt11458", 11458, kWidestSheetAdding),
    MarkedColumnsRun("SplitLt11459", 11459, kWidestSheetAdding),
    MarkedColumnsRun("SplitLt11460", 11460, kWidestSheetAdding),
    MarkedColumnsRun("SplitLt11461", 11461, kWidestSheetAdding),
    MarkedColumnsRun("SplitLt11462", 11462, kWidestSheetAdding),
    MarkedColumnsRun("SplitLt11463", 11463, kWidestSheetAdding),
    MarkedColumnsRun("SplitLt11464", 11464, kWidestSheetAdding),
    MarkedColumnsRun("SplitLt11466", 11466, kWidestSheetAdding),
    MarkedColumnsRun("SplitLt11467", 11467, kWidestSheetAdding),
    MarkedColumnsRun("SplitLt11468", 11468, kWidestSheetAdding),
    MarkedColumnsRun("Smoothing1Fold", 11373, kWidestSheetAdding),
    MarkedColumnsRun("Smoothing2Fold", 11374, kWidestSheetAdding),
    MarkedColumnsRun("Smoothing4Fold", 11384, kWidestSheetAdding),
    MarkedColumnsRun("Smoothing6Fold", 11385, kWidestSheetAdding),
    MarkedColumnsRun("Smoothing8Fold", 11386, kWidestSheetAdding),
    MarkedColumnsRun("PermutationWords2", 11325, kWidestSheet),
    MarkedColumnsRun("PermutationWords3", 11331, kWidestSheet),
    MarkedColumnsRun("PermutationWords4", 11332, kWidestSheet),
    MarkedColumnsRun("PermutationWords5", 11335, kWidestSheet),
    MarkedColumnsRun("PermutationWords6", 11337, kWidestSheet),
    MarkedColumnsRun("PermutationWords7", 11339, kWidestSheet),
    MarkedColumnsRun("PermutationWords8", 11340, kWidestSheet),
    MarkedColumnsRun("PermutationWords9", 11342, kWidestSheet),
    {"StackBlocks",
     [](LongRunTest& t) {
         // Eight blocks of a column fill the sheet's million rows.
         PutHenonColumns(t, 60, kMaxRows / 8);
     },
     [](LongRunTest& t) {
         KeepColumns(t, 60);  // the stacked columns of an earlier run go
         ASSERT_TRUE(t.main->SendCommand(11346));
     },
     {}, {"main 11346"}},
    // The copy, the reversal and the rounding of the marked columns.
    SheetTransformRun("SheetCopyColumns", 11359),
    SheetTransformRun("SheetReverseColumns", 11177),
    SheetTransformRun("SheetRoundColumns", 11172),
    {"QltfdScript",
     [](LongRunTest& t) {
         // The series row by row: the measures, their profiles and a line per row.
         t.Put(1, "x", dimtest::Henon(kMaxRows));
         t.SetScript("QLTFD|1|0");
     },
     [](LongRunTest& t) { t.RunScript(); }, {}, {"keyword QLTFD"}},
    {"AppendToOneScript",
     [](LongRunTest& t) {
         // The whole sheet into one column: the most values a column holds,
         // from as many columns as the sheet has beside the three it adds
         // (a sheet of more values is refused at the column that passes
         // the limit, before anything more is gathered).
         PutHenonColumns(t, kMaxDataColumns - 3, kMaxRows / (kMaxDataColumns - 3));
         t.SetScript("AppendToOne");
     },
     [](LongRunTest& t) {
         KeepColumns(t, kMaxDataColumns - 3);  // the appended columns of an earlier run go
         t.RunScript();
     },
     {}, {"keyword AppendToOne"}},
    {"DiffTimeScript",
     [](LongRunTest& t) {
         // Minutes after noon of one day, the other fields given as numbers.
         Series minutes;
         for (long i = 0; i < kMaxRows; ++i)
             minutes.push_back(static_cast<double>(i % 60));
         t.Put(1, "minute", minutes);
         t.SetScript("DiffTime|1|1|2021|0|0|0|-15|-6|-2021|-12|1|0");
     },
     [](LongRunTest& t) { t.RunScript(); }, {}, {"keyword DiffTime"}},
    {"HexdraModelScript",
     [](LongRunTest& t) {
         // The most time points, each of ten thousand cases, regressed on
         // all five first-stage predictors.
         Series time;
         for (long i = 0; i < kMaxRows; ++i)
             time.push_back(static_cast<double>(i % kMostHexdraTimePoints));
         t.Put(1, "y", LongestHenon());
         for (long c = 2; c <= 7; ++c)
             t.Put(c, "x" + std::to_string(c - 1), LongestHenon(1000 + 100 * static_cast<int>(c)));
         t.Put(8, "t", time);
         t.SetScript("HexdraModel|1|2|3|4|5|6|7|8|0|" + std::to_string(kMostHexdraTimePoints - 1) + "|5");
     },
     [](LongRunTest& t) { t.RunScript(); }, {}, {"keyword HexdraModel"}},
    {"FisherOhneRohdatenScript",
     [](LongRunTest& t) {
         // Samples of up to 1,000 cases together are tested exactly, term by
         // term; larger ones by the normal approximation: the largest exact
         // tests, on every row of the sheet.
         PutProportions(t, kMaxRows, 490);
         t.SetScript("FisherOhneRohdaten|1|2|3|4");
     },
     [](LongRunTest& t) { t.RunScript(); }, {}, {"keyword FisherOhneRohdaten"}},
};

void PrintTo(const LongRun& run, std::ostream* out) { *out << run.name; }

INSTANTIATE_TEST_SUITE_P(Commands, LongRunTest, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<LongRun>& info) { return std::string(info.param.name); });

}  // namespace

std::vector<LongRunRowCover> LongRunRowCovers()
{
    std::vector<LongRunRowCover> rows;
    for (const LongRun& run : kRuns)
        rows.push_back({run.name, run.covers});
    for (const LongRun& run : kStepRuns)
        rows.push_back({run.name, run.covers});
    return rows;
}
