// One busy rule for the whole program: while an analysis runs, every
// command of the program's own tables that may not run meanwhile is refused
// with a word on the status line, whatever route it takes; the few that may
// run are listed here with the reason, so a command added later is looked at.
// Those few ask nothing, open no window and write no file or clipboard when
// they arrive during a run: a question there holds the run up until answered.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "app/Phasenraum.h"
#include "app/graph_commands.h"
#include "dimension/dimension_series.h"
#include "graphs/Grafik.h"
#include "graphs/Grafik2.h"
#include "graphs/TMyControlBar2.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/data_folders.h"
#include "platform/busy_guard.h"
#include "platform/clipboard_text.h"
#include "platform/frame.h"
#include "platform/scroll_bar.h"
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
// A command that closes its window is sent after the others of the check.
struct Allowed {
    const char* reason;
    bool closes = false;
};
const std::map<std::string, std::map<int, Allowed>>& AllowedWhileBusy()
{
    constexpr const char* kRepaints = "changes how the graph draws its own series and repaints";
    constexpr const char* kPicture = "sets a line or font size, read by the next picture";
    static const std::map<std::string, std::map<int, Allowed>> allowed = [&] {
        std::map<std::string, std::map<int, Allowed>> list = {
            {"main",
             {{11364, {"option toggle, read by what is written next"}},
              {11365, {"option toggle, read by what is written next"}},
              {11366, {"option toggle, read by what is written next"}},
              {40003, {"option toggle, read by what is written next"}},
              {23510, {"clears the work vectors; sent only by the sheet's column edits, which are refused meanwhile"}},
              {40020, {"does nothing"}}}},
            {"sheet",
             {{101, {"moves the cell cursor; the cell editor takes no typing meanwhile"}},
              {102, {"moves the cell cursor"}},
              {103, {"moves the cell cursor"}},
              {104, {"moves the cell cursor"}},
              {105, {"moves the cell cursor"}},
              {106, {"moves the cell cursor"}},
              {109, {"moves the cell cursor"}},
              {110, {"moves the cell cursor"}},
              {111, {"marks columns, which a run has read when it started"}},
              {112, {"moves the cell cursor"}},
              {113, {"moves the cell cursor"}},
              {114, {"moves the cell cursor"}},
              {115, {"moves the cell cursor"}}}},
            {"script",
             {{11231, {"does nothing"}},
              {11358, {"puts a macro skeleton into the editor; a running script has read its lines"}}}},
            {"graph frame",
             {{32501, {"closes the frame; the workspace hears of it, so a run never draws into a closed graph", true}},
              {108, {"posts the frame's own close", true}}}},
            {"graph bar",
             {{TMyControlBar2::kDotSizeBoxId, {kRepaints}}, {TMyControlBar2::kOverallSizeBoxId, {kRepaints}}}},
            {"phase space",
             {{platform::IDOK, {"closes the viewer, which no run reads", true}},
              {platform::IDCANCEL, {"closes the viewer, which no run reads", true}}}},
        };
        // Every view command of the two graphs only changes the graph's own
        // settings (the series it shows is its own copy) and repaints.
        for (int id : {11176, 11333, 11276, 11178, 11170, 11188, 11186, 11272, 11228, 11389, 11266, 11174, 11267,
                       11269, 11277, 11280, 11274, 11207, 11190, 11192, 11194, 11196, 11198, 11200, 11202, 11204,
                       11390, 11246, 11248, 11250, 11252, 11254, 11256, 11258, 11260, 11262, 11264, 11393, 11179,
                       11239, 11240, 11244, 11245, 11242, 11209, 11232, 11230, 11234, 11236, 11211, 11213, 11214,
                       11216, 11218, 11220, 11221, 11222, 11224, 11227, 8001, 11182, 11330, 11334, 11336, 11338,
                       11283, 11289, 11287, 11285})
            list["time-series graph"][id] = {kRepaints};
        for (int id : {11292, 11294, 11295, 11297, 11300, 11301, 11391, 11429, 11425, 11422, 11420, 11416, 11413,
                       11410, 11305, 11308, 11309, 11311, 11314, 11316, 11320, 11317, 11318, 11319, 11321, 11322,
                       11324, 11326, 11328})
            list["time-series graph"][id] = {kPicture};
        for (int id : {11176, 11178, 11182, 11330, 11334, 11336, 11338, 11283, 11289, 11287, 11285, 11389, 11266,
                       11174, 11267, 11269, 11277, 11280, 11274, 11272})
            list["x-y plot"][id] = {kRepaints};
        for (int id : Grafik2::kLineCommands)
            list["x-y plot"][id] = {kPicture};
        for (int id : Grafik2::kFontCommands)
            list["x-y plot"][id] = {kPicture};
        return list;
    }();
    return allowed;
}

