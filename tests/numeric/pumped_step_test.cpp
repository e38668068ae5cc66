// A step handed to the worker while the calling thread serves the messages:
// the same result, messages dispatched while it runs, failures passed back,
// and a step started from inside a step or from a pumped message still runs.

#include "numeric/message_pump.h"
#include "numeric/pumped_step.h"
#include "platform/event_pump.h"
#include "platform/window.h"
#include "platform/test_harness.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <new>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kMarkCommand = 4811;
constexpr int kNestedCommand = 4812;

class Host {
public:
    Host() : window_(nullptr, "host")
    {
        window_.Responses().Command(kMarkCommand, [this] { handled_ = true; });
        window_.Responses().Command(kNestedCommand, [this] {
            RunPumpedStep([this] { nestedRan_ = true; });
        });
        window_.Create();
        platform::harness::ProcessEvents();
    }
    platform::Window& Window() { return window_; }
    std::atomic<bool> handled_{false};
    bool nestedRan_ = false;

private:
    platform::Window window_;
};

// Waits on the worker until the calling thread has dispatched a message;
// false when it did not within a few seconds.
bool AwaitHandled(const std::atomic<bool>& handled)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!handled.load()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(PumpedStep, ServesMessagesWhileTheStepRunsAndKeepsItsResult)
{
    Host host;
    host.Window().PostCommand(kMarkCommand);
    std::vector<int> values(100000);
    std::iota(values.rbegin(), values.rend(), 0);
    bool sawMessage = false;
    std::thread::id ranOn;
    RunPumpedStep([&] {
        ranOn = std::this_thread::get_id();
        sawMessage = AwaitHandled(host.handled_);
        std::sort(values.begin(), values.end());
    });
    EXPECT_TRUE(sawMessage) << "no message was dispatched while the step ran";
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(values.front(), 0);
}

// A kernel that pumps inside a step runs on the worker: its pump leaves the
// windows' messages to the interface thread.
TEST(PumpedStep, APumpOnTheWorkerDispatchesNothing)
{
    Host host;
    host.Window().PostCommand(kMarkCommand);
    int pumped = -1;
    RunPumpedStep([&] {
        gLastPumpTick = platform::TickCountMs() - 1000;
        pumped = PumpMessages();
    });
    EXPECT_EQ(pumped, 0);
    EXPECT_TRUE(platform::OnInterfaceThread());
}

