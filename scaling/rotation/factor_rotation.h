#pragma once
// The factor-rotation engine: turns unrotated loadings (variables by factors,
// column-major floats, element j·NV + i for variable i on factor j) into a
// rotated solution in place.
//
// Modes (first character of the mode text):
//   'V' varimax with Kaiser row normalisation (orthogonal);
//   'O' varimax of column-normalised loadings, ending oblique;
//   'M' varimax of columns scaled by (sum of squares)^-1/4, ending oblique;
//   'B' as 'O', then the invariant pattern simplicity stage;
//   'P' as 'O', then the smooth hyperplane-count stage (width 0.12).
// The oblique modes return the primary pattern whose reference axes are the
// unit columns of the transformation.
//
// Arithmetic is single precision; powers, roots and the elementary
// functions are evaluated in double precision and rounded back.

#include "numeric/progress_poll.h"

namespace rotation {

// Returns true when the loadings were rotated. False (loadings unchanged)
// for a factor count outside 2..75, no variables, an unknown mode, or a
// transformation that turned out singular. In mode 'V', poll (when given)
// is asked before every pair of factors (one pass over the variables) with
// a share that rises as sweeps pass (their number is not known before);
// true ends the sweeps there, as their limit would, and stoppedAfter (when
// given) receives the sweeps completed then (else -1).
bool RotateFactors(float* loadings, const char* mode, int factors, int variables, const ProgressPoll& poll = {},
                   int* stoppedAfter = nullptr);

// Sweeps the varimax stage makes at most.
inline constexpr int kMaxVarimaxSweeps = 200;

// Gauss-Jordan inversion with full pivoting of the n-by-n column-major
// matrix a, in place; det receives the determinant. l and m are work
// vectors of n entries. Returns false for n < 1 or when the largest
// remaining pivot is below 1e-30 in magnitude (a is then partly reduced).
bool MINV(float* a, int n, float& det, int* l, int* m);

}  // namespace rotation
