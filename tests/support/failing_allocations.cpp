/*
 * Puts the program's global operator new and delete on top of malloc and free, with a gate in
 * front that can make one chosen allocation fail. Each operator new passes its caller's address to
 * FailsNow, which filters by thread and by caller, numbers what is left and refuses the number set
 * by Arm. The refusal records its stack for WhereFailed and, where a file is set, writes it out at
 * once. Arm comes first, then the code under test, then Disarm; the count, the failed flag and the
 * stack stay readable until the next Arm. FailingFromTheNextCommand puts off the arming until a
 * command starts.
 */
#include "support/failing_allocations.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/command_failure.h"

namespace {

// The stack of the failed allocation, taken as it fails (backtrace takes no
// memory once it has run once, which Arm sees to).
void* gFrames[48];
int gFrameCount = 0;
int gFrameFile = -1;

}  // namespace

namespace testsupport {

__attribute__((noinline)) void AllocationFailsHere() noexcept
{
    gFrameCount = backtrace(gFrames, 48);
    if (gFrameFile >= 0) {
        const auto bytes = static_cast<std::size_t>(gFrameCount) * sizeof(void*);
        // Each stack goes over the last one from offset 0, so the file must then be cut to the new
        // length: 20 frames of 8 bytes written over 30 would otherwise leave 80 bytes, ten frames
        // of the older stack, at the end.
        if (pwrite(gFrameFile, gFrames, bytes, 0) == static_cast<ssize_t>(bytes))
            (void)ftruncate(gFrameFile, static_cast<off_t>(bytes));
    }
}

}  // namespace testsupport

namespace {

std::atomic<bool> gArmed{false};
std::atomic<bool> gThisThreadOnly{false};
std::atomic<long> gCounted{0};
std::atomic<long> gFailAt{0};
std::atomic<bool> gFailed{false};
std::atomic<bool> gProgramOnly{false};
// Per thread, so that FailsNow can tell the arming thread from the others without comparing thread
// ids.
thread_local bool tArmingThread = false;

// The test program's own code: its executable segment.
struct CodeRange {
    std::uintptr_t from = 0, to = 0;
};

int FindProgramCode(dl_phdr_info* info, std::size_t, void* data)
{
    // The program itself comes first, with no name.
    auto* range = static_cast<CodeRange*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& h = info->dlpi_phdr[i];
        if (h.p_type == PT_LOAD && (h.p_flags & PF_X)) {
            // The headers hold addresses relative to where the program was loaded; dlpi_addr turns
            // them into the run-time addresses that return addresses are compared with.
            range->from = info->dlpi_addr + h.p_vaddr;
            range->to = range->from + h.p_memsz;
        }
    }
    // A nonzero result ends dl_iterate_phdr after the first object, so no library's segment can
    // overwrite the range.
    return 1;
}

const CodeRange& ProgramCode() noexcept
{
    static const CodeRange range = [] {
        CodeRange r;
        dl_iterate_phdr(FindProgramCode, &r);
        return r;
    }();
    return range;
}

// Whether this allocation is the one to fail; counts it where counting is
// on. caller: where the allocation function was called from.
bool FailsNow(const void* caller) noexcept
{
    if (!gArmed.load(std::memory_order_relaxed))
        return false;
    if (gThisThreadOnly.load(std::memory_order_relaxed) && !tArmingThread)
        return false;
    // The filters come before the count, so an allocation they pass over uses up no number: with k
    // = 2 and calls from the program, a library and the program, the third call fails.
    if (gProgramOnly.load(std::memory_order_relaxed)) {
        const auto at = reinterpret_cast<std::uintptr_t>(caller);
        if (at < ProgramCode().from || at >= ProgramCode().to)
            return false;
    }
    // The atomic increment gives each counted allocation its own number from 1, even with several
    // threads allocating, so at most one equals gFailAt. A k of 0 or below is never met and only
    // counts.
    const long n = gCounted.fetch_add(1, std::memory_order_relaxed) + 1;
    if (n != gFailAt.load(std::memory_order_relaxed))
        return false;
    gFailed.store(true);
    testsupport::AllocationFailsHere();
    return true;
}

void* Allocate(std::size_t size, const void* caller) noexcept
{
    if (FailsNow(caller))
        return nullptr;
    // malloc(0) may return null, which the callers would take for memory running out; one byte
    // gives a distinct pointer instead.
    return std::malloc(size ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment, const void* caller) noexcept
{
    if (FailsNow(caller))
        return nullptr;
    const auto align = static_cast<std::size_t>(alignment);
    void* p = nullptr;
    // posix_memalign refuses an alignment below the size of a pointer, so a request for 4 is
    // raised to 8 where pointers take 8 bytes. What it gives can be released with free, as the
    // delete forms do.
    if (posix_memalign(&p, align < sizeof(void*) ? sizeof(void*) : align, size ? size : 1) != 0)
        return nullptr;
    return p;
}

}  // namespace

