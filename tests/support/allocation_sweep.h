#pragma once
// A command run again and again with one allocation failed each time (see
// failing_allocations.h), the program's reserve already given back, as
// memory looks once it has run out: every point up to the command's first
// change of the sheet, where a failure must leave the sheet whole, and a
// fixed stride beyond. At each point the run must end as the run without a
// failure did, or leave the sheet as it was and say once that memory ran
// out. The runs go in one child per command, so that a command that ends
// the process is told as that command's finding.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/command_failure.h"
#include "platform/detail/memory_reserve.h"
#include "sheet/column_store.h"
#include "support/failing_allocations.h"
#include "support/sheet_digest.h"
#include "support/test_support.h"

namespace testsupport {

// What one run with allocation k failed (0: none) did.
struct SweptRun {
    std::uint64_t before = 0, after = 0;
    int outOfMemory = 0;     // how often it said that memory ran out
    long counted = 0;        // the allocations it made
    long firstChange = 0;    // those made as the sheet first changed (0: it did not)
    bool failed = false;     // the failed allocation was reached
    std::string said, sheetAfter;
    std::string where;       // the stack of the failed allocation
    // The sheet as each command of the run started, where the run notes
    // them (the lines of a script): a failure in a later command leaves
    // the sheet as that one found it.
    std::vector<std::uint64_t> starts;
};

inline int TimesSaid(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Fails allocation k of what runs between Arm and Disarm on this thread,
// the reserve given back first, and notes how many allocations were made
// as the sheet first changed.
class AllocationFailure {
public:
    AllocationFailure(ColumnStore& store, long k) : store_(store), k_(k)
    {
        token_ = store_.Subscribe([this](const SheetChange&) {
            if (armed_ && firstChange_ == 0)
                firstChange_ = std::max(1L, FailingAllocations::Counted());
        });
    }
    ~AllocationFailure()
    {
        Disarm();
        store_.Unsubscribe(token_);
    }
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;

    // The program's own allocations on the interface thread are counted, a
    // sequence the same at every run; the toolkit's libraries cannot carry
    // an exception and meet no failure while the reserve can be had.
    // ZELVOX_SWEEP_THREADS=all counts the workers' too.
    void Arm()
    {
        platform::detail::GiveBackMemoryReserve();
        armed_ = true;
        const char* threads = std::getenv("ZELVOX_SWEEP_THREADS");
        FailingAllocations::Arm(k_,
                                threads && std::string(threads) == "all" ? FailingAllocations::Threads::kAll
                                                                         : FailingAllocations::Threads::kThisThreadOnly,
                                FailingAllocations::Callers::kProgramOnly);
    }
    void Disarm()
    {
        if (!armed_)
            return;
        counted_ = FailingAllocations::Disarm();
        failed_ = FailingAllocations::Failed();
        armed_ = false;
        if (failed_)
            where_ = FailingAllocations::WhereFailed();
    }
    void Into(SweptRun& r) const
    {
        r.counted = counted_;
        r.firstChange = firstChange_;
        r.failed = failed_;
        r.where = where_;
    }

private:
    ColumnStore& store_;
    long k_;
    int token_ = 0;
    bool armed_ = false, failed_ = false;
    long counted_ = 0, firstChange_ = 0;
    std::string where_;
};

// The points to fail for a run that made `counted` allocations and first
// changed the sheet at allocation firstChange (0: never): every point up to
// the change where they are no more than most; else a stride up to the last
// quarter of most before the change and every point of that. Beyond the
// change a fixed stride, the last allocation included.
inline std::vector<long> SweepPoints(long counted, long firstChange, long most)
{
    std::vector<long> points;
    const long upTo = firstChange > 0 ? std::min(firstChange, counted) : counted;
    const long closeBy = upTo <= most ? upTo : most / 4;
    const long farStride = std::max(1L, (upTo - closeBy) / std::max(1L, most / 2));
    for (long k = 1; k <= upTo - closeBy; k += farStride)
        points.push_back(k);
    for (long k = std::max(1L, upTo - closeBy + 1); k <= upTo; ++k)
        points.push_back(k);
    if (upTo < counted) {
        const long stride = std::max(1L, (counted - upTo) / std::max(1L, most / 4));
        for (long k = upTo + stride; k < counted; k += stride)
            points.push_back(k);
        points.push_back(counted);
    }
    return points;
}

// The file a sweeping child writes each point to before its run, so that
// the parent can tell where a child that died was.
inline constexpr const char* kSweepPointFile = "allocation_sweep_point";
// And the stack of each failed allocation, raw (FailingAllocations::NoteFramesTo).
inline constexpr const char* kSweepFramesFile = "allocation_sweep_frames";

inline void NotePoint(long k)
{
    const int fd = open(kSweepPointFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return;
    const std::string text = std::to_string(k);
    const ssize_t ignored = write(fd, text.data(), text.size());
    (void)ignored;
    close(fd);
}

// Whether a failure's stack (WhereFailed's text) is one of those known to
// fail where it is mended elsewhere: read from the failed allocation up,
// the first frame that holds a mark of knownAt decides; a mark "!name"
// says that a failure made under that frame is not the known one.
inline bool KnownFailure(const std::string& where, const std::vector<std::string>& knownAt)
{
    std::istringstream frames(where);
    std::string frame;
    while (std::getline(frames, frame))
        for (const std::string& mark : knownAt) {
            const bool stop = !mark.empty() && mark[0] == '!';
            if (frame.find(stop ? mark.substr(1) : mark) != std::string::npos)
                return !stop;
        }
    return false;
}

// Runs the sweep of one command in this process: run(0) without a failure,
// counting, and run(-1) without one either, noting the starts of the
// commands where it can (a result drawn from the clock is judged by what
// was said alone); then run(k) at every point of SweepPoints. Gives the
// findings, "" when all hold; a point that fails where knownAt names is
// only counted.
inline std::string SweepInProcess(const std::function<SweptRun(long)>& run, long most,
                                  const std::vector<std::string>& knownAt = {})
{
    std::ostringstream found;
    NotePoint(0);
    const SweptRun free = run(0);
    const SweptRun again = run(-1);
    const bool repeatable = again.after == free.after;
    if (free.outOfMemory != 0)
        return "the run without a failure said that memory ran out:\n" + free.said.substr(0, 600) + "\n";
    int shown = 0;
    long points = 0, known = 0;
    // ZELVOX_SWEEP_POINT=k tries that point alone (to follow it in a
    // debugger, with a breakpoint on AllocationFailsHere).
    std::vector<long> chosen = SweepPoints(free.counted, free.firstChange, most);
    if (const char* only = std::getenv("ZELVOX_SWEEP_POINT"))
        chosen = {std::atol(only)};
    for (const long k : chosen) {
        NotePoint(k);
        const SweptRun r = run(k);
        ++points;
        const bool asFree = r.outOfMemory == 0 && (!repeatable || r.after == free.after);
        const bool asAStart = r.after == r.before ||
                              (repeatable && std::find(again.starts.begin(), again.starts.end(), r.after) !=
                                                 again.starts.end());
        const bool asBefore = asAStart && r.outOfMemory == 1;
        if (asFree || asBefore)
            continue;
        if (KnownFailure(r.where, knownAt)) {
            ++known;
            continue;
        }
        if (shown++ < 3)
            found << "allocation " << k << " of " << free.counted << " failed (sheet first changed at "
                  << free.firstChange << "): "
                  << (r.after == r.before    ? "sheet unchanged"
                      : r.after == free.after ? "sheet as without a failure"
                                              : "SHEET CHANGED")
                  << ", memory said short " << r.outOfMemory << " times; sheet after: " << r.sheetAfter
                  << "\n  said: " << r.said.substr(0, 300) << "\n  failed at:\n"
                  << r.where;
    }
    if (shown > 3)
        found << "... " << shown << " of " << points << " points failed\n";
    std::fprintf(stderr, "  %ld allocations, first change at %ld, %ld points, %ld failed where known\n", free.counted,
                 free.firstChange, points, known);
    return found.str();
}

// SweepInProcess in a child of its own in folder: a child that ends
// otherwise than by returning its findings is a finding, with the point it
// had reached.
inline std::string SweepInAChild(const std::string& folder, unsigned seconds,
                                 const std::function<SweptRun(long)>& run, long most,
                                 const std::vector<std::string>& knownAt = {}, bool retry = true)
{
    const ChildRun child = RunInChild(folder, seconds, [&]() -> std::string {
        // What escapes the runs must not go on into the test's own run in the child.
        try {
            FailingAllocations::NoteFramesTo(open(kSweepFramesFile, O_RDWR | O_CREAT | O_TRUNC, 0600));
            return SweepInProcess(run, most, knownAt) + "\ndone";
        } catch (const std::exception& e) {
            return std::string("an exception escaped the run: ") + typeid(e).name() + ": " + e.what();
        } catch (...) {
            return "an exception escaped the run";
        }
    });
    const std::string end = "\ndone";
    if (child.exited && child.code == 0 && child.text.size() >= end.size() &&
        child.text.compare(child.text.size() - end.size(), end.size(), end) == 0)
        return child.text.substr(0, child.text.size() - end.size());
    const std::string point = ReadFileText(folder + "/" + kSweepPointFile);
    // A child that ends before any allocation failed tells nothing of the
    // failures (seen once in hundreds: a lock held as the process forked);
    // it is tried once more.
    if (point == "0" && retry) {
        std::fprintf(stderr, "  the child ended before any failure; tried once more\n");
        return SweepInAChild(folder, seconds, run, most, knownAt, false);
    }
    const std::string frames = ReadFileText(folder + "/" + kSweepFramesFile);
    std::vector<void*> stack(frames.size() / sizeof(void*));
    if (!stack.empty())
        std::memcpy(stack.data(), frames.data(), stack.size() * sizeof(void*));
    const std::string where = FailingAllocations::FramesText(stack.data(), static_cast<int>(stack.size()));
    if (KnownFailure(where, knownAt)) {
        std::fprintf(stderr, "  the child ended where known, at allocation %s\n", point.c_str());
        return "";
    }
    return "the child ended " +
           (child.exited ? "with code " + std::to_string(child.code) : "by signal " + std::to_string(child.signal)) +
           " with allocation " + (point.empty() ? std::string("?") : point) + " failed; it said: " +
           child.text.substr(0, 400) + "\n  failed at:\n" + where;
}

}  // namespace testsupport
