#pragma once
// The memory that a reader, an import or a paste may fill with cells. Files
// of a few kilobytes can ask for gigabytes (one full row far below the
// others makes every column that long), so every reader weighs the cells it
// is about to hold against one budget before it grows a column.

#include <cstdint>

#include "platform/command_failure.h"

inline constexpr const char* kNotEnoughMemory = platform::kOutOfMemoryText;

// A cell is one double; its array may grow to twice its length.
inline constexpr std::uint64_t kBudgetBytesPerCell = 2 * sizeof(double);

// Bytes the cells may take: half of the physical memory.
std::uint64_t MemoryBudgetBytes();

// True when that many cells (doubles), with room for their arrays to grow
// to twice their length, fit the budget.
bool CellsFitMemoryBudget(std::uint64_t cells);

// Tests use a small budget; 0 returns to the share of the physical memory.
void SetMemoryBudgetBytesForTesting(std::uint64_t bytes);

// The cells one reader holds, counted as it grows its columns.
class CellAllowance {
public:
    explicit CellAllowance(std::uint64_t alreadyHeld = 0) : held_(alreadyHeld) {}

    // Counts `more` cells; false, counting nothing, when they would pass the budget.
    bool Take(std::uint64_t more)
    {
        if (!Fits(more))
            return false;
        held_ += more;
        return true;
    }
    // True when `more` cells would still fit, without counting them.
    bool Fits(std::uint64_t more) const { return held_ <= limit_ && more <= limit_ - held_; }
    std::uint64_t Held() const { return held_; }

    // The cells the budget allows in all.
    static std::uint64_t CellLimit();

private:
    std::uint64_t held_;
    std::uint64_t limit_ = CellLimit();
};
