/*
 * Fits a curve of eight powers of x, from x^-2 to x^5, to the usable points by searching for the
 * smallest mean absolute deviation. The search keeps a pool of coefficient vectors, ranks them by
 * cost, and in each pass replaces the worst one by a point on the line through it and the
 * centroid. Costs are stored beside the vectors under the same index, so both must change
 * together. The outcome is appended to the caller's series.
 */
#include "numeric/polysim_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"

namespace {

// 2^8: one vertex for each subset of the eight start coefficients, so it depends on kCoefficients.
constexpr int kVertexCount = 256;
constexpr int kReducedCount = 20;
constexpr int kCoefficients = 8;
using Vertex = std::array<double, kCoefficients>;

// Coefficient index as in the start record: 0 x^-2, 1 x^-1, 2 constant, 3 x, ... 7 x^5.
double Curve(const Vertex& c, double x)
{
    const double x2 = x * x;
    return c[7] * x2 * x2 * x + c[6] * x2 * x2 + c[5] * x2 * x + c[4] * x2 + c[3] * x + c[2] + c[1] / x + c[0] / x2;
}

struct Points {
    std::vector<double> x, y;

    double Cost(const Vertex& c) const
    {
        // The division needs at least one point; PolysimFit returns early when there is none.
        double sum = 0.0;
        for (std::size_t i = 0; i < x.size(); ++i)
            sum += std::fabs(Curve(c, x[i]) - y[i]);
        return sum / static_cast<double>(x.size());
    }
};

// Lower cost first, equal costs by index; NaN costs last.
void Rank(std::vector<int>& order, const std::vector<double>& cost, int active)
{
    order.resize(static_cast<std::size_t>(active));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&cost](int a, int b) {
        const double ca = cost[static_cast<std::size_t>(a)], cb = cost[static_cast<std::size_t>(b)];
        // A bare < would make NaN equivalent to every cost, which breaks the strict weak ordering
        // std::stable_sort requires. Here NaNs are equivalent only to each other.
        if (std::isnan(ca) || std::isnan(cb))
            return !std::isnan(ca) && std::isnan(cb);
        return ca < cb;
    });
}

// Appends the coefficients from x^5 down to x^-2, then the mean deviation, then one curve value
// per kept point. Rows that were filtered out get no value, so the curve part can be shorter than
// the input.
void AppendResult(const Vertex& best, const Points& points, double meanDeviation, Series& result)
{
    for (int c = kCoefficients - 1; c >= 0; --c) {
        const double v = best[static_cast<std::size_t>(c)];
        result.push_back(std::fabs(v) < 1e-20 ? 0.0 : StorableValue(v));
    }
    result.push_back(StorableValue(meanDeviation));
    for (double x : points.x)
        result.push_back(StorableValue(Curve(best, x)));
}

}  // namespace

