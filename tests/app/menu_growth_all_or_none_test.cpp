// Every command of the main window's, the sheet's, the script editor's and
// the frame's tables, and every command of the dialogs and windows those
// commands open (each run button of a dialog, modal or modeless, with its
// lists picked; each command of a graph window), run with two columns
// marked on a sheet whose memory budget has room for less than the command
// adds, leaves every name and cell as it was and says why once; with room
// for exactly what it adds it does what it does without a budget.
//
// The dialogs on the way to a command are confirmed with their settings as
// they open. A command's growth is the most cells its run without a budget
// gave the sheet beyond those it held (SheetCellsInUse), so a command that
// books more than it adds fails with room for what it adds; commands that
// add nothing are not asked about the budget. A run that goes on for
// seconds (a simulation of many runs) is checked with Stop pressed as soon
// as it shows its progress, every time: what a stopped run keeps is all or
// none as well.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "dimension/dimension_series.h"
#include "numeric/TFort.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "platform/button.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/resource_registry.h"
#include "platform/test_harness.h"
#include "platform/window.h"
#include "shell_fixture.h"
#include "support/address_space_bound.h"
#include "support/allocation_sweep.h"
#include "support/budget_scope.h"
#include "support/ci_sample.h"
#include "support/sheet_digest.h"
#include "window_class_name.h"

namespace {

namespace h = platform::harness;

const char* const kRefusals[] = {"Not enough memory. Sorry.", "Too many columns. Sorry.", "Too many rows."};
constexpr int kShards = 4;
// Each command runs some fifty times in children of its own there: more
// shards, so that each ends in minutes on a loaded machine, and each shard
// in parts, so that a window of many commands (the phase-space viewer has
// forty buttons, the graph window a hundred commands) is shared out among
// them.
constexpr int kShortageShards = 16;
constexpr int kShortageParts = 8;
// The ordinary run takes a sample of about one part in this many, drawn
// from the commit (support/ci_sample.h); every part runs under make check-all.
constexpr unsigned kShortageSample = 8;
// The allocation sweep: its shards, the points each path tries at most and
// the share of commands the ordinary run sweeps (every one under CheckAll).
constexpr int kSweepShards = 16;
constexpr long kSweepPoints = 48;
constexpr unsigned kSweepOneIn = 20;

using apptest::ClassName;

// The way to one command: a command of a window of the main window and,
// on the dialog (by its resource) or the window (by its class) that it
// opens, one command of that one's own table.
struct Path {
    std::string table;
    int id = 0, code = 0;
    int dialog = 0;
    std::string window;
    int button = 0, buttonCode = 0;
    bool unmarked = false;  // found with no column marked, and run so

