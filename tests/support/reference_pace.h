#pragma once
// CPU time at the quiet pace. On a busy machine the same work takes the
// interface thread more CPU time (caches and memory shared with the other
// work, a core that runs slower): 2.5 to 5 times as much at load 40-60 on
// 8 cores. A check that holds CPU time against a fixed limit therefore
// divides it by the stretch of a reference unit of work timed in the same
// thread right before and after: a pass over a few megabytes with some
// arithmetic, against what it takes on this machine when nothing else runs.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

#include "numeric/cpu_time.h"

namespace testsupport {

// CPU seconds of one reference unit on the development machine at load
// below one (the least of many runs).
inline constexpr double kQuietReferenceCpu = 0.0040;

// CPU seconds the reference unit takes now: a pass over memory with some
// arithmetic. The lesser of two runs over the same memory, so the first
// one's page faults never count: whether fresh memory faults depends on
// what the process freed before (the allocator maps a block this size anew
// until earlier frees of large blocks raise its threshold), which would
// make the first checks of a process several times more lenient than later
// ones.
inline double ReferenceUnitCpu()
{
    static volatile double sink = 0;
    double least = 1e9;
    std::vector<double> cells(std::size_t{1} << 19);  // 4 MB: more than a core's own cache
    for (int run = 0; run < 2; ++run) {
        const double before = ::ThreadCpuSeconds();
        double sum = 0;
        for (int pass = 0; pass < 3; ++pass)
            for (std::size_t i = 0; i < cells.size(); ++i) {
                cells[i] = cells[i] * 0.5 + static_cast<double>(i & 255) + sum * 1e-9;
                sum += cells[i];
            }
        sink = sink + sum;
        least = std::min(least, ::ThreadCpuSeconds() - before);
    }
    return least;
}

// How much longer CPU work takes now than at the quiet pace, from the
// reference unit timed as the gauge is made and as Stretch is asked; never
// below 1, so a machine faster than the development machine is held to the
// same limits.
class PaceGauge {
public:
    PaceGauge() : before_(ReferenceUnitCpu()) {}
    // From the reference unit timed as the gauge was made only: for a
    // figure asked while the work still runs.
    double StretchAtStart() const { return std::max(1.0, before_ / kQuietReferenceCpu); }
    // From the reference unit timed then and now.
    double Stretch() const
    {
        const double after = ReferenceUnitCpu();
        return std::max(1.0, 0.5 * (before_ + after) / kQuietReferenceCpu);
    }
    // cpu seconds measured since the gauge was made, at the quiet pace.
    double Quiet(double cpu) const { return cpu / Stretch(); }

private:
    double before_;
};

// The calling thread's CPU time that work takes, at the quiet pace: what a
// check with a fixed limit compares.
inline double QuietCpuOf(const std::function<void()>& work)
{
    const PaceGauge gauge;
    const double before = ::ThreadCpuSeconds();
    work();
    return gauge.Quiet(::ThreadCpuSeconds() - before);
}

}  // namespace testsupport
