// The time-lag dialog opened by command 11191 with no marked column: the
// fixed-box and partition estimates, the autocorrelation trials and the
// correlation-integral choice, against R (data/make_information_reference.R),
// and the settings it refuses.

#include "complexity_dialog_fixture.h"

#include <cmath>

#include "complexity/BoxMutualInformation.h"
#include "complexity/MutualInformation.h"
#include "complexity/Mutualshort.h"
#include "complexity/autocorrelation_lag_trials.h"
#include "numeric/kernel_progress.h"
#include "numeric/stopped_run_note.h"
#include "support/progress_watch.h"

namespace {

// Checks the three ways the dialog picks a time delay, one per tab, by filling its controls and
// reading the report and the columns it adds. The fixture puts the Lorenz series into column 1 but
// leaves opening the dialog to the tests, since some first replace that series. Several tests also
// call the estimators directly, to set the dialog's curve against them or to reach limits exactly.
// The correlation-integral tests swap the underlying computation for a scripted one. That hook and
// the progress observer are shared by the whole program, so whoever sets them must put them back.
class TimeLagDialogTest : public ComplexityDialogTest {
protected:
    void SetUp() override
    {
        ComplexityDialogTest::SetUp();
        Put(1, "lorenz", ref.at("lorenzSeries"));
    }
    void OpenPicked()
    {
        Open(11191);
        Pick(0);
    }
};

TEST_F(TimeLagDialogTest, FixedBoxCurveAndMinimumMatchTheReference)
{
    OpenPicked();
    EXPECT_EQ(dialog->GetWindowText(), "Time Lag Calculation");
    // The box count applies only to the fixed-box estimate, so its field stays disabled until that
    // method is chosen.
    EXPECT_FALSE(platform::harness::IsControlEnabled(*dialog, MutualInformation::kBoxes));
    Press(MutualInformation::kFixedBoxes);
    for (int boxes : {16, 100}) {
        SCOPED_TRACE(boxes);
        const std::size_t before = Html().size();
        // The second pass finds the first pass's curve already in the sheet, so the place of the
        // new column is counted from here: the first pass starts with one column and reads column
        // 2.
        const long columns = Store().GetNumColumns();
        Type(MutualInformation::kBoxes, std::to_string(boxes));
        Type(MutualInformation::kLargestDelay, "30");
        Press(MutualInformation::kCalculate);
        const std::string key = "box" + std::to_string(boxes);
        ExpectSeries(Column(columns + 1), ref.at(key + "Curve"), 1e-12);
        EXPECT_STREQ(Store().GetColumnName(columns + 1), "MI");
        const std::string added = Html().substr(before);
        EXPECT_LT(added.find("Loading variable: lorenz"), added.find("Time Lag Calculation"));
        EXPECT_NE(added.find("Fixed-box estimate"), std::string::npos);
        // The line break belongs to the searched text: without it, an expected delay of 1 would
        // also match 12.
        EXPECT_NE(added.find("Best time-lag: " + std::to_string(int(ref.at(key + "Minimum")[0])) + "<br>"),
                  std::string::npos)
            << added;
        const ReportRows rows = RowsSince(before);
        EXPECT_EQ(FindReportRow(rows, "nonempty boxes").at(1), std::to_string(int(ref.at(key + "NonEmpty")[0])));
        char shannon[32];
        // At delay 0 the series is compared with itself, and its mutual information is then its
        // own entropy. The "shannon" row must therefore show the first value of the curve.
        std::snprintf(shannon, sizeof shannon, "%f", ref.at(key + "Curve")[0]);
        EXPECT_EQ(FindReportRow(rows, "shannon").at(1), shannon);
    }
}

TEST_F(TimeLagDialogTest, EachPageShowsItsOwnLabelsAndEdits)
{
    Open(11191);
    using MI = MutualInformation;
    // One row per tab, listing the controls that belong to that tab alone. Zeros fill up the
    // shorter rows and are skipped in the loop.
    const int pageControls[3][4] = {{MI::kBoxes, MI::kBoxesLabel, MI::kFixedBoxes, 0},
                                    {MI::kSettingsLabel, 0, 0, 0},
                                    {MI::kDimension, MI::kDimensionLabel, MI::kLogL, MI::kLogLLabel}};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(platform::harness::PickTab(*dialog, MI::kTabs, page));
        EXPECT_TRUE(platform::harness::IsControlVisible(*dialog, MI::kLargestDelay));
        // On each tab the controls of all three are checked, so a control left over from another
        // tab fails as surely as one that is missing.
        for (int other = 0; other < 3; ++other)
            for (int id : pageControls[other])
                if (id)
                    EXPECT_EQ(platform::harness::IsControlVisible(*dialog, id), other == page) << id;
    }
}

