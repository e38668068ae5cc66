#include "scaling/alscal/alscal_with_progress.h"

#include "numeric/kernel_progress.h"
#include "numeric/pumped_step.h"
#include "numeric/stopped_run_note.h"

int AlscalWithProgress(const float* matrix, std::size_t matrixLength, const AlscalParams* params,
                       platform::Window* parent, TOutput* report)
{
    KernelProgress progress(parent, "ALSCAL...", KernelProgress::Buttons::kStop);
    int result = 0;
    RunPumpedStep([&] { result = Alscal(matrix, matrixLength, params); },
                  [&] {
                      progress.SetPosition(AlscalProgress());
                      if (progress.StopPressed())
                          AlscalRequestStop();
                  });
    const AlscalEarlyEnd end = AlscalLastEarlyEnd();
    if (end.stopped && report)
        AppendStoppedRunNote(*report, end.iterations, end.limit, "iterations");
    return result;
}
