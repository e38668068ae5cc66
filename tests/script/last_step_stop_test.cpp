// A Stop in a script's last command is heard, never left unsaid: the
// matrix written back to the sheet column by column ends at Stop and says
// how many columns it stored, and a Stop that comes once the last command
// has stored everything says that the run had finished (or, after an
// earlier command, that the command had finished and what followed).

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "numeric/TOutput.h"
#include "numeric/stopped_run_note.h"
#include "platform/stop_state.h"
#include "platform/test_harness.h"
#include "script_run_fixture.h"
#include "support/progress_watch.h"

namespace shelltest {
namespace {

class LastStepStopTest : public ScriptRunTest {
protected:
    // Ten columns of 400,000 values: the matrix of 4,000,000 cells shows
    // the progress of its storing at once.
    void FillTenColumns()
    {
        std::vector<Series> columns(kColumns, Series(400000));
        for (long j = 0; j < kColumns; ++j)
            for (std::size_t i = 0; i < columns[j].size(); ++i)
                columns[j][i] = std::sin(0.37 * static_cast<double>((i + 1) * (j + 1)));
        FillSheet(columns);
    }
    // Runs the script with onProgress called as each progress appears
    // (with its text) and as it goes (finished true); the report's part
    // the run wrote (and in runText, when given, the run's own text).
    std::string RunWatched(const std::string& script, std::function<void(KernelProgress&, bool)> onProgress,
                           std::string* runText = nullptr)
    {
        const std::size_t from = main->Report()->Text().size();
        Hook() = std::move(onProgress);
        KernelProgress::SetObserver([](KernelProgress& p, bool finished) { Hook()(p, finished); });
        const std::string text = RunScript(script);
        if (runText)
            *runText = text;
        KernelProgress::SetObserver(nullptr);
        Hook() = nullptr;
        gStopRequested = 0;
        return main->Report()->Text().substr(from);
    }
    static std::function<void(KernelProgress&, bool)>& Hook()
    {
        static std::function<void(KernelProgress&, bool)> hook;
        return hook;
    }
    static constexpr long kColumns = 10;
    static constexpr const char* kScript = "InputMatrix\r\n1\r\n10\r\nA\r\nOutputMatrix\r\nA\r\n";
};

TEST_F(LastStepStopTest, AStopWhileTheMatrixIsStoredEndsTheStoringAndSaysHowFarItCame)
{
    FillTenColumns();
    std::vector<std::string> texts;
    const std::string written = RunWatched(kScript, [&texts](KernelProgress& p, bool finished) {
        if (finished || !p.Dialog())
            return;
        texts.push_back(p.Dialog()->Message());
        if (texts.back() == "OutputMatrix...")
            platform::harness::ClickControl(*p.Dialog(), KernelProgress::kStopId);
    });
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "OutputMatrix...");
    EXPECT_EQ(Store().GetNumColumns(), kColumns);  // none stored
    EXPECT_NE(written.find(StoppedRunText(0, kColumns, "columns", "stored")), std::string::npos) << written;
}

TEST_F(LastStepStopTest, AStopAfterTheLastCommandsWorkSaysTheRunHadFinished)
{
    FillTenColumns();
    // Stop as the storing's progress goes, every column stored.
    const std::string written = RunWatched(kScript, [](KernelProgress& p, bool finished) {
        if (finished && p.Dialog() && p.Dialog()->Message() == "OutputMatrix...")
            platform::harness::ClickControl(*p.Dialog(), KernelProgress::kStopId);
    });
    EXPECT_EQ(Store().GetNumColumns(), 2 * kColumns);
    EXPECT_EQ(Name(2 * kColumns), "A10");
    EXPECT_NE(written.find(StoppedAfterTheWorkText(6, "script lines", "run")), std::string::npos) << written;
    EXPECT_EQ(StoppedAfterTheWorkText(6, "script lines", "run"),
              "Run stopped by the user: all 6 script lines run; the run had finished when Stop came.");
    // One note: the storing heard no Stop of its own to tell.
    std::size_t notes = 0;
    for (std::size_t at = written.find(kStoppedRunNoteStart); at != std::string::npos;
         at = written.find(kStoppedRunNoteStart, at + 1))
        ++notes;
    EXPECT_EQ(notes, 1u) << written;
}

// A store refused part way (the sheet filled up while the storing's
// progress showed) ends the storing at once: the columns it stored go again
// and the refusal is said once, not once for every column left.
TEST_F(LastStepStopTest, AStoreRefusedPartWayTakesBackTheColumnsStoredAndSaysSoOnce)
{
    FillTenColumns();
    long filled = 0;
    std::string runText;
    RunWatched(
        kScript,
        [this, &filled](KernelProgress& p, bool finished) {
            if (finished || !p.Dialog() || p.Dialog()->Message() != "OutputMatrix...")
                return;
            // Room for one more column.
            const Series one(1, 1.0);
            while (Store().GetNumColumns() < kMaxDataColumns - 1)
                Store().AddColumn(one, "f", 0);
            filled = Store().GetNumColumns();
        },
        &runText);
    ASSERT_EQ(filled, kMaxDataColumns - 1);
    EXPECT_EQ(Store().GetNumColumns(), filled);
    EXPECT_EQ(Name(filled), "f");
    std::size_t refusals = 0;
    for (std::size_t at = runText.find("Too many columns"); at != std::string::npos;
         at = runText.find("Too many columns", at + 1))
        ++refusals;
    EXPECT_EQ(refusals, 1u) << runText;
}

// A Stop that comes once a command before the last has stored everything
// is said under that command, never dropped: after a Stop the run goes on
// with the next command, which runs whole; after a close it ends there.
TEST_F(LastStepStopTest, AStopAfterAMiddleCommandsWorkSaysSoAndWhatFollowed)
{
    FillTenColumns();
    const std::string script = std::string(kScript) + "InputMatrix\r\n1\r\n10\r\nB\r\n";
    struct Case {
        const char* name;
        std::function<void(platform::Dialog&)> stop;
        const char* followed;
        bool nextRan;
    };
    const Case cases[] = {
        {"Stop", [](platform::Dialog& d) { platform::harness::ClickControl(d, KernelProgress::kStopId); },
         "the run went on with line 7", true},
        {"close", [](platform::Dialog&) { platform::RequestStopOfRun(); }, "the run ended there", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long columnsBefore = Store().GetNumColumns();
        std::string runText;
        const std::string written = RunWatched(
            script,
            [&c](KernelProgress& p, bool finished) {
                if (finished && p.Dialog() && p.Dialog()->Message() == "OutputMatrix...")
                    c.stop(*p.Dialog());
            },
            &runText);
        platform::ClearStopRequests();
        EXPECT_EQ(Store().GetNumColumns(), columnsBefore + kColumns);
        const std::string note = std::string(kStoppedRunNoteStart) +
                                 "6 of 10 script lines run; OutputMatrix had finished when Stop came, and " +
                                 c.followed + ".";
        EXPECT_NE(written.find(note), std::string::npos) << written;
        const std::size_t at = written.find(kStoppedRunNoteStart);
        ASSERT_NE(at, std::string::npos);
        EXPECT_NE(written.rfind("<h1>OutputMatrix</h1>", at), std::string::npos) << written;
        EXPECT_EQ(written.rfind("<h1>", at), written.rfind("<h1>OutputMatrix</h1>", at)) << written;
        EXPECT_EQ(written.find(kStoppedRunNoteStart, at + 1), std::string::npos) << "one note: " << written;
        // The last command made its matrix of all its columns, or never started.
        EXPECT_EQ(runText.find("Matrize B initialisiert") != std::string::npos, c.nextRan) << runText;
    }
}

// A Stop or a close while InputMatrix reads its columns makes no matrix:
// its note says what the run did then, and a command after it that wants
// the matrix says that Stop left it unmade, rather than failing on its
// own; a matrix of the same name made before is not taken for it.
TEST_F(LastStepStopTest, AStopWhileAMatrixIsMadeSaysWhatFollowedAndLeavesNoMatrix)
{
    FillTenColumns();
    const std::string twice = "InputMatrix\r\n1\r\n10\r\nA\r\n" + std::string(kScript);
    struct Case {
        const char* name;
        std::string script;
        int stopAt;  // the appearance of InputMatrix's progress that is stopped
        bool close;
        std::string followed;
        std::string skipped;  // the run text's line of the command after it (empty: it never ran)
    };
    const Case cases[] = {
        {"Stop", kScript, 1, false, "the run went on with line 5",
         "Line 5: OutputMatrix skipped: Stop ended InputMatrix before matrix A was made"},
        {"close", kScript, 1, true, "the run ended there", ""},
        {"Stop of the second", twice, 2, false, "the run went on with line 9",
         "Line 9: OutputMatrix skipped: Stop ended InputMatrix before matrix A was made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long columnsBefore = Store().GetNumColumns();
        int appeared = 0;
        std::string runText;
        const std::string written = RunWatched(
            c.script,
            [&c, &appeared](KernelProgress& p, bool finished) {
                if (finished || !p.Dialog() || p.Dialog()->Message() != "InputMatrix..." || ++appeared != c.stopAt)
                    return;
                if (c.close)
                    platform::RequestStopOfRun();
                else
                    platform::harness::ClickControl(*p.Dialog(), KernelProgress::kStopId);
            },
            &runText);
        platform::ClearStopRequests();
        EXPECT_EQ(appeared, c.stopAt);
        EXPECT_EQ(Store().GetNumColumns(), columnsBefore) << "no column stored\n" << runText;
        const std::string note = std::string(kStoppedRunNoteStart) +
                                 "0 of 10 columns read; Stop ended InputMatrix before its work was done, and " +
                                 c.followed + ".";
        const std::size_t at = written.find(note);
        EXPECT_NE(at, std::string::npos) << written;
        EXPECT_EQ(written.find(kStoppedRunNoteStart), written.rfind(kStoppedRunNoteStart)) << "one note: " << written;
        EXPECT_EQ(runText.find("Fehler bei Matrizenausgabe"), std::string::npos) << runText;
        if (c.skipped.empty())
            EXPECT_EQ(runText.find("OutputMatrix"), std::string::npos) << runText;
        else
            EXPECT_NE(runText.find(c.skipped + "\r\n"), std::string::npos) << runText;
    }
}

}  // namespace
}  // namespace shelltest