TEST_F(TimeLagDialogTest, PartitionEstimateAddsItsWholeCurve)
{
    OpenPicked();
    Type(MutualInformation::kLargestDelay, "12");
    Press(MutualInformation::kCalculate);
    Series curve;
    // The final 1 makes the estimate go on past the minimum, giving all 13 delays from 0 to 12.
    // With 0 it would end two delays after the minimum and the curve could be shorter than the
    // dialog's column.
    const int delay = Mutualshort().Estimate(ref.at("lorenzSeries"), 12, &curve, nullptr, 1);
    ASSERT_GT(delay, 0);
    // The tolerance is zero because both curves come from the same estimate on the same series.
    ExpectSeries(Column(2), curve, 0);
    EXPECT_NE(Html().find("Partition estimate"), std::string::npos);
    EXPECT_NE(Html().find("Best time-lag: " + std::to_string(delay) + "<br>"), std::string::npos);
}

TEST_F(TimeLagDialogTest, AutocorrelationTrialsWhileTheControlsStayDisabled)
{
    OpenPicked();
    ASSERT_TRUE(platform::harness::PickTab(*dialog, MutualInformation::kTabs, 1));
    EXPECT_FALSE(platform::harness::IsControlEnabled(*dialog, MutualInformation::kBoxes));
    Type(MutualInformation::kLargestDelay, "40");
    // The observer below captures nothing, so it reaches the dialog and the counter through static
    // variables. They outlive the test body, hence the fresh assignment before the run.
    static platform::Dialog* running;
    static int enabledWhileRunning;
    running = dialog;
    enabledWhileRunning = 0;
    // Each notification adds one for every one of the two buttons found enabled, so a sum of zero
    // means that neither was enabled at any notification.
    KernelProgress::SetObserver([](KernelProgress&, bool) {
        enabledWhileRunning += platform::harness::IsControlEnabled(*running, MutualInformation::kCalculate) +
                               platform::harness::IsControlEnabled(*running, platform::IDCANCEL);
    });
    Press(MutualInformation::kCalculate);
    // The observer is removed before the checks that follow, so that a later run does not call it
    // with a pointer to a dialog that is gone.
    KernelProgress::SetObserver(nullptr);
    EXPECT_EQ(enabledWhileRunning, 0);
    EXPECT_TRUE(platform::harness::IsControlEnabled(*dialog, platform::IDCANCEL));

    ExpectSeries(Column(2), ref.at("acCurve"), 1e-12);
    EXPECT_STREQ(Store().GetColumnName(2), "AC");
    const Series& choice = ref.at("acChoice");
    // The reference holds the delay first and the trial second. The sentence searched for next is
    // the one for trial 1, so the reference must have ended in that trial.
    EXPECT_EQ(choice[1], 1);
    EXPECT_NE(Html().find("1. Trial: First value is > 0.0001, second value is &lt; 0.0001."), std::string::npos);
    EXPECT_NE(Html().find("Best time-lag: " + std::to_string(int(choice[0])) + "<br>"), std::string::npos);
}

