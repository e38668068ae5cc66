#pragma once
// ROC analysis of predictors against a 0/1 state: the empirical curve with
// its trapezoidal area, and the area as Mann-Whitney U statistic with the
// DeLong-type variance and covariance terms.

#include "numeric/series.h"

class RocKernels {
public:
    // Replaces `state` by the curve's x values (1 - specificity) and
    // `predictor` by its y values (sensitivity), sorted by x; the curve starts
    // at (0, 0). Returns the empirical area. With fewer than two cases of
    // either state every result is kMissingValue (not computable). The curve
    // and the pair sums show progress with Stop; after Stop the U-statistic
    // results are kMissingValue and the shared stop flag is set (as for
    // RocCompare), and a Stop while the curve is built leaves state and
    // predictor as they were and every result kMissingValue.
    static double RocAuc(Series& state, Series& predictor, double& aucEmpirical, double& aucU, double& sd);

    // U-statistic areas of two predictors on the same cases, their standard
    // deviations and their covariance. Returns 0; the series stay as they are.
    static int RocCompare(const Series& state, const Series& predictor1, const Series& predictor2, double& auc1,
                          double& auc2, double& sd1, double& sd2, double& covariance);
};