const Allowed* FindAllowed(const std::string& table, int id)
{
    const auto listed = AllowedWhileBusy().find(table);
    if (listed == AllowedWhileBusy().end())
        return nullptr;
    const auto entry = listed->second.find(id);
    return entry == listed->second.end() ? nullptr : &entry->second;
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
    // The tables of the main window and its parts, of the graph windows and
    // of the phase-space viewer (OpenGraphWindows opens them).
    std::vector<Table> Tables()
    {
        std::vector<Table> tables = {{"main", main, &main->Responses()},
                                     {"sheet", main->Sheet(), &main->Sheet()->Responses()},
                                     {"script", main->ScriptEditor(), &main->ScriptEditor()->Responses()},
                                     {"frame", frame, &frame->Responses()},
                                     {"app", nullptr, &app->Responses()}};
        TDataVerwaltenNew& ws = main->Workspace();
        const std::pair<const char*, platform::Window*> graphs[] = {
            {"time-series graph", ws.timeSeriesGraph}, {"graph bar", ws.controlBar},
            {"graph frame", ws.seriesFrame},          {"x-y plot", ws.xyPlot},
            {"graph frame", ws.xyFrame},              {"phase space", viewer}};
        for (auto [name, window] : graphs) {
            if (!window || !window->IsCreated()) {
                ADD_FAILURE() << name << " is not open";
                continue;
            }
            tables.push_back({name, window, &window->Responses()});
        }
        return tables;
    }

    // Opens the time-series graph and the phase-space viewer from the menu
    // and the x-y plot as a run does, each on a short series of its own.
    void OpenGraphWindows()
    {
        main->SendCommand(THexdraVer6Window::CmClearWorkVectorsId, platform::kAcceleratorCode);
        Put(kShownColumn, "shown", shown);
        Store().SetMarked(kShownColumn, true);
        ASSERT_TRUE(main->SendCommand(kCmShowTimeSeries));
        const std::vector<platform::Window*> before = Children();
        ASSERT_TRUE(main->SendCommand(kCmPhaseSpaceEmbedding));
        for (platform::Window* w : Children())
            if (std::find(before.begin(), before.end(), w) == before.end())
                if (auto* v = dynamic_cast<Phasenraum*>(w))
                    viewer = v;
        Store().SetMarked(kShownColumn, false);
        main->Workspace().ShowXYPlot(shown, shown, nullptr, 1, 0, 0, 0.0);
        h::ProcessEvents();
        ASSERT_NE(viewer, nullptr);
        // Boxes on: every change of the view reads the class column from the sheet.
        ASSERT_TRUE(h::PickListItem(*viewer, Phasenraum::kClassList, 0));
        ASSERT_TRUE(h::ClickControl(*viewer, Phasenraum::kBox));
    }

    // Posts every command of the tables, as a menu or another program would
    // send it, once the run has made the program busy; the run's pumps
    // deliver them: those that may run first, then the refused ones, then
    // those that close their window and one more refused command, whose
    // refusal shows that everything before it came during the run. The
    // viewer's sliders are moved meanwhile. Later ticks note the status line
    // and, once every posted command was refused, ask the run to stop: each
    // run is made to last well beyond the pumps that serve the queue, even on
    // a busy machine, and then ends without running its full length.
    void Tick()
    {
        if (posted == 0 && platform::BusyGuard::Active()) {
            PostAll();
            return;
        }
        if (statusLine.empty() && platform::BusyGuard::Refusals() > refusalsBefore)
            statusLine = main->Sheet()->TopLabel().GetText();
        if (!stopped && posted > 0 && platform::BusyGuard::Refusals() - refusalsBefore - sliderRefusals >= posted) {
            platform::RequestStop();
            stopped = true;
        }
    }
    void PostAll()
    {
        std::vector<std::pair<platform::Window*, platform::ResponseTable::CommandKey>> closing;
        for (const Table& table : Tables())
            for (const auto& key : table.table->Commands()) {
                const Allowed* allowed = FindAllowed(table.name, key.id);
                if (key.policy == BusyPolicy::Refused || !table.window)
                    continue;
                if (allowed && allowed->closes)
                    closing.emplace_back(table.window, key);
                else
                    table.window->PostCommand(key.id, key.code);
            }
        for (const Table& table : Tables())
            for (const auto& key : table.table->Commands())
                if (key.policy == BusyPolicy::Refused && table.window) {
                    table.window->PostCommand(key.id, key.code);
                    ++posted;
                }
        MoveViewerSliders();
        for (auto& [window, key] : closing)
            window->PostCommand(key.id, key.code);
        main->PostCommand(kCmShowTimeSeries);
        ++posted;
    }
    void MoveViewerSliders()
    {
        std::vector<int> sliders(Phasenraum::kAngleSliders.begin(), Phasenraum::kAngleSliders.end());
        sliders.insert(sliders.end(),
                       {Phasenraum::kAdjustMinSlider, Phasenraum::kAdjustMaxSlider, Phasenraum::kMarkSlider});
        const std::vector<double> angles = {viewer->Angle(0), viewer->Angle(1), viewer->Angle(2)};
        const auto adjusted = std::make_tuple(viewer->AdjustMin(), viewer->AdjustMax(), viewer->MarkIndex());
        for (int id : sliders) {
            auto* slider = dynamic_cast<platform::Slider*>(viewer->ChildWithId(id));
            ASSERT_NE(slider, nullptr) << id;
            const int position = slider->GetPosition();
            const long long refusals = platform::BusyGuard::Refusals();
            EXPECT_TRUE(h::ScrollControl(*viewer, id, platform::SB_PAGEDOWN)) << id;
            sliderRefusals += platform::BusyGuard::Refusals() - refusals;
            EXPECT_GT(platform::BusyGuard::Refusals(), refusals) << "slider " << id;
            EXPECT_EQ(slider->GetPosition(), position) << "slider " << id << " stays where the figure is";
        }
        EXPECT_EQ(angles, (std::vector<double>{viewer->Angle(0), viewer->Angle(1), viewer->Angle(2)}));
        EXPECT_EQ(adjusted, std::make_tuple(viewer->AdjustMin(), viewer->AdjustMax(), viewer->MarkIndex()));
    }

    // The files in the data folder but for the reports, with their sizes and times.
    static std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> DataFiles()
    {
        namespace fs = std::filesystem;
        std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
        const fs::path folder = GetDataFolder();
        for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_directory() && it->path() == folder / "Output") {
                it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file())
                files[it->path().string()] = {it->file_size(), it->last_write_time()};
        }
        return files;
    }

    // Dialogs open beside the main window and the sheet.
    std::vector<platform::Window*> Children()
    {
        std::vector<platform::Window*> all = main->Children();
        for (platform::Window* w : main->Sheet()->Children())
            all.push_back(w);
        return all;
    }
    // The dialogs open now, wherever they were put.
    static std::set<platform::Window*> OpenDialogs()
    {
        std::set<platform::Window*> open;
        for (platform::Window* w : h::OpenWindows())
            if (dynamic_cast<platform::Dialog*>(w))
                open.insert(w);
        return open;
    }

    // The dialog a command opens.
    platform::Dialog& OpenDialog(int command)
    {
        if (auto* d = OpenedBy(command))
            return *d;
        throw std::runtime_error("no dialog opened by " + std::to_string(command));
    }

    static constexpr long kShownColumn = 20;
    const Series shown = dimtest::Henon(200);
    Phasenraum* viewer = nullptr;
    std::set<platform::Window*> dialogsBefore;
    int posted = 0;
    bool stopped = false;
    long long refusalsBefore = 0;
    long long sliderRefusals = 0;
    std::string statusLine;
};

