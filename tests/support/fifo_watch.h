#pragma once
// Stands by while code under test meets a FIFO: after a few seconds it
// opens the FIFO for reading (and drains it) and for writing, so that a
// reader or a writer blocked on it goes on, and it says that one was.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace testsupport {

class FifoWatch {
public:
    explicit FifoWatch(std::string fifo) : fifo_(std::move(fifo)), watch_([this] { Watch(); }) {}
    ~FifoWatch()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        watch_.join();
    }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    bool Blocked() const { return blocked_; }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, std::chrono::seconds(5), [this] { return done_; }))
            return;
        blocked_ = true;
        // The read end stays open until the code under test returned, so a
        // writer let through never meets a FIFO without a reader.
        const int reader = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        char drain[1 << 16];
        while (!done_) {
            // A reader blocked in its open goes on and meets the end at once.
            const int writer = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                close(writer);
            while (reader >= 0 && read(reader, drain, sizeof drain) > 0) {
            }
            wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; });
        }
        if (reader >= 0)
            close(reader);
    }

    std::string fifo_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic<bool> blocked_{false};
    std::thread watch_;
};

}  // namespace testsupport
