// Series files: every number read is finite (non-finite ones are missing);
// a file that changes while it is read is read as it now is or refused,
// and a FIFO, socket or device is refused at once.

#include <cmath>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sheet/SeriesTextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto outcome = [](FileReadStatus status, const std::vector<double>& values) {
        return std::to_string(static_cast<int>(status)) + ": " + fuzz::ValuesText(values);
    };
    std::vector<fuzz::Check> checks = fuzz::ChangingFileChecks(
        "input.txt", data, size,
        {[=](const std::string& path) {
             std::vector<double> read = {7};  // kept unless the file is read whole
             const FileReadStatus status = ReadSeriesText(path, read);
             return outcome(status, read);
         },
         [=](const std::string&) { return outcome(FileReadStatus::CannotOpen, {7}); },
         outcome(FileReadStatus::Changed, {7}),
         {}});
    checks.push_back([=] {
        std::vector<double> series;
        fuzz::Require(ReadSeriesText(fuzz::WriteScratchFile("input.txt", data, size), series) == FileReadStatus::Ok,
                      "the file is read");
        fuzz::Require(series.size() <= size, "no more numbers than bytes");
        for (double v : series)
            fuzz::Require(std::isfinite(v), "every value is a number or missing");
    });
    fuzz::RunOneCheck(data, size, checks);
    return 0;
}
