#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "app/TKq7App.h"
#include "app/TKq7Window.h"
#include "app/TSDIDecFrame.h"
#include "headless_benchmark_main.h"
#include "platform/test_harness.h"
#include "scaling/reliability/Reliability.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/column_store.h"

// The complete item analysis of 40 items over 10,000 rows as the dialog's
// Start runs it; held against psych::alpha on data of the same size.
namespace {

void BM_ItemAnalysis40Items10000Rows(benchmark::State& state)
{
    auto app = std::make_unique<TKq7App>("-");
    app->InitInstance();
    auto* main = dynamic_cast<TKq7Window*>(app->Frame()->GetClientWindow());
    ColumnStore& store = main->Sheet()->Store();
    std::uint32_t s = 777;
    auto uniform = [&s] {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) * (1.0 / 16777216.0);
    };
    constexpr int kItems = 40, kRows = 10000;
    for (int r = 0; r < kRows; ++r) {
        const double latent = uniform() * 4 - 2;
        for (int c = 0; c < kItems; ++c)
            store.SetCell(r, c, std::round(std::fmin(5, std::fmax(1, 3 + latent + uniform() * 2 - 1))));
    }
    auto* dialog = new Reliability(main->Sheet(), main);
    dialog->Create();
    dialog->CmSelectAllItems();
    // Correlated items raise no suggestion; an asker answers any question.
    platform::harness::ScriptedAsker asker;
    for (auto _ : state)
        benchmark::DoNotOptimize(dialog->ItemAnalysis(0, 1));
    dialog->Destroy();
    app.reset();
}
BENCHMARK(BM_ItemAnalysis40Items10000Rows)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunHeadlessBenchmarks(argc, argv);
}
