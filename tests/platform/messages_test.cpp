// Window messages through response tables: timers, keys with modifiers and
// default processing, mouse, size; and the message pump that dispatches at
// most its budget of queued events without shortcuts.

#include <gtest/gtest.h>

#include <memory>

#include "layer_fixture.h"
#include "numeric/message_pump.h"
#include "platform/busy_guard.h"
#include "platform/draw/device_context.h"
#include "platform/dialog.h"
#include "platform/edit.h"
#include "platform/event_pump.h"
#include "platform/test_harness.h"

using namespace platform;
using namespace layertest;

namespace {

TEST(Messages, TimerFiresItsIdUntilKilled)
{
    Window w(nullptr);
    std::vector<unsigned> ticks;
    w.Responses().OnTimer([&](unsigned id) {
        ticks.push_back(id);
        if (ticks.size() == 3)
            w.KillTimer(7);
    });
    EXPECT_FALSE(w.SetTimer(7, 10));  // no window yet
    ASSERT_TRUE(w.Create());
    ASSERT_TRUE(w.SetTimer(7, 10));
    ASSERT_TRUE(harness::WaitFor([&] { return ticks.size() >= 3; }, 2000));
    harness::ProcessEvents(60);
    EXPECT_EQ(ticks, (std::vector<unsigned>{7, 7, 7}));
    EXPECT_FALSE(w.KillTimer(7));
}

// A cell editor in the manner of the sheet's: Right moves on when the caret
// stood at the end, Ctrl+Home is its own command, other keys edit.
class CellEdit : public Edit {
public:
    CellEdit(Window* parent, Log& log) : Edit(parent, 1, "", 0, 0, 100, 20, 15), log(log)
    {
        Responses().OnKeyDown([this](unsigned key, unsigned, unsigned mods) {
            if (key == VK_RIGHT) {
                int before = 0, end = 0;
                GetSelection(before, end);
                DefaultProcessing();
                int after = 0;
                GetSelection(after, end);
                if (after == before)
                    this->log.push_back("next-column");
                return;
            }
            if (key == VK_HOME && (mods & kControl)) {
                this->log.push_back("first-cell");
                return;
            }
            DefaultProcessing();
        });
        Responses().OnKeyUp([this](unsigned key, unsigned, unsigned) {
            if (key == VK_END)
                this->log.push_back("end-up");
        });
    }
    Log& log;
};

TEST(Messages, KeyHandlersSeeModifiersAndMayLetTheControlAct)
{
    Log log;
    Window parent(nullptr);
    auto* edit = new CellEdit(&parent, log);
    ASSERT_TRUE(parent.Create());
    harness::Activate(parent);
    edit->SetFocus();
    harness::ProcessEvents();

    harness::TypeText(parent, 1, "12");
    EXPECT_EQ(edit->GetText(), "12");
    edit->SetSelection(1, 1);
    harness::PressKey(VK_RIGHT);  // the caret moves to the end
    EXPECT_TRUE(log.empty());
    harness::PressKey(VK_RIGHT);  // it cannot move further
    harness::PressKey(VK_HOME, kControl);
    harness::PressKey(VK_END);
    EXPECT_EQ(log, (Log{"next-column", "first-cell", "end-up"}));
    EXPECT_EQ(edit->GetText(), "12");
}

TEST(Messages, MouseAndSizeMessagesReachTheTable)
{
    Window w(nullptr);
    Log log;
    w.Responses().OnMouse(MouseMessage::LButtonDown, [&](unsigned keys, Point p) {
        log.push_back("down " + std::to_string(p.x) + "," + std::to_string(p.y) + ((keys & MK_CONTROL) ? " ctrl" : ""));
    });
    w.Responses().OnMouse(MouseMessage::LButtonDblClk, [&](unsigned, Point) { log.push_back("double"); });
    w.Responses().OnMouse(MouseMessage::RButtonUp, [&](unsigned, Point) { log.push_back("right up"); });
    w.Responses().OnSize([&](int type, Size s) {
        if (type == SIZE_RESTORED && s.cx == 320)
            log.push_back("size " + std::to_string(s.cx) + "x" + std::to_string(s.cy));
    });
    ASSERT_TRUE(w.Create());
    w.ShowWindow(SW_SHOW);
    w.MoveWindow(0, 0, 320, 200);
    harness::ProcessEvents();
    harness::Click(w, Point{12, 34}, false, kControl);
    harness::Click(w, Point{5, 5}, false, 0, true);
    harness::Click(w, Point{5, 5}, true);
    EXPECT_EQ(log, (Log{"size 320x200", "down 12,34 ctrl", "down 5,5", "double", "right up"}));
}

// A window that draws a filled square through its paint context.
class SquareWindow : public Window {
public:
    SquareWindow() : Window(nullptr) { SetBkgndColor(Color(212, 208, 200)); }
    void Paint(DC& dc, bool, const Rect&) override
    {
        ++paints;
        dc.FillRect(Rect{10, 10, 20, 20}, Brush::SolidColor(Color(0, 0, 255)));
    }
    int paints = 0;
};

TEST(Messages, PaintDrawsThroughTheWindowsDeviceContextOverItsBackground)
{
    SquareWindow w;
    ASSERT_TRUE(w.Create());
    w.MoveWindow(0, 0, 40, 40);
    EXPECT_EQ(harness::WindowPixel(w, Point{15, 15}), Color(0, 0, 255));
    EXPECT_EQ(harness::WindowPixel(w, Point{20, 20}), Color(212, 208, 200));  // right and bottom edges excluded
    EXPECT_EQ(harness::WindowPixel(w, Point{5, 30}), Color(212, 208, 200));
    EXPECT_GE(w.paints, 1);
}

class PumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestResources();
        client = new LoggingWindow(nullptr, "client", log, {500});
        edit = new Edit(client, 2, "", 0, 0, 100, 20);
        frame = std::make_unique<Frame>(nullptr, "Pump", client);
        frame->SetAccelerators(kTestAccelerators);  // Ctrl+N sends 500
        ASSERT_TRUE(frame->Create());
        harness::Activate(*frame);
        edit->SetFocus();
        harness::ProcessEvents(20);
    }
    Log log;
    LoggingWindow* client = nullptr;
    Edit* edit = nullptr;
    std::unique_ptr<Frame> frame;
};

