#pragma once
// The plain exact pair kernel a numerical programmer would write, built
// with -O3 -march=native: the peer the correlation-dimension benchmarks are
// measured against.

#include <cstdint>
#include <vector>

// One dimension at a time over m = 1 .. 10 (delay 1, Theiler window 1),
// every pair's squared distance summed anew and binned by its logarithm into
// 120 classes (one pass, no search for the extremes, so it does less than a
// D2 run). Rows are dealt to the threads in turn; each thread keeps its own
// counts.
void PlainPairHistograms(const std::vector<double>& x, int threads, std::vector<std::uint64_t>& counts);
