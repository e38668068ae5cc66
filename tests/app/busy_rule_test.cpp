// One busy rule for the whole program: while an analysis runs, every
// command of the program's own tables that may not run meanwhile is refused
// with a word on the status line, whatever route it takes; the few that may
// run are listed here with the reason, so a command added later is looked at.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dimension/dimension_series.h"
#include "platform/busy_guard.h"
#include "platform/dialog.h"
#include "platform/test_harness.h"
#include "platform/window.h"
#include "script/script_templates.h"
#include "shell_fixture.h"
#include "sheet/TTalmoStatic.h"

namespace {

namespace h = platform::harness;
using platform::BusyPolicy;
using shelltest::ShellTest;

// Commands that may run while an analysis runs, by window, with the reason.
const std::map<std::string, std::map<int, const char*>>& AllowedWhileBusy()
{
    static const std::map<std::string, std::map<int, const char*>> allowed = {
        {"main",
         {{11364, "option toggle, read by what is written next"},
          {11365, "option toggle, read by what is written next"},
          {11366, "option toggle, read by what is written next"},
          {40003, "option toggle, read by what is written next"},
          {11249, "starts the companion program, a process of its own"},
          {23510, "clears the work vectors; sent only by the sheet's column edits, which are refused meanwhile"},
          {40020, "does nothing"}}},
        {"sheet",
         {{101, "moves the cell cursor; the cell editor takes no typing meanwhile"},
          {102, "moves the cell cursor"},
          {103, "moves the cell cursor"},
          {104, "moves the cell cursor"},
          {105, "moves the cell cursor"},
          {106, "moves the cell cursor"},
          {109, "moves the cell cursor"},
          {110, "moves the cell cursor"},
          {111, "marks columns, which a run has read when it started"},
          {112, "moves the cell cursor"},
          {113, "moves the cell cursor"},
          {114, "moves the cell cursor"},
          {115, "moves the cell cursor"}}},
        {"script",
         {{11229, "puts a template file into the editor; a running script has read its lines"},
          {11231, "does nothing"},
          {11233, "puts a file name into the editor"},
          {11235, "puts a file name into the editor"},
          {11358, "puts a macro skeleton into the editor"}}},
        {"app", {{2001, "says that the help cannot be shown"}, {2009, "shows the about box"}}},
    };
    return allowed;
}

bool IsScriptTemplate(int id)
{
    for (const ScriptTemplate& t : ScriptTemplates())
        if (t.command == id)
            return true;
    return false;
}

class BusyRuleTest : public ShellTest {
public:
    using ShellTest::main;
    using ShellTest::Put;
    using ShellTest::Store;

    struct Table {
        std::string name;
        platform::Window* window;  // where its commands are posted; null: not postable
        const platform::ResponseTable* table;
    };
    std::vector<Table> Tables()
    {
        return {{"main", main, &main->Responses()},
                {"sheet", main->Sheet(), &main->Sheet()->Responses()},
                {"script", main->ScriptEditor(), &main->ScriptEditor()->Responses()},
                {"frame", frame, &frame->Responses()},
                {"app", nullptr, &app->Responses()}};
    }

    // Posts every refused command of the tables, as a menu or another
    // program would send it, once the run has made the program busy; the
    // run's pumps deliver them. Later ticks note the status line.
    void Tick()
    {
        if (posted == 0 && platform::BusyGuard::Active()) {
            PostAll();
            return;
        }
        if (statusLine.empty() && platform::BusyGuard::Refusals() > refusalsBefore)
            statusLine = main->Sheet()->TopLabel().GetText();
    }
    void PostAll()
    {
        for (const Table& table : Tables())
            for (const auto& key : table.table->Commands())
                if (key.policy == BusyPolicy::Refused && table.window) {
                    table.window->PostCommand(key.id, key.code);
                    ++posted;
                }
    }

    // Dialogs open beside the main window and the sheet.
    std::vector<platform::Window*> Children()
    {
        std::vector<platform::Window*> all = main->Children();
        for (platform::Window* w : main->Sheet()->Children())
            all.push_back(w);
        return all;
    }
    std::size_t OpenWindows() { return Children().size(); }

    // The dialog a command opens.
    platform::Dialog& OpenDialog(int command)
    {
        const std::vector<platform::Window*> before = Children();
        main->SendCommand(command);
        h::ProcessEvents();
        for (platform::Window* w : Children())
            if (std::find(before.begin(), before.end(), w) == before.end())
                if (auto* d = dynamic_cast<platform::Dialog*>(w))
                    return *d;
        throw std::runtime_error("no dialog opened by " + std::to_string(command));
    }

