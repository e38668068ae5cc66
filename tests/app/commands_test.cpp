// The main window's own commands and the splash.

#include <cstdlib>
#include <string>

#include "app/Logo.h"
#include "app/OrdinalCountDialog.h"
#include "app/companion_program.h"
#include "numeric/TOutput.h"
#include "platform/dialog.h"
#include "shell_fixture.h"
#include "support/stop_flag_listener.h"

namespace shelltest {
namespace {

// Start codes follow the WinExec convention: a value above 32 means the program was started, a
// small one names the error. CompanionStartMessage turns a success into an empty text, so a caller
// can test the text alone.
TEST(CompanionProgram, StartsFromThePathOrSaysWhy)
{
    EXPECT_GT(StartCompanionProgram("true"), 32);
    EXPECT_EQ(CompanionStartMessage(StartCompanionProgram("true")), "");
    EXPECT_EQ(StartCompanionProgram("zelvox-no-such-companion"), 2);
    EXPECT_EQ(StartCompanionProgram("./true"), 2);  // names only, no paths
    EXPECT_EQ(CompanionStartMessage(0), "Out of memory");
    EXPECT_EQ(CompanionStartMessage(2), "File not found");
    EXPECT_EQ(CompanionStartMessage(3), "Path not found");
    // Code 1 has no text of its own and gets the general message.
    EXPECT_EQ(CompanionStartMessage(1), "Error in WinExec");
}

TEST_F(ShellTest, VornixMissingFromThePathIsReported)
{
    Start("-");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", "/nonexistent-zelvox-bin", 1);
    platform::harness::ScriptedAsker asker;
    const bool handled = frame->SendCommand(11249);
    // Restored before the first ASSERT: a failing ASSERT leaves the test at once, and later tests
    // in this process would then search the wrong PATH.
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(handled);
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "File not found");
    EXPECT_EQ(asker.Asked()[0].caption, "OWLCMD");
}

TEST_F(ShellTest, OrdinalPatternCountCanBeStopped)
{
    Start("-");
    // A timer presses Stop in the progress dialog while the count runs.
    int clicks = 0;
    platform::Window presser(nullptr, "presser");
    ASSERT_TRUE(presser.Create());
    presser.Responses().OnTimer([&](unsigned) {
        // The dialog is looked up anew at each tick, since SendCommand below returns only after
        // the count has ended. A tick that finds no dialog adds nothing to clicks.
        for (platform::Window* child : main->Children())
            if (auto* d = dynamic_cast<OrdinalCountDialog*>(child))
                clicks += platform::harness::ClickControl(*d, OrdinalCountDialog::kStopId);
    });
    presser.SetTimer(1, 100);
    ASSERT_TRUE(frame->SendCommand(11411));
    presser.KillTimer(1);
    EXPECT_GE(clicks, 1);
    const std::string& text = main->Report()->Text();
    EXPECT_NE(text.find("Starten ..."), std::string::npos);
    EXPECT_NE(text.find("Count stopped before its end; no result."), std::string::npos);
    EXPECT_EQ(text.find("Result:"), std::string::npos);
    testsupport::ExpectStopPressedAndClear();
}

TEST_F(ShellTest, MarkedColumnsAreFoundInColumnOrderInsideTheStore)
{
    Start("-");
    ColumnStore& store = SheetColumnStore();
    for (int c = 0; c < 5; ++c)
        store.AddColumn(Series{1.0, 2.0}, nullptr, 0);
    // Columns are numbered from 1, so 5 is the last of the five added.
    store.SetMarked(2, true);
    store.SetMarked(5, true);
    EXPECT_EQ(main->GetMarkedColumnByNumber(1), 2);
    EXPECT_EQ(main->GetMarkedColumnByNumber(2), 5);
    // Only two columns are marked, so a third does not exist. The answer 0 cannot be mistaken for
    // a column.
    EXPECT_EQ(main->GetMarkedColumnByNumber(3), 0);
    EXPECT_EQ(main->GetMarkedColumnByNumber(0), 0);
}

TEST_F(ShellTest, SheetNoticeClearsThreeWorkVectorsAndClearSelectionReports)
{
    Start("-");
    // Four different values, so that a failed check shows which vector was touched.
    gMainInput = {1};
    gMainResult = {2};
    gMainListA = {3};
    gMainListB = {4};
    ASSERT_TRUE(main->SendCommand(23510, 1));  // as the sheet sends it
    EXPECT_TRUE(gMainInput.empty());
    EXPECT_TRUE(gMainResult.empty());
    EXPECT_TRUE(gMainListA.empty());
    EXPECT_EQ(gMainListB, Series{4});
    // The notice leaves this global filled, and it outlives the test.
    gMainListB.clear();

    ColumnStore& store = SheetColumnStore();
    store.AddColumn(Series{1, 2, 3}, "x", 0);
    store.SetCaseSelection(Series{1, 0, 1});
    ASSERT_EQ(store.SelectionActive(), 1);
    ASSERT_TRUE(frame->ChooseMenuItem(11473));
    EXPECT_EQ(store.SelectionActive(), 0);
    EXPECT_NE(main->Report()->Text().find("All data in use. Selection is cancelled now!"), std::string::npos);
}

TEST(Splash, ClosesItselfWhenItsTimeIsUp)
{
    resources::RegisterAll();
    // The display time is static, shared by every Logo, so it has to be put back afterwards.
    const unsigned saved = Logo::DisplayMs();
    Logo::SetDisplayMs(60);
    Logo splash(nullptr);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(splash.Execute(), platform::IDCANCEL);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    Logo::SetDisplayMs(saved);
    // The 10 ms below the set 60 allow for timer granularity and for duration_cast cutting off
    // fractions. There is no upper limit, so a slow machine does not fail the test.
    EXPECT_GE(ms.count(), 50);
    EXPECT_EQ(Logo::DisplayMs(), Logo::kDefaultDisplayMs);
}

}  // namespace
}  // namespace shelltest
