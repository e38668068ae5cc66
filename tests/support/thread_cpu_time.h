#pragma once
// CPU time of the calling thread, for checks and benchmarks that must hold
// however busy the machine is with other work.

#include <functional>

#include "numeric/cpu_time.h"

namespace testsupport {

using ::ThreadCpuSeconds;

// The calling thread's CPU time that work takes.
inline double CpuOf(const std::function<void()>& work)
{
    const double before = ThreadCpuSeconds();
    work();
    return ThreadCpuSeconds() - before;
}

}  // namespace testsupport