    std::string Name() const
    {
        std::string name = table + " " + std::to_string(id) + "/" + std::to_string(code);
        if (unmarked)
            name += " (none marked)";
        if (dialog)
            name += " > dialog " + std::to_string(dialog);
        if (!window.empty())
            name += " > window " + window;
        if (dialog || !window.empty())
            name += " " + std::to_string(button) + "/" + std::to_string(buttonCode);
        return name;
    }
};

// What a dialog needs beyond its lists picked to give its runs' columns:
// lists picked otherwise (items are the sheet's columns from 0; item 4 is
// the 0/1 column "event"), texts typed into its fields, boxes checked and
// buttons pressed before the run's own.
struct DialogSettings {
    int dialog;
    std::vector<std::pair<int, std::vector<int>>> picks;
    std::vector<std::pair<int, std::string>> fields;
    std::vector<int> checked;
    std::vector<int> pressed;
};

const std::vector<DialogSettings>& Settings()
{
    static const std::vector<DialogSettings> settings = {
        // Lyapunov: its automatic settings, then four windows.
        {50005, {}, {{50092, "200"}, {50101, "50"}}, {}, {50184}},
        // Cross LLE: the time and case columns.
        {50343, {}, {{50044, "1"}, {50079, "6"}, {50249, "7"}}, {}, {}},
        // Prediction: an embedding and a neighbourhood, a forecast lag.
        {50012, {}, {{50049, "3"}, {50044, "1"}, {50068, "2"}, {50060, "1"}}, {}, {}},
        // Compute: a formula of the picked column and a name.
        {50019, {}, {{50036, "#0+1"}, {50060, "plus"}}, {}, {}},
        // Multiple regression: x1 on x2 and x3, both columns saved, forward steps.
        {50022, {{50032, {0}}, {50037, {1, 2}}}, {}, {50084, 50091, 50099}, {}},
        // Logistic regression: "event" on x2, x1 transformed and kept.
        {50024, {{50032, {4}}, {50037, {1}}, {50102, {0}}}, {}, {50113, 50372}, {}},
        // Grammar complexity and symbolic dynamics: five categories, kept.
        {50028, {}, {{50156, "5"}}, {50239}, {}},
        {50027, {}, {{50156, "5"}, {50049, "3"}}, {50239}, {}},
        // Kaplan-Meier and ROC: "event" as the event.
        {50345, {{50032, {4}}, {50074, {5}}, {50037, {6}}}, {}, {}, {}},
        // Reliability: a recode factor and a scale name; validity with the
        // other scales picked.
        {50007, {}, {{50044, "6"}, {50068, "scale"}}, {50258}, {}},
        // Correlation dimension: dimensions 2 to 4 and a delay.
        {50003, {}, {{50384, "2"}, {50391, "4"}, {50393, "1"}}, {}, {}},
        {50026, {{50032, {4}}, {50037, {0}}, {50108, {1}}}, {}, {}, {}},
    };
    return settings;
}

struct MenuRun {
    std::uint64_t before = 0, after = 0;
    std::uint64_t grown = 0;
    int refusals = 0;
    std::string said;
    bool stopped = false;   // it ran past the deadline
    bool reached = true;    // the dialog or window of the path opened
    std::vector<Path> next; // the commands of the dialogs and windows it opened
};

// Stops a run still going after a few seconds, as its Stop button would;
// with atOnce, every run as soon as it shows its progress or pumps.
class Deadline {
public:
    Deadline(bool& stopped, bool atOnce)
        : stopped_(stopped), atOnce_(atOnce), start_(std::chrono::steady_clock::now())
    {
        current_ = this;
        KernelProgress::SetObserver([](KernelProgress& p, bool finished) {
            if (!finished && p.Dialog() && current_ && current_->Passed())
                h::ClickControl(static_cast<platform::Window&>(*p.Dialog()), KernelProgress::kStopId);
        });
        watch_.Responses().OnTimer([this](unsigned) {
            if (Passed())
                gStopRequested = 1;
        });
        watch_.Create();
        watch_.SetTimer(1, atOnce ? 5 : 100);
    }
    ~Deadline()
    {
        watch_.KillTimer(1);
        KernelProgress::SetObserver(nullptr);
        current_ = nullptr;
        gStopRequested = 0;
    }

private:
    bool Passed()
    {
        if (atOnce_ || std::chrono::steady_clock::now() - start_ > std::chrono::seconds(4))
            stopped_ = true;
        return stopped_;
    }
    static inline Deadline* current_ = nullptr;
    bool& stopped_;
    bool atOnce_;
    std::chrono::steady_clock::time_point start_;
    platform::Window watch_{nullptr, "deadline"};
};

class MenuGrowthAllOrNone : public shelltest::ShellTest, public ::testing::WithParamInterface<int> {
protected:
    // Four columns of 400 values, a column "event" of 0 and 1 and the times
    // and cases of four cases of 100 times, the first two marked (or none).
    void Prepare(bool marked = true)
    {
        TearDown();
        SetUp();
        Start("-");
        for (long c = 1; c <= 4; ++c)
            Put(c, "x" + std::to_string(c), dimtest::Henon(400, 1000 + 100 * static_cast<int>(c)));
        Series event;
        for (int i = 0; i < 400; ++i)
            event.push_back((i * 7) % 5 < 2 ? 1.0 : 0.0);
        Put(5, "event", event);
        // Four cases of 100 times each.
        Series time, cases;
        for (int i = 0; i < 400; ++i) {
            time.push_back(i % 100 + 1);
            cases.push_back(i / 100 + 1);
        }
        Put(6, "time", time);
        Put(7, "case", cases);
        Store().SetMarked(1, true);
        Store().SetMarked(2, true);
        if (!marked)
            Store().ClearColumnMarks();
    }