// Runs from a menu command and from a dialog's button.
TEST_F(BusyRuleTest, EveryRefusedCommandThatArrivesDuringARunIsSaidAndRunsNot)
{
    h::ScriptedAsker asker;  // a command that ran after all asks nothing of anyone
    // A command that ran after all and opened a modal dialog (search,
    // replace) would wait for a user: it is cancelled, and the counts below
    // say that it ran.
    std::vector<std::string> dialogsShown;
    h::DialogScript cancelLateDialogs([&](platform::Dialog& d) {
        dialogsShown.push_back(d.GetWindowText());
        d.CmCancel();
    });
    struct Run {
        const char* name;
        std::function<void(BusyRuleTest&)> start;
    };
    const Run runs[] = {
        {"autocorrelation from the menu",
         [](BusyRuleTest& t) {
             for (long c = 1; c <= 3; ++c) {
                 t.Put(c, "x" + std::to_string(c), dimtest::Henon(1000000));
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
             ASSERT_TRUE(h::ReplaceText(d, 50036, "1000"));
             t.dialogsBefore = t.OpenDialogs();
             ASSERT_TRUE(h::ClickControl(d, 50133));
         }},
        {"correlation with ... from the selection dialog, which pumps in its p-values",
         [](BusyRuleTest& t) {
             for (long c = 1; c <= 12; ++c)
                 t.Put(c, "x" + std::to_string(c), dimtest::Henon(1000000, 1000 + 100 * c));
             platform::Dialog& d = t.OpenDialog(11402);
             for (int i = 0; i < 12; ++i) {
                 ASSERT_TRUE(h::PickListItem(d, 50032, i, i ? platform::MK_CONTROL : 0));
                 ASSERT_TRUE(h::PickListItem(d, 50177, i, i ? platform::MK_CONTROL : 0));
             }
             t.dialogsBefore = t.OpenDialogs();
             ASSERT_TRUE(h::ClickControl(d, 50133));
         }},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        Start("-");
        OpenGraphWindows();
        const auto filesBefore = DataFiles();
        const std::string clipboard = std::string("busy rule ") + run.name;
        ASSERT_TRUE(platform::SetClipboardText(clipboard));
        const std::size_t askedBefore = asker.Asked().size();
        dialogsShown.clear();
        posted = 0;
        stopped = false;
        sliderRefusals = 0;
        statusLine.clear();
        refusalsBefore = platform::BusyGuard::Refusals();
        dialogsBefore = OpenDialogs();
        platform::Window watch(nullptr, "busy watch");
        watch.Responses().OnTimer([this](unsigned) { Tick(); });
        watch.Create();
        watch.SetTimer(1, 5);
        run.start(*this);
        watch.KillTimer(1);
        const long long refused = platform::BusyGuard::Refusals() - refusalsBefore;
        platform::ClearStopRequests();
        h::ProcessEvents();

        ASSERT_GT(posted, 100) << "the program was not busy while the run pumped messages";
        ASSERT_TRUE(stopped) << "the run ended before its pumps had served every command posted";
        EXPECT_EQ(refused - sliderRefusals, posted) << "each command is refused once, during the run";
        EXPECT_EQ(statusLine, TKq7Window::kBusyRefusalText);
        std::vector<platform::Window*> opened;
        for (platform::Window* w : OpenDialogs())
            if (!dialogsBefore.count(w))
                opened.push_back(w);
        EXPECT_TRUE(opened.empty() && dialogsShown.empty())
            << "dialogs opened meanwhile: " << ::testing::PrintToString(dialogsShown);
        std::vector<std::string> questions;
        for (std::size_t i = askedBefore; i < asker.Asked().size(); ++i)
            questions.push_back(asker.Asked()[i].caption + ": " + asker.Asked()[i].text);
        EXPECT_TRUE(questions.empty()) << "asked during the run: " << ::testing::PrintToString(questions);
        EXPECT_TRUE(DataFiles() == filesBefore) << "a command wrote a file during the run";
        EXPECT_EQ(platform::GetClipboardText().value_or(""), clipboard)
            << "a command wrote the clipboard during the run";
        TearDown();
        SetUp();
    }
}

TEST_F(BusyRuleTest, EveryCommandAllowedMeanwhileIsListedWithItsReason)
{
    Start("-");
    OpenGraphWindows();
    std::vector<std::string> unlisted;
    for (const Table& table : Tables()) {
        for (const auto& key : table.table->Commands()) {
            if (key.policy == BusyPolicy::Refused)
                continue;
            if (table.name == "script" && IsScriptTemplate(key.id))
                continue;  // puts a template into the editor; a running script has read its lines
            if (!FindAllowed(table.name, key.id))
                unlisted.push_back(table.name + " " + std::to_string(key.id) + "/" + std::to_string(key.code));
        }
    }
    EXPECT_TRUE(unlisted.empty()) << ::testing::PrintToString(unlisted);
}

}  // namespace
