// The neighbourhood divergence method of the largest Lyapunov exponent.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "dimension/d2_text.h"
#include "dimension/lyapunov_estimators.h"
#include "numeric/TOutput.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "platform/static_control.h"

namespace {

// Must remain a power of two, because indices are wrapped with the mask kHashSide - 1.
constexpr int kHashSide = 128;
constexpr int kMostSizes = 30;

// Cell index of a value: the quotient by the size, truncated, low seven bits.
int Cell(double v, double epsilon)
{
    const double q = v / epsilon;
    // The negated test also catches infinities and values that are not numbers, which cannot be
    // converted to an integer.
    if (!(std::fabs(q) < 9.0e18))
        return 0;
    // With epsilon 0.1, the value 13.05 gives 130 and wraps to 2, while -0.25 gives -2 and wraps
    // to 126.
    return static_cast<int>(static_cast<long long>(q) & (kHashSide - 1));
}

}  // namespace

// For each size, hashes the vectors by their first two components, gathers the neighbours of each
// reference, and averages over the references the logarithm of their root mean square distance
// after t steps. Each curve gets its own fit, and the slopes are averaged.
double LleNeighbourhoodDivergence(Series& series, const NeighbourhoodSettings& s, double& correlation,
                                  TOutput* output, bool progress, platform::Static* statusLine)
{
    gStopRequested = 0;
    std::unique_ptr<KernelProgress> dialog;
    if (progress)
        dialog = std::make_unique<KernelProgress>(nullptr, "Focus Points", KernelProgress::Buttons::kStop);
    TOutput* report = progress ? output : nullptr;
    if (report)
        SendCtrlEnd(*report);
    const int sizes = std::min(s.sizes, kMostSizes);
    if (s.minimumSeparation == s.maximumSeparation)
        return kLleEqualSizes;
    // A neighbourhood of size 0 or less holds nothing.
    if (!(s.minimumSeparation > 0) || s.dimension < 1 || s.delay < 1 || s.evolution < 1 || s.spacing < 1)
        return kLleStopped;
    const Series x = series;
    const int n = static_cast<int>(x.size());
    // A maximum below the minimum means a single size, the minimum.
    const bool single = s.maximumSeparation <= s.minimumSeparation;
    const int m = s.dimension, tau = s.delay, steps = s.evolution, E = s.spacing, W = s.theilerWindow;
    if ((m - 1) * tau + steps >= n) {
        if (report)
            report->AppendText("Too few points to handle these parameters.\r\n");
        return kLleStopped;
    }
    // References keep `steps` positions free behind them. With a spacing above 1 the pairs move
    // farther than that, so the following loop checks the end of the series itself.
    const int h = n - steps - (m - 1) * tau;
    const int count = single ? 1 : sizes;
    // The sizes grow geometrically: from 0.1 to 0.4 in three sizes the ratio is 2, giving 0.1, 0.2
    // and 0.4.
    const double ratio = count <= 1 ? 1.0 : std::pow(s.maximumSeparation / s.minimumSeparation, 1.0 / (count - 1));
    // With dimension 1, p + tau may lie past the end of the series; the second component then
    // reads as 0.
    auto at = [&](int i) { return i < n ? x[i] : 0.0; };

    std::vector<int> head(kHashSide * kHashSide), next(static_cast<std::size_t>(h));
    std::vector<int> neighbours;
    std::vector<double> countAt(steps + 1), sumAt(steps + 1), stepsAt(steps + 1), lyapAt(steps + 1);
    std::vector<Series> curves;
    double slopeSum = 0;
    int fitted = 0;
    for (int l = 0; l < count; ++l) {
        PumpMessages();
        if (StopRequested())
            return kLleStopped;
        const double epsilon = s.minimumSeparation * std::pow(ratio, l);
        const double limit = epsilon * epsilon;
        std::fill(stepsAt.begin(), stepsAt.end(), 0.0);
        std::fill(lyapAt.begin(), lyapAt.end(), 0.0);
        // Cells are measured in epsilon, so the lists have to be rebuilt for every size.
        std::fill(head.begin(), head.end(), -1);
        for (int p = 0; p < h; p += E) {
            const int cell = Cell(at(p), epsilon) * kHashSide + Cell(at(p + tau), epsilon);
            next[p] = head[cell];
            head[cell] = p;
        }
        // With h = 1000 and a spacing of 1 this is 41, which makes 25 updates.
        const int every = h / 25 + 1;
        for (int a = 0; a < h; a += E) {
            PumpMessages();
            if (StopRequested())
                return kLleStopped;
            if (dialog && (a / E) % every == 0) {
                dialog->SetText(Printf("Focus Points for: %i: epsilon= %.5f", l + 1, epsilon));
                dialog->SetPosition(static_cast<int>((a + 1.0) / h * 100));
            }
            // Neighbours in the nine cells around a's cell, within epsilon
            // over all m components.
            neighbours.clear();
            const int row = Cell(at(a), epsilon), column = Cell(at(a + tau), epsilon);
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    // Two values within epsilon of each other differ by at most one cell, so nine
                    // cells suffice. The mask wraps row -1 to 127. Values 128 cells apart share a
                    // list, and the distance test below tells them apart.
                    const int cell = ((row + dr) & (kHashSide - 1)) * kHashSide + ((column + dc) & (kHashSide - 1));
                    for (int p = head[cell]; p >= 0; p = next[p]) {
                        // Positions within W of a are too close in time; W = 0 still excludes a
                        // itself. Dimension 1 gets no neighbours, so such a run ends as
                        // kLleStopped.
                        if (!(p < a - W || p > a + W) || m < 2)
                            continue;
                        double q = (x[a] - x[p]) * (x[a] - x[p]);
                        if (q > limit)
                            continue;
                        int level = 0;
                        for (int c = 1; c < m; ++c) {
                            const double d = x[a + c * tau] - x[p + c * tau];
                            q += d * d;
                            if (q > limit)
                                break;
                            level = c;
                        }
                        // level reaches m - 1 only if no component pushed the squared sum over the
                        // limit.
                        if (level == m - 1)
                            neighbours.push_back(p);
                    }
                }
            if (neighbours.empty())
                continue;
            std::fill(countAt.begin(), countAt.end(), 0.0);
            std::fill(sumAt.begin(), sumAt.end(), 0.0);
            for (int p : neighbours)
                for (int t = 0; t <= steps; ++t) {
                    const int u = a + t * E, v = p + t * E;
                    if (u + (m - 1) * tau >= n || v + (m - 1) * tau >= n)
                        continue;
                    double q = 0;
                    for (int c = 0; c < m; ++c) {
                        const double d = x[u + c * tau] - x[v + c * tau];
                        q += d * d;
                    }
                    // Coinciding vectors are not counted, so the mean below stays positive and its
                    // logarithm finite.
                    if (q > 0) {
                        countAt[t] += 1;
                        sumAt[t] += q;
                    }
                }
            for (int t = 0; t <= steps; ++t)
                if (countAt[t] > 0) {
                    stepsAt[t] += 1;
                    // Half the logarithm of the mean square is the logarithm of the root mean
                    // square: squares of 0.04 and 0.16 average 0.10 and give -1.151. Each
                    // reference weighs the same, however many neighbours it has.
                    lyapAt[t] += 0.5 * std::log(sumAt[t] / countAt[t]);
                }
        }
        if (statusLine)
            statusLine->SetText(Printf("%i: epsilon= %.5f", l + 1, epsilon));
        Series curve;
        // The value at t = steps is not taken into the curve, and neither are steps that no
        // reference reached.
        for (int t = 0; t < steps; ++t)
            if (stepsAt[t] > 0 && lyapAt[t] / stepsAt[t] != 0)
                curve.push_back(lyapAt[t] / stepsAt[t]);
        if (!curve.empty()) {
            // A negative maximumScaling means that no stretch was given, and the given minimum is
            // then ignored as well.
            int first = s.maximumScaling < 0 ? 0 : s.minimumScaling;
            int last = s.maximumScaling < 0 ? -1 : s.maximumScaling;
            DivergenceFitOptions options = s.fit;
            options.shortSections = true;
            options.report = false;
            // correlation is handed to each fit in turn and, unlike the slopes, is not averaged.
            slopeSum += DivergenceSlope(curve, nullptr, correlation, first, last, options);
            ++fitted;
        }
        curves.push_back(curve);
    }
    // The curve shown is the third size's, or the last one's when fewer ran.
    if (curves.empty())
        series.clear();
    else
        series = curves.size() >= 3 ? curves[2] : curves.back();
    if (fitted == 0)
        return kLleStopped;
    // Divides by the sizes that produced a curve, so sizes without neighbours do not pull the mean
    // towards 0.
    const double mean = slopeSum / fitted;
    if (report)
        report->AppendStyled(Printf("<br>LLE(e) = %f (Mean from %i calculations)<br>", mean, sizes), kReportResult);
    return mean;
}