TEST_F(TimeLagDialogTest, SettingsThatCannotGiveACurveAreRefused)
{
    struct Case {
        int page;
        bool fixed;
        const char* boxes;
        const char* delay;
        const char* dimension;
        long length;
        const char* says;
    };
    // The cases lie just outside the accepted ranges where there is an upper or lower edge: 1 and
    // 2001 boxes, a delay equal to the length of 70 (69 is the last with a pair of values), and 19
    // values for the partition estimate, which needs 20.
    const Case cases[] = {
        {0, true, "1", "10", "4", 600, "number of boxes"},
        {0, true, "2001", "10", "4", 600, "number of boxes"},
        {0, true, "16", "0", "4", 600, "maximum time delay"},
        {0, true, "16", "70", "4", 70, "maximum time delay"},
        {0, false, "16", "70", "4", 70, "maximum time delay"},
        {0, false, "16", "5", "4", 19, "series length"},
        {1, false, "16", "1", "4", 600, "maximum time delay"},
        {2, false, "16", "5", "0", 600, "embedding dimension"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        // SetUp has already filled column 1. It is cleared and refilled before the dialog opens,
        // so that entry 0 is the shortened series of this case.
        SheetColumnStore().Clear();
        Series x(ref.at("lorenzSeries").begin(), ref.at("lorenzSeries").begin() + c.length);
        Put(1, "x", x);
        OpenPicked();
        if (c.page)
            ASSERT_TRUE(platform::harness::PickTab(*dialog, MutualInformation::kTabs, c.page));
        if (c.fixed) {
            Press(MutualInformation::kFixedBoxes);
            Type(MutualInformation::kBoxes, c.boxes);
        }
        Type(MutualInformation::kLargestDelay, c.delay);
        if (c.page == 2)
            Type(MutualInformation::kDimension, c.dimension);
        platform::harness::ScriptedAsker asker;
        asker.AnswerButton(platform::IDOK);
        const std::size_t before = Html().size();
        Press(MutualInformation::kCalculate);
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_NE(asker.Asked()[0].text.find(std::string("Invalid setting: ") + c.says), std::string::npos)
            << asker.Asked()[0].text;
        // Not even the loading line reaches the report.
        EXPECT_EQ(Html().substr(before), "");
        EXPECT_EQ(Store().GetNumColumns(), 1);
        // The next case opens a dialog of its own, which starts with default settings on the first
        // tab instead of those typed here.
        dialog->CloseWindow();
    }
}

TEST_F(TimeLagDialogTest, NoMinimumSaysSoInsteadOfADelay)
{
    // Two alternating values fix every later value: the curve stays at 1.
    Series alternating;
    // Each of the two values occurs 25 times, which is an entropy of one bit; this is the 1 at
    // which the curve stays.
    for (int i = 0; i < 50; ++i)
        alternating.push_back(i % 2 ? 3.0 : 8.0);
    SheetColumnStore().Clear();
    Put(1, "alternating", alternating);
    OpenPicked();
    Press(MutualInformation::kFixedBoxes);
    Type(MutualInformation::kBoxes, "16");
    Type(MutualInformation::kLargestDelay, "10");
    Press(MutualInformation::kCalculate);
    EXPECT_NE(Html().find("No time-lag identified. Consider higher maximum time delay."), std::string::npos);
    EXPECT_EQ(Html().find("Best time-lag"), std::string::npos);
    // A run without a minimum adds no curve to the sheet; only the source column is there.
    EXPECT_EQ(Store().GetNumColumns(), 1);

    Series curve;
    const BoxMutualInformationResult r = BoxMutualInformation(alternating, curve, 16, 10);
    EXPECT_EQ(r.delay, 0);
    // Two distinct values can fill only two of the 16 boxes. The 11 curve values checked next are
    // delays 0 to 10.
    EXPECT_EQ(r.nonEmptyBoxes, 2);
    ExpectSeries(curve, Series(11, 1.0), 1e-15);
    // A zero data range fails with its warning; 2000 boxes and T = length - 1 are accepted.
    EXPECT_EQ(BoxMutualInformation(Series(30, 2.0), curve, 16, 5).failure,
              BoxMutualInformationResult::Failure::kZeroRange);
    EXPECT_EQ(BoxMutualInformation(alternating, curve, 2000, 49).failure, BoxMutualInformationResult::Failure::kNone);
}

// A long fixed-box curve moves a progress bar; Stop keeps the delays done
// (the start of the whole curve) and a minimum found before it, and the
// report says how many delays were computed. The poll is asked before every
// delay.
TEST_F(TimeLagDialogTest, StoppedFixedBoxCurveKeepsTheDelaysDone)
{
    Series curve, cut;
    const Series& lorenz = ref.at("lorenzSeries");
    ASSERT_EQ(BoxMutualInformation(lorenz, curve, 2000, 40).failure, BoxMutualInformationResult::Failure::kNone);
    int calls = 0;
    // The poll asks for a stop at its 31st call, and exactly 31 values must remain. They are
    // compared without tolerance, since stopping may shorten the curve but not change a delay
    // already computed.
    const BoxMutualInformationResult r = BoxMutualInformation(lorenz, cut, 2000, 40, [&calls](int) { return ++calls == 31; });
    EXPECT_TRUE(r.stopped);
    ASSERT_EQ(cut.size(), 31u);  // delays 0 .. 30
    for (std::size_t d = 0; d < cut.size(); ++d)
        EXPECT_EQ(cut[d], curve[d]) << d;

    OpenPicked();
    Press(MutualInformation::kFixedBoxes);
    Type(MutualInformation::kBoxes, "2000");
    Type(MutualInformation::kLargestDelay, "40");
    const std::size_t before = Html().size();
    {
        ProgressWatch watch;
        // Here the stop is tied to the bar's position and not to a count of delays. The checks
        // below therefore ask only for more than 2 and fewer than 41 values, and take the actual
        // number from the column.
        watch.PressStopAt(75);
        Press(MutualInformation::kCalculate);
        EXPECT_EQ(watch.Seen().made, 1);
    }
    const Series kept = Column(2);
    ASSERT_GT(kept.size(), 2u);
    ASSERT_LT(kept.size(), curve.size());
    for (std::size_t d = 0; d < kept.size(); ++d)
        EXPECT_EQ(kept[d], curve[d]) << d;
    const std::string added = Html().substr(before);
    // The total is 41 because delays 0 to 40 were asked for; the first number must be the count of
    // values really kept in the column.
    EXPECT_NE(added.find(StoppedRunText(static_cast<long long>(kept.size()), 41, "delays")), std::string::npos) << added;
}

TEST(AutocorrelationLagTest, TrialsAndTheirEnd)
{
    Series sine;
    // The sine has a period of 20, so its ideal autocorrelation is the cosine of the same period:
    // zero at delay 5 and about -0.31 at delay 6. The first trial looks for the step below 0.0001
    // and is expected to report 6, the delay after the step.
    for (int i = 0; i < 200; ++i)
        sine.push_back(std::sin(2 * M_PI * i / 20));
    Series r;
    TDataVerwaltenNew::AutoCorrelation(sine, sine, r, 70);
    const AutocorrelationLag s = FindAutocorrelationLag(r.data(), static_cast<int>(r.size()));
    EXPECT_EQ(s.delay, 6);
    EXPECT_EQ(s.trial, 1);

    struct Case {
        Series curve;
        // The delay is an index into the curve, and 0 for both members means that no trial found
        // one. In the first case index 6 holds 0.04, the first value below 0.05 after 0.06.
        int delay, trial;
    };
    const Case cases[] = {
        {{1, 0.5, 0.3, 0.2, 0.1, 0.06, 0.04, 0.03, 0.02}, 6, 2},       // first below 0.05 at 6, never below 0.0001
        {{1, 0.5, 0.2, 0.09, 0.1, 0.2, 0.3}, 3, 4},                  // a local minimum above 0.08
        {{1, 0.9, 0.8, 0.7, 0.6, 0.55, 0.5}, 4, 5},                  // the later trials raise the threshold
        {Series(20, 9.99), 0, 0},                                     // a constant series: nothing is ever computed
        {{0.01, 0.9, 0.95, 1.0}, 0, 0},                              // only delay 0 fits: the search ends
        {{1, 0.5, 9.99, 0.3, 0.2, 0.1}, 3, 5},                       // 9.99 never fits: no local minimum at 1
        {Series{1, 9.99, 9.99, 9.99, 9.99}, 0, 0},
    };
    for (const Case& c : cases) {
        const AutocorrelationLag lag = FindAutocorrelationLag(c.curve.data(), static_cast<int>(c.curve.size()));
        // The curve's second value is printed on failure to tell the cases apart.
        EXPECT_EQ(lag.delay, c.delay) << c.curve[1];
        EXPECT_EQ(lag.trial, c.trial) << c.curve[1];
    }
}

// The correlation-integral page's choice of delay from the runs it is given.
class CorrelationIntegralPageTest : public TimeLagDialogTest {
protected:
    void SetUp() override
    {
        TimeLagDialogTest::SetUp();
        // The computation behind the page is a setting of the class, not of one dialog. The one in
        // place is kept here and restored in TearDown.
        saved = MutualInformation::GetFixedDistanceRun();
    }
    void TearDown() override
    {
        // The scripted run holds a pointer to this fixture and writes into its request list, so it
        // must be replaced before the fixture is destroyed.
        MutualInformation::SetFixedDistanceRun(saved);
        TimeLagDialogTest::TearDown();
    }
    void Install(const Series& logC)
    {
        // The curve is captured by value because the callers pass a temporary that is gone when
        // the dialog calls back. Every request is recorded in order, so a test can check what the
        // dialog asked for. A request without a fixed distance gets only the region from -3 to -1.
        MutualInformation::SetFixedDistanceRun([logC, this](const Series&, const FixedDistanceRequest& r) {
            requests.push_back(r);
            FixedDistanceOutcome o;
            o.finished = true;
            o.logLMin = -3;
            o.logLMax = -1;
            if (r.atFixedDistance)
                o.logCorrelation = logC.at(r.delay - 1);
            return o;
        });
    }
    // Opens a new dialog, runs the third tab and returns only the text this run added. An empty
    // logL leaves that field blank, which makes the dialog find the distance itself.
    std::string Run(const std::string& logL, int delays)
    {
        OpenPicked();
        EXPECT_TRUE(platform::harness::PickTab(*dialog, MutualInformation::kTabs, 2));
        Type(MutualInformation::kDimension, "3");
        if (!logL.empty())
            Type(MutualInformation::kLogL, logL);
        Type(MutualInformation::kLargestDelay, std::to_string(delays));
        const std::size_t before = Html().size();
        Press(MutualInformation::kCalculate);
        return Html().substr(before);
    }
    FixedDistanceRun saved;
    std::vector<FixedDistanceRequest> requests;
};

TEST_F(CorrelationIntegralPageTest, ChoosesTheFirstMinimumAndFillsTheMidpoint)
{
    Install({-2.0, -2.5, -2.2, -2.6, -2.0});
    // Delay 2 (-2.5) is the first value below both neighbours, -2.0 and -2.2. Delay 4 is lower
    // still at -2.6 but must not be chosen, because the first minimum counts, not the deepest.
    const std::string added = Run("", 5);
    // The midpoint of the scripted region is (-3 + -1) / 2 = -2, written back into the field that
    // was left empty.
    EXPECT_EQ(platform::harness::ControlText(*dialog, MutualInformation::kLogL), "-2.000000");
    EXPECT_NE(added.find("Best time-lag: 2<br>"), std::string::npos) << added;
    ExpectSeries(Column(2), {-2.0, -2.5, -2.2, -2.6, -2.0}, 0);
    EXPECT_STREQ(Store().GetColumnName(2), "GCI");
    // One request finds the region and five follow at the fixed distance, one per delay. The last
    // must carry the midpoint as its distance.
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_FALSE(requests[0].atFixedDistance);
    EXPECT_EQ(requests[0].dimension, 3);
    EXPECT_EQ(requests[5].delay, 5);
    EXPECT_EQ(requests[5].logL, -2.0);
}

TEST_F(CorrelationIntegralPageTest, NoPairOrNoMinimum)
{
    // With no close pair at delay 1 there is no logarithm to take. The cell stays missing, and the
    // report calls the time lag not computable instead of choosing among the remaining delays.
    Install({kNoCloseVectorPair, -2.5, -2.6, -2.7});
    std::string added = Run("-1.5", 4);
    EXPECT_NE(added.find("Best time-lag: not computable"), std::string::npos) << added;
    EXPECT_TRUE(IsMissing(Column(2)[0]));
    dialog->CloseWindow();

    // The curve falls to its end, so its lowest value at delay 4 has no later value above it and
    // does not count as a minimum.
    Install({-3.0, -3.1, -3.2, -3.3});
    added = Run("-1.5", 4);
    EXPECT_NE(added.find("No time-lag identified. Consider higher maximum time delay."), std::string::npos);
    EXPECT_EQ(added.find("Best time-lag"), std::string::npos);
}

}  // namespace

