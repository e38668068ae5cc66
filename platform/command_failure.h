#pragma once
// What a command says when an exception ended it. The program never ends
// for one: the handler that dispatched the command (a menu command, a
// dialog's button, a script line) catches it and says this, and work that
// ran on other threads hands its exception back to the thread that waits
// for it.
//
// A command whose memory ran out is taken back as it ends: every command
// handler (and every script line) runs inside a CommandUndoScope, which
// keeps what the command may change as it starts and restores it when a
// failure said through CommandFailureText during the command was that
// memory ran out. The program's data lives outside this layer, which is
// told how to keep it (SetCommandCheckpointMaker).

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace platform {

inline constexpr const char* kOutOfMemoryText = "Not enough memory. Sorry.";

// Whether e says that memory ran out: an allocation that failed
// (std::bad_alloc) or a container asked to hold more than it can
// (std::length_error).
bool RanOutOfMemory(const std::exception& e);

// kOutOfMemoryText where memory ran out, else lead followed by e's text.
// Where memory ran out, the command under way is taken back as it ends.
std::string CommandFailureText(const std::exception& e, const std::string& lead = std::string());

// What a command may change, kept as it starts.
class CommandCheckpoint {
public:
    virtual ~CommandCheckpoint() = default;
    virtual void Restore() = 0;
};

using CommandCheckpointMaker = std::function<std::unique_ptr<CommandCheckpoint>()>;
// The program's checkpoint of every command; none: commands keep nothing.
void SetCommandCheckpointMaker(CommandCheckpointMaker maker);

// One command's run. A failure said while it is the innermost scope is
// answered by it: restored where memory ran out, so a scope around it (the
// command that opened the dialog, the script run around a line) keeps what
// it did before. A scope without a checkpoint answers the failures of
// handlers that change no data (painting) without restoring anything.
class CommandUndoScope {
public:
    enum class Keep { kCheckpoint, kNothing };
    // With the program's checkpoint, or none.
    explicit CommandUndoScope(Keep keep = Keep::kCheckpoint);
    // With a checkpoint of the caller's own.
    explicit CommandUndoScope(std::unique_ptr<CommandCheckpoint> checkpoint);
    ~CommandUndoScope();
    CommandUndoScope(const CommandUndoScope&) = delete;
    CommandUndoScope& operator=(const CommandUndoScope&) = delete;

    // Whether memory ran out in the command so far (a failure said).
    bool RanOutOfMemory() const;

private:
    std::unique_ptr<CommandCheckpoint> checkpoint_;
    long failuresAtStart_;
};

}  // namespace platform
