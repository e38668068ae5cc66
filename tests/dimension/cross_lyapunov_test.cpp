#include <gtest/gtest.h>

#include <cmath>

#include "dimension/cross_divergence.h"
#include "dimension/crosslyapunov.h"
#include "dimension/d2_text.h"
#include "lyapunov_dialog_fixture.h"
#include "numeric/missing_value.h"
#include "numeric/random_source.h"
#include "support/stop_flag_listener.h"

namespace {

namespace h = platform::harness;

// Three cases of five rows (times 1 .. 5). With m 1, one step and times 1
// only, the focus rows 0, 5, 10 find their nearest rows of other cases by
// hand: 0 -> 5 (0.5, then |1 - 2.5|), 5 -> 0 (0.5, then |2.5 - 1|),
// 10 -> 5 (9.5, then |20 - 2.5|).
class CrossLyapunovDialog : public LyapunovDialogTest {
protected:
    void SetUp() override
    {
        LyapunovDialogTest::SetUp();
        Put(1, "X", {0, 1, 2, 3, 4, 0.5, 2.5, 0, 0, 0, 10, 20, 0, 0, 0});
        Put(2, "Time", {1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5});
        Put(3, "Case", {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3});
        Open<crosslyapunov>(11417);
        EXPECT_EQ(Text(50049), "5");
        EXPECT_EQ(Text(50086), "25");
        Pick(50303, 0);
        Type(50049, "1");
        Type(50044, "1");
        Type(50079, "2");
        Type(50086, "1");
        Type(50121, "1");
        Type(50073, "1");
    }
};

}  // namespace

// The divergence curve, the first-step distances, the slope line and the
// median first-step distance written into the empty separation edit.
TEST_F(CrossLyapunovDialog, CurveSlopeAndFirstStepDistances)
{
    SetChecked(50422, true);
    const std::size_t from = Html().size();
    Press(50231);
    ASSERT_EQ(ColumnName(4), "distance(X)");
    const Series curve = Column(4);
    ASSERT_EQ(curve.size(), 2u);
    EXPECT_NEAR(curve[0], std::log(10.5 / 3), 1e-12);
    EXPECT_NEAR(curve[1], std::log(20.5 / 3), 1e-12);
    ASSERT_EQ(ColumnName(5), "First Step Distance");
    EXPECT_EQ(Column(5), (Series{0.5, 0.5, 9.5}));
    const std::string added = Html().substr(from);
    EXPECT_NE(added.find(Printf("LLE(?" "?) = %f", std::log(20.5 / 10.5))), std::string::npos) << added;
    EXPECT_NE(added.find("Loading"), std::string::npos);
    EXPECT_EQ(Text(50284), "0.500000");

    // With a bound of 0.6 the third focus row finds no neighbour.
    Type(50284, "0.6");
    Press(50231);
    const Series bounded = Column(6);
    ASSERT_EQ(bounded.size(), 2u);
    EXPECT_NEAR(bounded[0], std::log(0.5), 1e-12);
    EXPECT_NEAR(bounded[1], std::log(1.5), 1e-12);
    EXPECT_EQ(Text(50284), "0.6");
}

// A step without any pair is missing in the curve (not 0), and a fit over
// fewer than two points is not computable; without the safe option the
// separation edit stays as it was.
TEST_F(CrossLyapunovDialog, StepsWithoutPairsAreMissing)
{
    for (long row : {1, 6, 11})
        Store().SetCell(row, 0, kMissingValue);
    const std::size_t from = Html().size();
    Press(50231);
    const Series curve = Column(4);
    ASSERT_EQ(curve.size(), 1u);  // the missing step 1 ends the column
    EXPECT_NEAR(curve[0], std::log(10.5 / 3), 1e-12);
    EXPECT_NE(Html().find("LLE(?" "?) = not computable", from), std::string::npos);
    EXPECT_EQ(Text(50284), "");
}

