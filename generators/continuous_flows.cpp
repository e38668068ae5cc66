/*
 * Integrates two three-variable flows step by step and samples sine waves over time. For a flow,
 * the settings are read first, then a FlowRecorder drives one of the three step functions and
 * keeps the chosen points, and FlowOutput turns the stored series into columns. A step function
 * knows nothing of the equations: it calls a functor that returns the derivatives at a point.
 * Refusals have to come before the GeneratorRun is created, since its constructor already calls
 * the start hook.
 */
#include "generators/continuous_flows.h"

#include <algorithm>
#include <cmath>

#include "generators/generator_run.h"

namespace {

// Lies about 8e-10 above 2 pi and differs from kTwoPi of the discrete maps; exchanging the two
// shifts the phase, more so at late times.
constexpr double kSineTwoPi = 6.283185308;
constexpr double kMaxSweepValues = 1000000;

struct State {
    double x, y, z;
};

struct Lorenz {
    double r, sigma, b;
    State operator()(const State& q) const
    {
        return {sigma * q.y - sigma * q.x, r * q.x - q.z * q.x - q.y, q.y * q.x - b * q.z};
    }
};

struct RoesslerField {
    double a, b, c;
    State operator()(const State& q) const { return {-1 * q.y - q.z, a * q.y + q.x, b - c * q.z + q.z * q.x}; }
};

template <class F>
State EulerStep(const F& f, const State& q, double dt)
{
    const State d = f(q);
    return {q.x + d.x * dt, q.y + d.y * dt, q.z + d.z * dt};
}

// Takes a full Euler step to p, evaluates the slope there as well and moves q by the mean of both
// increments; the second slope thus belongs to the end of the step, not to its middle.
template <class F>
State MidpointStep(const F& f, const State& q, double dt)
{
    const State d = f(q);
    const double kx = d.x * dt, ky = d.y * dt, kz = d.z * dt;
    const State p{kx + q.x, ky + q.y, kz + q.z};
    const State e = f(p);
    return {q.x + (e.x * dt + kx) * 0.5, q.y + (e.y * dt + ky) * 0.5, q.z + (e.z * dt + kz) * 0.5};
}

// The k values are increments, already multiplied by dt, so their weighted mean is added to q
// without a further dt. Each stage starts from q, not from the point of the stage before.
template <class F>
State RungeKuttaStep(const F& f, const State& q, double dt)
{
    const State f1 = f(q);
    const State k1{dt * f1.x, dt * f1.y, dt * f1.z};
    const State f2 = f(State{q.x + k1.x * 0.5, q.y + k1.y * 0.5, q.z + k1.z * 0.5});
    const State k2{dt * f2.x, dt * f2.y, dt * f2.z};
    const State f3 = f(State{q.x + k2.x * 0.5, q.y + k2.y * 0.5, q.z + k2.z * 0.5});
    const State k3{dt * f3.x, dt * f3.y, dt * f3.z};
    const State f4 = f(State{q.x + k3.x, q.y + k3.y, q.z + k3.z});
    const State k4{dt * f4.x, dt * f4.y, dt * f4.z};
    return {q.x + (2 * k2.x + k1.x + 2 * k3.x + k4.x) / 6, q.y + (2 * k2.y + k1.y + 2 * k3.y + k4.y) / 6,
            q.z + (2 * k2.z + k1.z + 2 * k3.z + k4.z) / 6};
}

bool Finite(const State& q)
{
    if (std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z))
        return false;
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

struct FlowSettings {
    std::int64_t n = 0, s = 0, k = 0;
    double dt = 0;
};

// Stops at the first field that fails, whose label is then in out. A save every of 0 or below
// passes but stores nothing, because the counter is at least 1 when compared with it.
bool ReadFlowSettings(const ModelFields& fields, FlowSettings& set, GeneratorOutput& out)
{
    if (!ReadCount(fields.number, kNumberLabel, set.n, out) ||
        !ReadCount(fields.startSavingAt, kStartSavingAtLabel, set.s, out) ||
        !ReadCount(fields.saveEvery, kSaveEveryLabel, set.k, out))
        return false;
    if (set.s < 0) {
        out = Refused(kStartSavingAtLabel);
        return false;
    }
    set.dt = FieldNumber(fields.resolution);
    return true;
}

// The stored series of one flow run and its step counter.
struct FlowRecorder {
    explicit FlowRecorder(GeneratorRun& run) : run(run) {}

    GeneratorRun& run;
    Series r, x, y, z;
    // Not reset between the r values of a sweep. With k = 5 and 12 steps per r value, the first
    // run leaves it at 2, so the second stores at j = 2 first if s allows.
    std::int64_t counter = 0;
    std::int64_t steps = 0;  // over the whole run, for the progress
    bool stopped = false;  // a value was not finite

