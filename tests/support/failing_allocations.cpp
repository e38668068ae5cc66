#include "support/failing_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace testsupport {

__attribute__((noinline)) void AllocationFailsHere() noexcept
{
    asm volatile("");
}

}  // namespace testsupport

namespace {

std::atomic<bool> gArmed{false};
std::atomic<bool> gThisThreadOnly{false};
std::atomic<long> gCounted{0};
std::atomic<long> gFailAt{0};
std::atomic<bool> gFailed{false};
thread_local bool tArmingThread = false;

// Whether this allocation is the one to fail; counts it where counting is on.
bool FailsNow() noexcept
{
    if (!gArmed.load(std::memory_order_relaxed))
        return false;
    if (gThisThreadOnly.load(std::memory_order_relaxed) && !tArmingThread)
        return false;
    const long n = gCounted.fetch_add(1, std::memory_order_relaxed) + 1;
    if (n != gFailAt.load(std::memory_order_relaxed))
        return false;
    gFailed.store(true);
    testsupport::AllocationFailsHere();
    return true;
}

void* Allocate(std::size_t size) noexcept
{
    if (FailsNow())
        return nullptr;
    return std::malloc(size ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept
{
    if (FailsNow())
        return nullptr;
    const auto align = static_cast<std::size_t>(alignment);
    void* p = nullptr;
    if (posix_memalign(&p, align < sizeof(void*) ? sizeof(void*) : align, size ? size : 1) != 0)
        return nullptr;
    return p;
}

}  // namespace

namespace testsupport {

void FailingAllocations::Arm(long k, Threads threads) noexcept
{
    gArmed.store(false);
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
    tArmingThread = false;
    return gCounted.load();
}

bool FailingAllocations::Failed() noexcept { return gFailed.load(); }

long FailingAllocations::Counted() noexcept { return gCounted.load(); }

}  // namespace testsupport

// Every form of the global allocation functions, so that the failure is met
// wherever a command allocates; the deallocation forms free what these gave.
void* operator new(std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* p = AllocateAligned(size, alignment))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    if (void* p = AllocateAligned(size, alignment))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}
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
