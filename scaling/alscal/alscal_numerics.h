#pragma once
// Small single-precision routines of the scaling engine. Arrays are
// column-major: element (i, j), counted from 1, at (j - 1) * ld + (i - 1).

// The e dominant eigenvectors of the symmetric n x n matrix A (simultaneous
// iteration, Rayleigh-Ritz rotation, Cholesky re-orthonormalisation). V, Y
// and W are n x e blocks, M is e x e with leading dimension m. A Stop asked
// of the run ends the iteration with the vectors of its last sweep.
void AlscalEigenVectors(const float* A, float* V, float* Y, int n, int e, float* M, float* W, float* lambda,
                        int startFlag, int m);

// Eigenvectors (columns of M) and eigenvalue magnitudes of the symmetric
// e x e matrix M, largest first. A matrix that is not finite ends the run.
void AlscalJacobi(float* M, float* lambda, int e, int m);

// In-place inverse; false (with the message on the report and standard
// output) for a singular matrix, which is then left part-way.
bool AlscalInvert(float* a, int n, int ld);

// Global minimiser of x^4/4 + a2 x^3/3 + a1 x^2/2 + a0 x.
float QuarticMinimum(float a2, float a1, float a0);
