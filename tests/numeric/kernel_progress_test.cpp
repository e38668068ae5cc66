// The lag loops and the simplex search show their progress in the progress
// dialog over the parent window and remove it when they return.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TFort.h"
#include "numeric/cpu_time.h"
#include "numeric/kernel_progress.h"
#include "numeric/pumped_step.h"
#include "numeric/repetition_progress.h"
#include "platform/busy_guard.h"
#include "platform/stop_state.h"
#include "platform/test_harness.h"
#include "platform/window.h"
#include "resources/register_all.h"
#include "support/failing_allocations.h"
#include "support/progress_watch.h"

namespace {

struct Seen {
    std::string firstText, lastText;
    int lastPosition = -1;
    int made = 0;
};
Seen gSeen;

void Record(KernelProgress& progress, bool finished)
{
    ASSERT_NE(progress.Dialog(), nullptr);
    if (!finished) {
        ++gSeen.made;
        gSeen.firstText = progress.Dialog()->Message();
        return;
    }
    gSeen.lastText = progress.Dialog()->Message();
    gSeen.lastPosition = progress.Dialog()->Position();
}

class KernelProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resources::RegisterAll();
        gSeen = Seen();
        KernelProgress::SetObserver(Record);
        owner_.Create();
    }
    void TearDown() override { KernelProgress::SetObserver(nullptr); }
    platform::Window owner_{nullptr, "analysis"};
};

}  // namespace

TEST_F(KernelProgressTest, LagLoopsShowTheirSteps)
{
    Series x;
    for (int i = 0; i < 50; ++i)
        x.push_back(i % 7);
    Series result;
    TDataVerwaltenNew::AutoCorrelation(x, x, result, 10, &owner_);
    EXPECT_EQ(gSeen.made, 1);
    EXPECT_EQ(gSeen.firstText, "Auto Correlation...");
    EXPECT_EQ(gSeen.lastPosition, 100);

    gSeen = Seen();
    TDataVerwaltenNew::AutocorrelationSpectrum(x, result, &owner_);
    EXPECT_EQ(gSeen.firstText, "Auto Correlation...");
    EXPECT_EQ(gSeen.lastText, "Spectrum...");
    EXPECT_EQ(gSeen.lastPosition, 100);

    gSeen = Seen();
    TDataVerwaltenNew::AutoCorrelation(x, x, result, 0, &owner_);
    EXPECT_EQ(gSeen.made, 0);  // no lag, no dialog
}

TEST_F(KernelProgressTest, SimplexSearchCountsItsIterations)
{
    Series x, y;
    for (int i = 1; i <= 10; ++i) {
        x.push_back(i);
        y.push_back(i * i + 1);
    }
    const double ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    Series result;
    TDataVerwaltenNew::RunPolysimFit(x, y, result, ones, &owner_);
    EXPECT_EQ(gSeen.firstText, "Polysim");
    EXPECT_EQ(gSeen.lastText, "Iteration: 1 / 0");
}

// The correlation by lag offers Stop: pressed as soon as the dialog shows,
// it leaves no result and sets the shared flag for the run around it.
TEST_F(KernelProgressTest, LagLoopEndsAtStop)
{
    Series x;
    for (int i = 0; i < 5000; ++i)
        x.push_back(std::sin(0.1 * i) + (i % 7) * 0.01);
    ProgressWatch watch(true);
    gStopRequested = 0;
    Series result = {1, 2};
    TDataVerwaltenNew::AutoCorrelation(x, x, result, 2500, &owner_);
    EXPECT_EQ(watch.Seen().made, 1);
    EXPECT_TRUE(result.empty());
    EXPECT_TRUE(StopRequested());
    EXPECT_LT(watch.Seen().lastPosition, 100);
}

// The spectrum estimate offers Stop too: a spectrum needs every lag, so a
// stopped run leaves none.
TEST_F(KernelProgressTest, SpectrumEstimateEndsAtStop)
{
    Series x;
    for (int i = 0; i < 3000; ++i)
        x.push_back(std::sin(0.1 * i) + (i % 7) * 0.01);
    ProgressWatch watch(true);
    Series result = {1, 2};
    EXPECT_FALSE(TDataVerwaltenNew::AutocorrelationSpectrum(x, result, &owner_));
    EXPECT_EQ(watch.Seen().made, 1);
    EXPECT_TRUE(result.empty());
    EXPECT_TRUE(StopRequested());
    EXPECT_LT(watch.Seen().lastPosition, 100);
}

