#include "support/test_support.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <mutex>
#include <sstream>
#include <vector>

#include <unistd.h>

#include "platform/test_harness.h"

namespace testsupport {

namespace {

struct MadeFolders {
    std::mutex mutex;
    std::vector<std::filesystem::path> paths;
    pid_t maker = getpid();  // a forked child leaves them to its parent
};

MadeFolders& Made()
{
    static MadeFolders made;
    return made;
}

}  // namespace

std::string MakeTempFolder(const std::string& tag)
{
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               ("zelvox-" + tag + "-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    {
        std::lock_guard<std::mutex> lock(Made().mutex);
        Made().paths.push_back(dir);
    }
    return dir.string() + "/";
}

void RemoveTempFolders()
{
    MadeFolders& made = Made();
    std::lock_guard<std::mutex> lock(made.mutex);
    if (made.maker != getpid())
        return;
    for (const std::filesystem::path& dir : made.paths) {
        std::error_code ignored;  // a folder a test removed itself, or made read-only
        std::filesystem::remove_all(dir, ignored);
    }
    made.paths.clear();
}

pid_t ForkForAChild()
{
    platform::harness::EndPooledThreads();
    return fork();
}

std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

double LongestEventLoopPass(int ms, const std::function<bool()>& done)
{
    const PaceGauge gauge;
    double longest = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end && !(done && done()))
        longest = std::max(longest, CpuOf([] { platform::harness::ProcessEvents(0); }));
    return gauge.Quiet(longest);
}

}  // namespace testsupport
