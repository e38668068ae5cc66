#include "platform/command_failure.h"

#include <atomic>
#include <new>
#include <stdexcept>
#include <utility>

namespace platform {

namespace {

// Failures said so far where memory ran out; a scope answers those said
// since it started. Atomic: a worker may say the failure of its part.
std::atomic<long> gOutOfMemoryFailures{0};

CommandCheckpointMaker& TheMaker()
{
    static CommandCheckpointMaker maker;
    return maker;
}

}  // namespace

bool RanOutOfMemory(const std::exception& e)
{
    return dynamic_cast<const std::bad_alloc*>(&e) != nullptr || dynamic_cast<const std::length_error*>(&e) != nullptr;
}

std::string CommandFailureText(const std::exception& e, const std::string& lead)
{
    if (!RanOutOfMemory(e))
        return lead + e.what();
    ++gOutOfMemoryFailures;
    return kOutOfMemoryText;
}

void SetCommandCheckpointMaker(CommandCheckpointMaker maker) { TheMaker() = std::move(maker); }

CommandUndoScope::CommandUndoScope(Keep keep)
    : CommandUndoScope(keep == Keep::kCheckpoint && TheMaker() ? TheMaker()() : nullptr)
{
}

CommandUndoScope::CommandUndoScope(std::unique_ptr<CommandCheckpoint> checkpoint)
    : checkpoint_(std::move(checkpoint)), failuresAtStart_(gOutOfMemoryFailures)
{
}

CommandUndoScope::~CommandUndoScope()
{
    if (!RanOutOfMemory())
        return;
    // Answered here: the scopes around this one keep their commands' work.
    gOutOfMemoryFailures = failuresAtStart_;
    if (checkpoint_) {
        try {
            checkpoint_->Restore();
        } catch (...) {
            // Restoring gives memory back rather than taking it; should it
            // fail all the same, the sheet stays as the command left it.
        }
    }
}

bool CommandUndoScope::RanOutOfMemory() const { return gOutOfMemoryFailures != failuresAtStart_; }

}  // namespace platform