// A loop whose length is not known beforehand shows its dialog once it has
// taken the CPU time given, not before, and ends at its Stop as any other.
TEST_F(KernelProgressTest, ALoopOfUnknownLengthShowsItsProgressOnceItHasRunLong)
{
    const double showAfter = 0.05;
    ProgressWatch watch(true);
    RepetitionProgress progress(&owner_, "Rotation...", 100, false, showAfter);
    const double start = ProcessCpuSeconds();
    // The CPU time as the poll that showed the dialog began and as it
    // returned: making the dialog takes time of its own.
    double pollBegan = -1, pollEnded = -1;
    bool stopped = false;
    volatile double sink = 0;
    for (int step = 0; step < 1000000 && !stopped; ++step) {
        for (int i = 0; i < 1000; ++i)
            sink = sink + std::sqrt(static_cast<double>(i + step));
        const double began = ProcessCpuSeconds() - start;
        stopped = progress.Poll(step % 100);
        if (watch.Seen().made > 0 && pollEnded < 0) {
            pollBegan = began;
            pollEnded = ProcessCpuSeconds() - start;
        }
    }
    ASSERT_EQ(watch.Seen().made, 1);
    EXPECT_EQ(watch.Seen().text, "Rotation...");
    EXPECT_GE(pollEnded, showAfter);
    EXPECT_LT(pollBegan, showAfter + 0.1);  // looked at as messages are served, every 50 ms
    EXPECT_TRUE(stopped);  // Stop was pressed as the dialog appeared
    EXPECT_TRUE(progress.Stopped());
}

// A loop around a progress ends at a Stop pressed in it; a loop inside a
// progress in sight does not show a second one.
TEST_F(KernelProgressTest, AStopInsideALoopEndsItAndNoSecondDialogAppears)
{
    ProgressWatch watch(true);
    RepetitionProgress outer(&owner_, "Surrogates...", 10, false, 100.0);
    EXPECT_TRUE(outer.Continue(1));
    {
        RepetitionProgress inner(&owner_, "Cross Lyapunov...", 100, true);
        EXPECT_TRUE(inner.Poll(10));
    }
    EXPECT_EQ(watch.Seen().made, 1);
    EXPECT_FALSE(outer.Continue(2));  // the Stop was meant for the outer loop too
    EXPECT_TRUE(outer.Stopped());

    RepetitionProgress shown(&owner_, "Bootstraps...", 10, true);
    RepetitionProgress nested(&owner_, "Distances...", 100, false, 0.0);
    for (int i = 0; i < 5; ++i) {
        gLastPumpTick -= 1000;  // as if the messages were last served a second ago
        nested.Poll(i);
    }
    EXPECT_EQ(watch.Seen().made, 2);
}

// A step of the loop handed to a worker shows the loop's dialog while it
// runs, once the loop has run long; the loop ends at the Stop pressed there.
TEST_F(KernelProgressTest, APumpedStepShowsItsLoopsProgressWhileItRuns)
{
    ProgressWatch watch(true);
    RepetitionProgress progress(&owner_, "Transforming columns...", 1, false, 0.05);
    int shownDuringStep = -1;
    RunPumpedStep([] {
        const double start = ThreadCpuSeconds();
        volatile double sink = 0;
        while (ThreadCpuSeconds() - start < 0.2)
            for (int i = 0; i < 1000; ++i)
                sink = sink + std::sqrt(static_cast<double>(i));
    }, [&] {
        if (shownDuringStep < 0 && watch.Seen().made > 0)
            shownDuringStep = 1;
    });
    EXPECT_EQ(shownDuringStep, 1);
    EXPECT_EQ(watch.Seen().made, 1);
    EXPECT_FALSE(progress.Continue(1));  // Stop was pressed as the dialog appeared
}

namespace {

// The progress windows on the screen now.
std::vector<TFort*> ProgressWindowsShown()
{
    std::vector<TFort*> shown;
    for (platform::Window* w : platform::harness::OpenWindows())
        if (auto* fort = dynamic_cast<TFort*>(w); fort && fort->IsWindowVisible())
            shown.push_back(fort);
    return shown;
}

}  // namespace

