// Routing of commands from the focus up to the application, enablers of
// menu items and tool-bar buttons, accelerators and the busy guard.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "layer_fixture.h"
#include "platform/busy_guard.h"
#include "platform/combo_box.h"
#include "platform/control_bar.h"
#include "platform/dialog.h"
#include "platform/edit.h"
#include "platform/event_pump.h"
#include "platform/key_press.h"
#include "platform/stop_state.h"
#include "platform/test_harness.h"
#include "support/failing_allocations.h"

using namespace platform;
using namespace layertest;

namespace {

class RoutingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestResources();
        app = std::make_unique<LoggingApp>(log, std::vector<int>{503, 520});
        client = new LoggingWindow(nullptr, "client", log, {502, 504, 510});
        pane = new LoggingWindow(client, "pane", log, {501, 504, 511});
        edit = new Edit(pane, 700, "", 5, 5, 100, 20);
        edit->Responses().Command(500, [this] { log.push_back("edit:500"); });
        frame = new Frame(nullptr, "Frame", client);
        frame->AssignMenu(kTestMenu);
        frame->SetAccelerators(kTestAccelerators);
        bar = new ControlBar(frame);
        bar->Insert(new ButtonGadget(1, 501));
        bar->Insert(new SeparatorGadget());
        bar->Insert(new ButtonGadget(2, 502));
        bar->Insert(new ButtonGadget(3, 598));
        frame->Insert(*bar);
        app->SetMainWindow(frame);
        ASSERT_TRUE(frame->Create());
        pane->MoveWindow(0, 0, 300, 200);
        harness::Activate(*frame);
    }

    void FocusEdit()
    {
        edit->SetFocus();
        harness::ProcessEvents();
        ASSERT_TRUE(edit->HasFocus());
    }

    Log log;
    std::unique_ptr<LoggingApp> app;
    LoggingWindow* client = nullptr;
    LoggingWindow* pane = nullptr;
    Edit* edit = nullptr;
    Frame* frame = nullptr;
    ControlBar* bar = nullptr;
};

TEST_F(RoutingTest, CommandTravelsFromTheFocusedWindowUpToTheApplication)
{
    FocusEdit();
    const struct { int id; const char* handler; } cases[] = {
        {500, "edit:500"},    // the focused control itself
        {501, "pane:501"},    // its parent
        {502, "client:502"},  // the main window
        {503, "app:503"},     // the application, last
        {504, "pane:504"},    // the nearest of two handlers
    };
    for (const auto& c : cases) {
        log.clear();
        EXPECT_TRUE(frame->SendCommand(c.id)) << c.id;
        EXPECT_EQ(log, Log{c.handler}) << c.id;
    }
    log.clear();
    EXPECT_FALSE(frame->SendCommand(999));
    EXPECT_TRUE(log.empty());
}

TEST_F(RoutingTest, WithTheFocusOutsideTheMainWindowCommandsStartThere)
{
    auto* dialog = new Dialog(client, kSettingsDialog);  // a child of the main window
    dialog->Responses().Command(502, [&] { log.push_back("dialog:502"); });
    ASSERT_TRUE(dialog->Create());
    dialog->ShowWindow(SW_SHOW);
    harness::Activate(*dialog);
    ASSERT_TRUE(harness::FocusControl(*dialog, kNameEdit));
    ASSERT_FALSE(Window::GetFocusWindow() && Window::GetFocusWindow()->IsInside(client) &&
                 Window::GetFocusWindow() != dialog);

    EXPECT_FALSE(frame->SendCommand(500));  // the edit's and the pane's handlers are off the chain
    EXPECT_FALSE(frame->SendCommand(501));
    EXPECT_TRUE(frame->SendCommand(502));
    EXPECT_TRUE(frame->SendCommand(503));
    EXPECT_EQ(log, (Log{"client:502", "app:503"}));
    dialog->Destroy(IDCANCEL);
}

TEST_F(RoutingTest, ClosingTheMainFrameAsksTheApplicationButNoDialog)
{
    class GuardedDialog : public Dialog {
    public:
        GuardedDialog(Window* parent, Log& log) : Dialog(parent, kSettingsDialog), log(log) {}
        bool CanClose() override
        {
            log.push_back("dialog-canclose");
            return true;
        }
        Log& log;
    };
    auto* dialog = new GuardedDialog(client, log);
    dialog->SetDeleteOnClose(false);  // the client deletes it
    ASSERT_TRUE(dialog->Create());
    dialog->ShowWindow(SW_SHOW);
    app->allowClose = false;
    harness::CloseWindow(*frame);
    EXPECT_TRUE(frame->IsCreated());
    app->allowClose = true;
    harness::CloseWindow(*frame);
    EXPECT_FALSE(frame->IsCreated());
    EXPECT_FALSE(dialog->IsCreated());
    EXPECT_EQ(log, (Log{"app-canclose", "app-canclose"}));
}

