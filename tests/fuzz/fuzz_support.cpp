#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "sheet/memory_budget.h"

namespace {

// The readers refuse a file whose cells pass the memory budget; a small
// budget (256 K cells) keeps every input within the fuzzer's own memory limit
// and fast enough to fuzz.
const bool kSmallBudget = (SetMemoryBudgetBytesForTesting(std::uint64_t(4) << 20), true);

}  // namespace

namespace fuzz {

const std::string& ScratchFolder()
{
    // Never destroyed, so the exit handler that removes the folder can still read it.
    static const std::string* folder = [] {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        const auto path = base / ("zelvox-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        auto* name = new std::string(path.string() + "/");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*folder, ignored);
        });
        return name;
    }();
    return *folder;
}

std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    (void)kSmallBudget;
    const std::string path = ScratchFolder() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

void ClearScratchFolder()
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder(), ec))
        std::filesystem::remove_all(entry.path(), ec);
}

void Require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "harness check failed: %s\n", what);
    std::abort();
}

}  // namespace fuzz
