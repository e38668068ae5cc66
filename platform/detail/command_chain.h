#pragma once
// The windows a command passes on its way to a handler (internal).

#include <vector>

#include "platform/command_failure.h"
#include "platform/response_table.h"

namespace platform {
class Window;
}

namespace platform::detail {

// A command handler's run: it becomes a computation (and the program busy)
// when it first pumps messages, and stays one until the handler returns.
// A handler whose memory ran out is taken back as it returns.
class CommandRun {
public:
    // window: the window whose table holds the handler (null: the application's).
    CommandRun(int id, BusyPolicy policy, Window* window);
    ~CommandRun();
    CommandRun(const CommandRun&) = delete;
    CommandRun& operator=(const CommandRun&) = delete;

private:
    CommandUndoScope undo_;
};

// Runs a command's handler under its guard, which cannot itself fail: the
// run's bookkeeping and checkpoint are made inside it, and whatever fails
// in them or in the handler is said once, taken back where memory ran out,
// and never leaves here. A command that the running command's own code
// sends (SentByTheRunningCommand) is a part of that one and runs under its
// guard: what fails in it leaves here for the sender.
// inTable: the handler as the table holds it, copied before it runs.
void RunCommandHandler(int id, BusyPolicy policy, Window* window, const ResponseTable::CommandFn& inTable);

// Whether a command given now comes from the code of the command under
// way, with no event between (not a button of a dialog it shows, nor one
// that arrives while it pumps).
bool SentByTheRunningCommand();

// Called by the message pump: the innermost command run is a computation now.
void MarkCommandRunBusy();

// The number of the run a window made now belongs to: the run of the
// command under way or the computation that runs; 0 when neither is.
long RunOfANewWindow();

// Whether a window made in run createdInRun (RunOfANewWindow) belongs to
// the computation that runs now: the computation's run made it, or its
// command came from the window or from a window inside it.
bool IsWindowOfTheComputation(const Window* w, long createdInRun);

// start, its parent, that window's parent, and so on to the top.
std::vector<Window*> ChainFrom(Window* start);

// Runs the first handler of the chain (then the application's table when
// withApplication); true when one ran or refused because of the busy guard.
bool RouteCommand(const std::vector<Window*>& chain, int id, int code, bool withApplication);

// Whether a command is enabled and checked along the chain: an enabler
// decides where there is one, otherwise the command is enabled when a
// handler exists that may run now. found reports whether anything on the
// chain knew the command.
CommandEnabler EvaluateEnabler(const std::vector<Window*>& chain, int id, bool withApplication, bool* found = nullptr);

}  // namespace platform::detail