    // Runs steps j = 0 .. n + s - 1 of one r value; false when it stopped
    // (at a value that was not finite, or at Stop).
    template <class Step>
    bool Run(const FlowSettings& set, State& q, Step step, bool withR, double rValue)
    {
        for (std::int64_t j = 0; j < set.n + set.s; ++j) {
            if (!run.Continues(steps++))
                return false;
            // q belongs to the caller, so in a sweep the next r value goes on from the point the
            // last one reached.
            q = step(q);
            // With N 10000, s 5000 and k 5 the counter matches at j = 4, 9, 14 and so on; the
            // first point stored is j = 5004, the last j = 14999, 2000 in all.
            if (++counter == set.k) {
                if (j >= set.s) {
                    if (!Finite(q)) {
                        stopped = true;
                        return false;
                    }
                    if (withR)
                        StoreValue(r, rValue);
                    StoreValue(x, q.x);
                    StoreValue(y, q.y);
                    StoreValue(z, q.z);
                }
                counter = 0;
            }
            // A full series counts as an ordinary end and gives true, so a sweep has to test for
            // it itself. x stands for y and z too, as they grow together.
            if (WorkSeriesFull(x))
                return true;
        }
        return true;
    }
};

// Moves the series out of rec, so it serves once per run. A Stop is noted before the test for
// empty series and is therefore reported even when nothing was stored yet.
GeneratorOutput FlowOutput(FlowRecorder& rec, const char* prefix, bool withR)
{
    GeneratorOutput out;
    if (rec.stopped) {
        out.status = GeneratorStatus::NotFinite;
        return out;
    }
    rec.run.Note(out);
    const std::string p(prefix);
    if (rec.x.empty())
        return out;
    if (withR)
        out.columns.push_back({p + "_r", std::move(rec.r)});
    out.columns.push_back({p + "_x", std::move(rec.x)});
    out.columns.push_back({p + "_y", std::move(rec.y)});
    out.columns.push_back({p + "_z", std::move(rec.z)});
    return out;
}

Lorenz ReadLorenz(const ModelFields& fields)
{
    return {FieldNumber(fields.parameter[1]), FieldNumber(fields.parameter[2]), FieldNumber(fields.parameter[3])};
}

template <class Method>
GeneratorOutput OneLorenzRun(const ModelFields& fields, const GeneratorHooks& hooks, Method method)
{
    GeneratorOutput out;
    FlowSettings set;
    if (!ReadFlowSettings(fields, set, out))
        return out;
    const Lorenz f = ReadLorenz(fields);
    GeneratorRun run(hooks, set.n + set.s);
    FlowRecorder rec(run);
    State q{0.2, 0.2, 0.2};
    rec.Run(set, q, [&](const State& p) { return method(f, p, set.dt); }, false, 0);
    return FlowOutput(rec, "lorenz", false);
}

}  // namespace

GeneratorOutput LorenzEuler(const ModelFields& fields, const GeneratorHooks& hooks)
{
    return OneLorenzRun(fields, hooks, [](const Lorenz& f, const State& q, double dt) { return EulerStep(f, q, dt); });
}

GeneratorOutput LorenzMidpoint(const ModelFields& fields, const GeneratorHooks& hooks)
{
    return OneLorenzRun(fields, hooks, [](const Lorenz& f, const State& q, double dt) { return MidpointStep(f, q, dt); });
}

GeneratorOutput LorenzRungeKutta(const ModelFields& fields, const GeneratorHooks& hooks)
{
    GeneratorOutput out;
    FlowSettings set;
    if (!ReadFlowSettings(fields, set, out))
        return out;
    Lorenz f = ReadLorenz(fields);
    const double rMin = FieldNumber(fields.parameter[4]), rMax = FieldNumber(fields.parameter[5]);
    const double rStep = FieldNumber(fields.parameter[6]);
    const bool sweep = rMin != rMax;
    // With r(min) above r(max) no check is needed, as the loop below then makes no pass. The step
    // test is negated so that NaN is refused too.
    if (sweep && rMin < rMax) {
        // r falls from r(max) by r(step): a step that is not positive, too
        // small to change r at either end, or too fine never ends in time.
        if (!(rStep > 0) || rMax - rStep == rMax || rMin - rStep == rMin || (rMax - rMin) / rStep > kMaxSweepValues)
            return Refused("r(step)");
    }
    // The r values of a sweep, for the progress of the whole run.
    const double rCount = sweep && rMin < rMax ? std::floor((rMax - rMin) / rStep) + 1 : 1;
    // For r from 30 down to 28 by 0.5 rCount is 5, so with 15000 steps each the total is 75000. It
    // serves the progress only; the loop goes by its running r.
    GeneratorRun run(hooks, static_cast<std::int64_t>(rCount) * std::max<std::int64_t>(set.n + set.s, 0));
    FlowRecorder rec(run);
    State q{0.2, 0.2, 0.2};
    // f is captured by reference, so the r that the sweep writes into f takes effect in the next
    // step.
    auto step = [&](const State& p) { return RungeKuttaStep(f, p, set.dt); };
    if (sweep) {
        for (double r = rMax; r >= rMin; r -= rStep) {
            f.r = r;
            if (!rec.Run(set, q, step, true, r))
                break;
            if (WorkSeriesFull(rec.x))
                break;
        }
    } else if (f.r >= rMin) {
        rec.Run(set, q, step, false, 0);
    }
    out = FlowOutput(rec, "lorenz", sweep);
    // Set after FlowOutput, whose result replaces the whole of out.
    out.namesThroughAddColumn = true;
    return out;
}

