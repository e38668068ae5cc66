#pragma once
// Running a test where memory really runs out: the process's address space
// is bounded, in a fresh copy of the test program so that no thread of an
// earlier test allocates while the bound holds.

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/command_failure.h"
#include "platform/pooled_threads.h"
#include "platform/test_harness.h"
#include "support/test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZELVOX_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELVOX_UNDER_ASAN 1
#endif
#endif

namespace testsupport {

// A figure of /proc/self/status in bytes ("VmSize:", "VmPeak:"), read
// without allocating: it is read while a bound holds.
inline unsigned long long StatusBytes(const char* field)
{
    char text[8192];
    const int fd = open("/proc/self/status", O_RDONLY);
    if (fd < 0)
        return 0;
    std::size_t size = 0;
    for (ssize_t n; size + 1 < sizeof text && (n = read(fd, text + size, sizeof text - 1 - size)) > 0;)
        size += static_cast<std::size_t>(n);
    close(fd);
    text[size] = '\0';
    const char* at = std::strstr(text, field);
    return at ? std::strtoull(at + std::strlen(field), nullptr, 10) * 1024 : 0;
}

// The address space the process holds now.
inline unsigned long long AddressSpaceBytes() { return StatusBytes("VmSize:"); }

// The most it held since it began; a forked child begins at what it holds.
inline unsigned long long PeakAddressSpaceBytes() { return StatusBytes("VmPeak:"); }

// Bounds the address space to what the process holds and bytes more
// (AllowMore); the destructor lifts the bound again.
class AddressSpaceBound {
public:
    AddressSpaceBound() { getrlimit(RLIMIT_AS, &before_); }
    explicit AddressSpaceBound(unsigned long long bytes) : AddressSpaceBound() { AllowMore(bytes); }
    ~AddressSpaceBound() { setrlimit(RLIMIT_AS, &before_); }
    AddressSpaceBound(const AddressSpaceBound&) = delete;
    AddressSpaceBound& operator=(const AddressSpaceBound&) = delete;

