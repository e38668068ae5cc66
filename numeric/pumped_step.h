#pragma once
// One step of a long computation that cannot test the clock itself (a sort
// of the whole sample, a transform, one bootstrap draw of a large sample):
// it runs on a worker thread while the calling (interface) thread keeps
// pumping messages, so the windows stay served however slow the machine.
// The step's result is the same as on the calling thread; Stop is tested by
// the caller between steps. A step started while another one runs (from a
// message pumped meanwhile, or from inside a step) runs on its own thread of
// call. Exceptions of the step reach the caller, as do those of the pump
// and whileWaiting, once the step has ended.

#include <cstddef>
#include <functional>

#include "numeric/progress_poll.h"

// whileWaiting, when given, runs on the calling thread after each pump
// (to move a progress bar, or to pass a Stop on to the step).
void RunPumpedStep(const std::function<void()>& step, const std::function<void()>& whileWaiting = {});

// Whether the calling thread now waits on a step of its own on the worker,
// serving messages meanwhile: a message handled then lands in the step's work.
bool WaitingOnPumpedStep();

// Work of fewer elements than this ends too soon to be worth a hand-over.
inline constexpr std::size_t kPumpedStepElements = 1 << 15;

// RunPumpedStep for work over `elements` elements, or the step at once
// where it is short.
inline void RunPumpedStep(std::size_t elements, const std::function<void()>& step)
{
    if (elements < kPumpedStepElements)
        step();
    else
        RunPumpedStep(step);
}

// A step that asks the poll it is given as it goes (a kernel's ProgressPoll),
// run as a pumped step: before it starts and each time the calling thread
// has served messages it asks the caller's poll, with the share the step
// last gave its own, and from then on the step's poll says stop, so that
// the worker hears a Stop at its next poll as a kernel on the calling
// thread would. Short work runs at once, with the caller's poll as its
// own. False when Stop was heard while the step ran; the caller discards
// what it made. This is the one way a step on the worker hears Stop:
// kernels that run there take its poll rather than a flag of their own.
bool RunStoppableStep(std::size_t elements, const std::function<void(const ProgressPoll&)>& step,
                      const ProgressPoll& callerPoll);
// The same with a test of Stop that shows no share.
bool RunStoppableStep(std::size_t elements, const std::function<void(const ProgressPoll&)>& step,
                      const std::function<bool()>& stopPressed);
