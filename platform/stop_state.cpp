#include "platform/stop_state.h"

namespace platform {

std::atomic<int> gStopRequested{0};

namespace {
std::atomic<bool> gStopOfRun{false};
}

void RequestStopOfRun() { gStopOfRun = true; }

bool StopOfRunRequested() { return gStopOfRun; }

void RequestStop()
{
    gStopRequested = 1;
    gStopOfRun = true;
}

void ClearStopRequests()
{
    gStopRequested = 0;
    gStopOfRun = false;
}

}  // namespace platform