    std::size_t windowsBefore = 0;
    int posted = 0;
    long long refusalsBefore = 0;
    std::string statusLine;
};

// Runs from a menu command and from a dialog's button.
TEST_F(BusyRuleTest, EveryRefusedCommandThatArrivesDuringARunIsSaidAndRunsNot)
{
    h::ScriptedAsker asker;  // a command that ran after all asks nothing of anyone
    // A command that ran after all and opened a modal dialog (search,
    // replace) would wait for a user: it is cancelled, and the counts below
    // say that it ran.
    h::DialogScript cancelLateDialogs([](platform::Dialog& d) { d.CmCancel(); });
    struct Run {
        const char* name;
        std::function<void(BusyRuleTest&)> start;
    };
    const Run runs[] = {
        {"autocorrelation from the menu",
         [](BusyRuleTest& t) {
             for (long c = 1; c <= 3; ++c) {
                 t.Put(c, "x" + std::to_string(c), dimtest::Henon(300000));
                 t.Store().SetMarked(c, true);
             }
             ASSERT_TRUE(t.main->SendCommand(11164));
         }},
        {"cross-linked correlation from the selection dialog",
         [](BusyRuleTest& t) {
             t.Put(1, "x", dimtest::Henon(200000));
             t.Put(2, "y", dimtest::Henon(200000, 1100));
             platform::Dialog& d = t.OpenDialog(11273);
             ASSERT_TRUE(h::PickListItem(d, 50032, 0));
             ASSERT_TRUE(h::PickListItem(d, 50177, 1));
             ASSERT_TRUE(h::ClickControl(d, 50054));  // set max time-lag
             ASSERT_TRUE(h::ReplaceText(d, 50036, "100"));
             t.windowsBefore = t.OpenWindows();
             ASSERT_TRUE(h::ClickControl(d, 50133));
         }},
        {"correlation with ... from the selection dialog, which pumps in its p-values",
         [](BusyRuleTest& t) {
             for (long c = 1; c <= 12; ++c)
                 t.Put(c, "x" + std::to_string(c), dimtest::Henon(1000000, 1000 + 100 * c));
             platform::Dialog& d = t.OpenDialog(11402);
             for (int i = 0; i < 6; ++i) {
                 ASSERT_TRUE(h::PickListItem(d, 50032, i, i ? platform::MK_CONTROL : 0));
                 ASSERT_TRUE(h::PickListItem(d, 50177, 6 + i, i ? platform::MK_CONTROL : 0));
             }
             t.windowsBefore = t.OpenWindows();
             ASSERT_TRUE(h::ClickControl(d, 50133));
         }},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        Start("-");
        posted = 0;
        statusLine.clear();
        refusalsBefore = platform::BusyGuard::Refusals();
        windowsBefore = OpenWindows();
        platform::Window watch(nullptr, "busy watch");
        watch.Responses().OnTimer([this](unsigned) { Tick(); });
        watch.Create();
        watch.SetTimer(1, 5);
        run.start(*this);
        watch.KillTimer(1);
        const long long refused = platform::BusyGuard::Refusals() - refusalsBefore;
        h::ProcessEvents();

        ASSERT_GT(posted, 100) << "the program was not busy while the run pumped messages";
        EXPECT_EQ(refused, posted) << "each command is refused once, during the run";
        EXPECT_EQ(statusLine, TKq7Window::kBusyRefusalText);
        EXPECT_EQ(OpenWindows(), windowsBefore) << "no dialog opened meanwhile";
        TearDown();
        SetUp();
    }
}

TEST_F(BusyRuleTest, EveryCommandAllowedMeanwhileIsListedWithItsReason)
{
    Start("-");
    std::vector<std::string> unlisted;
    for (const Table& table : Tables()) {
        const auto listed = AllowedWhileBusy().find(table.name);
        for (const auto& key : table.table->Commands()) {
            if (key.policy == BusyPolicy::Refused)
                continue;
            if (table.name == "script" && IsScriptTemplate(key.id))
                continue;  // puts a template into the editor; a running script has read its lines
            if (listed == AllowedWhileBusy().end() || !listed->second.count(key.id))
                unlisted.push_back(table.name + " " + std::to_string(key.id) + "/" + std::to_string(key.code));
        }
    }
    EXPECT_TRUE(unlisted.empty()) << ::testing::PrintToString(unlisted);
}

}  // namespace
