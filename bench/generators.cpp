/*
 * Times whole runs of three model generators, each set up by a ModelFields of text settings and
 * returning a GeneratorOutput. The fields are filled once before the loop and each iteration calls
 * the generator afresh, so building the output counts in the time. The Henon map runs twice with
 * the same fields, with and without a pump hook, so the two results differ by the cost of letting
 * messages through.
 */
#include <benchmark/benchmark.h>

#include "generators/continuous_flows.h"
#include "generators/discrete_maps.h"
#include "generators/verhulst_sweep.h"
#include "numeric/message_pump.h"
#include "platform/application_host.h"

// The model generators at sheet size: the Henon map with 1,000,000 stored
// values as the dialog runs it (messages let through every few thousand
// steps), the Lorenz system by Runge-Kutta over 1,000,000 steps, and the
// Verhulst sweep of 51 r values with its entropy measures.
namespace {

// The arguments are static so that they outlive this call, and argv ends in a null pointer as
// main's does.
void EnsureApp()
{
    static int argc = 1;
    static char name[] = "bench_generators";
    static char* argv[] = {name, nullptr};
    platform::EnsureApplication(argc, argv, true);
}

}  // namespace

static void BM_HenonMillionValues(benchmark::State& state)
{
    EnsureApp();
    ModelFields f;
    f.parameter = {"", "0.6", "0.2", "1.4", "0.3"};
    f.number = "1000000";
    f.startSavingAt = "500";
    GeneratorHooks hooks;
    hooks.pump = [] { PumpMessages(); };
    for (auto _ : state) {
        GeneratorOutput out = HenonMap(f, hooks);
        benchmark::DoNotOptimize(out.columns[0].values.data());
    }
}
BENCHMARK(BM_HenonMillionValues)->Unit(benchmark::kMillisecond);

static void BM_LorenzRungeKuttaMillionSteps(benchmark::State& state)
{
    ModelFields f;
    f.parameter = {"", "29", "10", "2.6666667"};
    f.number = "1000000";
    f.startSavingAt = "0";
    f.saveEvery = "5";
    f.resolution = "0.005";
    for (auto _ : state) {
        GeneratorOutput out = LorenzRungeKutta(f);
        benchmark::DoNotOptimize(out.columns[0].values.data());
    }
}
BENCHMARK(BM_LorenzRungeKuttaMillionSteps)->Unit(benchmark::kMillisecond);

static void BM_VerhulstSweep51(benchmark::State& state)
{
    ModelFields f;
    // From 3.5 to 4 in steps of 0.01 makes 0.5 / 0.01 + 1 = 51 values of r.
    f.parameter[3] = "3.5";
    f.parameter[4] = "4";
    f.parameter[5] = "0.01";
    f.number = "1000";
    f.startSavingAt = "500";
    for (auto _ : state) {
        GeneratorOutput out = VerhulstPass(f, {}, 0);
        benchmark::DoNotOptimize(out.columns[0].values.data());
    }
}
BENCHMARK(BM_VerhulstSweep51)->Unit(benchmark::kMillisecond);

static void BM_HenonNoPump(benchmark::State& state)
{
    ModelFields f;
    f.parameter = {"", "0.6", "0.2", "1.4", "0.3"};
    f.number = "1000000";
    f.startSavingAt = "500";
    for (auto _ : state) {
        GeneratorOutput out = HenonMap(f, {});
        benchmark::DoNotOptimize(out.columns[0].values.data());
    }
}
BENCHMARK(BM_HenonNoPump)->Unit(benchmark::kMillisecond);
