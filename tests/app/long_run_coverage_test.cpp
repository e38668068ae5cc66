// Every command of the program's own tables (the main window's, the
// sheet's, the script editor's and the application's, and those of the
// graph windows they open), every run button of the dialogs those commands
// open and every script keyword either has a row in the responsiveness
// table (long_run_responsiveness_test.cpp) or is listed here with the reason
// its work stays short: what bounds it, and the longest time seen at that
// bound. A command, button or keyword added later without either fails the
// check, by name.

#include <gtest/gtest.h>


#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "dimension/dimension_series.h"
#include "long_run_bounds.h"
#include "long_run_rows.h"
#include "numeric/TFort.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "platform/busy_guard.h"
#include "platform/dialog.h"
#include "platform/test_harness.h"
#include "platform/window.h"
#include "script/script_keyword_table.h"
#include "shell_fixture.h"
#include "window_class_name.h"

namespace {

namespace h = platform::harness;
using platform::BusyPolicy;

using apptest::ClassName;

std::string Key(int id, int code) { return code ? std::to_string(id) + "/" + std::to_string(code) : std::to_string(id); }

std::vector<int> g_unrefusedPumps;

// One line each (gtest's printer shows only the first 32 of a vector).
std::string Lines(const std::vector<std::string>& all)
{
    std::string text;
    for (const std::string& line : all)
        text += "  " + line + "\n";
    return text;
}

class LongRunCoverageTest : public shelltest::ShellTest {
public:
    // What can be run, by its name in the lists, with where it was found.
    std::map<std::string, std::string> items;
    // The busy policy of each command and button among them.
    std::map<std::string, BusyPolicy> policies;

    // The sheet a command finds: four columns of 3000 values, the first two
    // marked or none.
    void Prepare(bool marked)
    {
        Start("-");
        for (long c = 1; c <= 4; ++c)
            Put(c, "x" + std::to_string(c), dimtest::Henon(3000, 1000 + 100 * static_cast<int>(c)));
        if (marked) {
            Store().SetMarked(1, true);
            Store().SetMarked(2, true);
        }
    }
    void Restart(bool marked)
    {
        TearDown();
        SetUp();
        Prepare(marked);
    }

    // A dialog's run buttons are its entries refused while a computation
    // runs; a modeless dialog's OK as well, as some run their analysis as
    // they close. A modal dialog's OK returns to the command that opened it.
    void NoteDialog(platform::Dialog& d, bool modal, const std::string& from)
    {
        const std::string name = from + " > dialog " + std::to_string(d.GetResourceId()) + " ";
        for (const auto& key : d.Responses().Commands()) {
            if (key.policy != BusyPolicy::Refused && (modal || key.id != platform::IDOK || key.code != 0))
                continue;
            items.emplace(name + Key(key.id, key.code), ClassName(d));
            policies.emplace(name + Key(key.id, key.code), key.policy);
        }
    }
    // A graph window's commands, each of them.
    void NoteWindow(platform::Window& w, const std::string& from)
    {
        for (const auto& key : w.Responses().Commands())
            items.emplace("window " + ClassName(w) + " " + Key(key.id, key.code), "opened by " + from);
    }

