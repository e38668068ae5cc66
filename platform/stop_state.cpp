#include "platform/stop_state.h"

namespace platform {

std::atomic<int> gStopRequested{0};

namespace {
std::atomic<bool> gStopOfRun{false};
std::atomic<long> gStopsOfRun{0};
}

void RequestStopOfRun()
{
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
    gStopRequested = 0;
    gStopOfRun = false;
}

}  // namespace platform
