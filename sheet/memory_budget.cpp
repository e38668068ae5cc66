/*
 * Turns physical memory, or a size forced by a test, into a limit on cells. The atomic override is
 * read at each call, but a CellAllowance keeps the limit it read when it was constructed.
 */
#include "sheet/memory_budget.h"

#include <atomic>
#include <unistd.h>

namespace {

std::atomic<std::uint64_t> gBudgetForTesting{0};

}  // namespace

std::uint64_t MemoryBudgetBytes()
{
    if (const std::uint64_t forced = gBudgetForTesting.load())
        return forced;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::uint64_t(1) << 30;  // nothing known: one gigabyte
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2;
}

// Dividing the budget avoids the overflow that multiplying a huge cell count could cause. A budget
// of 1600 bytes at 16 per cell allows 100 cells.
bool CellsFitMemoryBudget(std::uint64_t cells) { return cells <= MemoryBudgetBytes() / kBudgetBytesPerCell; }

void SetMemoryBudgetBytesForTesting(std::uint64_t bytes) { gBudgetForTesting.store(bytes); }

std::uint64_t CellAllowance::CellLimit() { return MemoryBudgetBytes() / kBudgetBytesPerCell; }
