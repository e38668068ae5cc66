/*
 * Iterates five maps from a start point, each in its own function but along the same path: read
 * the parameters, N and s, reserve the series, create the GeneratorRun, loop, then build the
 * columns. The loop stores newly computed values once i is greater than s, so the start point
 * itself is never stored. Columns replaces the whole output, so flags and the note of a Stop have
 * to be set after it.
 */
#include "generators/discrete_maps.h"

#include <cmath>

#include "generators/generator_run.h"

namespace {

// Signs are not checked here; when N + s is negative the loops make no pass and no column results.
bool ReadNumberAndStart(const ModelFields& fields, std::int64_t& n, std::int64_t& s, GeneratorOutput& out)
{
    return ReadCount(fields.number, kNumberLabel, n, out) && ReadCount(fields.startSavingAt, kStartSavingAtLabel, s, out);
}

// The cat map and the SNA test the NaN case of both values first.
bool BothFinite(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return false;
    return std::isfinite(a) && std::isfinite(b);
}

GeneratorOutput NotFinite()
{
    GeneratorOutput out;
    out.status = GeneratorStatus::NotFinite;
    return out;
}

// The named series that hold values, moved into the output.
GeneratorOutput Columns(std::initializer_list<std::pair<const char*, Series*>> columns)
{
    // The elements of an initializer list are const, so it holds pointers, through which the
    // series can still be moved.
    GeneratorOutput out;
    for (const auto& [name, values] : columns)
        if (!values->empty())
            out.columns.push_back({name, std::move(*values)});
    return out;
}

}  // namespace

GeneratorOutput HenonMap(const ModelFields& fields, const GeneratorHooks& hooks)
{
    const double x0 = FieldNumber(fields.parameter[1]), y0 = FieldNumber(fields.parameter[2]);
    const double a = FieldNumber(fields.parameter[3]), b = FieldNumber(fields.parameter[4]);
    GeneratorOutput out;
    std::int64_t n = 0, s = 0;
    if (!ReadNumberAndStart(fields, n, s, out))
        return out;
    Series xs, ys;
    ReserveFor(xs, n + 1);
    ReserveFor(ys, n + 1);
    double x = x0, y = y0;
    GeneratorRun run(hooks, n + s + 1);
    for (std::int64_t i = 0; i <= n + s && run.Continues(i); ++i) {
        // Both new values need the old x, so they wait in xn and yn until the end of the pass.
        // From x 0.6, y 0.2, a 1.4 and b 0.3 come 0.696 and 0.18.
        const double xn = y + 1 - a * x * x;
        const double yn = b * x;
        if (i > s) {
            StoreValue(xs, xn);
            StoreValue(ys, yn);
            if (WorkSeriesFull(xs))
                break;
        }
        x = xn;
        y = yn;
    }
    out = Columns({{"henon-x", &xs}, {"henon-y", &ys}});
    out.namesThroughAddColumn = true;
    run.Note(out);
    return out;
}

GeneratorOutput ArnoldCatMap(const ModelFields& fields, const GeneratorHooks& hooks)
{
    const double sigma = FieldNumber(fields.parameter[1]);
    GeneratorOutput out;
    std::int64_t n = 0, s = 0;
    if (!ReadNumberAndStart(fields, n, s, out))
        return out;
    Series xs, ys;
    ReserveFor(xs, n);
    ReserveFor(ys, n);
    double x = 0.1, y = 0.2;
    GeneratorRun run(hooks, n + s);
    for (std::int64_t i = 0; i < n + s && run.Continues(i); ++i) {
        const double u = x + y + sigma * std::cos(kTwoPi * y);
        // fmod keeps the sign of u and fabs then mirrors it: u = -0.3 gives 0.3, not 0.7 as a
        // remainder taken with floor would.
        const double xn = std::fabs(std::fmod(u, 1));
        const double yn = std::fabs(std::fmod(2 * y + u, 1));
        if (i > s) {
            // Only values about to be stored are tested. A NaN from the transient feeds into each
            // later u, so it still shows at the first stored step.
            if (!BothFinite(xn, yn))
                return NotFinite();
            StoreValue(xs, xn);
            StoreValue(ys, yn);
            if (WorkSeriesFull(xs))
                break;
        }
        x = xn;
        y = yn;
    }
    out = Columns({{"arnold_x", &xs}, {"arnold_y", &ys}});
    run.Note(out);
    return out;
}

