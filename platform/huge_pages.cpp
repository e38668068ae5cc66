/*
 * Advises the kernel to use huge pages for a range's aligned inner part.
 */
#include "platform/huge_pages.h"

#include <cstdint>
#include <sys/mman.h>

void PreferHugePages(const void* begin, std::size_t bytes)
{
    constexpr std::uintptr_t kHugePage = std::uintptr_t(1) << 21;
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    // Start rounds up and end down: 1 MB to 5 MB gives 2 MB to 4 MB.
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}