// Bootstrap wins over the surrogate options, which are unticked; an empty
// sample count runs 500 draws; each draw's slope lies between the pairs'
// own slopes (ln(17.5 / 9.5) and ln 3).
TEST_F(CrossLyapunovDialog, BootstrapWinsAndDrawsPairs)
{
    SetChecked(50272, true);
    SetChecked(50316, true);
    SetChecked(50421, true);
    Press(50231);
    EXPECT_FALSE(Checked(50316));
    EXPECT_FALSE(Checked(50421));
    EXPECT_TRUE(Checked(50272));
    EXPECT_EQ(Text(50242), "500");
    ASSERT_EQ(ColumnName(4), "boot");
    const Series boot = Column(4);
    ASSERT_EQ(boot.size(), 500u);
    for (double v : boot) {
        EXPECT_GE(v, std::log(17.5 / 9.5) - 1e-12);
        EXPECT_LE(v, std::log(3.0) + 1e-12);
    }

    // Random surrogates: one slope and r per repetition. A fixed seed keeps
    // the shuffles the same on every run: shuffles that leave every step
    // without pairs give columns of missing values only, which the next
    // result column would take the place of.
    gSeedRandomPending = 0;
    SeedRandom(1);
    SetChecked(50272, false);
    SetChecked(50316, true);
    Type(50242, "3");
    Press(50231);
    EXPECT_FALSE(Checked(50421));
    EXPECT_EQ(ColumnName(5), "Surro");
    EXPECT_EQ(ColumnName(6), "Surro_R");
    // Three repetitions; a shuffle that leaves a step without pairs gives a
    // missing slope (the sheet drops missing values at a column's end).
    EXPECT_LE(Column(5).size(), 3u);
    for (double r : Column(6))
        EXPECT_TRUE(IsMissing(r) || std::fabs(r) <= 1.0 + 1e-12) << r;
}

// Zeros are refused silently; columns beyond the sheet, total steps below 1
// and negative counts are said; nothing runs.
TEST_F(CrossLyapunovDialog, RefusedSettings)
{
    struct Case {
        int id;
        const char* text;
        std::string message;
    };
    const Case cases[] = {
        {50049, "0", "Missing setting: embedding dimension. Sorry."},
        {50049, "-1", "Invalid setting: embedding dimension (at least 1). Sorry."},
        {50044, "-2", "Invalid setting: time spacing delay (at least 1). Sorry."},
        {50086, "0", "Invalid setting: total steps (at least 1). Sorry."},
        {50079, "4", "Invalid setting: time column (1 to 3). Sorry."},
        {50249, "9", "Invalid setting: case identification column (1 to 3). Sorry."},
        {50107, "0", "Missing setting: vector spacing. Sorry."},
        {50107, "-3", "Invalid setting: vector spacing (at least 1). Sorry."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string before = Text(c.id);
        h::ScriptedAsker asker;
        Type(c.id, c.text);
        const std::size_t from = Html().size();
        Press(50231);
        EXPECT_EQ(Html().size(), from);
        EXPECT_EQ(Store().GetNumColumns(), 3);
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text, c.message);
        Type(c.id, before);
    }
}

// Stop ends a long bootstrap between draws: no column; the controls stay
// disabled until the run has ended.
TEST_F(CrossLyapunovDialog, StopEndsTheRepetitions)
{
    SetChecked(50272, true);
    Type(50242, "1000000");
    ASSERT_TRUE(h::PostClick(*dialog, 50231));
    ASSERT_TRUE(h::PostClick(*dialog, 50216));
    Press(50231);
    EXPECT_EQ(Store().GetNumColumns(), 3);
    EXPECT_FALSE(static_cast<crosslyapunov*>(dialog)->Running());
    EXPECT_TRUE(Enabled(50231));
    EXPECT_TRUE(Enabled(1));
    testsupport::ExpectStopPressedAndClear();
}

// Without a bound every focus row finds its nearest row, whatever the units:
// the series times 1e15 gives the curve shifted by ln 1e15.
TEST(CrossDivergence, NoBoundMeansNoBoundInLargeUnits)
{
    const Series x{0, 1, 2, 3, 4, 0.5, 2.5, 0, 0, 0, 10, 20, 0, 0, 0};
    const Series times{1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5};
    const Series cases{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3};
    CrossDivergenceSettings s;
    s.dimension = 1;
    s.totalSteps = 1;
    s.focusStart = s.focusEnd = 1;
    s.referenceStart = 1;
    s.referenceEnd = 5;
    const Series plain = CrossDivergence(x, times, cases, s).curve;
    Series large = x;
    for (double& v : large)
        v *= 1e15;
    const Series scaled = CrossDivergence(large, times, cases, s).curve;
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(scaled.size(), 2u);
    for (std::size_t k = 0; k < plain.size(); ++k) {
        ASSERT_FALSE(IsMissing(plain[k])) << k;
        EXPECT_NEAR(scaled[k], plain[k] + std::log(1e15), 1e-12) << k;
    }
}
