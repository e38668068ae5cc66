#pragma once
// What a command says when an exception ended it. The program never ends
// for one: the handler that dispatched the command (a menu command, a
// dialog's button, a script line) catches it and says this, and work that
// ran on other threads hands its exception back to the thread that waits
// for it.
//
// A command whose memory ran out is taken back as it ends: every command
// handler (and every script line) runs inside a CommandUndoScope, which
// marks what the command may change as it starts and takes it back when a
// failure said through CommandFailureText during the command was that
// memory ran out. The program's data lives outside this layer, which is
// told how to keep it (SetCommandKeeper).

#include <exception>
#include <string>

namespace platform {

class Window;

inline constexpr const char* kOutOfMemoryText = "Not enough memory. Sorry.";

// Whether e says that memory ran out: an allocation that failed
// (std::bad_alloc) or a container asked to hold more than it can
// (std::length_error).
bool RanOutOfMemory(const std::exception& e);

// kOutOfMemoryText where memory ran out, else lead followed by e's text.
// Where memory ran out, the command under way is taken back as it ends,
// and the memory reserve is given back first so that the failure can be
// said.
std::string CommandFailureText(const std::exception& e, const std::string& lead = std::string());

// What commands may change, marked as each starts and taken back where its
// memory ran out. None of these allocates or fails: the guard around a
// command must hold when nothing more can be had.
class CommandKeeper {
public:
    virtual ~CommandKeeper() = default;
    // A mark of the data as a command finds it; marks nest.
    virtual long Open() noexcept = 0;
    // The command ended: what it did stays, for the scope around it.
    virtual void Close(long mark) noexcept = 0;
    // The command's memory ran out: the data back to the mark, where that
    // can be done whole.
    virtual void Restore(long mark) noexcept = 0;
};

// The program's keeper of every command; none: commands keep nothing.
void SetCommandKeeper(CommandKeeper* keeper);

// One command's run. A failure said while it is the innermost scope is
// answered by it: taken back where memory ran out, so a scope around it
// (the command that opened the dialog, the script run around a line) keeps
// what it did before. A scope without a keeper answers the failures of
// handlers that change no data (painting) without taking anything back.
class CommandUndoScope {
public:
    enum class Keep { kCheckpoint, kNothing };
    // With the program's keeper, or none.
    explicit CommandUndoScope(Keep keep = Keep::kCheckpoint) noexcept;
    // With a keeper of the caller's own.
    explicit CommandUndoScope(CommandKeeper* keeper) noexcept;
    ~CommandUndoScope();
    CommandUndoScope(const CommandUndoScope&) = delete;
    CommandUndoScope& operator=(const CommandUndoScope&) = delete;

    // Whether memory ran out in the command so far (a failure said).
    bool RanOutOfMemory() const;

    // The innermost scope says that memory ran out (to owner) as it ends,
    // once the command is taken back and the reserve held again, so that
    // the box that says it has room; false without a scope.
    static bool SayOutOfMemoryAtTheEnd(Window* owner) noexcept;

private:
    CommandKeeper* keeper_;
    long mark_ = 0;
    long failuresAtStart_;
    CommandUndoScope* outer_;
    bool sayOutOfMemory_ = false;
    Window* sayTo_ = nullptr;
};

// Runs what follows a command's last change that cannot be taken back (its
// report, what the windows show): memory that runs out there fails no
// change the command made, and what is shown catches up at the next change.
template <class Show>
void AfterTheLastChange(Show&& show) noexcept
{
    try {
        show();
    } catch (...) {
    }
}

// A command's own work begins: its guard, checkpoint and bookkeeping made
// (a handler, a script line). An observer (the checks of the guard) may act
// here; none is set in the program.
using CommandStartObserver = void (*)();
void SetCommandStartObserver(CommandStartObserver observer);
void CommandStarts() noexcept;

// A few megabytes the program holds against the moment memory runs out, so
// that it can still say so and take the command back: given back as the
// failure is said, held again once a command's scope has answered it.
// Holding never throws; where the memory cannot be had, the next command's
// scope tries again.
void HoldMemoryReserve() noexcept;
bool MemoryReserveHeld() noexcept;

// Whether the reserve is held, taken again first where it was given back.
// The toolkit does not survive an allocation of its own that fails, so from
// the moment the reserve is given back until it is held again nothing
// pumps events, paints or lays out a page: each of those asks this first
// and waits (or is skipped) while it says no.
bool MemoryAtHand() noexcept;

}  // namespace platform
