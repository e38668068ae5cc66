/*
 * Runs the logistic map over a grid of r values and reduces each r's orbit to a handful of
 * numbers, or hands over to the plain orbit when r(min) does not ask for a sweep. VerhulstPass
 * checks the settings, RunSweep iterates the map and follows a shadow orbit beside it, and
 * MeasuresOfOneR condenses the stored points. The pass number and the F/D flag then decide which
 * series become columns. The settings check has to come first, because the loops over r end only
 * with a step that really moves r.
 */
#include "generators/verhulst_sweep.h"

#include <algorithm>
#include <cmath>

#include "generators/discrete_maps.h"
#include "generators/generator_run.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/missing_value.h"
#include "numeric/pumped_step.h"

namespace {

constexpr double kShadowDistance = 1e-7;
// Steps a shadow orbit is followed before a new one is started next to the current x; also the
// number of points in the regression.
constexpr int kRing = 20;
constexpr double kMaxSweepValues = 1000000;

struct SweepSettings {
    double rMin = 0, rMax = 0, rStep = 0;
    std::int32_t window = 20, order = 5, zFlag = 0, fdFlag = 0, digits = 0;
    std::int64_t n = 0, s = 0;
};

// An integer field with a default for the empty text.
bool ReadInteger(const std::string& text, const char* label, std::int32_t fallback, std::int32_t& value,
                 GeneratorOutput& out)
{
    // Only an empty text takes the default. A text without a number reads as 0, which the later
    // checks refuse for the window and the order.
    if (text.empty()) {
        value = fallback;
        return true;
    }
    if (!FieldCount(text, value)) {
        out = Refused(label);
        return false;
    }
    return true;
}

// The chain stops at the first refused field, so out names that one and the fields after it keep
// their defaults. The three r values cannot be refused here; CheckVerhulstSettings judges them.
bool ReadSweep(const ModelFields& f, SweepSettings& set, GeneratorOutput& out)
{
    set.rMin = FieldNumber(f.parameter[3]);
    set.rMax = FieldNumber(f.parameter[4]);
    set.rStep = FieldNumber(f.parameter[5]);
    return ReadInteger(f.parameter[6], "Moving Window", 20, set.window, out) &&
           ReadInteger(f.parameter[7], "Order", 5, set.order, out) &&
           ReadInteger(f.parameter[8], "1=Z-Transformation", 0, set.zFlag, out) &&
           ReadInteger(f.parameter[9], "1=Dranholt", 0, set.fdFlag, out) &&
           ReadInteger(f.parameter[10], "Significant Digits", 0, set.digits, out) &&
           ReadCount(f.number, kNumberLabel, set.n, out) && ReadCount(f.startSavingAt, kStartSavingAtLabel, set.s, out);
}

// Mean of a moving-window series; missing when no window fitted.
double MeanOf(const Series& values)
{
    if (values.empty())
        return kMissingValue;
    return DescriptiveStatisticsKernels::Describe(values, -1, -1, 0, 0.0).meanX;
}

// orbit and rValues get one entry per stored step, the others one per completed r. Depending on
// fdFlag, either gentro1 and gentro2 or f and d stay empty, and Add then makes no column of them.
struct SweepSeries {
    Series orbit, rValues;
    Series lle, sd, permut, gentro0, gentro1, gentro2, f, d;
};

// The measures of one r's orbit; false, with out as it was, when poll
// ended the moving windows.
bool MeasuresOfOneR(const SweepSettings& set, Series& perR, SweepSeries& out, const ProgressPoll& poll)
{
    // Taken before the rounding, so the SD describes the orbit as computed while the entropies see
    // the rounded values.
    const double sd = DescriptiveStatisticsKernels::Describe(perR, -1, -1, 0, 0.0).sdX;
    if (set.digits != 0)
        ColumnTransformKernels::QuantizeDigits(perR, set.digits, 0, 0.0);
    Series moving;
    double entropies[4] = {0, 0, 0, 0};
    if (!EntropyKernels::MovingPermutationEntropy(perR, moving, set.order, set.window, poll))
        return false;
    entropies[0] = MeanOf(moving);
    // Types 0, 1 and 2 fill entropies[1] to entropies[3]; with the F and D measures only type 0 is
    // computed.
    for (int type = 0; type <= (set.fdFlag == 0 ? 2 : 0); ++type) {
        if (!EntropyKernels::MovingSymbolPatternEntropy(perR, moving, set.order, set.window, type, poll))
            return false;
        entropies[type + 1] = MeanOf(moving);
    }
    // Results are pushed only now that no polled call is left. A stop during the entropies
    // therefore cannot leave one column longer than another.
    out.sd.push_back(sd);
    out.permut.push_back(entropies[0]);
    out.gentro0.push_back(entropies[1]);
    if (set.fdFlag == 0) {
        out.gentro1.push_back(entropies[2]);
        out.gentro2.push_back(entropies[3]);
    }
    // The z-transformation comes after the entropies and so concerns F and D alone. Their scale is
    // then the range of the transformed values, otherwise 1.
    double scale = 1;
    if (set.zFlag != 0) {
        ColumnTransformKernels::ZTransform(perR, -1, -1, 0, 0.0, 0);
        const StatRecord z = DescriptiveStatisticsKernels::Describe(perR, -1, -1, 0, 0.0);
        scale = z.maxX - z.minX;
    }
    if (set.fdFlag != 0) {
        moving.clear();
        MovingWindowKernels::FluctuationF(perR, moving, set.window, scale);
        out.f.push_back(MeanOf(moving));
        moving.clear();
        MovingWindowKernels::DistributionD(perR, moving, set.window, scale);
        out.d.push_back(MeanOf(moving));
    }
    return true;
}

// The r values from r(min) on by r(step) while r stays below r(max) (at
// least one).
std::int64_t SweepValues(const SweepSettings& set)
{
    std::int64_t count = 0;
    double r = set.rMin;
    do {
        ++count;
        // Adds up r exactly as RunSweep does, so rounding affects both alike and the announced
        // total matches; a division could be off by one. From 3 to 3.5 by 0.25 it counts 2 values,
        // 3 and 3.25, as r(max) itself is left out.
        r += set.rStep;
    } while (r < set.rMax);
    return count;
}

// Iterates the map for every r and collects the series. x runs on from one r into the next and is
// not set back to 0.6.
SweepSeries RunSweep(const SweepSettings& set, const GeneratorHooks& hooks, GeneratorOutput& out)
{
    SweepSeries series;
    Series perR;
    double x = 0.6, g = 0, rings = 1;
    int p = 0;
    double r = set.rMin;
    // An r(max) not above r(min) is no refusal: the sweep is empty and the pass ends without
    // columns.
    if (!(set.rMax > set.rMin))
        return series;
    const std::int64_t rValues = SweepValues(set);
    // The inner loop counts from 0 to n + s inclusive. With n = 100 and s = 20 that is 121 steps,
    // of which steps 21 to 120 are stored, giving 100 points per r.
    const std::int64_t stepsPerR = std::max<std::int64_t>(set.n + set.s + 1, 0);
    GeneratorRun run(hooks, rValues * stepsPerR);
    std::int64_t step = 0, done = 0;
    Series steps(kRing), logs(kRing);
    for (int k = 0; k < kRing; ++k)
        steps[k] = k;
    do {
        if (!run.ContinuesAt(step))
            break;
        perR.clear();
        double dist[kRing] = {};
        for (std::int64_t j = 0; j <= set.n + set.s && run.Continues(++step); ++j) {
            x = r * x - r * x * x;
            if (j <= set.s)
                continue;
            StoreValue(series.orbit, x);
            StoreValue(series.rValues, r);
            StoreValue(perR, x);
            // At position 0 the shadow g is set just above x; at positions 1 to 19 it takes the
            // same map step as x and the gap is added up, so dist[k] sums the gaps found k steps
            // after a start.
            if (p == 0) {
                dist[0] += kShadowDistance;
                g = x + kShadowDistance;
            } else {
                g = r * g - r * g * g;
                dist[p] += std::fabs(g - x);
            }
            if (++p == kRing) {
                p = 0;
                rings += 1;
            }
        }
        // An r cut short here gets no exponent and no measures, though its points stay in the
        // orbit.
        if (run.Stopped())
            break;
        r += set.rStep;
        // The tiny addend keeps the logarithm finite when a sum is 0: log2(1e-49) is about -162.8.
        // Dividing by rings shifts all the logarithms by the same amount and so hardly touches the
        // slope.
        for (int k = 0; k < kRing; ++k)
            logs[k] = std::log(dist[k] / rings + 1e-49) / std::log(2.0);
        // The moving-window measures of a long orbit take a while: they run
        // while the windows are served and hear Stop, and an r whose
        // measures were cut short is left out whole.
        bool measured = true;
        if (perR.size() < kPumpedStepElements)
            MeasuresOfOneR(set, perR, series, {});
        else
            RunStoppableStep(
                perR.size(), [&](const ProgressPoll& poll) { measured = MeasuresOfOneR(set, perR, series, poll); },
                [&] { return !run.ContinuesAt(step); });
        if (!measured)
            break;
        // Pushed after the measures, so that all the per-r series keep one length. A gap that
        // doubles with every step raises the logarithm by 1 each time, which gives an exponent of
        // 1.
        series.lle.push_back(DescriptiveStatisticsKernels::Regress(steps, logs, -1, -1, 0, 0.0, 0, 0).slope);
        ++done;
    } while (r < set.rMax);
    // Progress ran in map steps, but the result is reported in r values, counting only those with
    // all measures.
    if (run.Stopped()) {
        out.stopped = true;
        out.done = done;
        out.total = rValues;
        out.items = "r values";
    }
    return series;
}

// Moves the values out, so a series can be added once and anything derived from it must be made
// before.
void Add(GeneratorOutput& out, const char* name, Series& values)
{
    if (!values.empty())
        out.columns.push_back({name, std::move(values)});
}

}  // namespace

