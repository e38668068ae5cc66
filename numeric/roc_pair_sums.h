#pragma once
// The sums over negative-positive pairs that the U-statistic area of a ROC
// analysis and its DeLong-type variance and covariance terms are made of,
// for one predictor or two on the same cases. Each pair's kernel is doubled
// (2 when the positive case's value is larger, 1 for a tie within 1e-5,
// else 0), so every sum is a whole number and exact.
//
// The sums come from counts of each case against the sorted values of the
// other state (how many lie below it, and how many tie with it), in
// N log N: a sum of products psi(i, j) psi(k, j) over a third case k != i
// is col_j^2 - sum_i psi(i, j)^2 with col_j the sum of case j's column, and
// the same for rows. The mixed pair sum of two predictors counts, for each
// negative case, the positive cases above each of its two thresholds in
// both predictors at once.

#include <cstdint>
#include <vector>

#include "numeric/progress_poll.h"

struct RocPairSums {
    double n0 = 0, n1 = 0;                // negative and positive cases
    std::int64_t s[2] = {0, 0};           // sum of 2 psi, per predictor
    std::int64_t q[2] = {0, 0};           // sum of (2 psi)^2
    std::int64_t cross = 0;               // sum of 2 psi1 * 2 psi2
    std::int64_t sameNeg[3] = {0, 0, 0};  // over j: col_a col_b - sum_i psi_a psi_b  (11, 22, 12)
    std::int64_t samePos[3] = {0, 0, 0};  // over i: row_a row_b - sum_j psi_a psi_b
    bool stopped = false;                 // the poll asked to stop; the sums are incomplete
};

// neg1/pos1: the first predictor's values of the negative and positive
// cases; neg2/pos2 the second's of the same cases, read only where two is
// set. Values are finite. poll is asked between the steps with the share
// done; once it asks to stop the result says so.
RocPairSums SumRocPairs(const std::vector<double>& neg1, const std::vector<double>& pos1,
                        const std::vector<double>& neg2, const std::vector<double>& pos2, bool two,
                        const ProgressPoll& poll);
