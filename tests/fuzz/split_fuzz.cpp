// Splitting a table: either every column file is written or nothing is,
// never more files than the sheet has columns, every file one line for
// each data row, no temporary file left. The files are kept in memory; a
// table of a few columns is split on disk as well, into the same files. A
// table that changes while it is split is split as it now is or refused,
// never in part; a FIFO, socket or device is refused at once.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sheet/TableSplitter.h"
#include "sheet/sheet_limits.h"

namespace {

// Tables with at most this many TABs are split on disk too.
constexpr std::size_t kMostTabsOnDisk = 16;

std::vector<ColumnFileText>& InMemory()
{
    static std::vector<ColumnFileText> files;
    return files;
}

const bool kFilesInMemory = (KeepColumnFilesInMemoryForTesting(&InMemory()), true);
// Up to 2,048 columns, headings and fields past their limits among them; the
// limit of 10,000 columns is met by the corpus replay, as every split of
// thousands of columns costs a great deal more here and finds nothing new.
const bool kShortInputs = fuzz::SetLongestFuzzInput(4096);

// A split as text: its answer and each column file's name and bytes.
std::string Outcome(const SplitResult& r, const std::vector<ColumnFileText>& files)
{
    std::string text = (r.ok ? "split|" : "refused|") + r.message;
    for (const ColumnFileText& file : files)
        text += "|" + file.path + ":" + file.bytes;
    return text;
}

std::string Refusal(const char* message)
{
    SplitResult refused;
    refused.message = message;
    return Outcome(refused, {});
}

void CheckInMemory(const std::string& table)
{
    const SplitResult r = SplitTableFile(table);
    const std::vector<ColumnFileText>& files = InMemory();
    if (!r.ok) {
        fuzz::Require(!r.message.empty(), "a refused split says why");
        fuzz::Require(files.empty(), "a refused split writes nothing");
        return;
    }
    fuzz::Require(files.size() == r.files.size(), "the split names its files");
    fuzz::Require(files.size() <= static_cast<std::size_t>(kMaxDataColumns), "no more files than columns");
    std::set<std::string> names;
    for (std::size_t k = 0; k < files.size(); ++k) {
        fuzz::Require(files[k].path == r.files[k] && names.insert(files[k].path).second && files[k].path != table,
                      "each column file has a name of its own");
        fuzz::Require(std::count(files[k].bytes.begin(), files[k].bytes.end(), '\n') ==
                          std::count(files[0].bytes.begin(), files[0].bytes.end(), '\n'),
                      "every file has a line for each row");
    }
}

// On disk: the same answer and files, and nothing else left beside the table.
void CheckOnDisk(const std::string& table)
{
    const SplitResult inMemory = SplitTableFile(table);
    const std::string expected = Outcome(inMemory, InMemory());
    KeepColumnFilesInMemoryForTesting(nullptr);
    const SplitResult r = SplitTableFile(table);
    KeepColumnFilesInMemoryForTesting(&InMemory());
    std::vector<ColumnFileText> written;
    for (const std::string& file : r.files) {
        std::ifstream in(file, std::ios::binary);
        written.push_back({file, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    fuzz::Require(Outcome(r, written) == expected, "on disk the split writes the files it keeps in memory");
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::ScratchFolder()))
        entries += entry.path() != table;
    fuzz::Require(entries == r.files.size(), "only the column files are left");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)kFilesInMemory;
    (void)kShortInputs;
    std::vector<fuzz::Check> checks = fuzz::ChangingFileChecks(
        "table.txt", data, size,
        {[](const std::string& path) {
             const SplitResult r = SplitTableFile(path);
             return Outcome(r, InMemory());
         },
         [](const std::string&) { return Refusal("File could not be opened. Sorry."); },
         Refusal("File changed while it was read. Sorry."), {}});
    checks.push_back([=] {
        fuzz::ClearScratchFolder();
        const std::string table = fuzz::WriteScratchFile("table.txt", data, size);
        CheckInMemory(table);
        if (std::count(data, data + size, '\t') <= static_cast<std::ptrdiff_t>(kMostTabsOnDisk))
            CheckOnDisk(table);
    });
    fuzz::RunOneCheck(data, size, checks);
    return 0;
}