    platform::Window& Target(const std::string& table)
    {
        if (table == "sheet")
            return *main->Sheet();
        if (table == "script")
            return *main->ScriptEditor();
        if (table == "frame")
            return *frame;
        return *main;
    }

    // Picks the first item of every list of the dialog, and the second as
    // well where the list takes several (the columns a run reads), unless
    // its settings say otherwise, and applies the rest of its settings.
    static void Settle(platform::Dialog& d)
    {
        const platform::DialogTemplate* t = platform::resources_registry::FindDialog(d.GetResourceId());
        if (!t)
            return;
        const DialogSettings* own = nullptr;
        for (const DialogSettings& s : Settings())
            if (s.dialog == d.GetResourceId())
                own = &s;
        for (const platform::ControlTemplate& c : t->controls) {
            if (c.kind != platform::ControlKind::ListBox || !h::IsControlEnabled(d, c.id))
                continue;
            std::vector<int> items = {0};
            if (c.style & (platform::kMultipleSel | platform::kExtendedSel))
                items.push_back(1);
            if (own)
                for (const auto& [list, picked] : own->picks)
                    if (list == c.id)
                        items = picked;
            for (std::size_t i = 0; i < items.size(); ++i)
                h::PickListItem(d, c.id, items[i], i == 0 ? 0u : unsigned(platform::kControl));
        }
        if (!own)
            return;
        for (const auto& [field, text] : own->fields)
            h::ReplaceText(d, field, text);
        // A box (or a radio button) is clicked when it is not checked yet.
        for (int box : own->checked) {
            auto* b = dynamic_cast<platform::CheckBox*>(d.ChildWithId(box));
            if (!b || b->GetCheck() != platform::BF_CHECKED)
                Give(d, box, 0);
        }
        for (int button : own->pressed) {
            Give(d, button, 0);
            h::ProcessEvents();
        }
    }

    // Sends a command of a dialog's or window's table as the user gives it:
    // a click on its button where it has one, else the command itself.
    static void Give(platform::Window& w, int id, int code)
    {
        if (code == 0 && dynamic_cast<platform::Dialog*>(&w) && h::IsControlVisible(w, id)) {
            h::ClickControl(w, id);
            return;
        }
        w.SendCommand(id, code);
    }

    // The commands of a dialog (but Cancel) or a window opened on the way.
    static void Note(platform::Window& w, const Path& from, std::vector<Path>& next)
    {
        for (const auto& key : w.Responses().Commands()) {
            if (key.id == platform::IDCANCEL)
                continue;
            Path p{from.table, from.id, from.code};
            p.unmarked = from.unmarked;
            if (auto* d = dynamic_cast<platform::Dialog*>(&w))
                p.dialog = d->GetResourceId();
            else
                p.window = ClassName(w);
            p.button = key.id;
            p.buttonCode = key.code;
            next.push_back(p);
        }
    }