namespace {

// Unlike the tests with a scripted run, this one goes through the computation that is installed by
// default.
TEST_F(TimeLagDialogTest, CorrelationIntegralPageRunsTheCorrelationDimension)
{
    OpenPicked();
    ASSERT_TRUE(platform::harness::PickTab(*dialog, MutualInformation::kTabs, 2));
    EXPECT_TRUE(platform::harness::IsControlEnabled(*dialog, MutualInformation::kDimension));
    EXPECT_FALSE(platform::harness::IsControlEnabled(*dialog, MutualInformation::kBoxes));
    Type(MutualInformation::kDimension, "2");
    Type(MutualInformation::kLargestDelay, "4");
    Press(MutualInformation::kCalculate);
    // The empty log(l) field shows the midpoint of the region the first run found.
    const std::string logL = platform::harness::ControlText(*dialog, MutualInformation::kLogL);
    ASSERT_FALSE(logL.empty());
    const ReportRows rows = ReadReportRows(Html());
    EXPECT_EQ(FindReportRow(rows, "Dim").at(1), "2");
    // The report must quote the distance with the same digits the field shows.
    EXPECT_EQ(FindReportRow(rows, "log(l)").at(1), logL);
    EXPECT_STREQ(Store().GetColumnName(2), "GCI");
    // Four values for delays 1 to 4; this page has no delay 0.
    EXPECT_EQ(Column(2).size(), 4u);
    // Either ending is accepted: the test is about the run reaching a verdict, not about which
    // delay this series yields.
    EXPECT_TRUE(Html().find("Best time-lag") != std::string::npos ||
                Html().find("No time-lag identified") != std::string::npos);
}

}  // namespace
