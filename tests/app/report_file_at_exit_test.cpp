// The report file on disk is a whole document however the program ends:
// closed while idle right after a command wrote its table, closed during a
// run (which stops, says so and returns first), and closed right after a
// script run. The file holds everything the report buffer held, every row
// and table closed, and the footer at its end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dimension/D2Komplett.h"
#include "dimension/dimension_series.h"
#include "numeric/THtmlWindow.h"
#include "numeric/TOutput.h"
#include "numeric/stopped_run_note.h"
#include "numeric/text_encoding.h"
#include "platform/dialog.h"
#include "platform/stop_state.h"
#include "platform/test_harness.h"
#include "script/script_data_sets.h"
#include "script/script_run_fixture.h"
#include "support/html_balance.h"
#include "support/progress_watch.h"

namespace {

namespace h = platform::harness;

// What is wrong with a report file as a whole document (empty: nothing).
std::string ReportFileProblems(const std::string& file)
{
    if (!file.ends_with(kReportFooter))
        return "the file does not end with the report's footer";
    return testsupport::WholeReportProblems(file.substr(0, file.size() - std::strlen(kReportFooter)));
}

class ReportFileAtExitTest : public shelltest::ScriptRunTest {
protected:
    // Closes the program as its close box would (a question about the sheet
    // is answered "Yes") once the run under way has returned, and lets it
    // end. Returns the report as the buffer held it when the close went on,
    // and the report file as the program left it on disk.
    std::pair<std::string, std::string> CloseAndRead(bool duringRun = false)
    {
        h::ScriptedAsker asker;
        asker.AnswerButton(platform::IDYES);
        if (!duringRun)
            h::CloseWindow(*frame);
        const std::string held = main->Report()->Text();
        h::ProcessEvents();  // a close that waited for the run goes on
        EXPECT_FALSE(frame->IsCreated());
        app.reset();
        main = nullptr;
        platform::ClearStopRequests();  // the stop the close asked for went with the program
        std::ifstream in(THtmlWindow::ReportFilePath(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return {Utf8ToWindows1252(held, UnmappedCharacter::kHtmlReference), bytes.str()};
    }

    platform::Dialog& OpenD2Dialog()
    {
        if (auto* d = OpenedBy<D2Komplett>(10842))
            return *d;
        throw std::runtime_error("no D2 dialog");
    }
};

TEST_F(ReportFileAtExitTest, ClosedWhileIdleRightAfterACommand)
{
    Put(1, "ClosedWhileIdle", dimtest::Henon(2000));
    Store().SetMarked(1, true);
    ASSERT_TRUE(main->SendCommand(11167));  // descriptive statistics: a table
    const auto [held, file] = CloseAndRead();
    ASSERT_NE(held.find("ClosedWhileIdle"), std::string::npos);
    EXPECT_TRUE(file.starts_with(held)) << file;
    EXPECT_EQ(ReportFileProblems(file), "");
}

TEST_F(ReportFileAtExitTest, ClosedDuringARunHoldsTheStoppedRunsNote)
{
    Put(1, "ClosedDuringRun", dimtest::Henon(47000));
    platform::Dialog& d2 = OpenD2Dialog();
    ASSERT_TRUE(h::PickListItem(d2, 50171, 0));
    for (const auto& [id, text] : {std::pair<int, const char*>{50384, "2"}, {50391, "10"}, {50393, "1"}})
        ASSERT_TRUE(h::ReplaceText(d2, id, text));
    bool closed = false;
    ProgressWatch watch(false, [&] {
        if (!closed)
            h::CloseWindow(*frame);
        closed = true;
    });
    ASSERT_TRUE(h::ClickControl(d2, 50378));
    ASSERT_TRUE(closed) << "no progress appeared";
    EXPECT_TRUE(frame->IsCreated()) << "the close waits for the run";
    const auto [held, file] = CloseAndRead(true);
    EXPECT_NE(held.find(kStoppedRunNoteStart), std::string::npos);
    EXPECT_TRUE(file.starts_with(held)) << file.substr(file.size() > 2000 ? file.size() - 2000 : 0);
    EXPECT_EQ(ReportFileProblems(file), "");
}

TEST_F(ReportFileAtExitTest, ClosedRightAfterAScriptRun)
{
    ScriptDataSet(1) = {2.1, 3.4, 0, 5.2};
    RunScript("Statistik\r\n1\r\n0\r\n-1\r\n-1\r\n");
    const auto [held, file] = CloseAndRead();
    ASSERT_NE(held.find("TEXT-OUTPUT("), std::string::npos);
    EXPECT_TRUE(file.starts_with(held)) << file;
    EXPECT_EQ(ReportFileProblems(file), "");
}

}  // namespace
