// Merging: the input read as three series files gives a table and a 3-D
// model (with its page) that are written whole. A series file that changes
// while it is read is read as it now is or refused; a FIFO, socket or
// device is refused at once.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sheet/FileMerger.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::array<bool, kMergeRows> ticked{};
    for (std::size_t k = 0; k < 3; ++k)
        ticked[k * 2] = true;  // rows 1, 3 and 5
    // The three ticked rows name the series file at path.
    const auto pathsTo = [](const std::string& path) {
        std::array<std::string, kMergeRows> paths{};
        paths[0] = paths[2] = paths[4] = path;
        return paths;
    };
    const auto outcome = [](const MergeInputs& read) {
        std::string text = (read.ok ? "read|" : "refused|") + read.message;
        for (const auto& s : read.series)
            text += "|" + fuzz::ValuesText(s);
        return text;
    };
    const auto refusal = [=](const std::string& message) {
        MergeInputs refused;
        refused.used = ticked;
        refused.message = message;
        return outcome(refused);
    };
    const std::string series = fuzz::ScratchFolder() + "series.txt";
    std::vector<fuzz::Check> checks = fuzz::ChangingFileChecks(
        "series.txt", data, size,
        {[=](const std::string& path) { return outcome(ReadMergeInputs(ticked, pathsTo(path))); },
         [=](const std::string& path) { return refusal("File could not be read: " + path + ". Sorry."); },
         refusal("File changed while it was read. Sorry.\n" + series), {}});
    checks.push_back([=] {
        fuzz::ClearScratchFolder();
        const MergeInputs inputs = ReadMergeInputs(ticked, pathsTo(fuzz::WriteScratchFile("series.txt", data, size)));
        fuzz::Require(inputs.ok, "readable files are read");
        const std::string out = fuzz::ScratchFolder() + "merged.txt";
        fuzz::Require(WriteMergedTable(out, inputs).empty(), "the table is written");
        fuzz::Require(WriteMergedModel(out, inputs, [](const std::string&) { return true; }).empty(),
                      "the model is written");
        std::size_t entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(fuzz::ScratchFolder()))
            entries += entry.is_regular_file();
        fuzz::Require(entries == 3, "series, table and page, no temporary file");
    });
    fuzz::RunOneCheck(data, size, checks);
    return 0;
}
