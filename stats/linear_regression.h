#pragma once
// Ordinary least squares of a criterion on k predictors in matrix form:
// B = (X'X)^-1 X'Y with the inverse by the sweep operator, formed from the
// columns centred on their means and scaled to length 1 (the predictors'
// correlation matrix), in extended precision and refined once on the data;
// the intercept comes back from the means. A predictor whose pivot the
// sweep skips (a constant column, an exact combination of earlier ones)
// keeps coefficient 0 and counts in no degree of freedom; its standard
// error, T and p are kNotComputable.

#include <functional>
#include <vector>

#include "numeric/series.h"
#include "stats/sample_summary.h"

struct LinearModel {
    double n = 0;
    int keptPredictors = 0;   // k': predictors the sweep kept
    double dfResidual = 0;    // N - k' - 1
    // Intercept first, then the predictors in the order given.
    std::vector<double> b, se, t, p;
    std::vector<bool> kept;   // per predictor
    std::vector<double> beta; // per predictor: B sd(x) / sd(y) over the model's rows
    double r = 0, r2 = 0;
    double adjustedR2 = kNotComputable;
    double f = kNotComputable, pF = kNotComputable;
    Series fitted;     // per used row
    Series residuals;  // observed minus fitted, per used row
};

class LinearRegression {
public:
    // y and the predictor columns are indexed by row; rows lists the rows
    // to use (a row may repeat, as in a bootstrap sample). Throws
    // MatrixException when the rows are empty.
    static LinearModel Fit(const Series& y, const std::vector<const Series*>& predictors,
                           const std::vector<long>& rows);

    // Stepwise forward selection: at each step every predictor not yet
    // chosen is fitted after the chosen ones (visit sees each such model);
    // among those whose own p is below 0.050001 with a standard error above
    // 0 the largest |T| enters (the first on a tie). Returns the chosen
    // predictors (indexes into predictors) in the order they entered.
    using ModelVisitor = std::function<void(const std::vector<int>& model, const LinearModel& fit)>;
    static std::vector<int> SelectForward(const Series& y, const std::vector<const Series*>& predictors,
                                          const std::vector<long>& rows, const ModelVisitor& visit);
};