    // Sends the command to target and notes the dialogs and windows it
    // opened. A run it starts is stopped at once: only what it opens counts.
    std::vector<platform::Window*> Send(platform::Window& target, int id, int code, const std::string& from)
    {
        std::set<platform::Window*> before;
        for (platform::Window* w : h::OpenWindows())
            before.insert(w);
        h::DialogScript modal([&](platform::Dialog& d) {
            NoteDialog(d, true, from);
            d.CmCancel();
        });
        target.SendCommand(id, code);
        h::ProcessEvents();
        std::vector<platform::Window*> opened;
        for (platform::Window* w : h::OpenWindows())
            if (!before.count(w) && !dynamic_cast<TFort*>(w))
                opened.push_back(w);
        for (platform::Window* w : opened) {
            if (auto* d = dynamic_cast<platform::Dialog*>(w))
                NoteDialog(*d, false, from);
            else if (!w->Responses().Commands().empty())
                NoteWindow(*w, from);
        }
        return opened;
    }
};

// Ends every run the discovery starts at its first progress or poll.
struct StopEveryRun {
    StopEveryRun()
    {
        KernelProgress::SetObserver([](KernelProgress& p, bool finished) {
            if (!finished && p.Dialog())
                h::ClickControl(*p.Dialog(), KernelProgress::kStopId);
        });
        watch.Responses().OnTimer([](unsigned) { gStopRequested = 1; });
        watch.Create();
        watch.SetTimer(1, 5);
        platform::BusyGuard::SetUnrefusedPumpObserver([](int id) { g_unrefusedPumps.push_back(id); });
    }
    ~StopEveryRun()
    {
        watch.KillTimer(1);
        KernelProgress::SetObserver(nullptr);
        platform::BusyGuard::SetUnrefusedPumpObserver(nullptr);
        gStopRequested = 0;
    }
    platform::Window watch{nullptr, "stop every run"};
};

TEST_F(LongRunCoverageTest, EveryCommandButtonAndKeywordHasARowOrAReasonItStaysShort)
{
    h::ScriptedAsker asker;  // file questions are cancelled, others answered at once
    g_unrefusedPumps.clear();
    Prepare(true);
    struct Table {
        const char* name;
        std::vector<platform::ResponseTable::CommandKey> keys;
    };
    const std::vector<Table> tables = {{"main", main->Responses().Commands()},
                                       {"sheet", main->Sheet()->Responses().Commands()},
                                       {"script", main->ScriptEditor()->Responses().Commands()},
                                       {"frame", frame->Responses().Commands()},
                                       {"app", app->Responses().Commands()}};
    for (const Table& t : tables)
        for (const auto& key : t.keys) {
            items.emplace(std::string(t.name) + " " + Key(key.id, key.code), "its table");
            policies.emplace(std::string(t.name) + " " + Key(key.id, key.code), key.policy);
        }
    for (const ScriptKeyword& k : ScriptCommands().Entries())
        items.emplace(std::string("keyword ") + k.keyword, "the script's keywords");

    // What each command of the windows in the main window opens, with
    // columns marked and without.
    std::vector<std::pair<std::string, int>> graphOpeners;
    for (const bool marked : {true, false}) {
        for (const Table& t : tables) {
            if (std::string(t.name) == "app")
                continue;  // help and about only
            for (const auto& key : t.keys) {
                Restart(marked);
                const std::string name = t.name;
                platform::Window* target = main;
                if (name == "sheet")
                    target = main->Sheet();
                else if (name == "script")
                    target = main->ScriptEditor();
                else if (name == "frame")
                    target = frame;
                StopEveryRun stop;
                const std::string from = std::string(t.name) + " " + Key(key.id, key.code);
                for (platform::Window* w : Send(*target, key.id, key.code, from))
                    if (!dynamic_cast<platform::Dialog*>(w) && !w->Responses().Commands().empty())
                        graphOpeners.push_back({t.name, key.id});
            }
        }
    }
    // The dialogs the graph windows' commands open: each command sent to a
    // window opened anew, as one may close it.
    std::set<std::pair<std::string, int>> seen;
    for (const auto& [table, command] : graphOpeners) {
        if (table != "main" || !seen.insert({table, command}).second)
            continue;
        auto openGraphs = [&, command = command] {
            Restart(true);
            StopEveryRun stop;
            std::vector<platform::Window*> graphs;
            for (platform::Window* w : Send(*main, command, 0, "main " + std::to_string(command)))
                if (!dynamic_cast<platform::Dialog*>(w) && !w->Responses().Commands().empty())
                    graphs.push_back(w);
            return graphs;
        };
        const std::vector<platform::Window*> first = openGraphs();
        std::vector<std::pair<std::string, std::vector<platform::ResponseTable::CommandKey>>> kinds;
        for (platform::Window* g : first)
            kinds.push_back({ClassName(*g), g->Responses().Commands()});
        for (const auto& [kind, keys] : kinds)
            for (const auto& key : keys) {
                for (platform::Window* g : openGraphs())
                    if (ClassName(*g) == kind) {
                        StopEveryRun stop;
                        Send(*g, key.id, key.code, "window " + kind + " " + Key(key.id, key.code));
                        break;
                    }
            }
    }

    // Rows and reasons. Several rows may run one button in different ways;
    // a reason stands alone.
    std::map<std::string, std::string> answered;
    std::vector<std::string> twice, unknown, longButAllowed;
    auto answer = [&](const std::string& item, const std::string& by, bool alone) {
        const auto [at, added] = answered.emplace(item, by);
        if (!added && (alone || at->second.rfind("row ", 0) != 0))
            twice.push_back(item + " (" + at->second + ", " + by + ")");
        if (!items.count(item))
            unknown.push_back(item + " (" + by + ")");
    };
    for (const LongRunRowCover& row : LongRunRowCovers()) {
        for (const std::string& item : row.covers) {
            answer(item, "row " + row.row, false);
            // What runs long is refused while another run goes on.
            const auto policy = policies.find(item);
            if (policy != policies.end() && policy->second != BusyPolicy::Refused)
                longButAllowed.push_back(item + " (row " + row.row + ")");
        }
    }
    for (const LongRunBound& b : LongRunBounds()) {
        EXPECT_GT(std::string(b.reason).size(), 10u) << b.item << ": a reason says what bounds the work";
        answer(b.item, "bounded", true);
    }
    for (const LongRunUnrowed& u : LongRunsWithoutRow()) {
        EXPECT_GT(std::string(u.seen).size(), 10u) << u.item << ": say what was seen";
        answer(u.item, "long, without a row", true);
    }
    std::vector<std::string> open;
    for (const auto& [item, where] : items)
        if (!answered.count(item))
            open.push_back(item + "  [" + where + "]");
    EXPECT_TRUE(open.empty()) << "neither a row nor a reason:\n" << Lines(open);
    EXPECT_TRUE(twice.empty()) << "listed twice:\n" << Lines(twice);
    EXPECT_TRUE(unknown.empty()) << "listed, but the program has no such thing:\n" << Lines(unknown);
    EXPECT_TRUE(longButAllowed.empty()) << "long runs whose entry is not refused while busy:\n" << Lines(longButAllowed);
    EXPECT_TRUE(g_unrefusedPumps.empty()) << "handlers allowed while busy that started a computation: "
                                          << ::testing::PrintToString(g_unrefusedPumps);
}

}  // namespace