    // room: cells the budget takes beyond those held, plus one (0: no budget).
    // arm, when set, is called as the path's own command is about to be
    // given (a bound set there); the sheet is then as Prepare left it.
    MenuRun RunOnce(const Path& path, std::uint64_t room, bool stopAtOnce, bool discover,
                    const std::function<void()>& arm = {}, const std::function<void()>& disarm = {})
    {
        if (!arm)
            Prepare(!path.unmarked);
        ColumnStore& store = Store();
        MenuRun r;
        const std::uint64_t held = store.CellsHeld();
        const std::uint64_t inUse = SheetCellsInUse(store);
        // The sheet as the path's own command finds it: opening a dialog
        // may clear the marks.
        r.before = SheetDigest(store);
        std::uint64_t peak = inUse;
        const int token = store.Subscribe([&](const SheetChange&) { peak = std::max(peak, SheetCellsInUse(store)); });
        {
            h::ScriptedAsker asker;
            std::set<platform::Window*> before;
            for (platform::Window* w : h::OpenWindows())
                before.insert(w);
            std::set<int> modalSeen;
            bool pathDone = false;
            // A dialog on the way is confirmed as it opens (one that refuses
            // its settings is cancelled); the path's own dialog gets its
            // lists picked and its button.
            h::DialogScript confirm([&](platform::Dialog& d) {
                if (discover && !path.dialog && path.window.empty() && modalSeen.insert(d.GetResourceId()).second)
                    Note(d, path, r.next);
                if (path.dialog == d.GetResourceId() && !pathDone) {
                    pathDone = true;
                    Settle(d);
                    r.before = SheetDigest(store);
                    if (arm)
                        arm();
                    Give(d, path.button, path.buttonCode);
                    h::ProcessEvents();
                    if (disarm)
                        disarm();
                } else {
                    // As its OK button does, through the command's guard:
                    // a failure as it checks its settings (a refusal being
                    // said) is answered there, and the dialog that stays is
                    // cancelled below.
                    d.SendCommand(platform::IDOK, 0);
                }
                if (d.IsCreated())
                    d.CmCancel();
            });
            BudgetScope budget(room ? BudgetScope::BytesFor(held + room - 1) : 0);
            Deadline deadline(r.stopped, stopAtOnce);
            const bool ownCommand = !path.dialog && path.window.empty();
            if (arm && ownCommand)
                arm();
            Target(path.table).SendCommand(path.id, path.code);
            h::ProcessEvents();
            if (disarm && ownCommand)
                disarm();
            std::vector<platform::Window*> opened;
            for (platform::Window* w : h::OpenWindows())
                if (!before.count(w) && !dynamic_cast<TFort*>(w))
                    opened.push_back(w);
            if (discover)
                for (platform::Window* w : opened)
                    if (dynamic_cast<platform::Dialog*>(w) || !w->Responses().Commands().empty())
                        Note(*w, path, r.next);
            if ((path.dialog && !pathDone) || !path.window.empty()) {
                r.reached = false;
                for (platform::Window* w : opened) {
                    auto* d = dynamic_cast<platform::Dialog*>(w);
                    if (path.dialog ? !(d && d->GetResourceId() == path.dialog)
                                    : (d || ClassName(*w) != path.window))
                        continue;
                    r.reached = true;
                    if (d)
                        Settle(*d);
                    r.before = SheetDigest(store);
                    if (arm)
                        arm();
                    Give(*w, path.button, path.buttonCode);
                    h::ProcessEvents();
                    if (disarm)
                        disarm();
                    break;
                }
            }
            for (const platform::Question& q : asker.Asked()) {
                r.said += q.text + "\n";
                for (const char* refusal : kRefusals)
                    r.refusals += q.text.find(refusal) != std::string::npos ? 1 : 0;
            }
        }
        store.Unsubscribe(token);
        r.after = SheetDigest(store);
        r.grown = std::max(peak, SheetCellsInUse(store)) - inUse;
        return r;
    }

