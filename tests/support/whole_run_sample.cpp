/*
 * Rewrites gtest's filter flag so that a run executes only the tests InSample picks from those the
 * current filter selects. The filter is split into positive and negative pattern lists, each
 * registered test's full name is matched against them, and the names kept become the new filter.
 * It has to happen before RUN_ALL_TESTS, which reads the flags.
 */
#include "support/whole_run_sample.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/ci_sample.h"

namespace testsupport {
namespace {

std::vector<std::string> Patterns(const std::string& list)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    // An end without a colon counts as a separator at size(), so "A:B" gives A from 0 to 1, then B
    // from 2 to 3, and from = 4 ends the loop. Empty pieces are dropped.
    while (from <= list.size()) {
        const std::size_t to = std::min(list.find(':', from), list.size());
        if (to > from)
            out.push_back(list.substr(from, to - from));
        from = to + 1;
    }
    return out;
}

bool MatchesAny(const std::vector<std::string>& patterns, const std::string& name)
{
    for (const std::string& p : patterns)
        if (fnmatch(p.c_str(), name.c_str(), 0) == 0)
            return true;
    return false;
}

}  // namespace

void NarrowWholeRunToSample()
{
    const char* oneIn = std::getenv("ZELVOX_WHOLE_RUN_ONE_IN");
    if (!oneIn || CheckAll())
        return;
    // Text that is not a number gives 0, which like 1 leaves the filter as it was.
    const unsigned n = static_cast<unsigned>(std::strtoul(oneIn, nullptr, 10));
    if (n <= 1)
        return;
    // gtest's filter: positive patterns, then after a '-' negative ones.
    const std::string filter = GTEST_FLAG_GET(filter);
    const std::size_t dash = filter.find('-');
    std::vector<std::string> positive = Patterns(filter.substr(0, dash));
    // A filter with negatives only, such as "-Slow.*", selects everything else.
    if (positive.empty())
        positive.push_back("*");
    const std::vector<std::string> negative =
        dash == std::string::npos ? std::vector<std::string>{} : Patterns(filter.substr(dash + 1));
    std::string sample;
    std::size_t taken = 0, of = 0;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const std::string name = std::string(suite.name()) + "." + suite.GetTestInfo(t)->name();
            if (!MatchesAny(positive, name) || MatchesAny(negative, name))
                continue;
            ++of;
            if (!InSample(name, n))
                continue;
            ++taken;
            // Full names suffice here, since the negative patterns have already been applied.
            sample += (sample.empty() ? "" : ":") + name;
        }
    }
    // No test in the sample: a filter that matches none.
    GTEST_FLAG_SET(filter, sample.empty() ? std::string("-*") : sample);
    // The order changes with the sample; the seed gtest prints repeats it
    // with the same ZELVOX_SAMPLE_SEED.
    // Fresh copies of the program that a test starts run the test named.
    unsetenv("ZELVOX_WHOLE_RUN_ONE_IN");
    // The remainder plus 1 stays within 1 to 99999, as gtest takes 0 to mean a seed from the
    // clock.
    if (SampleSeed() != 0)
        GTEST_FLAG_SET(random_seed, static_cast<std::int32_t>(SampleSeed() % 99999 + 1));
    std::printf("whole run: a sample of %zu of %zu tests (one in %u, ZELVOX_SAMPLE_SEED \"%s\"; "
                "ZELVOX_CHECK_ALL=1 runs them all)\n",
                taken, of, n, std::getenv("ZELVOX_SAMPLE_SEED") ? std::getenv("ZELVOX_SAMPLE_SEED") : "");
}

}  // namespace testsupport
