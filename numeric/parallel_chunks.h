#pragma once
// Splits a quadratic kernel's outer loop into chunks that worker threads take
// in turn, while the calling (interface) thread keeps pumping messages. Each
// worker adds into an accumulator of its own; the caller merges them, so
// kernels whose partial results combine exactly (integer counts, histograms,
// per-index slots) give the same result as one sequential pass.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "numeric/message_pump.h"
#include "platform/worker_failure.h"

// Number of worker threads a kernel may use.
inline unsigned KernelWorkerCount()
{
    const unsigned hardware = std::thread::hardware_concurrency();
    return std::clamp(hardware, 1u, 8u);
}

// Calls body(accumulator, begin, end) for consecutive ranges of [0, count)
// of at most `chunk` indexes. Returns one accumulator per worker, each
// started as a copy of `start`. Small jobs (`parallel` false) run on the
// calling thread, where starting workers would cost more than it saves.
// whileWaiting, when given, runs on the calling thread each time it has
// pumped messages (to show progress). mostWorkers, when given, caps the
// worker threads below KernelWorkerCount(). What body throws on a worker
// (an allocation that failed) is thrown on the calling thread once every
// worker has ended, as is what the pump or whileWaiting throws (the
// workers take no more chunks then); a worker that cannot be started
// leaves its chunks to the others (with none started, the failure to start
// is thrown).
template <class Accumulator, class Body>
std::vector<Accumulator> RunInChunks(std::size_t count, std::size_t chunk, const Accumulator& start, Body body,
                                     bool parallel = true, const std::function<void()>& whileWaiting = {},
                                     unsigned mostWorkers = 0)
{
    chunk = std::max<std::size_t>(chunk, 1);
    const std::size_t chunks = (count + chunk - 1) / chunk;
    const unsigned cap = mostWorkers > 0 ? std::min(mostWorkers, KernelWorkerCount()) : KernelWorkerCount();
    const unsigned workers =
        parallel ? static_cast<unsigned>(std::min<std::size_t>(cap, std::max<std::size_t>(chunks, 1))) : 1u;
    std::vector<Accumulator> results(workers, start);
    if (chunks == 0)
        return results;
    if (workers == 1) {
        for (std::size_t c = 0; c < chunks; ++c) {
            body(results[0], c * chunk, std::min(count, (c + 1) * chunk));
            PumpMessages();
            if (whileWaiting)
                whileWaiting();
        }
        return results;
    }
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    platform::WorkerFailure failure;
    unsigned running = workers;
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (unsigned w = 0; w < workers; ++w) {
        try {
            threads.emplace_back([&, w] {
                failure.Run([&] {
                    for (std::size_t c = next++; c < chunks && !failure.Failed(); c = next++)
                        body(results[w], c * chunk, std::min(count, (c + 1) * chunk));
                });
                std::lock_guard<std::mutex> lock(mutex);
                if (--running == 0)
                    finished.notify_one();
            });
        } catch (...) {
            // A thread's stack (std::system_error) or its state (std::bad_alloc)
            // that cannot be had: the ones started are waited for all the same.
            if (w == 0)
                throw;  // none started: nothing to wait for
            std::lock_guard<std::mutex> lock(mutex);
            running -= workers - w;  // the started ones take every chunk
            break;
        }
    }
    // What the waiting thread runs meanwhile may throw too: kept as a
    // worker's failure, it stops the workers at their next chunk, and is
    // thrown once they have ended (a thread left running would end the
    // program).
    failure.Run([&] {
        std::unique_lock<std::mutex> lock(mutex);
        while (running > 0) {
            lock.unlock();
            PumpMessages();
            if (whileWaiting)
                whileWaiting();
            lock.lock();
            finished.wait_for(lock, std::chrono::milliseconds(10), [&] { return running == 0; });
        }
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [&] { return running == 0; });
    }
    for (auto& t : threads)
        t.join();
    failure.RethrowIfFailed();
    return results;
}