    // The paths through the dialogs and windows a command opens (next, seen
    // with two columns marked), and those it opens with no column marked
    // (some open only then): one for each command of each kind of them.
    std::vector<Path> PathsFrom(const Path& command, std::vector<Path> next)
    {
        Path unmarked = command;
        unmarked.unmarked = true;
        std::set<std::string> opened;
        for (const Path& p : next)
            opened.insert(p.dialog ? "dialog " + std::to_string(p.dialog) : p.window);
        for (const Path& p : RunOnce(unmarked, 0, true, true).next)
            if (!opened.count(p.dialog ? "dialog " + std::to_string(p.dialog) : p.window))
                next.push_back(p);
        std::set<std::string> seen;
        std::vector<Path> paths;
        for (const Path& p : next)
            if (seen.insert(p.Name()).second)
                paths.push_back(p);
        return paths;
    }

    // One run of the path in this process (a child of the test's), on the
    // sheet as Prepare left it, with the address space bounded as its own
    // command is given or as that command starts.
    testsupport::BoundedRun RunUnderBound(const Path& path, bool stopAtOnce, testsupport::BoundAt at,
                                          unsigned long long bytes)
    {
        ColumnStore& store = Store();
        std::optional<testsupport::AddressSpaceWatch> watch;
        std::optional<testsupport::CommandBound> bound;
        const int token = store.Subscribe([&watch](const SheetChange&) {
            if (watch)
                watch->Changed();
        });
        std::string sheetBefore;
        const MenuRun r = RunOnce(
            path, 0, stopAtOnce, false,
            [&] {
                sheetBefore = SheetSummary(store);
                testsupport::ReadyForABound();
                watch.emplace();
                bound.emplace(at, bytes);
            },
            [&] { bound.reset(); });
        store.Unsubscribe(token);
        testsupport::BoundedRun out;
        out.before = r.before;
        out.after = r.after;
        out.refusals = r.refusals;
        out.said = r.said;
        out.sheetBefore = sheetBefore;
        out.sheetAfter = SheetSummary(store);
        if (watch)
            watch->Into(out);
        return out;
    }

