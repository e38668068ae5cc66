#include "platform/command_failure.h"

#include <atomic>
#include <new>
#include <stdexcept>

#include "platform/detail/memory_reserve.h"

namespace platform {

namespace {

// Failures said so far where memory ran out; a scope answers those said
// since it started. Atomic: a worker may say the failure of its part.
std::atomic<long> gOutOfMemoryFailures{0};

CommandKeeper* gKeeper = nullptr;

}  // namespace

bool RanOutOfMemory(const std::exception& e)
{
    return dynamic_cast<const std::bad_alloc*>(&e) != nullptr || dynamic_cast<const std::length_error*>(&e) != nullptr;
}

std::string CommandFailureText(const std::exception& e, const std::string& lead)
{
    if (!RanOutOfMemory(e))
        return lead + e.what();
    // Counted before anything is made: should even the text fail, the
    // command is still taken back.
    ++gOutOfMemoryFailures;
    detail::GiveBackMemoryReserve();
    return kOutOfMemoryText;
}

void SetCommandKeeper(CommandKeeper* keeper) { gKeeper = keeper; }

namespace {
CommandStartObserver gStartObserver = nullptr;
}

void SetCommandStartObserver(CommandStartObserver observer) { gStartObserver = observer; }

void CommandStarts() noexcept
{
    if (gStartObserver)
        gStartObserver();
}

CommandUndoScope::CommandUndoScope(Keep keep) noexcept
    : CommandUndoScope(keep == Keep::kCheckpoint ? gKeeper : nullptr)
{
}

CommandUndoScope::CommandUndoScope(CommandKeeper* keeper) noexcept
    : keeper_(keeper), failuresAtStart_(gOutOfMemoryFailures)
{
    HoldMemoryReserve();
    if (keeper_)
        mark_ = keeper_->Open();
}

CommandUndoScope::~CommandUndoScope()
{
    if (!RanOutOfMemory()) {
        if (keeper_)
            keeper_->Close(mark_);
        return;
    }
    // Answered here: the scopes around this one keep their commands' work.
    gOutOfMemoryFailures = failuresAtStart_;
    if (keeper_)
        keeper_->Restore(mark_);
    HoldMemoryReserve();
}

bool CommandUndoScope::RanOutOfMemory() const { return gOutOfMemoryFailures != failuresAtStart_; }

}  // namespace platform
