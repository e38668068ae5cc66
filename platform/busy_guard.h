#pragma once
// Marks a computation that pumps messages. While one runs, commands whose
// table entry is BusyPolicy::Refused neither run nor show enabled (a refused
// command says so through the refusal notice), and closing a frame or dialog
// waits until the computation has returned (closing the main window, or a
// window of the computation, asks the run to stop first: platform/dialog.h,
// platform/stop_state.h).
//
// Every handler of a command table runs as a command run: the first time it
// pumps messages it becomes a computation and holds the busy state until it
// returns, whether or not it made a guard of its own. A command run that
// starts while no computation runs starts a run: it clears the stop state
// of the run before.

#include <functional>
#include <list>
#include <string>

namespace platform {

class IdleCall;

class BusyGuard {
public:
    BusyGuard();
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    static bool Active();
    // Runs fn now when no computation runs, otherwise from the loop once the
    // last guard ends. Where memory runs out it throws with nothing arranged.
    static void WhenIdle(std::function<void()> fn);
    // The same for a call made beforehand: arranging it needs no memory,
    // so a destructor can. A call is arranged once; again, it does nothing.
    static void WhenIdle(IdleCall& call);

    // Says that a command arrived while a computation runs and was refused
    // (the program shows it on its status line).
    static void SetRefusalNotice(std::function<void()> notice);
    static void NoteRefused();
    // How many commands were refused so since the program started.
    static long long Refusals();

    // The work under way, as the user gave it: the outermost command
    // handler running now (with the commands of the modal dialogs it opened),
    // or a computation no command started. WorkNumber changes as each begins
    // (0: none runs). WorkTitle names its command as the user knows it: the
    // caption of the dialog whose button it is, else its menu item, below
    // the menu bar's menu, without mnemonics and dots ("Smoothing: 1-fold"),
    // else the caption of the first dialog the command showed and took a
    // button of; empty where none is known.
    static long WorkNumber();
    static std::string WorkTitle();

    // Told the command id of a handler whose table entry is Allowed but that
    // pumped messages, so it could start inside another computation; tests
    // look for such handlers with it.
    using UnrefusedPumpObserver = void (*)(int commandId);
    static void SetUnrefusedPumpObserver(UnrefusedPumpObserver observer);
};

// A call for BusyGuard::WhenIdle that holds its place in the line from the
// start, so that putting it there cannot fail.
class IdleCall {
public:
    explicit IdleCall(std::function<void()> fn) { place_.push_back(std::move(fn)); }
    // Whether it was arranged (it waits in line, or ran).
    bool Arranged() const noexcept { return place_.empty(); }

private:
    friend class BusyGuard;
    std::list<std::function<void()>> place_;  // the node it takes in line
};

}  // namespace platform
