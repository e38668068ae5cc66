#include "support/test_support.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/test_harness.h"

namespace testsupport {

std::string MakeTempFolder(const std::string& tag)
{
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               ("zelvox-" + tag + "-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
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
