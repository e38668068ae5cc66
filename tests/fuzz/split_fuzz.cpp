// Splitting a table: either every column file is written or nothing is,
// never more files than the sheet has columns, no temporary file left.

#include <filesystem>

#include "fuzz_support.h"
#include "sheet/TableSplitter.h"
#include "sheet/sheet_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ClearScratchFolder();
    const std::string table = fuzz::WriteScratchFile("table.txt", data, size);
    const SplitResult r = SplitTableFile(table);
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::ScratchFolder()))
        entries += entry.path() != table;
    if (!r.ok) {
        fuzz::Require(!r.message.empty(), "a refused split says why");
        fuzz::Require(entries == 0, "a refused split writes nothing");
        return 0;
    }
    fuzz::Require(r.files.size() <= static_cast<std::size_t>(kMaxDataColumns), "no more files than columns");
    fuzz::Require(entries == r.files.size(), "only the column files are left");
    return 0;
}
