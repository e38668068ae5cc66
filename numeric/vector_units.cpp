/*
 * Finds which vector instructions the processor reports and turns them into a level.
 * ProcessorVectorFeatures supplies the flags, and WidestVectorUnits tries the levels through
 * HasVectorUnits. The last two take the flags as an argument, so they work for any set of
 * features, not just this machine's.
 */
#include "numeric/vector_units.h"

VectorFeatures ProcessorVectorFeatures()
{
    // The lambda runs at the first call only; later calls copy the stored flags.
    static const VectorFeatures features = [] {
        VectorFeatures f;
#if defined(__x86_64__) && defined(__GNUC__)
        // The features may be asked before the runtime's own constructors ran.
        __builtin_cpu_init();
        f.avx512f = __builtin_cpu_supports("avx512f");
        f.avx2 = __builtin_cpu_supports("avx2");
        f.fma = __builtin_cpu_supports("fma");
#endif
        return f;
    }();
    return features;
}

bool HasVectorUnits(const VectorFeatures& features, VectorUnits units)
{
    switch (units) {
    case VectorUnits::Baseline:
        return true;
    case VectorUnits::Avx2Fma:
        return features.avx2 && features.fma;
    case VectorUnits::Avx512F:
        // Its fused multiply-add is an instruction of AVX-512F itself.
        return features.avx512f;
    }
    return false;
}

VectorUnits WidestVectorUnits(const VectorFeatures& features)
{
    // Widest first, as the first match wins; AVX2 without FMA falls through to Baseline.
    if (HasVectorUnits(features, VectorUnits::Avx512F))
        return VectorUnits::Avx512F;
    if (HasVectorUnits(features, VectorUnits::Avx2Fma))
        return VectorUnits::Avx2Fma;
    return VectorUnits::Baseline;
}

const char* VectorUnitsName(VectorUnits units)
{
    switch (units) {
    case VectorUnits::Baseline:
        return "baseline";
    case VectorUnits::Avx2Fma:
        return "avx2+fma";
    case VectorUnits::Avx512F:
        return "avx512f";
    }
    return "";
}
