#include "stats/linear_regression.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "numeric/MatrixException.h"
#include "numeric/distributions.h"
#include "numeric/magnitude_scale.h"
#include "numeric/pumped_step.h"
#include "numeric/sweep_operator.h"
#include "numeric/work_poll.h"
#include "stats/two_sample_tests.h"

namespace {

using Wide = long double;

// Thrown inside a fit whose poll said stop between two passes.
struct FitStopped {};

void ThrowIfStopped(const ProgressPoll& poll)
{
    if (poll && poll(0))
        throw FitStopped{};
}

// The columns at the rows, centred on their means, in extended precision:
// a predictor measured far from 0 (years, kelvin, long-running counters)
// keeps its digits, and the cross products of nearly collinear predictors
// keep more digits than a double answer needs.
struct CentredColumns {
    std::size_t n = 0;
    std::vector<Wide> mean;
    // Column j at j * n; left uninitialised, so its pages are first touched
    // column by column as they are filled, between two asks of the poll.
    std::unique_ptr<Wide[]> values;
    std::vector<bool> constant;

    const Wide* Column(std::size_t j) const { return values.get() + j * n; }
};

CentredColumns Centre(const std::vector<const Series*>& columns, const std::vector<long>& rows,
                      const ProgressPoll& stop)
{
    CentredColumns c;
    c.n = rows.size();
    c.mean.assign(columns.size(), 0);
    c.constant.assign(columns.size(), true);
    c.values.reset(new Wide[columns.size() * c.n]);
    for (std::size_t j = 0; j < columns.size(); ++j) {
        ThrowIfStopped(stop);
        const Series& column = *columns[j];
        Wide* z = c.values.get() + j * c.n;
        const double first = column[static_cast<std::size_t>(rows[0])];
        bool constant = true;
        Wide sum = 0;
        for (std::size_t i = 0; i < c.n; ++i) {
            const double v = column[static_cast<std::size_t>(rows[i])];
            constant = constant && v == first;
            z[i] = v;
            sum += v;
        }
        c.mean[j] = sum / static_cast<Wide>(c.n);
        c.constant[j] = constant;
        // A constant column is exactly 0 about its mean, whatever the
        // rounding of its sum.
        for (std::size_t i = 0; i < c.n; ++i)
            z[i] = constant ? 0 : z[i] - c.mean[j];
        if (constant)
            continue;
        // Even in extended precision a mean of values near 1e15 is off by up
        // to 1e-4, which the intercept, near 1e15 times a slope, shows. The
        // deviations' own mean takes that out of the mean and the
        // deviations.
        Wide miss = 0;
        for (std::size_t i = 0; i < c.n; ++i)
            miss += z[i];
        miss /= static_cast<Wide>(c.n);
        c.mean[j] += miss;
        for (std::size_t i = 0; i < c.n; ++i)
            z[i] -= miss;
    }
    return c;
}

Wide Dot(const Wide* a, const Wide* b, std::size_t n)
{
    Wide sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

// The normal equations of the centred predictors, each scaled to length 1:
// the matrix is their correlation matrix and its pivots are their
// tolerances, whatever their units. Swept in order; a predictor whose
// tolerance is rounding noise (a constant, an exact combination of earlier
// ones) is left out.
struct ScaledSystem {
    std::size_t k = 0;
    std::vector<Wide> length;   // per predictor; 0 for a constant
    std::vector<Wide> inverse;  // the swept correlation matrix, k x k
    std::vector<bool> kept;
    Wide yLength = 0;
    Wide yScale = 1;

    // The right-hand side for the centred values v (the criterion, or residuals).
    std::vector<Wide> RightHandSide(const CentredColumns& c, const Wide* v) const
    {
        std::vector<Wide> g(k, 0);
        for (std::size_t j = 0; j < k; ++j)
            if (kept[j])
                g[j] = Dot(c.Column(j), v, c.n) / (length[j] * yScale);
        return g;
    }

    // Adds the slopes, in the units of the data, that right-hand side g gives.
    void AddSlopes(const std::vector<Wide>& g, std::vector<Wide>& b) const
    {
        for (std::size_t j = 0; j < k; ++j) {
            if (!kept[j])
                continue;
            Wide gamma = 0;
            for (std::size_t l = 0; l < k; ++l)
                gamma += inverse[j * k + l] * g[l];
            b[j] += gamma * yScale / length[j];
        }
    }
};

ScaledSystem SweepScaledSystem(const CentredColumns& c, std::size_t k, const ProgressPoll& stop)
{
    ScaledSystem s;
    s.k = k;
    s.length.assign(k, 0);
    for (std::size_t j = 0; j < k; ++j)
        if (!c.constant[j])
            s.length[j] = std::sqrt(Dot(c.Column(j), c.Column(j), c.n));
    const Wide* zy = c.Column(k);
    s.yLength = std::sqrt(Dot(zy, zy, c.n));
    s.yScale = s.yLength > 0 ? s.yLength : 1;
    std::vector<Wide> correlation(k * k, 0);
    for (std::size_t j = 0; j < k; ++j) {
        if (!(s.length[j] > 0))
            continue;
        correlation[j * k + j] = 1;
        ThrowIfStopped(stop);
        for (std::size_t l = j + 1; l < k; ++l)
            if (s.length[l] > 0)
                correlation[j * k + l] = correlation[l * k + j] =
                    Dot(c.Column(j), c.Column(l), c.n) / (s.length[j] * s.length[l]);
    }
    const int order = static_cast<int>(k);
    std::vector<Wide> bounds(k);
    for (int j = 0; j < order; ++j)
        bounds[static_cast<std::size_t>(j)] = PivotBound(correlation.data(), order, j);
    s.inverse = correlation;
    s.kept.assign(k, false);
    for (int j = 0; j < order; ++j)
        s.kept[static_cast<std::size_t>(j)] =
            SweepPivot(s.inverse.data(), order, j, bounds[static_cast<std::size_t>(j)]);
    return s;
}

// The criterion minus the kept predictors' part, all about their means.
void Residuals(const CentredColumns& c, const ScaledSystem& s, const std::vector<Wide>& b, std::vector<Wide>& residual)
{
    const Wide* zy = c.Column(s.k);
    residual.assign(zy, zy + c.n);
    for (std::size_t j = 0; j < s.k; ++j) {
        if (!s.kept[j])
            continue;
        const Wide* z = c.Column(j);
        for (std::size_t i = 0; i < c.n; ++i)
            residual[i] -= b[j] * z[i];
    }
}

}  // namespace

LinearModel LinearRegression::Fit(const Series& y, const std::vector<const Series*>& predictors,
                                  const std::vector<long>& rows)
{
    return StoppableFit(y, predictors, rows, ProgressPoll());
}

LinearModel LinearRegression::StoppableFit(const Series& y, const std::vector<const Series*>& predictors,
                                           const std::vector<long>& rows, const ProgressPoll& stop)
{
    const int k = static_cast<int>(predictors.size());
    const int m = k + 1;
    LinearModel model;
    model.n = static_cast<double>(rows.size());
    if (rows.empty())
        throw MatrixException("n<=0 in initialized constructor");

    std::vector<const Series*> columns = predictors;
    columns.push_back(&y);
    const CentredColumns c = Centre(columns, rows, stop);
    const std::size_t n = c.n;
    const std::size_t ku = static_cast<std::size_t>(k);
    const ScaledSystem system = SweepScaledSystem(c, ku, stop);
    model.kept = system.kept;
    model.keptPredictors = static_cast<int>(std::count(model.kept.begin(), model.kept.end(), true));
    const std::vector<Wide>& inverse = system.inverse;
    const std::vector<Wide>& length = system.length;
    const Wide yLength = system.yLength;

    std::vector<Wide> b(ku, 0), residual;
    system.AddSlopes(system.RightHandSide(c, c.Column(ku)), b);
    // One step of refinement on the data: the correlations of nearly
    // collinear predictors (the powers of a polynomial) square their
    // condition, and the rounding of the products costs digits that the
    // residuals of the data give back.
    Residuals(c, system, b, residual);
    system.AddSlopes(system.RightHandSide(c, residual.data()), b);
    Residuals(c, system, b, residual);

    // The intercept from the means.
    Wide intercept = c.mean[ku];
    for (std::size_t j = 0; j < ku; ++j)
        intercept -= b[j] * c.mean[j];
    // A criterion and predictors of far apart magnitudes (1e300 and
    // 1e-300) have coefficients and standard errors beyond the doubles,
    // while T, p and the fitted values are ordinary numbers.
    model.b.assign(static_cast<std::size_t>(m), 0.0);
    model.b[0] = InDoubles(intercept);
    for (std::size_t j = 0; j < ku; ++j)
        model.b[j + 1] = InDoubles(b[j]);

    const Wide* zy = c.Column(ku);
    model.fitted.resize(n);
    model.residuals.resize(n);
    Wide squares = 0;
    for (std::size_t i = 0; i < n; ++i) {
        model.fitted[i] = static_cast<double>(c.mean[ku] + zy[i] - residual[i]);
        model.residuals[i] = static_cast<double>(residual[i]);
        squares += residual[i] * residual[i];
    }

    model.dfResidual = model.n - model.keptPredictors - 1;
    const Wide mse = model.dfResidual > 0 ? squares / static_cast<Wide>(model.dfResidual) : 0;
    // Variances: MSE (X'X)^-1 of the centred columns for the slopes, and
    // MSE (1/n + m' (X'X)^-1 m) with the means m for the intercept.
    std::vector<Wide> variance(static_cast<std::size_t>(m), 0);
    variance[0] = 1 / static_cast<Wide>(n);
    for (std::size_t j = 0; j < ku; ++j) {
        if (!model.kept[j])
            continue;
        variance[j + 1] = inverse[j * ku + j] / (length[j] * length[j]);
        for (std::size_t l = 0; l < ku; ++l)
            if (model.kept[l])
                variance[0] += c.mean[j] / length[j] * inverse[j * ku + l] * c.mean[l] / length[l];
    }
    model.se.assign(static_cast<std::size_t>(m), kNotComputable);
    model.t.assign(static_cast<std::size_t>(m), kNotComputable);
    model.p.assign(static_cast<std::size_t>(m), kNotComputable);
    for (std::size_t a = 0; a < static_cast<std::size_t>(m); ++a) {
        if (!(variance[a] > 0) || !(model.dfResidual > 0))
            continue;
        const Wide se = std::sqrt(mse * variance[a]);
        model.se[a] = InDoubles(se);
        if (se > 0) {
            model.t[a] = static_cast<double>((a == 0 ? intercept : b[a - 1]) / se);
            model.p[a] = TwoSampleTests::TwoSidedTP(model.t[a], model.dfResidual);
        }
    }

    // beta = B sd(x) / sd(y) over the model's rows: the column lengths
    // carry the same factor sqrt(n - 1).
    model.beta.assign(ku, kNotComputable);
    if (yLength > 0)
        for (std::size_t j = 0; j < ku; ++j)
            model.beta[j] = static_cast<double>(b[j] * length[j] / yLength);

    // R, the correlation of y with the fitted values, is sqrt(1 - RSS/TSS)
    // for a least-squares fit with an intercept; both sums come about the
    // means. Without spread of y, or of the fitted values, the model
    // explains nothing.
    if (yLength > 0) {
        const Wide r2 = std::max<Wide>(0, 1 - squares / (yLength * yLength));
        model.r = static_cast<double>(std::sqrt(r2));
        model.r2 = static_cast<double>(r2);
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

std::optional<LinearModel> LinearRegression::PumpedFit(const Series& y, const std::vector<const Series*>& predictors,
                                                       const std::vector<long>& rows, const std::function<bool()>& stop)
{
    std::optional<LinearModel> fit;
    const auto step = [&](const ProgressPoll& poll) {
        try {
            fit = StoppableFit(y, predictors, rows, poll);
        } catch (const FitStopped&) {
            fit.reset();
        }
    };
    if (rows.size() * (predictors.size() + 1) < kPumpedStepElements)
        step(ProgressPoll());
    else
        RunStoppableStep(kPumpedStepElements, step, [&] { return stop && stop(); });
    return fit;
}

std::vector<int> LinearRegression::SelectForward(const Series& y, const std::vector<const Series*>& predictors,
                                                 const std::vector<long>& rows, const ModelVisitor& visit,
                                                 const ProgressPoll& poll)
{
    constexpr double kEnterBelow = 0.050001;
    const std::size_t k = predictors.size();
    WorkPoll asking(poll, static_cast<std::int64_t>(k * (k + 1) / 2));
    std::int64_t fits = 0;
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
            // A fit's cross products are the bulk of its work.
            const auto terms = static_cast<std::int64_t>(rows.size() * model.size() * model.size());
            const int percent = static_cast<int>(100 * fits / std::max<std::int64_t>(1, k * (k + 1) / 2));
            if (asking.Ask(terms + 1, fits++))
                return chosen;
            columns.clear();
            for (int j : model)
                columns.push_back(predictors[static_cast<std::size_t>(j)]);
            const std::optional<LinearModel> done =
                PumpedFit(y, columns, rows, poll ? std::function<bool()>([&poll, percent] { return poll(percent); })
                                                 : std::function<bool()>());
            if (!done)
                return chosen;
            const LinearModel& fit = *done;
            if (visit)
                visit(model, fit);
            // A T shows a standard error above 0, also one beyond the doubles.
            const double p = fit.p.back(), t = std::fabs(fit.t.back());
            if (Computable(p) && p < kEnterBelow && p >= 0 && Computable(t) && t > bestT) {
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