TEST(PumpedStep, ShortWorkRunsOnTheCallingThread)
{
    std::thread::id ranOn;
    RunPumpedStep(kPumpedStepElements - 1, [&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    RunPumpedStep(kPumpedStepElements, [&] { ranOn = std::this_thread::get_id(); });
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(PumpedStep, PassesTheStepsFailureToTheCaller)
{
    EXPECT_THROW(RunPumpedStep([] { throw std::runtime_error("matrix singular"); }), std::runtime_error);
    // The worker serves the next step after a failure.
    int value = 0;
    RunPumpedStep([&] { value = 7; });
    EXPECT_EQ(value, 7);
}

namespace {

// Waits until flag is set, at most a few seconds.
bool AwaitFlag(const std::atomic<bool>& flag)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!flag && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag;
}

}  // namespace

// What the calling thread runs while it waits (a progress bar, a poll) may
// run out of memory too: the step still reads the caller's data, so the
// caller waits for it to end, and a stoppable step hears a Stop, before the
// failure goes on. The worker then serves the next step.
TEST(PumpedStep, AFailureWhileWaitingReachesTheCallerOnceTheStepHasEnded)
{
    std::atomic<bool> asked{false}, ended{false};
    const std::function<void()> step = [&] {
        AwaitFlag(asked);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ended = true;
    };
    EXPECT_THROW(RunPumpedStep(step,
                               [&] {
                                   asked = true;
                                   throw std::bad_alloc();
                               }),
                 std::bad_alloc);
    EXPECT_TRUE(ended) << "the failure went on while the step still ran";
    std::thread::id ranOn = std::this_thread::get_id();
    RunPumpedStep([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_NE(ranOn, std::this_thread::get_id()) << "the worker no longer serves steps";

    std::atomic<bool> heard{false};
    int polls = 0;
    EXPECT_THROW(RunStoppableStep(
                     kPumpedStepElements,
                     [&](const ProgressPoll& poll) {
                         const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                         while (!poll(0) && std::chrono::steady_clock::now() < until)
                             std::this_thread::sleep_for(std::chrono::milliseconds(1));
                         heard = poll(0);
                     },
                     [&](int) {
                         if (++polls == 2)  // the first is asked before the step starts
                             throw std::bad_alloc();
                         return false;
                     }),
                 std::bad_alloc);
    EXPECT_TRUE(heard) << "the step did not hear that its caller's poll failed";
    AwaitFlag(ended);
}

TEST(PumpedStep, AStepInsideAStepOrFromAPumpedMessageRuns)
{
    Host host;
    bool inner = false;
    RunPumpedStep([&] { RunPumpedStep([&] { inner = true; }); });
    EXPECT_TRUE(inner);

    // A message dispatched while a step runs starts a step of its own.
    host.Window().PostCommand(kNestedCommand);
    host.Window().PostCommand(kMarkCommand);
    bool sawMessage = false;
    RunPumpedStep([&] { sawMessage = AwaitHandled(host.handled_); });
    EXPECT_TRUE(sawMessage);
    EXPECT_TRUE(host.nestedRan_);
}

// A stoppable step asks the calling thread's stop state through its poll:
// on the worker a Stop pressed before the step began is heard at its first
// poll, and one the calling thread saw while it waited at the next poll;
// short work on the calling thread asks it itself. Without a Stop the step
// runs to its end.
TEST(PumpedStep, AStoppableStepHearsAStopSeenOnTheCallingThread)
{
    enum class Press { kNever, kBefore, kWhileItRuns };
    struct Case {
        std::size_t elements;
        Press press;
        bool onWorker;
    };
    const Case cases[] = {
        {kPumpedStepElements, Press::kNever, true},
        {kPumpedStepElements, Press::kBefore, true},
        {kPumpedStepElements, Press::kWhileItRuns, true},
        {1, Press::kNever, false},
        {1, Press::kBefore, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.elements) + " pressed " + std::to_string(static_cast<int>(c.press)));
        std::atomic<int> asked{0};
        std::atomic<bool> askedWhileRunning{false};
        std::thread::id ranOn;
        bool heard = false;
        const bool ended = RunStoppableStep(
            c.elements,
            [&](const ProgressPoll& poll) {
                ranOn = std::this_thread::get_id();
                // On the worker, pressed while it runs: once the waiting
                // thread has asked after serving messages.
                if (c.press == Press::kWhileItRuns)
                    AwaitHandled(askedWhileRunning);
                heard = poll(0);
            },
            [&] {
                const int call = ++asked;
                if (call > 1)
                    askedWhileRunning = true;
                return c.press == Press::kBefore || (c.press == Press::kWhileItRuns && call > 1);
            });
        EXPECT_EQ(ranOn != std::this_thread::get_id(), c.onWorker);
        EXPECT_GE(asked.load(), 1);
        EXPECT_EQ(heard, c.press != Press::kNever);
        EXPECT_EQ(ended, c.press == Press::kNever);
    }
}

// A process forked from one whose worker runs has no worker thread (fork
// copies only the calling thread): its steps run, on its own thread.
TEST(PumpedStep, AForkedProcessRunsItsStepsItself)
{
    bool ranBefore = false;
    RunPumpedStep([&] { ranBefore = true; });  // the worker runs from here on
    ASSERT_TRUE(ranBefore);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);  // a step handed to no thread waits for ever
        std::thread::id ranOn;
        RunPumpedStep([&] { ranOn = std::this_thread::get_id(); });
        _exit(ranOn == std::this_thread::get_id() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "the step never ran: signal " + std::to_string(WTERMSIG(status)) : "the step ran elsewhere");
}

}  // namespace
