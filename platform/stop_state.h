#pragma once
// The program's one stop state, read by every loop that can be stopped:
// through StopRequested() of numeric/message_pump.h, the progress dialogs'
// polls, and the waits that pass a Stop on to a pumped step's worker.
//
// It is asked for at two strengths:
// - gStopRequested: a Stop button asks the calculation in progress to end.
//   A run that goes
//   through several calculations may clear it as each of them starts, once
//   it has looked whether the one before was stopped.
// - RequestStopOfRun: closing the main window, or a window of the running
//   computation (RequestStop, which asks for both), asks the whole run to
//   end. No calculation clears it, so a run of several calculations (a test
//   series, a script) ends at its next poll whatever it clears.
// Both are cleared when a run starts: a command that arrives while no
// computation runs (platform/busy_guard.h).

#include <atomic>

namespace platform {

// 0: work may run; 1: a Stop asked the calculation in progress to end.
// Atomic: worker threads of a run read it while the interface thread sets it.
extern std::atomic<int> gStopRequested;

void RequestStopOfRun();
// A window of the running computation was closed (its progress window, or
// a dialog that started it or that it made): the calculation in progress
// ends as at Stop, and the rest of its run with it.
void RequestStop();
bool StopOfRunRequested();
// How many times a run was asked to end so far (each time the request was
// not already standing): a close that ends a run after an earlier Stop in
// it is a stop of its own.
long StopsOfRunRequested();
// A new run starts: neither request of an earlier run reaches it.
void ClearStopRequests();

// Marks that a poll found a request standing, so that a run can tell a
// step that ended at Stop from one whose work was done when Stop came.
void NoteStopHeard();
// Whether a poll heard a request since the last call; clears the mark.
bool TakeStopHeard();

// Either request, as every poll reads it; a poll that finds one has heard it.
inline bool AnyStopRequested()
{
    if (gStopRequested == 0 && !StopOfRunRequested())
        return false;
    NoteStopHeard();
    return true;
}

}  // namespace platform
