/*
 * Runs `Alscal` through `RunStoppableStep`, whose second callback moves the dialog's bar to the
 * engine's progress and returns whether Stop was pressed; a run that was stopped then adds a note
 * to the report.
 */
#include "scaling/alscal/alscal_with_progress.h"

#include "numeric/kernel_progress.h"
#include "numeric/pumped_step.h"
#include "numeric/stopped_run_note.h"

int AlscalWithProgress(const float* matrix, std::size_t matrixLength, const AlscalParams* params,
                       platform::Window* parent, TOutput* report)
{
    KernelProgress progress(parent, "ALSCAL...", KernelProgress::Buttons::kStop);
    int result = 0;
    // Always on the worker: the iterations, not the size of the matrix,
    // make a run long.
    RunStoppableStep(
        kPumpedStepElements, [&](const ProgressPoll& poll) { result = Alscal(matrix, matrixLength, params, poll); },
        [&] {
            progress.SetPosition(AlscalProgress());
            return progress.StopPressed();
        });
    // Belongs to the run just made, so it is read after the step returns.
    const AlscalEarlyEnd end = AlscalLastEarlyEnd();
    if (end.stopped && report)
        AppendStoppedRunNote(*report, end.iterations, end.limit, "iterations");
    return result;
}
