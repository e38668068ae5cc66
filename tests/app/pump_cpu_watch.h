#pragma once
// The pieces of a run between two services of the event queue, timed by
// CPU time at the quiet pace (support/reference_pace.h): what the
// responsiveness checks of the long runs and of the bounded ones measure.

#include <dirent.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/window.h"
#include "support/reference_pace.h"

namespace apptest {

// CPU seconds a thread of this process has used: the kernel keeps a clock
// per thread, reached through the thread id (-1 once the thread is gone).
inline double ThreadCpuSeconds(pid_t tid)
{
    constexpr clockid_t kPerThreadSchedulerClock = 6;
    const clockid_t clock = static_cast<clockid_t>(~static_cast<unsigned>(tid) << 3) | kPerThreadSchedulerClock;
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0)
        return -1;
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// The CPU seconds of every thread of the process now, but one.
inline std::map<pid_t, double> ThreadTimes(pid_t leaveOut)
{
    std::map<pid_t, double> times;
    DIR* dir = opendir("/proc/self/task");
    if (!dir)
        return times;
    while (const dirent* entry = readdir(dir)) {
        const pid_t tid = static_cast<pid_t>(std::atol(entry->d_name));
        if (tid <= 0 || tid == leaveOut)
            continue;
        const double t = ThreadCpuSeconds(tid);
        if (t >= 0)
            times[tid] = t;
    }
    closedir(dir);
    return times;
}

// Cuts a run into the pieces between two services of the event queue (a
// hidden window's 10 ms timer fires only when the queue is served) and
// times each piece by the CPU time of the thread that used the most of it
// meanwhile. A piece is as long as it would take on an idle machine with a
// core for each thread; a wait that serves no events while workers compute
// is as long as the workers' work. Workers that end between two services
// are followed by a sampling thread, as their clocks go with them.
//
// It also keeps each thread's own CPU time, so that the time every thread
// of the run spends after a mark (a Stop) can be told apart, workers that
// go on after the run has returned included: as it stops, the watch waits
// until no thread works any more.
//
// Every figure it gives is at the quiet pace: divided by the stretch of the
// reference unit timed as the watch starts (while it runs) and as it stops
// (from then on), so that a machine busy with other work does not decide.
class PumpCpuWatch {
public:
    // Each thread's CPU seconds at a mark (those gone by then included).
    using ThreadsMark = std::map<pid_t, double>;

    PumpCpuWatch()
    {
        window_.Responses().OnTimer([this](unsigned) {
            if (watching_)
                Boundary();
            if (onService_)
                onService_();
        });
        window_.Create();
        window_.SetTimer(1, 10);
    }
    ~PumpCpuWatch()
    {
        window_.KillTimer(1);
        EndSampling();
    }

    void Start()
    {
        EndSampling();
        sampling_ = true;
        sampler_ = std::thread([this] { Sample(); });
        while (samplerTid_.load() == 0)
            std::this_thread::yield();
        gauge_ = std::make_unique<testsupport::PaceGauge>();
        stretch_ = gauge_->StretchAtStart();
        last_ = ThreadTimes(samplerTid_);
        seen_ = last_;
        total_ = largest_ = 0;
        watching_ = true;
    }
    // A mark of the run's CPU time so far, to measure from (Since).
    double Mark()
    {
        Boundary();
        return total_;
    }
    // The same mark for each thread's own time (BusiestThreadSince).
    ThreadsMark MarkThreads()
    {
        Boundary();
        return seen_;
    }
    void Stop()
    {
        Boundary();
        watching_ = false;
        Settle();
        EndSampling();
        if (gauge_)
            stretch_ = gauge_->Stretch();
    }
    // The run's CPU time since a mark, along the longest thread of each piece.
    double Since(double mark) const { return (total_ - mark) / stretch_; }
    double Total() const { return total_ / stretch_; }
    double LargestPiece() const { return largest_ / stretch_; }
    // How much longer the work took than at the quiet pace (at least 1).
    double Stretch() const { return stretch_; }
    // The most CPU time one thread used from a mark until it ended or went
    // idle, after the run too, with the thread that used it.
    std::pair<pid_t, double> BusiestThreadSince(const ThreadsMark& mark) const
    {
        std::pair<pid_t, double> busiest{0, 0.0};
        for (const auto& [tid, t] : seen_) {
            const auto before = mark.find(tid);
            const double used = t - (before == mark.end() ? 0.0 : before->second);
            if (used > busiest.second)
                busiest = {tid, used};
        }
        busiest.second /= stretch_;
        return busiest;
    }
    // Runs at every service of the event queue.
    void OnService(std::function<void()> fn) { onService_ = std::move(fn); }

private:
    void Sample()
    {
        samplerTid_ = static_cast<pid_t>(syscall(SYS_gettid));
        while (sampling_) {
            std::map<pid_t, double> now = ThreadTimes(samplerTid_);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                for (const auto& [tid, t] : now)
                    sampled_[tid] = t;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void EndSampling()
    {
        sampling_ = false;
        if (sampler_.joinable())
            sampler_.join();
        samplerTid_ = 0;
        sampled_.clear();
    }
    void Boundary()
    {
        std::map<pid_t, double> now = ThreadTimes(samplerTid_);
        {
            // Threads gone since the last piece: their last sampled time.
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto it = sampled_.begin(); it != sampled_.end();) {
                if (!now.count(it->first)) {
                    now.emplace(it->first, it->second);
                    it = sampled_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        double piece = 0;
        for (const auto& [tid, t] : now) {
            const auto before = last_.find(tid);
            piece = std::max(piece, t - (before == last_.end() ? 0.0 : before->second));
            seen_[tid] = t;
        }
        total_ += piece;
        largest_ = std::max(largest_, piece);
        last_ = std::move(now);
    }

    // Waits, at most kSettleWait, until no thread but the sampler has
    // gained more than kIdleCpu of CPU time in kIdleSpell, taking every
    // thread's time as it goes, those that end meanwhile included.
    void Settle()
    {
        constexpr auto kIdleSpell = std::chrono::milliseconds(50);
        constexpr auto kSettleWait = std::chrono::seconds(30);
        constexpr double kIdleCpu = 0.005;
        const auto until = std::chrono::steady_clock::now() + kSettleWait;
        for (bool busy = true; busy && std::chrono::steady_clock::now() < until;) {
            std::this_thread::sleep_for(kIdleSpell);
            std::map<pid_t, double> now = ThreadTimes(samplerTid_);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                for (const auto& [tid, t] : sampled_)
                    now.emplace(tid, t);  // gone: its last sampled time
            }
            busy = false;
            for (const auto& [tid, t] : now) {
                const auto before = seen_.find(tid);
                busy = busy || t - (before == seen_.end() ? 0.0 : before->second) > kIdleCpu;
                seen_[tid] = std::max(t, before == seen_.end() ? 0.0 : before->second);
            }
        }
    }

    platform::Window window_{nullptr, "pump watch"};
    std::function<void()> onService_;
    bool watching_ = false;
    std::map<pid_t, double> last_;
    std::map<pid_t, double> seen_;  // each thread's latest time, those gone included
    double total_ = 0;
    double largest_ = 0;
    std::unique_ptr<testsupport::PaceGauge> gauge_;
    double stretch_ = 1;
    std::thread sampler_;
    std::atomic<bool> sampling_{false};
    std::atomic<pid_t> samplerTid_{0};
    std::mutex mutex_;
    std::map<pid_t, double> sampled_;
};

}  // namespace apptest
