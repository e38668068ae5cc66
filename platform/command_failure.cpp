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

// The scopes nest on each thread's stack; the innermost answers.
thread_local CommandUndoScope* tInnermost = nullptr;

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
    : keeper_(keeper), failuresAtStart_(gOutOfMemoryFailures), outer_(tInnermost)
{
    tInnermost = this;
    HoldMemoryReserve();
    if (keeper_)
        mark_ = keeper_->Open();
}

CommandUndoScope::~CommandUndoScope()
{
    tInnermost = outer_;
    if (!RanOutOfMemory()) {
        if (keeper_)
            keeper_->Close(mark_);
        if (sayOutOfMemory_)
            detail::SayOutOfMemory(sayTo_);
        return;
    }
    // Answered here: the scopes around this one keep their commands' work.
    gOutOfMemoryFailures = failuresAtStart_;
    if (keeper_)
        keeper_->Restore(mark_);
    // The command's memory is free again: the reserve is held again before
    // anything is painted, the box that says so first of all.
    HoldMemoryReserve();
    if (sayOutOfMemory_)
        detail::SayOutOfMemory(sayTo_);
}

bool CommandUndoScope::SayOutOfMemoryAtTheEnd(Window* owner) noexcept
{
    CommandUndoScope* scope = tInnermost;
    if (!scope)
        return false;
    // One box for the command, however many of its handlers failed.
    if (!scope->sayOutOfMemory_)
        scope->sayTo_ = owner;
    scope->sayOutOfMemory_ = true;
    return true;
}

bool CommandUndoScope::RanOutOfMemory() const { return gOutOfMemoryFailures != failuresAtStart_; }

}  // namespace platform
