#include "stats/linear_regression.h"

#include <cmath>

#include "numeric/Matrix.h"
#include "numeric/distributions.h"
#include "numeric/kernels_descriptive.h"
#include "stats/two_sample_tests.h"

LinearModel LinearRegression::Fit(const Series& y, const std::vector<const Series*>& predictors,
                                  const std::vector<long>& rows)
{
    const int k = static_cast<int>(predictors.size());
    const int m = k + 1;
    LinearModel model;
    model.n = static_cast<double>(rows.size());
    if (rows.empty())
        throw MatrixException("n<=0 in initialized constructor");

    // X'X and X'Y summed row by row: the design matrix is never stored.
    std::vector<double> xtx(static_cast<std::size_t>(m * m), 0.0), xty(static_cast<std::size_t>(m), 0.0);
    std::vector<double> x(static_cast<std::size_t>(m), 1.0);
    for (long row : rows) {
        for (int j = 0; j < k; ++j)
            x[j + 1] = (*predictors[j])[row];
        const double yr = y[row];
        for (int a = 0; a < m; ++a) {
            const double xa = x[a];
            xty[a] += xa * yr;
            double* line = &xtx[static_cast<std::size_t>(a * m)];
            for (int c = a; c < m; ++c)
                line[c] += xa * x[c];
        }
    }
    Matrix information(m, m, 0.0);
    for (int a = 0; a < m; ++a)
        for (int c = a; c < m; ++c)
            information(a + 1, c + 1) = information(c + 1, a + 1) = xtx[static_cast<std::size_t>(a * m + c)];
    const Matrix inverse = information.Inverse();

    model.b.assign(m, 0.0);
    for (int a = 0; a < m; ++a)
        for (int c = 0; c < m; ++c)
            model.b[a] += inverse(a + 1, c + 1) * xty[c];
    model.kept.assign(k, false);
    for (int j = 0; j < k; ++j) {
        model.kept[j] = inverse(j + 2, j + 2) != 0;
        if (model.kept[j])
            ++model.keptPredictors;
    }

    Series used(rows.size());
    model.fitted.resize(rows.size());
    model.residuals.resize(rows.size());
    double squares = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const long row = rows[i];
        double fit = model.b[0];
        for (int j = 0; j < k; ++j)
            fit += model.b[j + 1] * (*predictors[j])[row];
        used[i] = y[row];
        model.fitted[i] = fit;
        model.residuals[i] = y[row] - fit;
        squares += model.residuals[i] * model.residuals[i];
    }

    model.dfResidual = model.n - model.keptPredictors - 1;
    const double mse = model.dfResidual > 0 ? squares / model.dfResidual : kNotComputable;
    model.se.assign(m, kNotComputable);
    model.t.assign(m, kNotComputable);
    model.p.assign(m, kNotComputable);
    for (int a = 0; a < m; ++a) {
        const double d = inverse(a + 1, a + 1);
        if (!(d > 0) || !Computable(mse))
            continue;
        model.se[a] = std::sqrt(mse * d);
        if (model.se[a] > 0) {
            model.t[a] = model.b[a] / model.se[a];
            model.p[a] = TwoSampleTests::TwoSidedTP(model.t[a], model.dfResidual);
        }
    }

    const double sdY = Summarize(used).sd;
    model.beta.assign(k, kNotComputable);
    Series values(rows.size());
    for (int j = 0; j < k; ++j) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            values[i] = (*predictors[j])[rows[i]];
        if (sdY > 0)
            model.beta[j] = model.b[j + 1] * Summarize(values).sd / sdY;
    }

    // The record's 9.99 marks a correlation that does not exist (fitted
    // values without spread): then the model explains nothing.
    const StatRecord pair = DescriptiveStatisticsKernels::Regress(used, model.fitted, -1, -1, 0, 0, 0, 0);
    if (pair.r != kNotComputedCorrelation) {
        model.r = pair.r;
        model.r2 = pair.r * pair.r;
    }
    if (model.dfResidual > 0) {
        model.adjustedR2 = 1 - (model.n - 1) / model.dfResidual * (1 - model.r2);
        const double explained = model.keptPredictors > 0 ? model.r2 / model.keptPredictors : 0;
        const double unexplained = (1 - model.r2) / model.dfResidual;
        if (model.keptPredictors > 0 && unexplained > 0) {
            model.f = explained / unexplained;
            model.pF = FTestP(explained, unexplained, model.keptPredictors, static_cast<int>(model.dfResidual), 0);
        }
    }
    return model;
}

std::vector<int> LinearRegression::SelectForward(const Series& y, const std::vector<const Series*>& predictors,
                                                 const std::vector<long>& rows, const ModelVisitor& visit)
{
    constexpr double kEnterBelow = 0.050001;
    std::vector<int> chosen;
    std::vector<bool> taken(predictors.size(), false);
    std::vector<const Series*> columns;
    for (;;) {
        int best = -1;
        double bestT = -9999;
        for (std::size_t c = 0; c < predictors.size(); ++c) {
            if (taken[c])
                continue;
            std::vector<int> model = chosen;
            model.push_back(static_cast<int>(c));
            columns.clear();
            for (int j : model)
                columns.push_back(predictors[static_cast<std::size_t>(j)]);
            const LinearModel fit = Fit(y, columns, rows);
            if (visit)
                visit(model, fit);
            const double p = fit.p.back(), se = fit.se.back(), t = std::fabs(fit.t.back());
            if (Computable(p) && p < kEnterBelow && p >= 0 && se > 0 && t > bestT) {
                best = static_cast<int>(c);
                bestT = t;
            }
        }
        if (best < 0)
            return chosen;
        chosen.push_back(best);
        taken[static_cast<std::size_t>(best)] = true;
    }
}
