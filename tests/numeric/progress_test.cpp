// The message pump, the stop flag and the progress dialog, driven through
// loops that pump as the long computations do.

#include "numeric/TFort.h"
#include "numeric/message_pump.h"
#include "platform/button.h"
#include "platform/event_pump.h"
#include "platform/test_harness.h"
#include "platform/window.h"
#include "resources/register_all.h"
#include "support/stop_flag_listener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr int kCountCommand = 4711;
constexpr int kStopButton = 4712;
constexpr unsigned kPressStopTimer = 3;

// A window with a Stop button, as the analysis dialogs have.
class StopHost {
public:
    StopHost() : window_(nullptr, "analysis")
    {
        new platform::Button(&window_, kStopButton, "Stop", 10, 10, 80, 24);
        window_.Responses().Command(kStopButton, [] { gStopRequested = 1; });
        window_.Responses().Command(kCountCommand, [this] { ++counted_; });
        window_.Responses().OnTimer([this](unsigned id) {
            window_.KillTimer(id);
            platform::harness::ClickControl(window_, kStopButton);
        });
        window_.Create();
        window_.ShowWindow(platform::SW_SHOW);
        platform::harness::ProcessEvents();
    }

    platform::Window& Window() { return window_; }
    int Counted() const { return counted_; }

private:
    platform::Window window_;
    int counted_ = 0;
};

// Lets the next PumpMessages run at once.
void AllowPump()
{
    gLastPumpTick = platform::TickCountMs() - 1000;
}

TEST(MessagePump, RunsAtMostEvery50MsAndDispatchesAtMost100Messages)
{
    StopHost host;
    for (int i = 0; i < 150; ++i)
        host.Window().PostCommand(kCountCommand);
    AllowPump();
    EXPECT_EQ(PumpMessages(), 1);
    // At most 100 messages; a timer message of the toolkit may take a share.
    const int first = host.Counted();
    EXPECT_LE(first, 100);
    EXPECT_GE(first, 95);
    EXPECT_EQ(PumpMessages(), 0);  // within 50 ms: the queue is left alone
    EXPECT_EQ(host.Counted(), first);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(PumpMessages(), 1);
    EXPECT_EQ(host.Counted(), 150);
}

TEST(MessagePump, StopButtonEndsAnHonouringLoopAndTheNextOneClearsTheFlag)
{
    StopHost host;
    // A computation that honours the flag clears it when it starts and
    // leaves its loop after the Stop button was pressed.
    gStopRequested = 1;  // left over from an earlier computation
    const auto honouring = [] {
        gStopRequested = 0;
        long steps = 0;
        const std::uint32_t start = platform::TickCountMs();
        while (platform::TickCountMs() - start < 5000) {
            ++steps;
            PumpMessages();
            if (StopRequested())
                break;
        }
        return platform::TickCountMs() - start;
    };
    host.Window().SetTimer(kPressStopTimer, 100);
    const std::uint32_t elapsed = honouring();
    EXPECT_EQ(gStopRequested, 1);
    EXPECT_GE(elapsed, 90u);
    EXPECT_LT(elapsed, 2000u);

    // A loop that does not test the flag runs to its end regardless.
    gStopRequested = 0;
    host.Window().SetTimer(kPressStopTimer, 20);
    int done = 0;
    const std::uint32_t start = platform::TickCountMs();
    while (platform::TickCountMs() - start < 200) {
        PumpMessages();
        ++done;
    }
    EXPECT_EQ(gStopRequested, 1);
    EXPECT_GT(done, 0);

    // The next honouring computation clears the flag and runs until stopped again.
    host.Window().SetTimer(kPressStopTimer, 100);
    EXPECT_GE(honouring(), 90u);
    testsupport::ExpectStopPressedAndClear();
}

class ProgressDialogTest : public ::testing::Test {
protected:
    void SetUp() override { resources::RegisterAll(); }
};

TEST_F(ProgressDialogTest, ShowsMessageAndClampedPosition)
{
    platform::Window owner(nullptr, "owner");
    owner.Create();
    auto fort = std::make_unique<TFort>("", &owner);
    ASSERT_TRUE(fort->Create());
    fort->ShowWindow(platform::SW_SHOW);
    EXPECT_EQ(fort->GetCaption(), "Progress");
    EXPECT_EQ(platform::harness::ControlText(*fort, TFort::kMessageId), "Open Data ...");

    fort->SetText("Loading data from: /data/a.dat");
    fort->SetText("");
    EXPECT_EQ(platform::harness::ControlText(*fort, TFort::kMessageId), "Loading data from: /data/a.dat");

    const struct { int set, shown; } cases[] = {{40, 40}, {150, 100}, {-5, 0}, {100, 100}};
    for (const auto& c : cases) {
        fort->SetPosition(c.set);
        EXPECT_EQ(fort->Position(), c.shown) << c.set;
    }
}

TEST_F(ProgressDialogTest, SettingThePositionPumpsSoStopWorksAndAClosedDialogIsHarmless)
{
    StopHost host;
    auto fort = std::make_unique<TFort>("Surrogates ...", &host.Window());
    ASSERT_TRUE(fort->Create());
    fort->ShowWindow(platform::SW_SHOW);
    gStopRequested = 0;
    host.Window().SetTimer(kPressStopTimer, 100);
    int k = 0;
    const std::uint32_t start = platform::TickCountMs();
    while (!StopRequested() && platform::TickCountMs() - start < 5000) {
        fort->SetPosition(k % 101);  // no pump call of its own
        ++k;
    }
    EXPECT_TRUE(StopRequested());
    EXPECT_EQ(fort->Position(), (k - 1) % 101);

    // The user closes the dialog while the loop still runs: the loop goes on.
    fort->CloseWindow(platform::IDCANCEL);
    platform::harness::ProcessEvents();
    fort->SetPosition(50);
    fort->SetText("still running");
    EXPECT_EQ(fort->Message(), "still running");
    testsupport::ExpectStopPressedAndClear();
}

}  // namespace