TEST_F(RoutingTest, EnablersGrayAndCheckMenuItemsAlongTheChain)
{
    bool optionOn = true;
    client->Responses().Enabler(510, [&](CommandEnabler& ce) { ce.SetCheck(optionOn ? BF_CHECKED : BF_UNCHECKED); });
    FocusEdit();

    MenuItemState one = frame->QueryMenuItem(510);
    ASSERT_TRUE(one.exists);
    EXPECT_TRUE(one.enabled);
    EXPECT_TRUE(one.checked);
    optionOn = false;
    one = frame->QueryMenuItem(510);
    EXPECT_TRUE(one.enabled);
    EXPECT_FALSE(one.checked);

    // Marked grayed in the menu, but the pane on the focus chain handles it.
    EXPECT_TRUE(frame->QueryMenuItem(511).enabled);
    EXPECT_FALSE(frame->QueryMenuItem(599).enabled);  // nobody handles it
    EXPECT_TRUE(frame->QueryMenuItem(520).enabled);   // the application does

    // With the focus on the main window itself the pane's items gray out.
    client->SetFocus();
    harness::ProcessEvents();
    EXPECT_FALSE(frame->QueryMenuItem(511).enabled);
    EXPECT_FALSE(frame->QueryMenuItem(500).enabled);
    EXPECT_FALSE(frame->ChooseMenuItem(500));
    EXPECT_TRUE(frame->ChooseMenuItem(510));
    EXPECT_EQ(log, Log{"client:510"});
}

// Every menu opened during one visit of the menu bar, by mouse or by arrow
// keys, and the tool bar after Escape closed the menu, are enabled for the
// window that had the focus when the bar was entered.
TEST_F(RoutingTest, MenuVisitKeepsTheFocusItWasEnteredFrom)
{
    FocusEdit();
    auto enabled = [](const std::string& text) {
        for (const MenuItemState& s : harness::OpenMenuItems())
            if (s.text == text)
                return s.enabled;
        ADD_FAILURE() << "\"" << text << "\" is not in the open menu";
        return false;
    };
    ASSERT_TRUE(harness::ClickMenuTitle(*frame, 0));
    EXPECT_TRUE(enabled("&New"));  // the focused edit's command
    EXPECT_TRUE(enabled("&Open"));
    const struct { const char* how; std::function<void()> move; const char* item; } visits[] = {
        {"mouse to Settings", [this] { harness::HoverMenuTitle(*frame, 1); }, "Option &Two"},
        {"mouse back to File", [this] { harness::HoverMenuTitle(*frame, 0); }, "&New"},
        {"right arrow to Settings", [] { harness::PressKey(VK_RIGHT); }, "Option &Two"},
        {"left arrow back to File", [] { harness::PressKey(VK_LEFT); }, "&New"},
    };
    for (const auto& v : visits) {
        v.move();
        EXPECT_TRUE(enabled(v.item)) << v.how;
    }
    harness::PressKey(VK_ESCAPE);
    EXPECT_TRUE(harness::OpenMenuItems().empty());
    bar->IdleAction();
    EXPECT_TRUE(bar->IsButtonEnabled(501));  // the pane's command, above the edit
    harness::PressKey(VK_ESCAPE);  // leaves the menu bar
}

TEST_F(RoutingTest, ToolBarButtonsFollowTheEnablersWhileIdle)
{
    FocusEdit();
    bar->IdleAction();
    EXPECT_TRUE(bar->IsButtonEnabled(501));
    EXPECT_TRUE(bar->IsButtonEnabled(502));
    EXPECT_FALSE(bar->IsButtonEnabled(598));

    client->SetFocus();
    harness::ProcessEvents();
    bar->IdleAction();
    EXPECT_FALSE(bar->IsButtonEnabled(501));
    EXPECT_FALSE(bar->PressButton(501));
    EXPECT_TRUE(bar->PressButton(502));
    EXPECT_EQ(log, Log{"client:502"});
}

