/*
 * Times reading tab-separated coding text into PatternLists, building frequency tables from those
 * lists, and a bare number scan as yardstick. All three share one generated text, built on first
 * use. The table benchmark parses it once before its loop, so parsing stays out of its time.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "complexity/pattern_analysis.h"

// Reading a coding file of 1,000,000 records, against a plain pass of
// strtod over the same text.
namespace {

const std::string& CodingText()
{
    static const std::string text = [] {
        std::string t = "Zeitpunkt\tTherapeut\tKlientin\r\n";
        unsigned state = 1;
        for (int r = 0; r < 1000000; ++r) {
            t += std::to_string(r * 5);
            for (int c = 0; c < 17; ++c) {
                // Unsigned wraparound from a fixed seed gives the same codes in every process; bit
                // 16 is used because the lowest bits repeat after very few steps.
                state = state * 1103515245u + 12345u;
                t += (state >> 16) & 1 ? "\t1" : "\t0";
            }
            t += "\r\n";
        }
        return t;
    }();
    return text;
}

}  // namespace

static void BM_ReadCodingRecords(benchmark::State& state)
{
    const std::string& text = CodingText();
    for (auto _ : state) {
        PatternLists lists;
        ReadCodingRecords(text, 0, 0, lists);
        benchmark::DoNotOptimize(lists.joint.size());
    }
}
BENCHMARK(BM_ReadCodingRecords)->Unit(benchmark::kMillisecond);

static void BM_PlainStrtodPass(benchmark::State& state)
{
    const std::string& text = CodingText();
    for (auto _ : state) {
        const char* p = text.c_str();
        const char* end = p + text.size();
        double sum = 0;
        while (p < end) {
            char* next = nullptr;
            const double v = std::strtod(p, &next);
            // Where no number starts, as in the header words, strtod leaves next at p; stepping
            // one character keeps the loop moving.
            if (next == p)
                ++p;
            else {
                sum += v;
                p = next;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainStrtodPass)->Unit(benchmark::kMillisecond);

static void BM_FrequencyTables(benchmark::State& state)
{
    PatternLists lists;
    ReadCodingRecords(CodingText(), 0, 0, lists);
    for (auto _ : state) {
        // This copy is part of the measured time.
        PatternLists copy = lists;
        BuildFrequencyTables(copy);
        benchmark::DoNotOptimize(copy.jointFrequencies.size());
    }
}
BENCHMARK(BM_FrequencyTables)->Unit(benchmark::kMillisecond);
