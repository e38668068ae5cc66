// Every model of the generator dialog, run for about a million steps, shows
// its progress with Stop; Stop pressed half way keeps the values computed
// until then (the start of what the whole run gives) and the report says how
// many steps were computed. A short run shows no progress.

#include <string>
#include <vector>

#include "generator_dialog_fixture.h"
#include "numeric/stopped_run_note.h"
#include "support/progress_watch.h"

namespace gentest {
namespace {

struct StopCase {
    const char* model;
    std::vector<std::pair<int, std::string>> settings;
    long long steps;  // of the whole run
};

// The step at which a run stops when Stop is pressed as its bar reaches
// half: the pump asks every 4096 steps.
long long HalfWayStep(long long steps)
{
    long long step = 0;
    while (static_cast<int>(100.0 * static_cast<double>(step) / static_cast<double>(steps)) < 50)
        step += 4096;
    return step;
}

TEST_F(GeneratorDialogTest, StopHalfWayKeepsTheValuesComputedAndSaysSo)
{
    const int fluctuation = Ids::kFieldEditIds[16];
    // 900,000 values, after a transient of 200,000 steps where the model
    // has one (Henon and Verhulst take a step more).
    const std::pair<int, std::string> number{Ids::kNumberId, "900000"}, start{Ids::kStartSavingAtId, "200000"};
    const std::vector<StopCase> cases = {
        {"Verhulst", {number, start}, 1100001},
        {"Henon", {number, start}, 1100001},
        {"Lorenz finite difference equation", {number, start}, 1100000},
        {"Lorenz Mid-Point-Method", {number, start}, 1100000},
        {"Lorenz Runge-Kutta-Method", {number, start}, 1100000},
        {"Roessler", {number, start}, 1100000},
        {"Arnold's Cat Map", {number, start}, 1100000},
        {"SNA", {number, start}, 1100000},
        {"Additive Sinus", {{Ids::kNumberId, "1100000"}, {Ids::kStartSavingAtId, "100000"}}, 1100000},
        {"Sinus", {{Ids::kNumberId, "1100000"}, {Ids::kStartSavingAtId, "100000"}}, 1100000},
        {"Circle Map", {number, start}, 1100000},
        {"Schizophrenia Model I (Dranek et al. 1992)", {number, start}, 1100000},
        {"Game addiction", {number, {fluctuation, "0"}}, 900000},
        {"Therapy(Dranholt 2014)", {number}, 900000},
    };
    harness::ScriptedAsker asker;  // a message would say what went wrong
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.model);
        SheetColumnStore().Clear();
        {
            ProgressWatch watch;
            Run(c.model, c.settings);
            EXPECT_EQ(watch.Seen().made, 1);
        }
        const std::vector<SheetColumn> whole = Columns();
        ASSERT_FALSE(whole.empty());
        const std::size_t from = main->Report()->Text().size();
        {
            ProgressWatch watch;
            watch.PressStopAt(50);
            Run(c.model, c.settings);
            EXPECT_EQ(watch.Seen().made, 1);
            EXPECT_LT(watch.Seen().lastPosition, 100);
        }
        const std::vector<SheetColumn> all = Columns();
        ASSERT_EQ(all.size(), 2 * whole.size());
        for (std::size_t k = 0; k < whole.size(); ++k) {
            const SheetColumn& cut = all[whole.size() + k];
            EXPECT_EQ(cut.name, whole[k].name);
            // Sheet columns keep only their values; a shorter column is a prefix.
            ASSERT_GT(cut.values.size(), 0u) << cut.name;
            ASSERT_LT(cut.values.size(), whole[k].values.size()) << cut.name;
            for (std::size_t i = 0; i < cut.values.size(); ++i)
                ASSERT_EQ(cut.values[i], whole[k].values[i]) << cut.name << " " << i;
        }
        const std::string note = StoppedRunText(HalfWayStep(c.steps), c.steps, "steps");
        EXPECT_NE(main->Report()->Text().find(note, from), std::string::npos) << note;
    }
    EXPECT_TRUE(asker.Asked().empty());
}

TEST_F(GeneratorDialogTest, AShortRunShowsNoProgress)
{
    ProgressWatch watch;
    Run("Henon", {{Ids::kNumberId, "100000"}});
    EXPECT_EQ(watch.Seen().made, 0);
    EXPECT_EQ(Columns().size(), 2u);
}

// A sweep stopped half way keeps the r values it completed: one value of
// each measure per completed r, and the note counts r values.
TEST_F(GeneratorDialogTest, AStoppedSweepKeepsTheCompletedRValues)
{
    harness::ScriptedAsker asker;
    const std::vector<std::pair<int, std::string>> sweep = {
        {Ids::kFieldEditIds[3], "3.5"}, {Ids::kFieldEditIds[4], "4"},   {Ids::kFieldEditIds[5], "0.001"},
        {Ids::kFieldEditIds[6], "20"},  {Ids::kFieldEditIds[7], "5"},   {Ids::kNumberId, "300"},
        {Ids::kStartSavingAtId, "100"}};
    const std::size_t from = main->Report()->Text().size();
    {
        ProgressWatch watch;
        watch.PressStopAt(50);
        Run("Verhulst", sweep);
        EXPECT_EQ(watch.Seen().made, 1);
    }
    const std::vector<SheetColumn> got = Columns();
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got[2].name, "verhulst_LLE");
    const std::string text = main->Report()->Text().substr(from);
    const std::size_t at = text.find(kStoppedRunNoteStart);
    ASSERT_NE(at, std::string::npos);
    const long long done = std::stoll(text.substr(at + std::string(kStoppedRunNoteStart).size()));
    // r from 3.5 by 0.001 while below 4: the sum of the steps stays a hair
    // below 4 at the 501st value.
    EXPECT_NE(text.find(StoppedRunText(done, 501, "r values")), std::string::npos) << text;
    EXPECT_GE(done, 245);
    EXPECT_LE(done, 255);
    for (std::size_t k = 2; k < got.size(); ++k)
        EXPECT_EQ(got[k].values.size(), static_cast<std::size_t>(done)) << got[k].name;
}

}  // namespace
}  // namespace gentest
