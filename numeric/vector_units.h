#pragma once
// Levels of vector units a kernel is built for. A processor runs a level's
// build when it reports the level's features, whatever its make or model.

enum class VectorUnits { Baseline, Avx2Fma, Avx512F };

// The features that decide the level.
struct VectorFeatures {
    bool avx512f = false;
    bool avx2 = false;
    bool fma = false;
};

// What this processor reports, asked once (none off x86-64).
VectorFeatures ProcessorVectorFeatures();

// Whether a processor with these features can run the level's build.
bool HasVectorUnits(const VectorFeatures& features, VectorUnits units);

// The widest level a processor with these features can run.
VectorUnits WidestVectorUnits(const VectorFeatures& features);

// "baseline", "avx2+fma" or "avx512f".
const char* VectorUnitsName(VectorUnits units);
