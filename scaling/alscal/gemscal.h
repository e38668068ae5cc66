#pragma once
// Generalized Euclidean analysis of one matrix against the group
// configuration: W = C C' fitted so that (x_i - x_j)' W (x_i - x_j) meets the
// squared disparities, then decomposed into principal directions and into
// Tucker's oblique axes.

// X: S x r coordinates; B: S x S disparities on the root scale (replaced by
// work values); d directions (at most r).
void GemscalSubject(const float* X, float* B, int S, int r, int d, int matrix, int nsim, int npt);
