#include "numeric/pumped_step.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include <unistd.h>

#include "numeric/message_pump.h"
#include "numeric/repetition_progress.h"

namespace {

// One worker for the whole program, kept between steps: transforms keep
// their tables per thread, and a step of a loop then finds them ready.
class StepWorker {
public:
    static StepWorker& Instance()
    {
        static StepWorker worker;
        return worker;
    }

    ~StepWorker()
    {
        if (!thread_.joinable())
            return;
        if (startedIn_.load() != getpid()) {
            thread_.detach();  // a forked process's copy of the handle
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    // Runs step on the worker and pumps until it has ended; false (without
    // running it) when the worker is busy or this is the worker itself.
    bool Run(const std::function<void()>& step, const std::function<void()>& whileWaiting)
    {
        // A process forked from the one whose worker this is has no worker
        // thread (nor a sure state of its lock).
        const pid_t started = startedIn_.load();
        if (onWorker_ || (started != 0 && started != getpid()))
            return false;
        std::unique_lock<std::mutex> lock(mutex_);
        if (step_)
            return false;
        if (!thread_.joinable()) {
            // A worker that cannot be started (no room for its stack) leaves
            // the step to the caller, where running out of memory is said
            // as such.
            try {
                thread_ = std::thread([this] { Serve(); });
            } catch (...) {  // std::system_error, or std::bad_alloc for the thread's state
                return false;
            }
            startedIn_ = getpid();
        }
        step_ = &step;
        failure_ = nullptr;
        done_ = false;
        wake_.notify_all();
        const Waiting waiting;
        // What runs here meanwhile may throw: the step still reads the
        // caller's data, so it is waited for (without pumping) before that
        // failure goes on. A step that polls hears Stop (RunStoppableStep).
        std::exception_ptr waitingFailure;
        while (!done_) {
            if (finished_.wait_for(lock, std::chrono::milliseconds(10), [this] { return done_; }))
                break;
            lock.unlock();
            try {
                if (PumpMessages() != 0)
                    RepetitionProgress::ShowInnermostIfDue();
                if (whileWaiting)
                    whileWaiting();
            } catch (...) {
                waitingFailure = std::current_exception();
            }
            lock.lock();
            if (waitingFailure) {
                finished_.wait(lock, [this] { return done_; });
                break;
            }
        }
        step_ = nullptr;
        const std::exception_ptr failure = waitingFailure ? waitingFailure : failure_;
        lock.unlock();
        if (failure)
            std::rethrow_exception(failure);
        return true;
    }

    static bool WaitedOn() { return waitingOn_ > 0; }

private:
    // The steps the calling thread waits on, while it does.
    struct Waiting {
        Waiting() { ++waitingOn_; }
        ~Waiting() { --waitingOn_; }
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;
    };

    void Serve()
    {
        onWorker_ = true;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || (step_ && !done_ && !running_); });
            if (quit_)
                return;
            running_ = true;
            const std::function<void()>& step = *step_;
            lock.unlock();
            std::exception_ptr failure;
            try {
                step();
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            failure_ = failure;
            running_ = false;
            done_ = true;
            finished_.notify_all();
        }
    }

    static thread_local bool onWorker_;
    static thread_local int waitingOn_;
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::thread thread_;
    std::atomic<pid_t> startedIn_{0};  // the process whose thread it is
    const std::function<void()>* step_ = nullptr;
    std::exception_ptr failure_;
    bool done_ = false;
    bool running_ = false;
    bool quit_ = false;
};

thread_local bool StepWorker::onWorker_ = false;
thread_local int StepWorker::waitingOn_ = 0;

}  // namespace

bool WaitingOnPumpedStep() { return StepWorker::WaitedOn(); }

void RunPumpedStep(const std::function<void()>& step, const std::function<void()>& whileWaiting)
{
    if (!StepWorker::Instance().Run(step, whileWaiting))
        step();
}

bool RunStoppableStep(std::size_t elements, const std::function<void(const ProgressPoll&)>& step,
                      const ProgressPoll& callerPoll)
{
    std::atomic<int> share{0};
    // A Stop pressed before the step begins is heard at its first poll,
    // however soon that comes.
    std::atomic<bool> stop{callerPoll(0)};
    const std::thread::id caller = std::this_thread::get_id();
    // Where the step runs on the calling thread (short work, or a worker
    // that is busy with an outer step), it asks the caller's poll itself.
    const ProgressPoll poll = [&](int percent) {
        share.store(percent, std::memory_order_relaxed);
        if (!stop.load(std::memory_order_relaxed) && std::this_thread::get_id() == caller && callerPoll(percent))
            stop = true;
        return stop.load(std::memory_order_relaxed);
    };
    if (elements < kPumpedStepElements)
        step(poll);
    else
        RunPumpedStep([&] { step(poll); },
                      [&] {
                          // A poll that throws stops the step as Stop would.
                          try {
                              if (callerPoll(share.load(std::memory_order_relaxed)))
                                  stop = true;
                          } catch (...) {
                              stop = true;
                              throw;
                          }
                      });
    return !stop;
}

bool RunStoppableStep(std::size_t elements, const std::function<void(const ProgressPoll&)>& step,
                      const std::function<bool()>& stopPressed)
{
    return RunStoppableStep(elements, step, [&stopPressed](int) { return stopPressed(); });
}