TEST_F(PumpTest, PumpDispatchesQueuedInputButNoShortcut)
{
    harness::PostKey(*edit, 'N', kControl);
    harness::PostKey(*edit, 'A');
    // Four key events (other queued events of the windows may come along).
    const int dispatched = DispatchPendingMessages(100);
    EXPECT_GE(dispatched, 4);
    EXPECT_LE(dispatched, 100);
    EXPECT_EQ(edit->GetText(), "a");
    EXPECT_TRUE(log.empty()) << "the accelerator must not act while pumping";

    // The main loop translates the same key.
    harness::PostKey(*edit, 'N', kControl);
    harness::ProcessEvents();
    EXPECT_EQ(log, Log{"client:500"});
}

TEST_F(PumpTest, StopButtonWorksWhileAComputationPumps)
{
    RegisterTestResources();
    Dialog dialog(client, kSettingsDialog);
    dialog.Responses().Command(kApplyButton, [] { gStopRequested = 1; });  // plays Stop
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    harness::ProcessEvents(20);

    gStopRequested = 0;
    int steps = 0;
    ASSERT_TRUE(harness::PostClick(dialog, kApplyButton));
    while (!StopRequested() && steps < 1000000) {
        ++steps;
        gLastPumpTick = TickCountMs() - 100;  // let every call pump
        PumpMessages();
    }
    EXPECT_TRUE(StopRequested());
    EXPECT_LT(steps, 10);
    gStopRequested = 0;
}

TEST_F(PumpTest, DialogKeysDoNotNavigateWhilePumping)
{
    RegisterTestResources();
    Dialog dialog(client, kSettingsDialog);
    dialog.SetDeleteOnClose(false);
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    harness::Activate(dialog);
    ASSERT_TRUE(harness::FocusControl(dialog, kNameEdit));

    harness::PostKey(dialog, VK_ESCAPE);
    DispatchPendingMessages(100);
    EXPECT_TRUE(dialog.IsCreated()) << "Esc must not cancel the dialog while a computation pumps";
    harness::PostKey(dialog, VK_ESCAPE);
    harness::ProcessEvents();
    EXPECT_FALSE(dialog.IsCreated());
}

TEST_F(PumpTest, PumpLeavesWhatExceedsItsBudgetQueued)
{
    int handled = 0;
    client->Responses().Command(600, [&] { ++handled; });
    for (int i = 0; i < 150; ++i)
        client->PostCommand(600);
    EXPECT_EQ(DispatchPendingMessages(100), 100);
    // Other queued events of the windows may take a few of the hundred places.
    const int first = handled;
    EXPECT_LE(first, 100);
    EXPECT_GE(first, 90);
    const int second = DispatchPendingMessages(100);
    EXPECT_GE(second, 150 - first);
    EXPECT_LT(second, 100);
    EXPECT_EQ(handled, 150);
}

TEST_F(PumpTest, PumpMessagesRunsAtMostEvery50Milliseconds)
{
    int handled = 0;
    client->Responses().Command(600, [&] { ++handled; });
    gLastPumpTick = TickCountMs() - 100;
    client->PostCommand(600);
    EXPECT_EQ(PumpMessages(), 1);
    EXPECT_EQ(handled, 1);
    client->PostCommand(600);
    EXPECT_EQ(PumpMessages(), 0);  // within 50 ms of the last run
    EXPECT_EQ(handled, 1);
    harness::ProcessEvents();
    EXPECT_EQ(handled, 2);
}

// A run's first pump serves the queue at once, however soon the run before
// pumped last; within the run the interval holds again.
TEST_F(PumpTest, ARunsFirstPumpServesTheQueueHoweverSoonTheRunBeforePumped)
{
    int handled = 0;
    client->Responses().Command(600, [&] { ++handled; });
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        BusyGuard computation;
        if (run == 0)
            gLastPumpTick = TickCountMs();  // as if a run had pumped just now
        client->PostCommand(600);
        EXPECT_EQ(PumpMessages(), 1);
        EXPECT_EQ(handled, 2 * run + 1);
        client->PostCommand(600);
        EXPECT_EQ(PumpMessages(), 0);
        EXPECT_EQ(handled, 2 * run + 1);
        harness::ProcessEvents();
        EXPECT_EQ(handled, 2 * run + 2);
    }
}

}  // namespace
