// Series files: every number read is finite (non-finite ones are missing).

#include <cmath>
#include <vector>

#include "fuzz_support.h"
#include "sheet/SeriesTextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<double> series;
    fuzz::Require(ReadSeriesText(fuzz::WriteScratchFile("input.txt", data, size), series), "the file is read");
    fuzz::Require(series.size() <= size, "no more numbers than bytes");
    for (double v : series)
        fuzz::Require(std::isfinite(v), "every value is a number or missing");
    return 0;
}
