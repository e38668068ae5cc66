/*
 * Checks the support code that makes one chosen allocation fail: a scope arms the nth allocation,
 * the counter says how many were made and whether the armed one was reached, and End returns the
 * final count. The tests cover the count, the forms of operator new and the limit to one thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "support/failing_allocations.h"

using testsupport::FailingAllocations;
using testsupport::FailingAllocationScope;

namespace {

// Volatile sink, so that the compiler keeps every allocation of the tests.
void Keep(void* p)
{
    static void* volatile sink;
    sink = p;
}

}  // namespace

TEST(FailingAllocations, OnlyTheArmedAllocationFails)
{
    std::vector<std::unique_ptr<int>> kept;
    FailingAllocationScope scope(3);
    kept.push_back(std::make_unique<int>(1));  // the vector's block, then the int
    EXPECT_FALSE(FailingAllocations::Failed());
    EXPECT_THROW(Keep(new int(2)), std::bad_alloc);
    EXPECT_TRUE(FailingAllocations::Failed());
    EXPECT_EQ(FailingAllocations::Counted(), 3);
    auto after = std::make_unique<int>(4);
    Keep(after.get());
    // The failed third allocation is counted too, and the fourth went through, so the failure
    // strikes once.
    EXPECT_EQ(scope.End(), 4);
}

TEST(FailingAllocations, EveryFormFailsWhenItsTurnComes)
{
    // An alignment this large sends Wide through the aligned forms of operator new.
    struct alignas(64) Wide { char bytes[64]; };
    for (int form = 0; form < 4; ++form) {
        FailingAllocationScope scope(1);
        switch (form) {
        case 0: EXPECT_THROW(Keep(new char[10]), std::bad_alloc); break;
        case 1: EXPECT_EQ(new (std::nothrow) int, nullptr); break;
        case 2: EXPECT_THROW(Keep(new Wide), std::bad_alloc); break;
        case 3: EXPECT_EQ(new (std::nothrow) Wide[2], nullptr); break;
        }
        EXPECT_TRUE(FailingAllocations::Failed()) << "form " << form;
    }
    auto wide = std::make_unique<Wide>();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide.get()) % 64, 0u);
}

TEST(FailingAllocations, ThisThreadOnlyLeavesOtherThreadsAlone)
{
    std::atomic<bool> go{false};
    std::thread other([&go] {
        // Holds the other thread's allocations back until the scope is armed. The thread is
        // created before the scope because starting it allocates on this thread.
        while (!go.load())
            std::this_thread::yield();
        auto p = std::make_unique<std::string>(100, 'x');
        Keep(p.get());
    });
    FailingAllocationScope scope(1, FailingAllocations::Threads::kThisThreadOnly);
    go.store(true);
    other.join();
    EXPECT_FALSE(FailingAllocations::Failed());
    // The failure is still waiting for this thread's first allocation.
    EXPECT_THROW(Keep(new int(1)), std::bad_alloc);
    EXPECT_EQ(scope.End(), 1);
}
