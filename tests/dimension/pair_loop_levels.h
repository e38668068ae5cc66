#pragma once
// Runs a check on every level of vector units this processor has.

#include <gtest/gtest.h>

#include "dimension/correlation_pairs.h"

namespace dimtest {

// Puts the pair loops back on the level they were on.
class PairLoopLevelRestore {
public:
    PairLoopLevelRestore() : was_(PairLoopUnits()) {}
    ~PairLoopLevelRestore() { ChoosePairLoopUnits(was_); }
    PairLoopLevelRestore(const PairLoopLevelRestore&) = delete;
    PairLoopLevelRestore& operator=(const PairLoopLevelRestore&) = delete;

private:
    VectorUnits was_;
};

// check() once with the pair loops on each level the processor has, the
// level named in the trace of any failure.
template <class Check>
void OnEveryPairLoopLevel(Check check)
{
    const PairLoopLevelRestore restore;
    for (VectorUnits units : {VectorUnits::Baseline, VectorUnits::Avx2Fma, VectorUnits::Avx512F}) {
        if (!ChoosePairLoopUnits(units))
            continue;
        SCOPED_TRACE(VectorUnitsName(units));
        check();
    }
}

}  // namespace dimtest
