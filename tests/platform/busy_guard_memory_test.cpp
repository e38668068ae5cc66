// The end of a computation comes in destructors (a command run's guard goes
// as its handler returns, a progress gives its window back as it goes), so
// handing on what waits for that end must need no memory of the program's.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/busy_guard.h"
#include "platform/test_harness.h"
#include "support/failing_allocations.h"

namespace {

using platform::BusyGuard;
using platform::IdleCall;
using testsupport::FailingAllocations;
using testsupport::FailingAllocationScope;
constexpr auto kThisThread = FailingAllocations::Threads::kThisThreadOnly;
constexpr auto kProgramOnly = FailingAllocations::Callers::kProgramOnly;

// Calls that wait for the computation: ending the last guard allocates
// nothing of the program's, and the calls still run after it, each once,
// from the loop, in the order they came.
TEST(BusyGuardEnd, HandsOnTheWaitingCallsWithoutMemory)
{
    std::vector<int> ran;
    long allocated = -1;
    auto guard = std::make_unique<BusyGuard>();
    {
        BusyGuard nested;
        BusyGuard::WhenIdle([&] { ran.push_back(1); });
    }
    BusyGuard::WhenIdle([&] { ran.push_back(2); });
    BusyGuard::WhenIdle([&] { ran.push_back(3); });
    EXPECT_TRUE(ran.empty()) << "an inner guard's end is not the computation's";
    {
        FailingAllocationScope counting(0, kThisThread, kProgramOnly);
        guard.reset();
        allocated = counting.End();
    }
    EXPECT_EQ(allocated, 0);
    EXPECT_TRUE(ran.empty()) << "the calls run from the loop, after the guard's end";
    EXPECT_TRUE(platform::harness::WaitFor([&] { return ran.size() >= 3; }, 2000));
    platform::harness::ProcessEvents();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

// A call made beforehand is arranged with every allocation of the program's
// failing (none is made), runs once however often it is arranged, and at
// once where no computation runs.
TEST(BusyGuardEnd, ACallMadeBeforehandIsArrangedWithoutMemory)
{
    int ran = 0;
    IdleCall call([&] { ++ran; });
    {
        BusyGuard guard;
        FailingAllocationScope failing(1, kThisThread, kProgramOnly);
        BusyGuard::WhenIdle(call);
        BusyGuard::WhenIdle(call);
        EXPECT_EQ(failing.End(), 0);
        EXPECT_FALSE(FailingAllocations::Failed());
        EXPECT_TRUE(call.Arranged());
    }
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(platform::harness::WaitFor([&] { return ran > 0; }, 2000));
    platform::harness::ProcessEvents();
    EXPECT_EQ(ran, 1);

    IdleCall now([&] { ran += 10; });
    BusyGuard::WhenIdle(now);
    EXPECT_EQ(ran, 11);
    BusyGuard::WhenIdle(now);
    EXPECT_EQ(ran, 11);
}

}  // namespace