// The bar asks its buttons' states again at every tick while idle: memory
// that runs out as it asks fails nothing the user gave (a command under
// way keeps its result), says nothing, and the next tick catches up.
TEST_F(RoutingTest, AnIdleTickThatRunsOutOfMemorySaysNothingAndTheNextCatchesUp)
{
    using testsupport::FailingAllocations;
    FocusEdit();
    bool enabled = false;
    client->Responses().Enabler(502, [&](CommandEnabler& ce) { ce.Enable(enabled); });
    ASSERT_TRUE(harness::WaitFor([&] { return !bar->IsButtonEnabled(502); }));
    enabled = true;
    harness::ScriptedAsker asker;
    {
        testsupport::FailingAllocationScope failing(1, FailingAllocations::Threads::kThisThreadOnly,
                                                    FailingAllocations::Callers::kProgramOnly);
        harness::WaitFor([] { return FailingAllocations::Failed(); }, 1000);
        ASSERT_TRUE(FailingAllocations::Failed());
        EXPECT_NE(FailingAllocations::WhereFailed().find("IdleAction"), std::string::npos)
            << FailingAllocations::WhereFailed();
    }
    EXPECT_TRUE(harness::WaitFor([&] { return bar->IsButtonEnabled(502); }));
    EXPECT_TRUE(asker.Asked().empty());
}

TEST(ControlBarGadgets, TextAndComboBoxGadgetsTalkToTheFrame)
{
    Log log;
    auto* client = new LoggingWindow(nullptr, "client", log, {});
    Frame frame(nullptr, "Series", client);
    auto* bar = new ControlBar(&frame);
    auto* combo = new ComboBox(nullptr, 77, 0, 0, 120, 200, true);
    bar->Insert(new TextGadget(5, "Series 1", 12));
    bar->Insert(new ControlGadget(*combo));
    frame.Insert(*bar);
    frame.Responses().Notify(77, CBN_SELCHANGE, [&] { log.push_back("frame:" + combo->GetText()); });
    ASSERT_TRUE(frame.Create());
    ASSERT_TRUE(combo->IsCreated());
    combo->AddString("Lines");
    combo->AddString("Points");
    EXPECT_EQ(bar->GetGadgetText(5), "Series 1");
    bar->SetGadgetText(5, "Series 2");
    EXPECT_EQ(bar->GetGadgetText(5), "Series 2");
    ASSERT_TRUE(harness::PickComboItem(*bar, 77, 1));
    EXPECT_EQ(log, Log{"frame:Points"});
}