GeneratorOutput Roessler(const ModelFields& fields, const GeneratorHooks& hooks)
{
    GeneratorOutput out;
    FlowSettings set;
    if (!ReadFlowSettings(fields, set, out))
        return out;
    const RoesslerField f{FieldNumber(fields.parameter[1]), FieldNumber(fields.parameter[2]),
                          FieldNumber(fields.parameter[3])};
    GeneratorRun run(hooks, set.n + set.s);
    FlowRecorder rec(run);
    State q{3.3, 0, 0};
    rec.Run(set, q, [&](const State& p) { return MidpointStep(f, p, set.dt); }, false, 0);
    return FlowOutput(rec, "roessler", false);
}

namespace {

struct SineSettings {
    std::int64_t n = 0, s = 0;
    double dt = 0;
};

bool ReadSineSettings(const ModelFields& fields, SineSettings& set, GeneratorOutput& out)
{
    if (!ReadCount(fields.number, kNumberLabel, set.n, out) ||
        !ReadCount(fields.startSavingAt, kStartSavingAtLabel, set.s, out))
        return false;
    set.dt = FieldNumber(fields.resolution);
    if (!(set.dt > 0)) {
        out = Refused(kResolutionLabel);
        return false;
    }
    return true;
}

}  // namespace

GeneratorOutput SineWave(const ModelFields& fields, const GeneratorHooks& hooks)
{
    GeneratorOutput out;
    const double frequency = FieldNumber(fields.parameter[1]), amplitude = FieldNumber(fields.parameter[2]);
    if (frequency == 0)
        return Refused("Frequency");
    SineSettings set;
    if (!ReadSineSettings(fields, set, out))
        return out;
    const double total = set.n * set.dt;
    const double w = (1 / frequency) * kSineTwoPi;
    Series u;
    std::int64_t i = 0;
    GeneratorRun run(hooks, set.n);
    // t is a running sum, so rounding can add a point: with N 10 and dt 0.1, ten additions give
    // just under 1, still below total, and 11 points are computed. The s skipped points count
    // towards N.
    for (double t = 0; t < total && run.Continues(i); t += set.dt) {
        ++i;
        const double value = std::sin(w * t) * amplitude;
        if (i > set.s) {
            StoreValue(u, value);
            if (WorkSeriesFull(u))
                break;
        }
    }
    if (!u.empty())
        out.columns.push_back({"sinus", std::move(u)});
    run.Note(out);
    return out;
}

GeneratorOutput AdditiveSineWaves(const ModelFields& fields, const GeneratorHooks& hooks)
{
    GeneratorOutput out;
    const double f1 = FieldNumber(fields.parameter[1]), a1 = FieldNumber(fields.parameter[2]);
    const double f2 = FieldNumber(fields.parameter[3]), a2 = FieldNumber(fields.parameter[4]);
    if (f1 == 0)
        return Refused("Frequency 1");
    if (f2 == 0)
        return Refused("Frequency 2");
    SineSettings set;
    if (!ReadSineSettings(fields, set, out))
        return out;
    const double total = set.n * set.dt;
    const double w1 = (1 / f1) * kSineTwoPi, w2 = (1 / f2) * kSineTwoPi;
    // The first stored point is i = s + 1, at t of about s * dt. Subtracting that puts only the
    // second wave near phase 0 there; with s 500, dt 0.01 and a first field of 6, the first wave
    // is already 5/6 through its cycle.
    const double shift = set.s * set.dt;
    Series u1, u2, sum;
    std::int64_t i = 0;
    GeneratorRun run(hooks, set.n);
    for (double t = 0; t < total && run.Continues(i); t += set.dt) {
        const double v1 = std::sin(w1 * t) * a1;
        ++i;
        if (i > set.s) {
            const double v2 = std::sin((t - shift) * w2) * a2;
            StoreValue(u1, v1);
            StoreValue(u2, v2);
            StoreValue(sum, v1 + v2);
            if (WorkSeriesFull(u1))
                break;
        }
    }
    if (!u1.empty()) {
        out.columns.push_back({"sinus_1", std::move(u1)});
        out.columns.push_back({"sinus_2", std::move(u2)});
        out.columns.push_back({"sin_sum", std::move(sum)});
    }
    run.Note(out);
    return out;
}