void PolysimFit(const Series& x, const Series& y, Series& result, TWindow* parent, const double* start)
{
    KernelProgress progress(parent, "Polysim");
    Vertex startVertex{};
    // The caller's start must hold eight readable values, in the index order used by Curve.
    std::copy(start, start + kCoefficients, startVertex.begin());

    Points points;
    const std::size_t common = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Curve divides by x and x^2; the limit keeps x^2 at about 1e-300 or more, so it cannot
        // underflow to zero.
        if (std::fabs(x[i]) > 1e-150 && !IsMissing(x[i]) && !IsMissing(y[i])) {
            points.x.push_back(x[i]);
            points.y.push_back(y[i]);
        }
    }
    if (points.x.empty()) {
        AppendResult(startVertex, points, kMissingValue, result);
        return;
    }
    const auto [low, high] = std::minmax_element(points.y.begin(), points.y.end());
    const double yRange = *high - *low;

    // Vertex j takes start coefficient c where bit 7 - c of j is set.
    std::vector<Vertex> vertex(kVertexCount);
    std::vector<double> cost(kVertexCount);
    for (int j = 0; j < kVertexCount; ++j) {
        // j = 0 is the zero vector, j = 128 keeps only the x^-2 term, j = 1 only x^5, and j = 255
        // is the full start vector.
        for (int c = 0; c < kCoefficients; ++c)
            vertex[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)] =
                ((j >> (7 - c)) & 1) ? startVertex[static_cast<std::size_t>(c)] : 0.0;
        cost[static_cast<std::size_t>(j)] = points.Cost(vertex[static_cast<std::size_t>(j)]);
    }

    int active = kVertexCount;
    long iteration = 0, sinceRestart = 0;
    double relativeDeviation = 0.0;
    std::vector<int> order;
    int best = 0;
    char text[96];
    for (;;) {
        PumpMessages();
        ++iteration;
        ++sinceRestart;
        std::snprintf(text, sizeof text, "Iteration: %li / %.10g", iteration, relativeDeviation);
        progress.SetText(text);
        // Only the counters change here, not the vertices. Every 2001 passes therefore count as
        // 5001, and the limit of 90000 is crossed in pass 36018 at the latest (18 * 5001 = 90018).
        if (sinceRestart > 2000) {
            sinceRestart = 0;
            iteration += 3000;
        }
        Rank(order, cost, active);
        // The count rises by one until pass 2001, so this happens exactly once. The best 20 are
        // copied out first, since writing straight to the front could overwrite a vertex still to
        // be moved.
        if (iteration == 800) {
            std::vector<Vertex> kept(kReducedCount);
            for (int i = 0; i < kReducedCount; ++i)
                kept[static_cast<std::size_t>(i)] = vertex[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
            active = kReducedCount;
            for (int i = 0; i < kReducedCount; ++i) {
                vertex[static_cast<std::size_t>(i)] = kept[static_cast<std::size_t>(i)];
                cost[static_cast<std::size_t>(i)] = points.Cost(kept[static_cast<std::size_t>(i)]);
            }
            // The old order holds indexes up to 255 that no longer fit the reduced pool.
            Rank(order, cost, active);
        }
        // The mean covers all active vertices, the worst one included.
        Vertex centroid{};
        for (int j = 0; j < active; ++j)
            for (int c = 0; c < kCoefficients; ++c)
                centroid[static_cast<std::size_t>(c)] += vertex[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)];
        for (double& v : centroid)
            v /= active;
        best = order.front();
        const int worst = order.back();
        Vertex& w = vertex[static_cast<std::size_t>(worst)];
        Vertex trial{};
        // Mirrors the worst vertex through the centroid: centroid 1 and worst 3 give -1.
        for (int c = 0; c < kCoefficients; ++c)
            trial[static_cast<std::size_t>(c)] = 2.0 * centroid[static_cast<std::size_t>(c)] - w[static_cast<std::size_t>(c)];
        const double t = points.Cost(trial);
        const double b = cost[static_cast<std::size_t>(best)];
        const double m = cost[static_cast<std::size_t>(order[static_cast<std::size_t>(active / 2)])];
        const double wc = cost[static_cast<std::size_t>(worst)];
        Vertex next{};
        for (int c = 0; c < kCoefficients; ++c) {
            const double cc = centroid[static_cast<std::size_t>(c)], wv = w[static_cast<std::size_t>(c)];
            // A new best, or a cost strictly between best and median, takes the mirrored point. A
            // cost above the worst pulls the vertex 5% towards the centroid (1 and 3 give 2.9);
            // one above the median goes 95% of the way to the mirror point (-0.9). What remains,
            // such as a tie with the best or median or a NaN cost, lands on the centroid.
            if (t < b)
                next[static_cast<std::size_t>(c)] = trial[static_cast<std::size_t>(c)];
            else if (t > wc)
                next[static_cast<std::size_t>(c)] = cc + 0.95 * (wv - cc);
            else if (b < t && t < m)
                next[static_cast<std::size_t>(c)] = trial[static_cast<std::size_t>(c)];
            else if (t > m)
                next[static_cast<std::size_t>(c)] = cc + 0.95 * (cc - wv);
            else
                next[static_cast<std::size_t>(c)] = cc;
        }
        w = next;
        cost[static_cast<std::size_t>(worst)] = points.Cost(w);

        // When all y are equal, yRange is 0 and this is infinite or NaN. The 1% test then cannot
        // succeed, and the progress update below is skipped.
        relativeDeviation = std::fabs(b) / yRange;
        // Stops when the best cost is under 1% of the y range, when the count runs out, or when
        // the new vertex costs exactly as much as the best.
        if (relativeDeviation < 0.01 || iteration > 90000 || b == cost[static_cast<std::size_t>(worst)])
            break;
        if (relativeDeviation > 0.0 && std::isfinite(relativeDeviation))
            progress.SetPosition(static_cast<int>(std::min(100.0, 0.01 / relativeDeviation * 100.0)));
    }
    // The vertex ranked first in the last iteration (never the replaced worst one).
    const Vertex& winner = vertex[static_cast<std::size_t>(best)];
    // Signed residuals, unlike the cost: +1 and -1 cancel to 0.
    double deviation = 0.0;
    for (std::size_t i = 0; i < points.x.size(); ++i)
        deviation += points.y[i] - Curve(winner, points.x[i]);
    AppendResult(winner, points, deviation / static_cast<double>(points.x.size()), result);
}
