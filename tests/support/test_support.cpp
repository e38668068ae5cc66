#include "support/test_support.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/test_harness.h"

namespace testsupport {

namespace {

// The folders this process made, so that it removes them when it ends: a
// whole run of the suites leaves gigabytes of sheets and reports otherwise.
struct MadeFolders {
    std::mutex lock;
    std::vector<std::filesystem::path> paths;
    pid_t owner = getpid();
};

MadeFolders& Made()
{
    static MadeFolders* made = new MadeFolders;  // never destroyed: removal runs at exit
    return *made;
}

}  // namespace

std::string MakeTempFolder(const std::string& tag)
{
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               ("zelvox-" + tag + "-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    MadeFolders& made = Made();
    const std::lock_guard<std::mutex> hold(made.lock);
    made.paths.push_back(dir);
    return dir.string() + "/";
}

namespace {

bool removeAtExit = false;

// Runs after every exit handler and static object's destructor, some of
// which still write the report into the test's home folder.
__attribute__((destructor)) void RemoveMadeFolders()
{
    if (!removeAtExit)
        return;
    MadeFolders& made = Made();
    if (getpid() != made.owner || std::getenv("ZELVOX_KEEP_TEST_FOLDERS") != nullptr)
        return;  // a forked child leaves its parent's folders alone
    const std::lock_guard<std::mutex> hold(made.lock);
    for (const auto& dir : made.paths) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
}

}  // namespace

void RemoveTempFoldersAtExit()
{
    Made();
    removeAtExit = true;
}

namespace {

// Whether a thread of the toolkit's pool is still in this process: one the
// pool has let go may still be on its way out of the system's thread code.
bool PooledThreadLeft()
{
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name.rfind("Thread (pooled)", 0) == 0)
            return true;
    }
    return false;
}

}  // namespace

pid_t ForkForAChild()
{
    platform::harness::EndPooledThreads();
    // A thread that ends as the process forks may hold a lock of the system
    // or the toolkit, which the child would then wait on for ever: the fork
    // waits (a second at most) until every pooled thread is gone.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (PooledThreadLeft() && std::chrono::steady_clock::now() < until)
        usleep(200);
    return fork();
}

ChildRun RunInChild(const std::string& folder, unsigned seconds, const std::function<std::string()>& body,
                    unsigned long long moreBytes)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ForkForAChild();
    if (child == 0) {
        close(pipeEnds[0]);
        if (moreBytes > 0) {
            long pages = 0;
            std::ifstream("/proc/self/statm") >> pages;
            const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + static_cast<rlim_t>(moreBytes);
            const rlimit r{limit, limit};
            setrlimit(RLIMIT_AS, &r);
        }
        alarm(seconds);
        if (chdir(folder.c_str()) != 0)
            _exit(3);
        const std::string out = body();
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = write(pipeEnds[1], out.data() + done, out.size() - done);
            if (n <= 0)
                _exit(4);
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    ChildRun result;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        result.text.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child) {
        result.exited = WIFEXITED(status);
        result.code = result.exited ? WEXITSTATUS(status) : 0;
        result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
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
