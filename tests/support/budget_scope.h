#pragma once
// A memory budget for one test, given back to the share of the physical
// memory at its end.

#include <cstdint>

#include "sheet/memory_budget.h"

class BudgetScope {
public:
    explicit BudgetScope(std::uint64_t bytes) { SetMemoryBudgetBytesForTesting(bytes); }
    ~BudgetScope() { SetMemoryBudgetBytesForTesting(0); }
    BudgetScope(const BudgetScope&) = delete;
    BudgetScope& operator=(const BudgetScope&) = delete;

    // The bytes that hold `cells` cells and no more.
    static std::uint64_t BytesFor(std::uint64_t cells) { return cells * kBudgetBytesPerCell; }
};