GeneratorOutput CircleMap(const ModelFields& fields, const GeneratorHooks& hooks)
{
    const double omega = FieldNumber(fields.parameter[1]), k = FieldNumber(fields.parameter[2]);
    GeneratorOutput out;
    std::int64_t n = 0, s = 0;
    if (!ReadNumberAndStart(fields, n, s, out))
        return out;
    const double kk = k * 0.5 * kPi;
    Series xs;
    ReserveFor(xs, n);
    double theta = 0.5;
    GeneratorRun run(hooks, n + s);
    for (std::int64_t i = 0; i < n + s && run.Continues(i); ++i) {
        // With omega 0.7 the first pass has sin(pi), practically 0, and goes from 0.5 to 1.2 and
        // so to 0.2.
        theta = std::fmod(std::fabs(theta + omega - kk * std::sin(kTwoPi * theta)), 1);
        if (i > s) {
            StoreValue(xs, theta);
            if (WorkSeriesFull(xs))
                break;
        }
    }
    out = Columns({{"circle_x", &xs}});
    run.Note(out);
    return out;
}

GeneratorOutput StrangeNonchaoticAttractor(const ModelFields& fields, const GeneratorHooks& hooks)
{
    const double w = FieldNumber(fields.parameter[1]), lambda = FieldNumber(fields.parameter[2]);
    GeneratorOutput out;
    std::int64_t n = 0, s = 0;
    if (!ReadNumberAndStart(fields, n, s, out))
        return out;
    Series xs, thetas;
    ReserveFor(xs, n);
    ReserveFor(thetas, n);
    double x = 0.5, theta = 0.5;
    GeneratorRun run(hooks, n + s);
    for (std::int64_t i = 0; i < n + s && run.Continues(i); ++i) {
        // Uses theta before its update. cos and tanh lie within -1 and 1, so |x| stays within 2
        // |lambda|; theta moves on without regard to x.
        const double xn = std::cos(kTwoPi * theta) * std::tanh(x) * 2 * lambda;
        const double tn = std::fabs(std::fmod(theta + w, 1));
        if (i > s) {
            if (!BothFinite(xn, tn))
                return NotFinite();
            StoreValue(xs, xn);
            StoreValue(thetas, tn);
            if (WorkSeriesFull(xs))
                break;
        }
        x = xn;
        theta = tn;
    }
    out = Columns({{"sna_x", &xs}, {"sna_y", &thetas}});
    run.Note(out);
    return out;
}

GeneratorOutput VerhulstOrbit(const ModelFields& fields, const GeneratorHooks& hooks)
{
    double x = FieldNumber(fields.parameter[1]);
    const double r = FieldNumber(fields.parameter[2]);
    GeneratorOutput out;
    std::int64_t n = 0, s = 0;
    if (!ReadNumberAndStart(fields, n, s, out))
        return out;
    Series xs;
    ReserveFor(xs, n + 1);
    GeneratorRun run(hooks, n + s + 1);
    for (std::int64_t i = 0; i <= n + s && run.Continues(i); ++i) {
        // x is start value and state in one. From 0.6 with r 3.99 the first pass gives 2.394 -
        // 1.4364 = 0.9576. Rewriting this as r x (1 - x) changes the rounding, and at such an r
        // small differences grow quickly.
        x = r * x - r * x * x;
        if (i > s) {
            StoreValue(xs, x);
            if (WorkSeriesFull(xs))
                break;
        }
    }
    out = Columns({{"verhulst_x", &xs}});
    run.Note(out);
    return out;
}
