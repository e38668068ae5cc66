// The memory the program holds against the moment memory runs out.
//
// When an allocation fails anywhere, in the program's own code or inside
// the toolkit (which does not survive a failed allocation of its own), the
// reserve is given back and the allocation tried once more: the program
// then has room to finish what it paints, to say that memory ran out and
// to take the command back. Each command's scope holds the reserve again
// as it ends. The allocator's own functions are wrapped for this; a build
// with AddressSanitizer keeps the sanitizer's.

#include <malloc.h>
#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <new>

#include "platform/command_failure.h"
#include "platform/detail/memory_reserve.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZELVOX_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define ZELVOX_SANITIZED_ALLOCATOR 1
#endif
#endif

namespace {

// Mapped apart from the heap and touched, so that giving it back frees both
// address space and pages, whatever the allocator keeps.
constexpr std::size_t kReserveBytes = std::size_t{8} << 20;
std::atomic<void*> gReserve{nullptr};

}  // namespace

namespace platform {

namespace {

void* MapReserve() noexcept
{
    void* block = mmap(nullptr, kReserveBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

}  // namespace

void HoldMemoryReserve() noexcept
{
    if (gReserve.load())
        return;
    void* block = MapReserve();
    if (!block) {
        // What a failed command freed may still sit in the heap, counted
        // against the process; given back, it can make room for the reserve.
        malloc_trim(0);
        block = MapReserve();
    }
    if (!block)
        return;
    void* none = nullptr;
    if (!gReserve.compare_exchange_strong(none, block))
        munmap(block, kReserveBytes);
}

bool MemoryReserveHeld() noexcept { return gReserve.load() != nullptr; }

bool MemoryAtHand() noexcept
{
    HoldMemoryReserve();
    return MemoryReserveHeld();
}

namespace detail {

bool GiveBackMemoryReserve() noexcept
{
    void* block = gReserve.exchange(nullptr);
    if (!block)
        return false;
    munmap(block, kReserveBytes);
    return true;
}

void NeedMemoryAtHand()
{
    if (!MemoryAtHand())
        throw std::bad_alloc();
}

}  // namespace detail

}  // namespace platform

#ifndef ZELVOX_SANITIZED_ALLOCATOR

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

// A failed allocation gives the reserve back and is tried once more.
template <class Allocate>
void* WithReserve(Allocate allocate)
{
    void* p = allocate();
    if (!p && platform::detail::GiveBackMemoryReserve())
        p = allocate();
    return p;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size)
{
    return WithReserve([=] { return __libc_malloc(size); });
}

void* calloc(std::size_t count, std::size_t size)
{
    return WithReserve([=] { return __libc_calloc(count, size); });
}

void* realloc(void* block, std::size_t size)
{
    // A failed realloc leaves the block as it was, so trying again is safe;
    // one of no bytes frees it and gives null.
    if (block && size == 0)
        return __libc_realloc(block, 0);
    return WithReserve([=] { return __libc_realloc(block, size); });
}

void* memalign(std::size_t alignment, std::size_t size)
{
    return WithReserve([=] { return __libc_memalign(alignment, size); });
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    return WithReserve([=] { return __libc_memalign(alignment, size); });
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return 22;  // EINVAL
    void* p = WithReserve([=] { return __libc_memalign(alignment, size); });
    if (!p)
        return 12;  // ENOMEM
    *out = p;
    return 0;
}

}  // extern "C"

#endif
