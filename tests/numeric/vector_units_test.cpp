/*
 * Checks, over a table of feature combinations, which instruction level is chosen as the widest,
 * what it is called and that it counts as available.
 */
#include <gtest/gtest.h>

#include "numeric/vector_units.h"

// The level follows the features alone: AVX2 needs FMA beside it for its
// build, AVX-512F brings its own fused multiply-add.
TEST(VectorUnits, TheWidestLevelFollowsTheFeatures)
{
    struct Case {
        VectorFeatures features;
        VectorUnits widest;
        const char* name;
    };
    const Case cases[] = {
        {{false, false, false}, VectorUnits::Baseline, "baseline"},
        {{false, true, false}, VectorUnits::Baseline, "baseline"},
        {{false, false, true}, VectorUnits::Baseline, "baseline"},
        {{false, true, true}, VectorUnits::Avx2Fma, "avx2+fma"},
        {{true, true, true}, VectorUnits::Avx512F, "avx512f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "avx512f " << c.features.avx512f << ", avx2 " << c.features.avx2
                                        << ", fma " << c.features.fma);
        EXPECT_EQ(WidestVectorUnits(c.features), c.widest);
        EXPECT_STREQ(VectorUnitsName(WidestVectorUnits(c.features)), c.name);
        // The baseline must be present for each combination, even with no feature set.
        EXPECT_TRUE(HasVectorUnits(c.features, VectorUnits::Baseline));
        // Ties the two functions together: a level chosen as widest must also be reported as
        // available.
        EXPECT_TRUE(HasVectorUnits(c.features, c.widest));
    }
}
