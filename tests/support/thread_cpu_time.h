#pragma once
// CPU time of the calling thread, for checks and benchmarks that must hold
// however busy the machine is with other work.

#include <ctime>
#include <functional>

namespace testsupport {

// In seconds: on the interface thread, the time the event loop waits for
// work done in it.
inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The calling thread's CPU time that work takes.
inline double CpuOf(const std::function<void()>& work)
{
    const double before = ThreadCpuSeconds();
    work();
    return ThreadCpuSeconds() - before;
}

}  // namespace testsupport
