#pragma once
// The first exception of a team of worker threads (an allocation that
// failed in one of them), kept for the thread that joins them, which
// rethrows it: an exception must never leave a worker's function, where it
// would end the program.

#include <atomic>
#include <exception>
#include <mutex>

namespace platform {

class WorkerFailure {
public:
    // Runs work on the calling worker, keeping what it throws.
    template <class Work>
    void Run(Work&& work) noexcept
    {
        try {
            work();
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!failure_)
                failure_ = std::current_exception();
            failed_ = true;
        }
    }
    // Whether a worker has failed: the others take no more work.
    bool Failed() const { return failed_.load(std::memory_order_relaxed); }
    // On the joining thread, once every worker has ended.
    void RethrowIfFailed()
    {
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    std::mutex mutex_;
    std::exception_ptr failure_;
    std::atomic<bool> failed_{false};
};

}  // namespace platform
