#pragma once
// Memory running out at one chosen allocation. The test programs replace
// the global operator new (every form): once armed, the k-th allocation
// through it throws std::bad_alloc (the nothrow forms give null) and every
// other one succeeds, which is how memory running out looks to a command
// once the program's reserve has been given back. An address-space bound
// cannot aim at single small allocations; this can, in-process and cheaply.
//
// Counting spans every thread by default, so a command's workers are
// counted too; ThisThreadOnly counts the arming thread alone, for a
// sequence that must be the same at every run.
//
// ProgramOnly counts only what the program's own code allocates (the test
// program), not the toolkit's libraries: these cannot pass on an exception
// and never meet a failure while the program's reserve is held, and once
// it is given back the program runs none of the toolkit's work.

#include <string>

namespace testsupport {

class FailingAllocations {
public:
    enum class Threads { kAll, kThisThreadOnly };
    enum class Callers { kAll, kProgramOnly };

    // From now on counts allocations and fails the k-th (1 is the next
    // one); k = 0 counts without failing.
    static void Arm(long k, Threads threads = Threads::kAll, Callers callers = Callers::kAll) noexcept;
    // Fails nothing from now on; gives how many allocations were counted
    // since Arm (the failed one included).
    static long Disarm() noexcept;
    // Whether the armed allocation was reached and failed.
    static bool Failed() noexcept;
    // How many allocations were counted since Arm so far, while armed.
    static long Counted() noexcept;
    // Where the failed allocation was made: its first frames from the
    // caller of operator new on, each its library and symbol (or offset).
    static std::string WhereFailed(int frames = 16);
    // Writes the stack of each failed allocation, raw, over the file fd
    // (-1: none) as it fails, so that a process that the failure ends
    // leaves it behind; FramesText reads it in the same program.
    static void NoteFramesTo(int fd) noexcept;
    static std::string FramesText(void* const* stack, int count, int frames = 16);
};

// Called as the armed allocation fails: a place for a debugger's
// breakpoint, to see where a command met the failure.
void AllocationFailsHere() noexcept;

// Arms for a scope and disarms as it ends (also where the test body throws).
class FailingAllocationScope {
public:
    explicit FailingAllocationScope(long k, FailingAllocations::Threads threads = FailingAllocations::Threads::kAll,
                                    FailingAllocations::Callers callers = FailingAllocations::Callers::kAll)
    {
        FailingAllocations::Arm(k, threads, callers);
    }
    ~FailingAllocationScope() { counted_ = FailingAllocations::Disarm(); }
    FailingAllocationScope(const FailingAllocationScope&) = delete;
    FailingAllocationScope& operator=(const FailingAllocationScope&) = delete;
    // Disarms now and gives the count.
    long End()
    {
        counted_ = FailingAllocations::Disarm();
        return counted_;
    }

private:
    long counted_ = 0;
};

// Fails allocation k counted from the start of the next command (the
// commands it runs inside count on), for as long as it lives; End (or the
// destructor) disarms and stops watching for commands.
class FailingFromTheNextCommand {
public:
    explicit FailingFromTheNextCommand(long k);
    ~FailingFromTheNextCommand() { End(); }
    FailingFromTheNextCommand(const FailingFromTheNextCommand&) = delete;
    FailingFromTheNextCommand& operator=(const FailingFromTheNextCommand&) = delete;
    // Disarms now and gives the allocations counted since the command began.
    long End() noexcept;

private:
    bool ended_ = false;
    long counted_ = 0;
};

}  // namespace testsupport
