// The Verhulst sweep through the dialog: the orbit against the Python
// reference, the exponent and SD per r against R's lm and sd
// (make_verhulst_sweep_reference.R), the column sets of both measure
// families and the window batch.

#include <fstream>

#include "generator_dialog_fixture.h"
#include "numeric/kernel_progress.h"
#include "numeric/TFort.h"
#include "generators/verhulst_sweep.h"

namespace gentest {
namespace {

// One r of the R reference; the sweep test compares slope with verhulst_LLE and sd with
// verhulst_SD.
struct SweepRow {
    double r, slope, sd;
};

// Reading ends at the first triple that does not parse, so a missing or cut file gives too few
// rows rather than an error. The caller's check for 51 rows catches that.
std::vector<SweepRow> RSweepReference()
{
    std::vector<SweepRow> rows;
    std::ifstream in(std::string(ZELVOX_TEST_DATA) + "/verhulst_sweep_reference.txt");
    SweepRow row{};
    while (in >> row.r >> row.slope >> row.sd)
        rows.push_back(row);
    return rows;
}

// Pairs of control id and text for r(min), r(max) and the step of r. The entries of more come
// last, so a repeated id replaces the default: the window batch passes the step again as 0.1.
std::vector<std::pair<int, std::string>> Sweep(std::vector<std::pair<int, std::string>> more = {})
{
    std::vector<std::pair<int, std::string>> s = {{Ids::kFieldEditIds[3], "3.5"},
                                                  {Ids::kFieldEditIds[4], "4"},
                                                  {Ids::kFieldEditIds[5], "0.01"}};
    s.insert(s.end(), more.begin(), more.end());
    return s;
}

std::vector<std::string> Names(const std::vector<SheetColumn>& columns)
{
    std::vector<std::string> names;
    for (const SheetColumn& c : columns)
        names.push_back(c.name);
    return names;
}

// At namespace scope because the observer lambda captures nothing; the test resets it before use.
int gProgressDialogs = 0;

TEST_F(GeneratorDialogTest, SweepMatchesTheIndependentReferences)
{
    gProgressDialogs = 0;
    // Counts a progress when it finishes, and only if it had a dialog with the sweep's message.
    // The observer is taken away right after the run so that later runs do not reach it.
    KernelProgress::SetObserver([](KernelProgress& p, bool finished) {
        if (finished && p.Dialog() && p.Dialog()->Message() == "Verhulst...")
            ++gProgressDialogs;
    });
    Run("Verhulst", Sweep());
    KernelProgress::SetObserver(nullptr);
    EXPECT_EQ(gProgressDialogs, 1);
    const std::vector<SheetColumn> got = Columns();
    // The order matters below, where columns are picked by index: 0 and 1 are the orbit, 2 to 4
    // the exponent, its positive part and the SD, 5 to 8 the entropies.
    ASSERT_EQ(Names(got), (std::vector<std::string>{"verhulst_x", "verhulst_r", "verhulst_LLE", "PLLE", "verhulst_SD",
                                                    "Permut", "GEntro 0", "GEntro 1", "GEntro 2"}));
    const ReferenceCase& orbit = Reference("verhulst_sweep");
    ASSERT_EQ(orbit.size(), 2u);
    ExpectSeriesMatches(orbit[0], got[0].values, true, "sweep");
    ExpectSeriesMatches(orbit[1], got[1].values, true, "sweep");

    const std::vector<SweepRow> r = RSweepReference();
    ASSERT_EQ(r.size(), 51u);
    // 3.5 plus fifty steps of 0.01 would be 4, which is not below r(max). The repeated addition
    // falls a hair short, so there is a 51st r.
    EXPECT_EQ(r.back().r, 3.9999999999999893);
    for (std::size_t k = 2; k < got.size(); ++k)
        ASSERT_EQ(got[k].values.size(), 51u) << got[k].name;
    for (std::size_t i = 0; i < r.size(); ++i) {
        EXPECT_NEAR(got[2].values[i], r[i].slope, 1e-9) << i;
        // PLLE is the exponent with negative values raised to 0: an LLE of -1.27 gives 0, one of
        // 1.03 stays.
        EXPECT_EQ(got[3].values[i], std::max(got[2].values[i], 0.0)) << i;
        EXPECT_NEAR(got[4].values[i], r[i].sd, 1e-9) << i;
    }
    // Spot values that do not depend on the R file. The indexes stand for r = 3.5, r = 3.83 (3.5 +
    // 33 * 0.01, inside the period-three window, hence negative) and r just below 4.
    EXPECT_NEAR(got[2].values[0], -1.27, 0.005);
    EXPECT_NEAR(got[2].values[33], -0.53, 0.005);
    EXPECT_NEAR(got[2].values[50], 1.03, 0.005);
    // Entropies of the periodic orbit at r = 3.5 (period 4) are lower than
    // in the chaotic band at the end.
    for (std::size_t k = 5; k < 9; ++k)
        EXPECT_LT(got[k].values[0], got[k].values[50]) << got[k].name;
}

TEST_F(GeneratorDialogTest, SweepColumnSetsFollowTheFlags)
{
    // Still nine columns, but not the same ones: F and D come in behind the SD, while GEntro 1 and
    // GEntro 2 are gone.
    Run("Verhulst", Sweep({{Ids::kFieldEditIds[9], "1"}, {Ids::kFieldEditIds[8], "1"}, {Ids::kNumberId, "200"}}));
    EXPECT_EQ(Names(Columns()), (std::vector<std::string>{"verhulst_x", "verhulst_r", "verhulst_LLE", "PLLE",
                                                          "verhulst_SD", "F", "D", "Permut", "GEntro 0"}));

    // r(max) not above r(min): no r, no column, and the dialog says so.
    SheetColumnStore().Clear();
    harness::ScriptedAsker asker;
    Run("Verhulst", {{Ids::kFieldEditIds[3], "3.5"}, {Ids::kFieldEditIds[4], "3.5"}});
    EXPECT_TRUE(Columns().empty());
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "These settings give no values. No column was added. Sorry.");
    // The dialog stays open after a run without values, so the test has to close it itself.
    ASSERT_EQ(Dialogs().size(), 1u);
    ASSERT_TRUE(harness::ClickControl(*Dialogs().front(), platform::IDCANCEL));
    harness::ProcessEvents();
}

TEST(VerhulstSweep, WindowsLongerThanTheOrbitGiveMissingMeasures)
{
    // r runs over 3.5, 3.6, 3.7, 3.8 and 3.9, hence five values per measure. Ten points per r
    // cannot fill a window of 20, so Permut and the GEntro columns hold the missing value for each
    // r.
    ModelFields f;
    f.parameter[3] = "3.5";
    f.parameter[4] = "4";
    f.parameter[5] = "0.1";
    f.parameter[6] = "20";
    f.number = "10";
    f.startSavingAt = "100";
    const GeneratorOutput out = VerhulstPass(f, {}, 0);
    ASSERT_EQ(out.columns.size(), 9u);
    for (std::size_t k = 5; k < 9; ++k) {
        ASSERT_EQ(out.columns[k].values.size(), 5u);
        for (double v : out.columns[k].values)
            EXPECT_EQ(v, kMissingValue) << out.columns[k].name;
    }
    // SD and exponent still come from the ten points per r.
    EXPECT_GT(out.columns[4].values[4], 0.1);
}

TEST_F(GeneratorDialogTest, WindowBatchRunsNineteenPasses)
{
    CreateTimeSeries* d = Open();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(Pick(*d, "Verhulst"));
    for (const auto& [id, text] : Sweep({{Ids::kFieldEditIds[11], "1"}, {Ids::kFieldEditIds[5], "0.1"}}))
        Type(*d, id, text);
    ASSERT_TRUE(harness::ClickControl(*d, platform::IDOK));
    harness::ProcessEvents();
    const std::vector<SheetColumn> got = Columns();
    // PLLE comes once, then Permut and GEntro 0 to 2 for each pass: 1 + 19 * 4 = 77 columns. Pass
    // p starts at index 1 + 4p and ends at 4 + 4p.
    ASSERT_EQ(got.size(), 1u + 19 * 4);
    EXPECT_EQ(got[0].name, "PLLE");
    for (int pass = 0; pass < 19; ++pass) {
        EXPECT_EQ(got[1 + pass * 4].name, "Permut");
        EXPECT_EQ(got[4 + pass * 4].name, "GEntro 2");
    }
    for (const SheetColumn& c : got)
        EXPECT_EQ(c.values.size(), 5u) << c.name;

    // With r(min) empty the batch runs the orbit once per length.
    SheetColumnStore().Clear();
    Run("Verhulst", {{Ids::kFieldEditIds[11], "1"}});
    const std::vector<SheetColumn> orbits = Columns();
    ASSERT_EQ(orbits.size(), 19u);
    // Column k has the length of entry k in kVerhulstBatchWindows, so the order of that table is
    // also the order of the columns.
    for (std::size_t k = 0; k < orbits.size(); ++k) {
        EXPECT_EQ(orbits[k].name, "verhulst_x");
        EXPECT_EQ(orbits[k].values.size(), std::size_t(kVerhulstBatchWindows[k]));
    }
}

}  // namespace
}  // namespace gentest
