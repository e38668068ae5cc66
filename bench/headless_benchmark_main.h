#pragma once
// The main of a benchmark program that drives windows: Qt's offscreen
// platform (unless one is set), the application object and the program's
// resources, then the benchmarks named on the command line.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/application_host.h"
#include "resources/register_all.h"

inline int RunHeadlessBenchmarks(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::EnsureApplication(argc, argv, true);
    resources::RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
