// The script command "Rosenstein": the exponent of a column as the estimator
// gives it, surrogate columns, and series whose fits fail.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dimension/lyapunov_estimators.h"
#include "numeric/TOutput.h"
#include "numeric/text_encoding.h"
#include "resources/register_all.h"
#include "script/ScriptRun.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"
#include "support/progress_watch.h"
#include "support/test_support.h"

namespace {

// Iterates a two-variable chaotic map from a fixed start and returns n values of its first
// variable. Nothing is random, so separate calls with the same n give identical series, and the
// tests can rebuild the sheet's column instead of reading it back.
Series Henon(int n)
{
    Series x;
    double a = 0.1, b = 0.1;
    // The first 100 steps are dropped, so the series starts on the map's long-run path and not at
    // the arbitrary start.
    for (int i = 0; i < n + 100; ++i) {
        const double next = 1 - 1.4 * a * a + b;
        // Uses the old a, so it must come before a is overwritten. The first step gives next = 1 -
        // 0.014 + 0.1 = 1.086 and b = 0.03.
        b = 0.3 * a;
        a = next;
        if (i >= 100)
            x.push_back(a);
    }
    return x;
}

// The column store is shared by the whole process, so each test starts by clearing and refilling
// it and clears it again afterwards. Scripts name columns by number from 1: 1 is the chaotic
// series, 2 the constant one.
class RosensteinCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SheetColumnStore().Clear();
        SheetColumnStore().AddColumn(Henon(600), "henon", 0);
        SheetColumnStore().AddColumn(Series(200, 1.0), "flat", 0);
    }
    void TearDown() override { SheetColumnStore().Clear(); }

    std::string Run(const std::vector<std::string>& lines)
    {
        ScriptServices services;
        services.report = &report;
        ScriptRun run(ScriptCommands(), lines, services);
        run.Run();
        return Windows1252ToUtf8(testsupport::ReadFileText(TOutput::TextFilePath(run.State().runId)));
    }

    TOutput report;
};

TEST_F(RosensteinCommandTest, ExponentOfTheColumnAndItsSurrogates)
{
    std::string text = Run({"Rosenstein", "1", "2", "1", "1", "10", "12", "1", "10", "0"});
    Series series = Henon(600);
    // These settings mirror the script line above; if one differed, the six printed decimals would
    // no longer agree.
    NearestNeighbourSettings s;
    s.dimension = 2;
    s.delay = 1;
    s.spacing = 1;
    s.theilerWindow = 10;
    s.evolution = 12;
    s.minimumScaling = 1;
    s.maximumScaling = 10;
    s.fit.suppressFirstSection = true;
    double r = 0;
    const double lle = LleNearestNeighbourDivergence(series, s, r, nullptr, false);
    // A loose bound: a correlation is at most 1, so this only rules out a value that is none and
    // doesn't judge the fit.
    ASSERT_LT(r, 2.0);
    char expected[96];
    std::snprintf(expected, sizeof expected, "Lyapunov\r\nLLE=%0.6f (r=%0.6f)\r\n", lle, r);
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    EXPECT_EQ(SheetColumnStore().GetNumColumns(), 2);

    text = Run({"Rosenstein", "1", "2", "1", "1", "10", "12", "1", "10", "3"});
    // Three surrogates add two columns, not three: one for the exponents and one for their r, with
    // a row per surrogate.
    ASSERT_EQ(SheetColumnStore().GetNumColumns(), 4);
    EXPECT_STREQ(SheetColumnStore().GetColumnName(3), "LLESur.henon");
    EXPECT_STREQ(SheetColumnStore().GetColumnName(4), "LLESurR.henon");
    Series fits;
    SheetColumnStore().GetColumn(fits, 4, 1, 1, -1, 0);
    ASSERT_EQ(fits.size(), 3u);
    for (double f : fits)
        EXPECT_LT(f, 2.0);
}

