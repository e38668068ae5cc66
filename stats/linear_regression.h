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
#include <optional>
#include <vector>

#include "numeric/progress_poll.h"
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
    // poll, when given, is asked before the fits (with the share of the
    // k (k + 1) / 2 fits a selection takes at most); when it asks to stop,
    // the predictors chosen in the steps done are returned. A long fit runs
    // as a pumped step; visit is called on the caller's thread.
    using ModelVisitor = std::function<void(const std::vector<int>& model, const LinearModel& fit)>;
    static std::vector<int> SelectForward(const Series& y, const std::vector<const Series*>& predictors,
                                          const std::vector<long>& rows, const ModelVisitor& visit,
                                          const ProgressPoll& poll = {});
    // Fit as a pumped step where the rows are many. stop, when given, is
    // asked on the calling thread while the fit runs; once it says yes the
    // fit ends between two passes over the rows and gives no model.
    static std::optional<LinearModel> PumpedFit(const Series& y, const std::vector<const Series*>& predictors,
                                                const std::vector<long>& rows, const std::function<bool()>& stop = {});

private:
    // Fit, ending with FitStopped (inside the source) once the poll says
    // stop between two passes over the rows.
    static LinearModel StoppableFit(const Series& y, const std::vector<const Series*>& predictors,
                                    const std::vector<long>& rows, const ProgressPoll& poll);
};
