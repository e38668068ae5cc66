// Chunks of work on worker threads: every index exactly once, on no more
// threads than the caller allows.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>
#include <vector>

#include "numeric/parallel_chunks.h"

TEST(RunInChunks, EveryIndexOnceOnAtMostTheWorkersAllowed)
{
    const struct {
        std::size_t count;
        std::size_t chunk;
        unsigned mostWorkers;  // 0: as many as the machine gives
    } cases[] = {{1000, 1, 0}, {1000, 7, 3}, {64, 1, 2}, {5, 1, 1}, {0, 1, 4}, {100, 1, 100}};
    for (const auto& c : cases) {
        std::vector<int> seen(c.count, 0);
        std::mutex mutex;
        std::set<std::thread::id> threads;
        const auto counted = RunInChunks(
            c.count, c.chunk, std::size_t(0),
            [&](std::size_t& mine, std::size_t begin, std::size_t end) {
                for (std::size_t i = begin; i < end; ++i)
                    ++seen[i];
                mine += end - begin;
                std::lock_guard<std::mutex> lock(mutex);
                threads.insert(std::this_thread::get_id());
            },
            true, {}, c.mostWorkers);
        const unsigned allowed = c.mostWorkers > 0 ? std::min(c.mostWorkers, KernelWorkerCount()) : KernelWorkerCount();
        const std::string what = std::to_string(c.count) + " in chunks of " + std::to_string(c.chunk) + " on " +
                                 std::to_string(c.mostWorkers);
        EXPECT_LE(counted.size(), allowed) << what;
        EXPECT_LE(threads.size(), allowed) << what;
        EXPECT_EQ(std::accumulate(counted.begin(), counted.end(), std::size_t(0)), c.count) << what;
        EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; })) << what;
    }
}

// An allocation that fails on a worker never ends the program: the other
// workers stop taking chunks, and the caller gets the exception once all
// have ended, as the command that called the kernel would from its own
// thread.
TEST(RunInChunks, AnExceptionOfAWorkerReachesTheCaller)
{
    if (KernelWorkerCount() < 2)
        GTEST_SKIP() << "one worker: the chunks run on the calling thread";
    std::atomic<int> chunksRun{0};
    const auto body = [&chunksRun](int&, std::size_t begin, std::size_t) {
        ++chunksRun;
        if (begin == 64)
            throw std::bad_alloc();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    EXPECT_THROW(RunInChunks<int>(64 * 1000, 64, 0, body), std::bad_alloc);
    EXPECT_LT(chunksRun.load(), 1000);  // the rest was not worked through
}

// What the calling thread runs while the workers do (the pump, a progress
// bar) may run out of memory too: the workers take no more chunks, are
// joined, and the caller gets the failure; a thread still joinable would
// end the program.
TEST(RunInChunks, AFailureOfTheWaitingThreadStopsTheWorkersAndReachesTheCaller)
{
    if (KernelWorkerCount() < 2)
        GTEST_SKIP() << "one worker: the chunks run on the calling thread";
    std::atomic<bool> asked{false};
    std::atomic<int> chunksRun{0};
    const auto body = [&](int&, std::size_t, std::size_t) {
        // The first chunks are still under way when the waiting side fails.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!asked && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++chunksRun;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    const auto failWhileWaiting = [&] {
        asked = true;
        throw std::bad_alloc();
    };
    EXPECT_THROW(RunInChunks<int>(64 * 1000, 64, 0, body, true, failWhileWaiting), std::bad_alloc);
    const int atReturn = chunksRun.load();
    EXPECT_LT(atReturn, 1000) << "the workers went on with the rest";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(chunksRun.load(), atReturn) << "a worker still ran after the caller had the failure";
}