namespace testsupport {

void FailingAllocations::Arm(long k, Threads threads, Callers callers) noexcept
{
    // The first backtrace may load a library and allocate; run here once, it does so before
    // counting starts and not in the middle of a failing allocation.
    static const int ready = backtrace(gFrames, 1);
    (void)ready;
    gFrameCount = 0;
    // Counting is off while the settings change and goes on last, so that an allocation on another
    // thread does not meet a new k with an old count.
    gArmed.store(false);
    ProgramCode();  // found before counting starts
    gProgramOnly.store(callers == Callers::kProgramOnly);
    gCounted.store(0);
    gFailed.store(false);
    gFailAt.store(k);
    gThisThreadOnly.store(threads == Threads::kThisThreadOnly);
    tArmingThread = true;
    gArmed.store(true);
}

long FailingAllocations::Disarm() noexcept
{
    gArmed.store(false);
    // Clears the mark of the calling thread only, so Disarm belongs on the thread that called Arm.
    tArmingThread = false;
    return gCounted.load();
}

bool FailingAllocations::Failed() noexcept { return gFailed.load(); }

long FailingAllocations::Counted() noexcept { return gCounted.load(); }

// Building the text allocates through the operator new below, so call this after Disarm, or its
// own allocations are counted too.
std::string FailingAllocations::WhereFailed(int frames) { return FramesText(gFrames, gFrameCount, frames); }

void FailingAllocations::NoteFramesTo(int fd) noexcept { gFrameFile = fd; }

std::string FailingAllocations::FramesText(void* const* stack, int count, int frames)
{
    std::string where;
    int shown = 0;
    // From the caller of operator new on: AllocationFailsHere and operator
    // new go first.
    for (int i = 2; i < count && shown < frames; ++i) {
        Dl_info info{};
        const bool known = dladdr(stack[i], &info) != 0;
        std::string name = known && info.dli_sname ? info.dli_sname : "";
        if (!name.empty()) {
            int status = 0;
            // Gives null for a name that is not a mangled C++ one, such as main, and the name then
            // stays as it is. The result comes from malloc, hence the free.
            if (char* plain = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status)) {
                name = plain;
                std::free(plain);
            }
        }
        std::string file = known && info.dli_fname ? info.dli_fname : "?";
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
        file = file.substr(file.rfind('/') + 1);
        char offset[32];
        std::snprintf(offset, sizeof offset, "+0x%lx",
                      static_cast<unsigned long>(static_cast<char*>(stack[i]) -
                                                 static_cast<char*>(known ? info.dli_fbase : nullptr)));
        where += "    " + file + (name.empty() ? offset : " " + name.substr(0, 120)) + "\n";
        ++shown;
    }
    return where;
}

}  // namespace testsupport

// Every form of the global allocation functions, so that the failure is met
// wherever a command allocates; the deallocation forms free what these gave.
void* operator new(std::size_t size)
{
    // The return address has to be taken here, in the operator itself: taken in a helper it could
    // point into this program's own code, and a library's allocations would pass as the program's.
    if (void* p = Allocate(size, __builtin_return_address(0)))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    if (void* p = Allocate(size, __builtin_return_address(0)))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, __builtin_return_address(0)); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, __builtin_return_address(0)); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* p = AllocateAligned(size, alignment, __builtin_return_address(0)))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    if (void* p = AllocateAligned(size, alignment, __builtin_return_address(0)))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment, __builtin_return_address(0));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment, __builtin_return_address(0));
}
// Both malloc and posix_memalign memory go back through free, so every form ignores size and
// alignment; a null pointer does nothing.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

long gFailFromCommandAt = 0;
bool gArmedAtACommand = false;

void ArmAsTheCommandStarts()
{
    // Only the first command arms. Arming again for a command run inside it would set the count
    // back to 0: with k = 5 and three allocations before the inner command, the inner one's second
    // must fail.
    if (gArmedAtACommand)
        return;
    gArmedAtACommand = true;
    testsupport::FailingAllocations::Arm(gFailFromCommandAt);
}

}  // namespace

namespace testsupport {

FailingFromTheNextCommand::FailingFromTheNextCommand(long k)
{
    // The observer is a plain function without an object, so k reaches it through these globals,
    // and only one such scope can be in use at a time. They are set before the observer is, so
    // that a command finds them ready.
    gFailFromCommandAt = k;
    gArmedAtACommand = false;
    platform::SetCommandStartObserver(&ArmAsTheCommandStarts);
}

long FailingFromTheNextCommand::End() noexcept
{
    // The destructor calls End again after an explicit call; the flag keeps the first count and
    // leaves alone whatever was armed since.
    if (!ended_) {
        ended_ = true;
        counted_ = FailingAllocations::Disarm();
        platform::SetCommandStartObserver(nullptr);
    }
    return counted_;
}

}  // namespace testsupport
