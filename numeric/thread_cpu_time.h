#pragma once
// CPU time of the calling thread, in seconds: on the interface thread, the
// time the windows wait for work done in it, however busy the machine is
// with other work.

#include <ctime>

inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