// False means either no batch or a refused field; the caller tells them apart by the status of
// refusal.
bool VerhulstBatchRequested(const ModelFields& fields, GeneratorOutput& refusal)
{
    std::int32_t batch = 0;
    if (!FieldCount(fields.parameter[11], batch)) {
        refusal = Refused("window batch");
        return false;
    }
    return batch != 0;
}

bool VerhulstSweepMode(const ModelFields& fields)
{
    // The test for an empty text has to come first, since an empty field reads as 0 and would
    // choose the sweep.
    return !fields.parameter[3].empty() && FieldNumber(fields.parameter[3]) >= 0;
}

ModelFields VerhulstBatchFields(const ModelFields& fields, int pass)
{
    ModelFields f = fields;
    // Pass 1 takes 1000 and pass 19 takes 10, so pass 0 must not come here. Window and number are
    // set alike: each r yields just as many points as one window is long.
    f.parameter[6] = f.number = std::to_string(kVerhulstBatchWindows[pass - 1]);
    return f;
}

GeneratorOutput CheckVerhulstSettings(const ModelFields& fields)
{
    GeneratorOutput out;
    if (!VerhulstSweepMode(fields)) {
        std::int64_t n = 0, s = 0;
        ReadCount(fields.number, kNumberLabel, n, out) && ReadCount(fields.startSavingAt, kStartSavingAtLabel, s, out);
        return out;
    }
    SweepSettings set;
    if (!ReadSweep(fields, set, out))
        return out;
    if (set.order < 1 || set.order > 10)
        return Refused("Order");
    if (set.window < 1 || set.window < set.order)
        return Refused("Moving Window");
    // The sums test whether the step still moves r in double precision at both ends: 3 + 1e-17 is
    // 3 again, and the loops over r would never end. Without a range the step is not used, so it
    // is not checked.
    if (set.rMax > set.rMin) {
        // The accumulated r has to reach r(max), and in a sensible number of steps.
        if (!(set.rStep > 0) || set.rMin + set.rStep == set.rMin || set.rMax + set.rStep == set.rMax ||
            (set.rMax - set.rMin) / set.rStep > kMaxSweepValues)
            return Refused("r(step)");
    }
    return out;
}

