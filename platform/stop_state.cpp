/*
 * Holds the stop requests in atomics, so threads can set and poll them without a lock.
 */
#include "platform/stop_state.h"

namespace platform {

std::atomic<int> gStopRequested{0};

namespace {
std::atomic<bool> gStopOfRun{false};
std::atomic<long> gStopsOfRun{0};
std::atomic<bool> gStopHeard{false};
}

void NoteStopHeard()
{
    // Polls on many threads may hear the same Stop: write only once.
    if (!gStopHeard.load(std::memory_order_relaxed))
        gStopHeard.store(true, std::memory_order_relaxed);
}

bool TakeStopHeard() { return gStopHeard.exchange(false); }

void RequestStopOfRun()
{
    // exchange returns the old value, so of several threads asking at once only one adds to the
    // count.
    if (!gStopOfRun.exchange(true))
        ++gStopsOfRun;
}

long StopsOfRunRequested() { return gStopsOfRun; }

bool StopOfRunRequested() { return gStopOfRun; }

void RequestStop()
{
    gStopRequested = 1;
    RequestStopOfRun();
}

void ClearStopRequests()
{
    // The count and the heard mark outlast a clear.
    gStopRequested = 0;
    gStopOfRun = false;
}

}  // namespace platform