// The command sets no maximum separation: the column in other units has
// the same neighbours and prints the same exponent and r.
TEST_F(RosensteinCommandTest, OtherUnitsGiveTheSameExponent)
{
    // Without an "LLE=" the whole text is returned, so a failed comparison shows what was printed.
    const auto exponentLine = [](const std::string& text) {
        const std::size_t at = text.find("LLE=");
        return at == std::string::npos ? text : text.substr(at, text.find("\r\n", at) - at);
    };
    const std::string plain = exponentLine(Run({"Rosenstein", "1", "2", "1", "1", "10", "12", "1", "10", "0"}));
    // Without this check, runs that all print "not computable" would compare equal and pass.
    ASSERT_EQ(plain.rfind("LLE=0.", 0), 0u) << plain;
    for (const double factor : {1e-6, 1e6, 1e9}) {
        Series scaled = Henon(600);
        for (double& v : scaled)
            v *= factor;
        SheetColumnStore().AddColumn(scaled, "scaled", 0);
        // The scaled column was just appended, so the column count is its number: 3, 4 and 5 over
        // the three rounds.
        const std::string column = std::to_string(SheetColumnStore().GetNumColumns());
        EXPECT_EQ(exponentLine(Run({"Rosenstein", column, "2", "1", "1", "10", "12", "1", "10", "0"})), plain)
            << factor;
    }
}

TEST_F(RosensteinCommandTest, FailedFitsAreNotComputableAndReplacedAtMostOnceEach)
{
    const std::string text = Run({"Rosenstein", "2", "2", "1", "1", "10", "12", "1", "10", "2"});
    EXPECT_NE(text.find("Lyapunov\r\nLLE=not computable\r\nLine 1: Rosenstein: 0 of 2 surrogates\r\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(ScriptDataSet(2).empty());
}

// The surrogate loop shows its progress with Stop; Stop keeps the
// surrogates done so far and says how many they are.
TEST_F(RosensteinCommandTest, SurrogatesShowProgressAndStop)
{
    resources::RegisterAll();
    {
        ProgressWatch watch;
        Run({"Rosenstein", "1", "2", "1", "1", "10", "12", "1", "10", "3"});
        EXPECT_EQ(watch.Seen().made, 1);
        EXPECT_EQ(watch.Seen().text, "Surrogates...");
        // The positions are whole percentages cut off, not rounded: 2 of 3 is 66.
        EXPECT_EQ(watch.Seen().moves, (std::vector<int>{0, 33, 66, 100}));  // one step per surrogate
        EXPECT_EQ(watch.Seen().lastPosition, 100);
        EXPECT_EQ(ScriptDataSet(2).size(), 3u);
    }
    // The first watch has ended with its block. Data set 2 held three values after that run, so
    // finding it empty below shows that none of them remain.
    ProgressWatch watch(true);
    const std::string text = Run({"Rosenstein", "1", "2", "1", "1", "10", "12", "1", "10", "3"});
    EXPECT_NE(text.find("LLE="), std::string::npos) << text;
    EXPECT_NE(text.find("Line 1: Rosenstein: 0 of 3 surrogates\r\n"), std::string::npos) << text;
    EXPECT_TRUE(ScriptDataSet(2).empty());
}

TEST_F(RosensteinCommandTest, RefusedSettings)
{
    // Each case spoils one setting, and the note names its line. In the case with 5 and 4, the
    // maximum 4 is refused only because it lies below the minimum.
    const struct {
        std::vector<std::string> script;
        const char* note;
    } cases[] = {
        {{"Rosenstein", "1", "0", "1", "1", "10", "12", "1", "10", "0"}, "Line 3: Rosenstein: 0 is out of range"},
        {{"Rosenstein", "1", "2", "0", "1", "10", "12", "1", "10", "0"}, "Line 4: Rosenstein: 0 is out of range"},
        {{"Rosenstein", "1", "2", "1", "0", "10", "12", "1", "10", "0"}, "Line 5: Rosenstein: 0 is out of range"},
        {{"Rosenstein", "1", "2", "1", "1", "-1", "12", "1", "10", "0"}, "Line 6: Rosenstein: -1 is out of range"},
        {{"Rosenstein", "1", "2", "1", "1", "10", "0", "1", "10", "0"}, "Line 7: Rosenstein: 0 is out of range"},
        {{"Rosenstein", "1", "2", "1", "1", "10", "12", "5", "4", "0"}, "Line 9: Rosenstein: 4 is out of range"},
        {{"Rosenstein", "1", "2", "1", "1", "10", "12", "1", "10", "-1"}, "Line 10: Rosenstein: -1 is out of range"},
    };
    for (const auto& c : cases) {
        const std::string text = Run(c.script);
        EXPECT_NE(text.find(c.note), std::string::npos) << text;
        // The missing heading shows that the refusal comes before any result is printed.
        EXPECT_EQ(text.find("Lyapunov"), std::string::npos) << text;
    }
}

}  // namespace
