// What the harnesses share: an input makes one check while fuzzing and
// every check in a replay, and the checks leave the fuzzer's timer alone.

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/time.h>
#include <vector>

#include "fuzz_support.h"
#include "sheet/BufferedFileReader.h"
#include "sheet/SeriesTextFile.h"

namespace {

void CountAlarm(int, siginfo_t*, void*) {}

std::string ReadOutcome(FileReadStatus status, const std::string& bytes)
{
    return std::to_string(static_cast<int>(status)) + ":" + bytes;
}

}  // namespace

// libFuzzer's timeout is a real-time interval timer with a SIGALRM handler
// of its own; a check that set an alarm of its own would disarm it, and a
// hanging input would never be reported.
TEST(FuzzSupport, ChangingFileChecksLeaveTheFuzzersTimerAndHandler)
{
    struct sigaction fuzzers {};
    fuzzers.sa_sigaction = CountAlarm;
    fuzzers.sa_flags = SA_SIGINFO;
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGALRM, &fuzzers, &before), 0);
    const itimerval armed{{600, 0}, {600, 0}};
    ASSERT_EQ(setitimer(ITIMER_REAL, &armed, nullptr), 0);

    const std::string input = "1 2 3\n";
    const fuzz::ReaderOutcomes reader{[](const std::string& path) {
                                          std::vector<double> series;
                                          const FileReadStatus status = ReadSeriesText(path, series);
                                          return ReadOutcome(status, status == FileReadStatus::Ok
                                                                         ? std::to_string(series.size())
                                                                         : "kept");
                                      },
                                      [](const std::string&) { return ReadOutcome(FileReadStatus::CannotOpen, "kept"); },
                                      ReadOutcome(FileReadStatus::Changed, "kept"),
                                      {}};
    // The first check made also tries the FIFO, the socket, the folder and the device.
    for (const fuzz::Check& check : fuzz::ChangingFileChecks(
             "input.txt", reinterpret_cast<const std::uint8_t*>(input.data()), input.size(), reader))
        check();

    itimerval now{};
    ASSERT_EQ(getitimer(ITIMER_REAL, &now), 0);
    struct sigaction handler {};
    ASSERT_EQ(sigaction(SIGALRM, nullptr, &handler), 0);
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &before, nullptr);
    EXPECT_EQ(now.it_interval.tv_sec, 600);
    EXPECT_GT(now.it_value.tv_sec, 500);
    EXPECT_TRUE(handler.sa_flags & SA_SIGINFO);
    EXPECT_EQ(handler.sa_sigaction, &CountAlarm);
}

TEST(FuzzSupport, AnInputMakesOneCheckByItsBytesAndAReplayEveryCheck)
{
    std::vector<int> made;
    const std::vector<fuzz::Check> checks = {[&] { made.push_back(0); }, [&] { made.push_back(1); },
                                             [&] { made.push_back(2); }};
    const auto run = [&](const std::string& input) {
        made.clear();
        fuzz::RunOneCheck(reinterpret_cast<const std::uint8_t*>(input.data()), input.size(), checks);
        return made;
    };
    std::vector<bool> reached(checks.size(), false);
    for (int k = 0; k < 60; ++k) {
        const std::string input = "input " + std::to_string(k);
        const std::vector<int> first = run(input);
        ASSERT_EQ(first.size(), 1u) << input;
        EXPECT_EQ(run(input), first) << input << " makes the same check again";
        reached[first[0]] = true;
    }
    EXPECT_EQ(reached, std::vector<bool>(checks.size(), true)) << "every check is made by some input";

    fuzz::MakeEveryCheck();
    EXPECT_EQ(run("input 0"), (std::vector<int>{0, 1, 2}));
}
