#pragma once
// Which of the main window's commands run today and which wait for the
// windows, dialogs or analyses that carry out their work. A waiting
// command has no handler; the main window's enabler shows it disabled, so
// nothing pretends to work. To switch one on, register its handler in
// TKq7Window and drop its row from kWaitingMainCommands.

#include <span>

struct WaitingCommand {
    int id;
    const char* waitsFor;  // what has to land before it can run
};

// The waiting commands of the main window's table.
std::span<const WaitingCommand> WaitingMainCommands();

// The row of a waiting command, or null when the command is not waiting.
const WaitingCommand* FindWaitingMainCommand(int id);