TEST_F(RoutingTest, AcceleratorsAndTheApplicationSeeKeysOfTheMainLoop)
{
    FocusEdit();
    harness::PressKey('N', kControl);
    harness::PressKey(VK_F5);
    EXPECT_EQ(log, (Log{"edit:500", "pane:501"}));
    EXPECT_EQ(edit->GetText(), "");  // the accelerator's key did not reach the edit

    // Keys the program sends itself are not translated.
    log.clear();
    SendKeyPress(*edit, 'N', kControl);
    SendKeyPress(*edit, VK_HOME, 0);
    EXPECT_TRUE(log.empty());

    app->swallowKey = VK_F3;
    harness::PressKey(VK_F3);
    harness::PressKey('X');
    EXPECT_EQ(log, Log{"app-key:" + std::to_string(VK_F3)});
    EXPECT_EQ(edit->GetText(), "x");

    // A modal dialog runs its own loop: neither the application nor the
    // accelerators see its keys.
    log.clear();
    Dialog dialog(client, kSettingsDialog);
    harness::DialogScript script([&](Dialog& d) {
        harness::FocusControl(d, kNameEdit);
        harness::PressKey(VK_F3);
        harness::PressKey('N', kControl);
        harness::PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    EXPECT_TRUE(log.empty());
}

TEST_F(RoutingTest, BusyGuardRefusesWorkCommandsAndDefersClosing)
{
    int runs = 0;
    client->Responses().Command(505, [&] { ++runs; }, BusyPolicy::Refused);
    {
        BusyGuard busy;
        EXPECT_TRUE(frame->SendCommand(505));
        EXPECT_EQ(runs, 0);
        EXPECT_FALSE(frame->EnableCommand(505).Enabled());
        EXPECT_TRUE(frame->SendCommand(502));  // other commands still run
        EXPECT_TRUE(frame->EnableCommand(502).Enabled());

        harness::CloseWindow(*frame);
        EXPECT_TRUE(frame->IsCreated()) << "closing must wait for the computation";
    }
    harness::WaitFor([&] { return !frame->IsCreated(); }, 1000);
    EXPECT_FALSE(frame->IsCreated());
    frame->SendCommand(505);
    EXPECT_EQ(runs, 1);
}

// A handler that pumps messages is a computation from its first pump until
// it returns: a refused command that arrives meanwhile, by any route, does
// not run and is said to be refused; before the first pump, and after the
// handler, it runs as ever. A handler whose entry is allowed while busy but
// that pumps is reported, as it could start inside another computation.
TEST_F(RoutingTest, AHandlerThatPumpsIsAComputationUntilItReturns)
{
    int runs = 0, refusals = 0;
    std::vector<int> unrefusedPumps;
    static std::vector<int>* seen = nullptr;
    seen = &unrefusedPumps;
    BusyGuard::SetRefusalNotice([&] { ++refusals; });
    BusyGuard::SetUnrefusedPumpObserver([](int id) { seen->push_back(id); });
    client->Responses().Command(505, [&] { ++runs; }, BusyPolicy::Refused);
    bool busyBeforePump = true, busyAfterPump = false, enabledWhileBusy = true;
    auto computation = [&] {
        busyBeforePump = BusyGuard::Active();
        frame->SendCommand(505);  // the handler's own call, before any pump
        client->PostCommand(505);  // a command from the queue, served by the pump
        frame->PostCommand(505);
        for (int i = 0; i < 3; ++i)
            DispatchPendingMessages(100);
        busyAfterPump = BusyGuard::Active();
        enabledWhileBusy = frame->EnableCommand(505).Enabled();
    };
    client->Responses().Command(600, computation, BusyPolicy::Refused);
    client->Responses().Command(601, computation, BusyPolicy::Allowed);

    for (const int id : {600, 601}) {
        runs = refusals = 0;
        unrefusedPumps.clear();
        EXPECT_TRUE(frame->SendCommand(id));
        EXPECT_FALSE(busyBeforePump) << id;
        EXPECT_TRUE(busyAfterPump) << id;
        EXPECT_FALSE(enabledWhileBusy) << id;
        EXPECT_EQ(runs, 1) << id << ": only the handler's own call ran";
        EXPECT_EQ(refusals, 2) << id;
        EXPECT_FALSE(BusyGuard::Active()) << id;
        EXPECT_EQ(unrefusedPumps, id == 601 ? std::vector<int>{601} : std::vector<int>{}) << id;
        harness::ProcessEvents();
        EXPECT_EQ(runs, 1) << id << ": a refused command is not queued";
        frame->SendCommand(505);
        EXPECT_EQ(runs, 2) << id;
    }
    BusyGuard::SetRefusalNotice(nullptr);
    BusyGuard::SetUnrefusedPumpObserver(nullptr);
}

// Closing the main window while a command's computation runs asks the
// whole run to stop (no calculation of it clears that), waits for its
// return, and only then closes.
TEST_F(RoutingTest, ClosingTheMainWindowDuringARunStopsItFirst)
{
    bool stopAsked = false, keptByCalculation = false, createdAtStop = false;
    client->Responses().Command(600, [&] {
        DispatchPendingMessages(100);  // under way: the user's close comes in a pump
        harness::CloseWindow(*frame);
        stopAsked = AnyStopRequested();
        gStopRequested = 0;  // the next calculation of the run starts
        keptByCalculation = AnyStopRequested();
        createdAtStop = frame->IsCreated();
    }, BusyPolicy::Refused);
    frame->SendCommand(600);
    EXPECT_TRUE(stopAsked);
    EXPECT_TRUE(keptByCalculation);
    EXPECT_TRUE(createdAtStop) << "the window may not go while the run is under way";
    harness::WaitFor([&] { return !frame->IsCreated(); }, 1000);
    EXPECT_FALSE(frame->IsCreated());
    ClearStopRequests();
}

// A run starts without the stops asked of the one before; a command that
// arrives while a run is under way (its Stop) leaves the run's state alone.
TEST_F(RoutingTest, ARunStartsWithTheStopStateClear)
{
    gStopRequested = 1;
    RequestStopOfRun();
    bool stoppedAtStart = true, stoppedAfterInnerCommand = false;
    client->Responses().Command(601, [] { gStopRequested = 1; });
    client->Responses().Command(600, [&] {
        stoppedAtStart = AnyStopRequested();
        DispatchPendingMessages(100);
        RequestStopOfRun();
        frame->SendCommand(601);
        stoppedAfterInnerCommand = StopOfRunRequested() && gStopRequested == 1;
    }, BusyPolicy::Refused);
    frame->SendCommand(600);
    EXPECT_FALSE(stoppedAtStart);
    EXPECT_TRUE(stoppedAfterInnerCommand);
    frame->SendCommand(601);  // the next run, whatever it does, starts clear
    EXPECT_FALSE(StopOfRunRequested());
    ClearStopRequests();
}

// The work under way is numbered as the user gives each command and named
// as the user gave it: a menu command by its item (below the menu bar's
// menu, without mnemonics, keys and dots), a modeless dialog's button by the
// dialog's caption, a button of a modal dialog by the command that opened
// the dialog; a command no menu gives, by the modal dialog it took a button
// of before it began computing (not by a window it pumps for, such as its
// progress window's Stop). A computation no command started has no name;
// outside any work there is none.
TEST_F(RoutingTest, TheWorkUnderWayIsNamedByTheCommandTheUserGave)
{
    constexpr int kAnalysesMenu = 9101, kLagged = 640, kAsking = 641, kUnlisted = 642, kSmoothing = 643,
                  kUnlistedAsking = 644;
    resources_registry::RegisterMenu({kAnalysesMenu,
                                      {{"&Analyses",
                                        0,
                                        0,
                                        {{"&Lagged Correlation...\tCtrl+L", kLagged},
                                         {"Ask &Settings ...", kAsking},
                                         {"S&moothing", 0, 0, {{"&1-fold", kSmoothing}}}}}}});
    struct Seen {
        long number;
        std::string title;
    };
    std::vector<Seen> seen;
    auto note = [&] { seen.push_back({BusyGuard::WorkNumber(), BusyGuard::WorkTitle()}); };
    Dialog modeless(client, kSettingsDialog);
    modeless.Responses().Command(kApplyButton, [] {});
    ASSERT_TRUE(modeless.Create());
    modeless.ShowWindow(SW_SHOW);
    auto ask = [&] {
        Dialog asked(client, kSettingsDialog);
        asked.Responses().Command(kApplyButton, note);
        harness::DialogScript script([](Dialog& d) {
            harness::ClickControl(d, kApplyButton);
            d.CmOk();
        });
        asked.Execute();
    };
    client->Responses().Command(kLagged, note);
    client->Responses().Command(kSmoothing, note);
    client->Responses().Command(kUnlisted, [&] {
        BusyGuard computing;
        ASSERT_TRUE(harness::ClickControl(modeless, kApplyButton));  // a window served while it computes
        note();
    });
    client->Responses().Command(kAsking, [&] {
        note();
        ask();
    });
    client->Responses().Command(kUnlistedAsking, [&] {
        ask();
        note();
    });

    frame->SendCommand(kLagged);
    frame->SendCommand(kLagged);
    frame->SendCommand(kSmoothing);
    modeless.Responses().Command(kApplyButton, note);
    ASSERT_TRUE(harness::ClickControl(modeless, kApplyButton));
    modeless.Responses().Command(kApplyButton, [] {});
    frame->SendCommand(kAsking);
    frame->SendCommand(kUnlistedAsking);
    frame->SendCommand(kUnlisted);
    {
        BusyGuard computation;
        note();
    }
    const char* const titles[] = {"Lagged Correlation", "Lagged Correlation", "Smoothing: 1-fold", "Settings",
                                  "Ask Settings", "Ask Settings", "Settings", "Settings", "", ""};
    ASSERT_EQ(seen.size(), std::size(titles));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].title, titles[i]) << i;
        EXPECT_NE(seen[i].number, 0) << i;
    }
    // The modal dialog's button belongs to the work of the command that
    // opened it; every other command is a work of its own.
    const std::vector<std::size_t> works = {0, 1, 2, 3, 4, 6, 8, 9};
    EXPECT_EQ(seen[4].number, seen[5].number);
    EXPECT_EQ(seen[6].number, seen[7].number);
    for (std::size_t i : works)
        for (std::size_t j : works)
            if (i < j)
                EXPECT_NE(seen[i].number, seen[j].number) << i << " " << j;
    EXPECT_EQ(BusyGuard::WorkNumber(), 0);
    EXPECT_EQ(BusyGuard::WorkTitle(), "");
    modeless.Destroy();
}

}  // namespace
