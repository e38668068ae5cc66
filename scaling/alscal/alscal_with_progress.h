#pragma once
// A scaling run from a window: the engine works on a worker thread while
// the messages are served and a progress dialog with Stop follows it; Stop
// ends the iterations, and the run writes the configuration reached.

#include <cstddef>

#include "scaling/alscal/alscal.h"

namespace platform {
class Window;
}

class TOutput;

// As Alscal; when Stop ended the run early, report (if given) receives the
// note of how many iterations were done.
int AlscalWithProgress(const float* matrix, std::size_t matrixLength, const AlscalParams* params,
                       platform::Window* parent, TOutput* report);