// A run shows one progress window from its first progress to its end: a
// progress inside another shows in it and gives it back, and between two
// stages it stays on the screen, where the next stage's loop takes it at
// once. It goes as the run ends.
TEST_F(KernelProgressTest, ARunKeepsOneWindowThroughItsStages)
{
    {
        platform::BusyGuard run;
        TFort* window = nullptr;
        {
            KernelProgress reading(&owner_, "Reading...", KernelProgress::Buttons::kStop);
            window = reading.Dialog();
            ASSERT_NE(window, nullptr);
            reading.SetPosition(40);
            {
                KernelProgress inner(&owner_, "Spectrum...");
                EXPECT_EQ(inner.Dialog(), window);
                inner.SetPosition(90);
                EXPECT_EQ(window->Message(), "Spectrum...");
                EXPECT_EQ(window->Position(), 90);
            }
            EXPECT_EQ(window->Message(), "Reading...");
            EXPECT_EQ(window->Position(), 40);
        }
        EXPECT_EQ(ProgressWindowsShown(), std::vector<TFort*>{window});
        RepetitionProgress fit(&owner_, "Fit...", 10, false, 100.0);
        EXPECT_EQ(ProgressWindowsShown(), std::vector<TFort*>{window});
        EXPECT_EQ(window->Message(), "Fit...");
        EXPECT_TRUE(fit.Continue(5));
        EXPECT_EQ(window->Position(), 50);
    }
    EXPECT_FALSE(ProgressWindowsShown().empty());  // until the loop takes up the run's end
    platform::harness::ProcessEvents();
    EXPECT_TRUE(ProgressWindowsShown().empty());
    EXPECT_EQ(gSeen.made, 3);
}

// The last progress of a stage gives the run's window back in its
// destructor: that needs none of the program's memory, and the window
// still waits for the next stage and goes as the run ends.
TEST_F(KernelProgressTest, TheLastProgressOfAStageGivesTheWindowBackWithoutMemory)
{
    using testsupport::FailingAllocations;
    KernelProgress::SetObserver(nullptr);  // what the observer copies is not the progress's
    long allocated = -1;
    {
        platform::BusyGuard run;
        for (const auto buttons : {KernelProgress::Buttons::kStop, KernelProgress::Buttons::kNone}) {
            auto stage = std::make_unique<KernelProgress>(&owner_, "Reading...", buttons);
            ASSERT_EQ(ProgressWindowsShown().size(), 1u);
            testsupport::FailingAllocationScope counting(0, FailingAllocations::Threads::kThisThreadOnly,
                                                         FailingAllocations::Callers::kProgramOnly);
            stage.reset();
            allocated = std::max(allocated, counting.End());
        }
        EXPECT_EQ(ProgressWindowsShown().size(), 1u) << "it waits for the next stage";
    }
    EXPECT_EQ(allocated, 0);
    platform::harness::ProcessEvents();
    EXPECT_TRUE(ProgressWindowsShown().empty());
}

// A run's window waits for the event loop to take it away: a click on its
// Stop that comes in after the run has ended is no Stop of the next run.
TEST_F(KernelProgressTest, AnEndedRunsWindowStopsNoOtherRun)
{
    TFort* ended = nullptr;
    {
        platform::BusyGuard run;
        KernelProgress reading(&owner_, "Reading...", KernelProgress::Buttons::kStop);
        ended = reading.Dialog();
    }
    ASSERT_EQ(ProgressWindowsShown(), std::vector<TFort*>{ended});
    {
        platform::BusyGuard next;
        EXPECT_TRUE(platform::harness::ClickControl(*ended, KernelProgress::kStopId));
        EXPECT_FALSE(platform::AnyStopRequested());
        EXPECT_FALSE(platform::StopOfRunRequested());
    }
    platform::harness::ProcessEvents();
    EXPECT_TRUE(ProgressWindowsShown().empty());
    platform::ClearStopRequests();
}

// Between two stages no loop hears a Stop: one pressed there asks the run
// to end, so the next stage ends at its first step. Its parent window may
// go before the run ends (a dialog closed at the end): the window goes with
// it, and the run's end finds nothing left to delete.
TEST_F(KernelProgressTest, AStopBetweenTwoStagesEndsTheRun)
{
    KernelProgress::SetObserver(nullptr);  // the last progress ends without a window
    auto parent = std::make_unique<platform::Window>(nullptr, "dialog");
    parent->Create();
    {
        platform::BusyGuard run;
        {
            KernelProgress first(parent.get(), "Reading...", KernelProgress::Buttons::kStop);
        }
        ASSERT_EQ(ProgressWindowsShown().size(), 1u);
        EXPECT_TRUE(platform::harness::ClickControl(*ProgressWindowsShown()[0], KernelProgress::kStopId));
        EXPECT_TRUE(platform::StopOfRunRequested());
        RepetitionProgress next(parent.get(), "Fit...", 10);
        EXPECT_FALSE(next.Continue(1));
        parent.reset();
        EXPECT_TRUE(ProgressWindowsShown().empty());
    }
    platform::harness::ProcessEvents();
    platform::ClearStopRequests();
}
