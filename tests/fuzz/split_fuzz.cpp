// Splitting a table: either every column file is written or nothing is,
// never more files than the sheet has columns, no temporary file left. A
// table that changes while it is split is split as it now is or refused,
// never in part; a FIFO, socket or device is refused at once.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_support.h"
#include "sheet/TableSplitter.h"
#include "sheet/sheet_limits.h"

namespace {

// A split as text: its answer and the bytes of each column file.
std::string Outcome(const SplitResult& r)
{
    std::string text = (r.ok ? "split|" : "refused|") + r.message;
    for (const std::string& file : r.files) {
        std::ifstream in(file, std::ios::binary);
        text += "|" + file + ":" + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text;
}

std::string Refusal(const char* message)
{
    SplitResult r;
    r.message = message;
    return Outcome(r);
}

void CheckChanges(const std::uint8_t* data, std::size_t size)
{
    fuzz::CheckChangingAndSpecialFiles("table.txt", data, size,
                                       {[](const std::string& path) { return Outcome(SplitTableFile(path)); },
                                        [](const std::string&) { return Refusal("File could not be opened. Sorry."); },
                                        Refusal("File changed while it was read. Sorry."),
                                        {}});
}

}  // namespace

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
        CheckChanges(data, size);
        return 0;
    }
    fuzz::Require(r.files.size() <= static_cast<std::size_t>(kMaxDataColumns), "no more files than columns");
    fuzz::Require(entries == r.files.size(), "only the column files are left");
    CheckChanges(data, size);
    return 0;
}