    // The findings of the path under bounds stepped from tight to loose.
    std::string CheckUnderBounds(const Path& path, const std::string& folder)
    {
        const auto start = std::chrono::steady_clock::now();
        const bool atOnce = RunOnce(path, 0, false, false).stopped;
        Prepare(!path.unmarked);
        std::string found =
            testsupport::CheckUnderSteppedBounds(folder, [&](testsupport::BoundAt at, unsigned long long bytes) {
                return RunUnderBound(path, atOnce, at, bytes);
            });
        std::fprintf(stderr, "%s: %.1f s\n", path.Name().c_str(),
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        return found;
    }

    // The findings for one path ("" when all hold); next gets the commands
    // of the dialogs and windows a command of a table opened.
    std::string Check(const Path& path, bool& grew, std::vector<Path>& next)
    {
        std::ostringstream found;
        MenuRun free = RunOnce(path, 0, false, true);
        next = free.next;
        // A run that goes on is checked stopped at once, every time.
        const bool atOnce = free.stopped;
        if (atOnce)
            free = RunOnce(path, 0, true, false);
        grew = free.grown > 0;
        if (!grew)
            return "";
        const bool repeatable = RunOnce(path, 0, atOnce, false).after == free.after;
        for (const std::uint64_t room : {std::uint64_t{1}, free.grown}) {
            const MenuRun r = RunOnce(path, room, atOnce, false);
            if (r.after == r.before && r.refusals == 1)
                continue;
            found << "room for " << room - 1 << " of " << free.grown << " cells: "
                  << (r.after == r.before ? "sheet unchanged" : "SHEET CHANGED") << ", " << r.refusals
                  << " refusals; said:\n"
                  << r.said.substr(0, 600);
        }
        const MenuRun exact = RunOnce(path, free.grown + 1, atOnce, false);
        if (exact.refusals != 0 || (repeatable && exact.after != free.after))
            found << "room for exactly " << free.grown << " cells: " << exact.refusals << " refusals, "
                  << (exact.after == free.after ? "same sheet" : "another sheet") << "; said:\n"
                  << exact.said.substr(0, 600);
        return found.str();
    }
};

// Each shard takes every kShards-th command of the tables, with the
// commands of the dialogs and windows they open.
TEST_P(MenuGrowthAllOrNone, ShortBudgetLeavesTheSheetAndSaysWhyOnce)
{
    Prepare();
    std::vector<Path> commands;
    for (const char* table : {"main", "sheet", "script", "frame"})
        for (const auto& key : Target(table).Responses().Commands())
            commands.push_back(Path{table, key.id, key.code});
    std::vector<std::string> grown;
    for (std::size_t i = GetParam(); i < commands.size(); i += kShards) {
        bool grew = false;
        std::vector<Path> next;
        EXPECT_EQ(Check(commands[i], grew, next), "") << commands[i].Name();
        if (grew)
            grown.push_back(commands[i].Name());
        for (const Path& p : PathsFrom(commands[i], next)) {
            std::vector<Path> ignored;
            EXPECT_EQ(Check(p, grew, ignored), "") << p.Name();
            if (grew)
                grown.push_back(p.Name());
        }
    }
    std::string list;
    for (const std::string& name : grown)
        list += "  " + name + "\n";
    std::fprintf(stderr, "commands that add to the sheet, checked:\n%s", list.c_str());
    // The check reached commands that add to the sheet.
    EXPECT_FALSE(grown.empty());
}

// Each shard takes every kShortageShards-th command of the tables, with
// the commands of the dialogs and windows they open (each part a share of
// them), and runs each in children of its own where memory really runs
// out: the address space bounded, stepped from what the process holds to
// what the command takes, set before the command is given and as it
// starts. Each run does what the unbounded one does or leaves the sheet as
// it was and says why once, and the program lives.
class MenuRealShortage : public MenuGrowthAllOrNone {};

TEST_P(MenuRealShortage, RealShortageLeavesTheSheetOrDoesItAll)
{
#ifdef ZELVOX_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer reserves more address space than any bound would leave";
#endif
    if (!testsupport::InSample(testsupport::CurrentTestName(), kShortageSample))
        GTEST_SKIP() << "not in this commit's sample (make check-all runs every part)";
    if (!testsupport::InAFreshCopy("ZELVOX_MENU_BOUNDS", testsupport::CurrentTestName(), "test_app",
                                   testsupport::kOneHeap))
        return;
    Prepare();
    std::vector<Path> commands;
    for (const char* table : {"main", "sheet", "script", "frame"})
        for (const auto& key : Target(table).Responses().Commands())
            commands.push_back(Path{table, key.id, key.code});
    const std::string folder = testsupport::MakeTempFolder("menu_bounds");
    const int shard = GetParam() / kShortageParts, part = GetParam() % kShortageParts;
    for (std::size_t i = shard; i < commands.size(); i += kShortageShards) {
        const MenuRun free = RunOnce(commands[i], 0, false, true);
        // The command is the first of its paths; the part takes every
        // kShortageParts-th of them.
        std::vector<Path> paths = {commands[i]};
        for (const Path& p : PathsFrom(commands[i], free.next))
            paths.push_back(p);
        for (std::size_t j = part; j < paths.size(); j += kShortageParts)
            EXPECT_EQ(CheckUnderBounds(paths[j], folder), "") << paths[j].Name();
    }
}

// Faults the sweep finds that are not mended yet: the path ("*": every
// one), the frames that mark them in the failed allocation's stack (see
// KnownFailure), and why. Each entry goes as its fault is mended.
struct KnownSweepFault {
    const char* path;
    const std::vector<std::string>& at;
    const char* why;
};

const std::vector<KnownSweepFault>& SweepKnownFaults()
{
    static const std::vector<KnownSweepFault> known = {};
    return known;
}

// Each shard takes every kSweepShards-th command of the tables, with the
// commands of the dialogs and windows they open, and runs each in a child
// of its own with one allocation of the interface thread failed at a time,
// the reserve spent (see allocation_sweep.h): every run ends as the run
// without a failure or leaves the sheet as it was and says once that
// memory ran out, and the child lives.
class MenuFailedAllocation : public MenuGrowthAllOrNone {
protected:
    testsupport::SweptRun RunFailing(const Path& path, bool atOnce, long k)
    {
        Prepare(!path.unmarked);
        testsupport::SweptRun out;
        testsupport::AllocationFailure failure(Store(), k);
        const MenuRun r = RunOnce(path, 0, atOnce, false, [&] { failure.Arm(); }, [&] { failure.Disarm(); });
        failure.Disarm();
        failure.Into(out);
        out.before = r.before;
        out.after = r.after;
        out.said = r.said;
        out.outOfMemory = testsupport::TimesSaid(r.said, platform::kOutOfMemoryText);
        out.sheetAfter = SheetSummary(Store());
        return out;
    }
};

TEST_P(MenuFailedAllocation, FailedAllocationLeavesTheSheetOrDoesItAll)
{
    Prepare();
    std::vector<Path> commands;
    for (const char* table : {"main", "sheet", "script", "frame"})
        for (const auto& key : Target(table).Responses().Commands())
            commands.push_back(Path{table, key.id, key.code});
    const std::string folder = testsupport::MakeTempFolder("menu_sweep");
    int swept = 0;
    for (std::size_t i = GetParam(); i < commands.size(); i += kSweepShards) {
        // The sample takes a command with the paths through what it opens,
        // so that the ordinary run opens only what it sweeps.
        if (!testsupport::InSample("menu sweep " + commands[i].Name(), kSweepOneIn))
            continue;
        const MenuRun free = RunOnce(commands[i], 0, false, true);
        std::vector<Path> paths = {commands[i]};
        for (const Path& p : PathsFrom(commands[i], free.next))
            paths.push_back(p);
        // Of a command that opens many (a graph window's hundred), the
        // ordinary run sweeps a share: some eight paths.
        const unsigned pathsOneIn = static_cast<unsigned>(std::max<std::size_t>(1, paths.size() / 8));
        for (const Path& p : paths) {
            if (!testsupport::InSample("menu sweep path " + p.Name(), pathsOneIn))
                continue;
            // ZELVOX_SWEEP_PATH=name|name... sweeps those paths alone (one with
            // ZELVOX_SWEEP_POINT, in a debugger).
            if (const char* only = std::getenv("ZELVOX_SWEEP_PATH");
                only && ("|" + std::string(only) + "|").find("|" + p.Name() + "|") == std::string::npos)
                continue;
            std::vector<std::string> knownAt;
            for (const KnownSweepFault& fault : SweepKnownFaults())
                if (fault.path == p.Name() || std::string(fault.path) == "*")
                    knownAt.insert(knownAt.end(), fault.at.begin(), fault.at.end());
            const auto start = std::chrono::steady_clock::now();
            std::optional<bool> atOnce;
            // A path sweeps in seconds: a child still at it after a minute hangs.
            const std::string found = testsupport::SweepInAChild(
                folder, 60,
                [&](long k) {
                    // Found in the child: a run that goes on is stopped at once, every time.
                    if (!atOnce) {
                        Prepare(!p.unmarked);
                        atOnce = RunOnce(p, 0, false, false).stopped;
                    }
                    return RunFailing(p, *atOnce, k);
                },
                kSweepPoints, knownAt);
            EXPECT_EQ(found, "") << p.Name();
            ++swept;
            std::fprintf(stderr, "%s: %.1f s\n", p.Name().c_str(),
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::fprintf(stderr, "%d paths swept\n", swept);
}

INSTANTIATE_TEST_SUITE_P(Shards, MenuGrowthAllOrNone, ::testing::Range(0, kShards));
INSTANTIATE_TEST_SUITE_P(Shards, MenuRealShortage, ::testing::Range(0, kShortageShards * kShortageParts));
INSTANTIATE_TEST_SUITE_P(Shards, MenuFailedAllocation, ::testing::Range(0, kSweepShards));

}  // namespace