    void AllowMore(unsigned long long bytes)
    {
        rlimit bound = before_;
        bound.rlim_cur = static_cast<rlim_t>(AddressSpaceBytes() + bytes);
        setrlimit(RLIMIT_AS, &bound);
    }

private:
    rlimit before_{};
};

// Outside the fresh copy (marker unset): runs test (the full name) alone in
// a fresh copy of program, waits for it, expects it passed, and gives
// false. Inside the copy: true, and the caller goes on with the test.
// environment: a setting ("NAME=value") the copy starts with.
inline bool InAFreshCopy(const char* marker, const std::string& test, const char* program,
                         const char* environment = nullptr)
{
    if (std::getenv(marker))
        return true;
    std::fflush(stdout);
    const pid_t fresh = fork();
    if (fresh == 0) {
        setenv(marker, "1", 1);
        if (environment)
            putenv(const_cast<char*>(environment));
        const std::string filter = "--gtest_filter=" + test;
        execl("/proc/self/exe", program, filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    EXPECT_GT(fresh, 0);
    if (fresh < 0)
        return false;
    int status = 0;
    while (waitpid(fresh, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status)) << "the program ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run failed in its own process (above)";
    return false;
}

// --- A command under a bound stepped from tight to loose -----------------

// The setting a fresh copy of a test program starts with for the checks
// below: the allocator keeps one heap for all threads, so that memory that
// runs out in it is not found in another thread's.
inline constexpr const char* kOneHeap = "MALLOC_ARENA_MAX=1";

// The current test's full name, for InAFreshCopy.
inline std::string CurrentTestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

// Readies a forked child for a bounded run: every large block mapped on
// its own and the heap's free top given back, so that what the command
// takes needs fresh address space, and the toolkit's pooled thread started
// (one: each thread the child starts makes every page it writes dearer).
inline void ReadyForABound()
{
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    malloc_trim(0);
    platform::harness::LimitPooledThreads(1);
    platform::KeepPooledThreadsReady();
}

// Where a run's bound is set: before the command is given, so that its
// guard's own setup runs under it too, or as the command's own work begins
// (the first command start after the bound is made).
enum class BoundAt { kNowhere, kBeforeTheCommand, kAsItStarts };

// One run's bound of `bytes` more than the process holds where it is set;
// lifted as it ends. The toolkit's pooled threads are started first, as the
// program starts them, since a child of the test begins without them
// (ReadyForABound starts them before a watch of the run is made).
class CommandBound {
public:
    CommandBound(BoundAt at, unsigned long long bytes) : bytes_(bytes)
    {
        platform::KeepPooledThreadsReady();
        if (at == BoundAt::kBeforeTheCommand) {
            bound_.AllowMore(bytes);
        } else if (at == BoundAt::kAsItStarts) {
            current_ = this;
            platform::SetCommandStartObserver(&Starts);
        }
    }
    ~CommandBound()
    {
        platform::SetCommandStartObserver(nullptr);
        current_ = nullptr;
    }
    CommandBound(const CommandBound&) = delete;
    CommandBound& operator=(const CommandBound&) = delete;

private:
    static void Starts()
    {
        platform::SetCommandStartObserver(nullptr);
        if (current_)
            current_->bound_.AllowMore(current_->bytes_);
        current_ = nullptr;
    }
    AddressSpaceBound bound_;
    unsigned long long bytes_;
    static inline CommandBound* current_ = nullptr;
};

// What one run of a command did, as its child tells it: the sheet's digest
// before and after, the refusals said, and, unbounded, the fresh address
// space the run took and how much of it as the sheet first changed.
struct BoundedRun {
    std::uint64_t before = 0, after = 0;
    int refusals = 0;
    unsigned long long need = 0, changeAt = 0;
    std::string sheetBefore, sheetAfter;  // the sheets' summaries, for the findings
    std::string said;

    std::string Text() const
    {
        std::ostringstream out;
        out << before << ' ' << after << ' ' << refusals << ' ' << need << ' ' << changeAt << '\n'
            << sheetBefore << '\n'
            << sheetAfter << '\n'
            << said;
        return out.str();
    }
    // alive: the child told it whole.
    static BoundedRun Parse(const std::string& text, bool& alive)
    {
        BoundedRun r;
        std::istringstream in(text);
        alive = static_cast<bool>(in >> r.before >> r.after >> r.refusals >> r.need >> r.changeAt);
        std::string rest;
        std::getline(in, rest);
        std::getline(in, r.sheetBefore);
        std::getline(in, r.sheetAfter);
        r.said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return r;
    }
};

// Watches one run's address space from where it is made: need and changeAt.
class AddressSpaceWatch {
public:
    AddressSpaceWatch() : start_(AddressSpaceBytes()) {}
    // The sheet changed (first time counts).
    void Changed()
    {
        if (!changed_)
            changeAt_ = Grown(AddressSpaceBytes());
        changed_ = true;
    }
    void Into(BoundedRun& r) const
    {
        r.need = Grown(PeakAddressSpaceBytes());
        r.changeAt = changed_ ? changeAt_ : r.need;
    }

private:
    unsigned long long Grown(unsigned long long now) const { return now > start_ ? now - start_ : 0; }
    unsigned long long start_;
    unsigned long long changeAt_ = 0;
    bool changed_ = false;
};

// The bounds to try for a run that took `need` bytes and first changed the
// sheet after `changeAt` of them (need: it changed nothing): 16 steps from
// nothing to need, and 8 finer ones around changeAt.
inline std::vector<unsigned long long> BoundSteps(unsigned long long need, unsigned long long changeAt)
{
    std::set<unsigned long long> steps;
    for (unsigned long long k = 0; k < 16; ++k)
        steps.insert(need * k / 16);
    if (changeAt >= need)
        return {steps.begin(), steps.end()};
    const unsigned long long width = std::max(need / 16, 4096ull);
    const unsigned long long from = changeAt > width ? changeAt - width : 0;
    for (unsigned long long k = 0; k < 8; ++k)
        steps.insert(std::min(need, from + 2 * width * k / 8));
    return {steps.begin(), steps.end()};
}

// Runs a command (run, in a child of its own each time) unbounded and then
// under every bound of BoundSteps, set before the command and as it starts.
// Each bounded run must either end as the unbounded one did, saying no
// refusal, or leave the sheet as it was with one refusal said; every child
// must live to tell it. Gives the findings, "" when all hold.
inline std::string CheckUnderSteppedBounds(const std::string& folder,
                                           const std::function<BoundedRun(BoundAt, unsigned long long)>& run,
                                           unsigned seconds = 120)
{
    std::ostringstream found;
    const auto inChild = [&](BoundAt at, unsigned long long bytes, bool& alive) {
        const ChildRun child = RunInChild(folder, seconds, [&] { return run(at, bytes).Text(); });
        BoundedRun r = BoundedRun::Parse(child.text, alive);
        alive = alive && child.exited && child.code == 0;
        if (!alive)
            r.said = "the child ended " + (child.exited ? "with code " + std::to_string(child.code)
                                                        : "by signal " + std::to_string(child.signal)) +
                     "; it said: " + child.text.substr(0, 400);
        return r;
    };
    bool alive = false;
    const BoundedRun free = inChild(BoundAt::kNowhere, 0, alive);
    if (!alive)
        return "unbounded: " + free.said + "\n";
    if (free.need == 0)
        return "";  // no fresh memory, nothing a bound could refuse
    struct Step {
        BoundAt at;
        unsigned long long bytes;
        BoundedRun run;
        bool alive;
    };
    std::vector<Step> steps;
    for (const BoundAt at : {BoundAt::kBeforeTheCommand, BoundAt::kAsItStarts})
        for (const unsigned long long bytes : BoundSteps(free.need, free.changeAt)) {
            Step& step = steps.emplace_back(Step{at, bytes, {}, false});
            step.run = inChild(at, bytes, step.alive);
        }
    // Unbounded once more, after the bounded runs: a command whose result
    // draws on the clock (a seed of its random numbers) gives another
    // result a second later, and is judged by its refusals alone.
    const BoundedRun again = inChild(BoundAt::kNowhere, 0, alive);
    const bool repeatable = alive && again.after == free.after;
    for (const Step& step : steps) {
        const BoundedRun& r = step.run;
        const bool asUnbounded = r.refusals == 0 && (!repeatable || r.after == free.after);
        const bool asBefore = r.after == r.before && r.refusals == 1;
        if (step.alive && (asUnbounded || asBefore))
            continue;
        found << (step.at == BoundAt::kBeforeTheCommand ? "bound before the command, " : "bound as it starts, ")
              << step.bytes << " of " << free.need << " bytes (sheet first changed at " << free.changeAt << "): "
              << (!step.alive                ? "DIED"
                  : r.after == r.before    ? "sheet unchanged"
                  : r.after == free.after  ? "sheet as unbounded"
                                           : "SHEET CHANGED")
              << ", " << r.refusals << " refusals;\n  before: " << r.sheetBefore << "\n  after: " << r.sheetAfter
              << "\n  unbounded: " << free.sheetAfter << "\nsaid:\n"
              << r.said.substr(0, 600) << "\n";
    }
    return found.str();
}

}  // namespace testsupport