GeneratorOutput VerhulstPass(const ModelFields& fields, const GeneratorHooks& hooks, int pass)
{
    GeneratorOutput out = CheckVerhulstSettings(fields);
    if (out.status != GeneratorStatus::Done)
        return out;
    if (!VerhulstSweepMode(fields))
        return VerhulstOrbit(fields, hooks);
    SweepSettings set;
    ReadSweep(fields, set, out);
    SweepSeries s = RunSweep(set, hooks, out);
    // Copied before Add moves the exponents away; the replacement works on the copy, so
    // verhulst_LLE keeps the values as computed.
    Series clipped = s.lle;
    SeriesElementKernels::ReplaceIf(clipped, 1, 0.0, 0.0);
    // Only a single run shows the orbit and the raw exponents. Of the batch, pass 1 alone adds
    // PLLE, and passes 2 to 19 add just the measures below.
    if (pass == 0) {
        Add(out, "verhulst_x", s.orbit);
        Add(out, "verhulst_r", s.rValues);
        Add(out, "verhulst_LLE", s.lle);
        Add(out, "PLLE", clipped);
        Add(out, "verhulst_SD", s.sd);
    } else if (pass == 1) {
        Add(out, "PLLE", clipped);
    }
    if (set.fdFlag != 0) {
        Add(out, "F", s.f);
        Add(out, "D", s.d);
    }
    Add(out, "Permut", s.permut);
    Add(out, "GEntro 0", s.gentro0);
    if (set.fdFlag == 0) {
        Add(out, "GEntro 1", s.gentro1);
        Add(out, "GEntro 2", s.gentro2);
    }
    return out;
}
