// The report buffer and view inside a window, on the layer's timers.

#include "numeric/THtmlWindow.h"
#include "numeric/TOutput.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "numeric/report_file_writer.h"
#include "numeric/send_ctrl_end.h"
#include "platform/busy_guard.h"
#include "platform/edit.h"
#include "platform/event_pump.h"
#include "platform/html_view.h"
#include "platform/messages.h"
#include "platform/test_harness.h"
#include "report_fixture.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
namespace harness = platform::harness;
using platform::harness::ProcessEvents;
using platform::harness::WaitFor;

namespace {

class ReportViewTest : public ReportFolderTest {
protected:
    void SetUp() override
    {
        ReportFolderTest::SetUp();
        host_ = std::make_unique<platform::Window>(nullptr, "host");
        view_ = new THtmlWindow(host_.get());
        out_ = new TOutput(view_, host_.get());
    }

    void Open()
    {
        ASSERT_TRUE(host_->Create());
        host_->MoveWindow(0, 0, 500, 300);
        view_->MoveWindow(0, 0, 500, 300);
        host_->ShowWindow(platform::SW_SHOW);
    }

    std::string FileText() const { return testsupport::ReadFileText(THtmlWindow::ReportFilePath()); }

    std::unique_ptr<platform::Window> host_;  // deletes the view and the buffer
    THtmlWindow* view_ = nullptr;
    TOutput* out_ = nullptr;
};

TEST_F(ReportViewTest, StartPageFirstThenTheReportAfterQuietTime)
{
    fs::create_directories(DataFolder() + "Output");
    std::ofstream(DataFolder() + "Output/start.htm", std::ios::binary) << "<html><body>Welcome \xE4</body></html>";
    Open();
    EXPECT_EQ(view_->View().CurrentUrl(), "file://" + DataFolder() + "Output/start.htm");
    EXPECT_EQ(view_->View().PlainText(), "Welcome \xC3\xA4");
    EXPECT_EQ(out_->Text(), Template());  // the template loaded when the window was made

    // Appends keep restarting the 200 ms timer: nothing is handed over
    // while the writer is busy.
    // On a loaded machine a wait can overrun the 200 ms, so the check of
    // "nothing yet" only counts when both waits stayed short.
    SendCtrlEnd(*out_);
    const auto start = std::chrono::steady_clock::now();
    out_->Heading("Descriptive statistics");
    ProcessEvents(100);
    const auto second = std::chrono::steady_clock::now();
    out_->AppendStyled("Mean = 2.5", kReportResult);
    ProcessEvents(100);
    const auto third = std::chrono::steady_clock::now();
    out_->AppendStyled("N = 12", kReportInformation);
    ProcessEvents(100);
    const auto end = std::chrono::steady_clock::now();
    // 300 ms after the first append, 100 ms after the last one.
    const auto quick = std::chrono::milliseconds(190);
    if (second - start < quick && third - second < quick && end - third < quick)
        EXPECT_EQ(FileText(), "");  // the run's report file is taken but still empty

    ASSERT_TRUE(WaitFor([&] { return FileText() == out_->Text() + kReportFooter; }));
    ASSERT_TRUE(WaitFor([&] { return view_->View().PlainText().find("Mean = 2,5") != std::string::npos; }));
    EXPECT_EQ(view_->View().CurrentUrl(), THtmlWindow::ReportUrl());
    const std::string shown = view_->View().PlainText();
    EXPECT_NE(shown.find("Descriptive statistics"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Mean = 2,5"), std::string::npos) << shown;

    // The next append after a flush lands in the file at the next flush.
    out_->AppendStyled("Median = 3", kReportInformation);
    ASSERT_TRUE(WaitFor([&] { return view_->View().PlainText().find("Median = 3") != std::string::npos; }));
    EXPECT_EQ(FileText(), out_->Text() + kReportFooter);
}

TEST_F(ReportViewTest, ViewScrollsToTheEndAfterAnUpdate)
{
    Open();
    for (int i = 0; i < 200; ++i)
        out_->AppendStyled("line " + std::to_string(i), kReportInformation);
    ASSERT_TRUE(WaitFor([&] { return view_->View().CurrentUrl() == THtmlWindow::ReportUrl(); }));
    EXPECT_FALSE(view_->View().AtEnd());
    EXPECT_TRUE(WaitFor([&] { return view_->View().AtEnd(); }, 3000));
}

// Numbers and words in table cells stay whole: a table wider than the view
// scrolls sideways, also when the data folder's style sheet is an older one
// that says nothing about it. A narrow table fits.
TEST_F(ReportViewTest, WideTableKeepsItsCellsWholeAndScrollsSideways)
{
    Open();
    auto showTable = [this](int columns) {
        std::string header = "Variable", row = "Variable";
        for (int c = 0; c < columns; ++c) {
            header += "\tStandard Deviation " + std::to_string(c);
            row += "\t10.0198399" + std::to_string(c);
        }
        out_->NewReport();
        SendCtrlEnd(*out_);
        out_->Heading("Descriptive statistics");
        out_->TableRow("", kTableOpen);
        out_->TableRow(header + "\r\n", kTableHeader);
        out_->TableRow(row + "\r\n", kTableData);
        out_->TableRow("", kTableClose);
        const std::string expected = "10,0198399" + std::to_string(columns - 1);
        EXPECT_TRUE(WaitFor([&] { return view_->View().PlainText().find(expected) != std::string::npos; }));
        ProcessEvents(50);
    };
    showTable(1);
    EXPECT_FALSE(view_->View().ScrollsSideways());
    showTable(12);
    EXPECT_TRUE(view_->View().ScrollsSideways());
    std::ofstream(DataFolder() + "Output/style/common.css", std::ios::binary) << "td { padding: 2px; }";
    showTable(12);
    EXPECT_TRUE(view_->View().ScrollsSideways());
}

// While a computation runs, its flushes write the file but the view loads
// the page (and lays all of it out again) only once the computation has
// returned, so its pumps cost the same however long the report is.
TEST_F(ReportViewTest, ViewWaitsForTheRunningComputation)
{
    Open();
    out_->Heading("Before");
    ASSERT_TRUE(WaitFor([&] { return view_->View().PlainText().find("Before") != std::string::npos; }));
    {
        platform::BusyGuard running;
        out_->AppendStyled("During the run", kReportResult);
        out_->EvTimer();
        EXPECT_EQ(FileText(), out_->Text() + kReportFooter);
        ProcessEvents(300);
        EXPECT_EQ(view_->View().PlainText().find("During the run"), std::string::npos);
        out_->AppendStyled("Still running", kReportResult);
        out_->EvTimer();
    }
    ASSERT_TRUE(WaitFor([&] { return view_->View().PlainText().find("Still running") != std::string::npos; }));
    EXPECT_NE(view_->View().PlainText().find("During the run"), std::string::npos);

    // A long kernel's progress marks a computation as well, guard or not.
    {
        KernelProgress kernel(nullptr, "Kernel...");
        out_->AppendStyled("In the kernel", kReportResult);
        out_->EvTimer();
        EXPECT_EQ(FileText(), out_->Text() + kReportFooter);
        ProcessEvents(300);
        EXPECT_EQ(view_->View().PlainText().find("In the kernel"), std::string::npos);
    }
    ASSERT_TRUE(WaitFor([&] { return view_->View().PlainText().find("In the kernel") != std::string::npos; }));
}

// A line break that closes a table cell adds no line in the view, as in a
// browser: each row of a report table is one line tall. The file keeps it.
TEST_F(ReportViewTest, TableRowsAreOneLineTall)
{
    Open();
    SendCtrlEnd(*out_);
    out_->TableRow("", kTableOpen);
    out_->TableRow("Variable\tMean\r\n", kTableHeader);
    for (int r = 0; r < 3; ++r)
        out_->TableRow("x" + std::to_string(r) + "\t1.5\r\n", kTableData);
    out_->TableRow("", kTableClose);
    ASSERT_TRUE(WaitFor([&] { return view_->View().PlainText().find("x2") != std::string::npos; }));
    ASSERT_NE(FileText().find("x2<br></td>"), std::string::npos);
    const std::string shown = view_->View().PlainText();
    const std::string table = shown.substr(shown.find("Variable"));
    EXPECT_EQ(table.substr(0, table.find("1,5", table.find("x2")) + 3), "Variable \nMean \nx0\n1,5\nx1\n1,5\nx2\n1,5");
}

// The run-text link shows the text file line by line (mark-up in it as
// text), and the view goes back to the report.
TEST_F(ReportViewTest, RunTextLinkShowsTheFileAsTextAndTheViewGoesBack)
{
    Open();
    const int handle = out_->TextFile("first line\n<b>second</b>  line\n", 3, kTextFileWrite, -1);
    ASSERT_GT(handle, 0);
    out_->TextFile("", 3, kTextFileClose, handle);
    ASSERT_TRUE(WaitFor([&] { return view_->View().PlainText().find("TEXT-OUTPUT(3)") != std::string::npos; }));
    // The link taken from the keyboard, as a user may.
    harness::FocusControl(*view_, THtmlWindow::kViewId);
    harness::PressKey(platform::VK_TAB, 0, &view_->View());
    harness::PressKey(platform::VK_RETURN, 0, &view_->View());
    ASSERT_TRUE(WaitFor([&] { return view_->View().PlainText().find("first line") != std::string::npos; }));
    EXPECT_EQ(view_->View().PlainText(), "first line\n<b>second</b>  line");

    harness::PressKey(platform::VK_LEFT, platform::kAlt, &view_->View());
    EXPECT_TRUE(WaitFor([&] { return view_->View().PlainText().find("TEXT-OUTPUT(3)") != std::string::npos; }));
}

TEST_F(ReportViewTest, NewReportRewritesTheFileOfThisRun)
{
    Open();
    out_->Heading("Old");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(THtmlWindow::ReportFilePath()); }));
    out_->NewReport();
    ASSERT_TRUE(WaitFor([&] { return FileText() == Template() + "\r\n" + kReportFooter; }));
    EXPECT_EQ(view_->View().PlainText().find("Old"), std::string::npos);
}

TEST_F(ReportViewTest, UpdateAskedForWhileOneWritesFollowsIt)
{
    Open();
    TOutput buffer;
    ReportFileWriter writer;
    const std::string path = documents_ + "nested.htm";
    for (int i = 0; i < 5; ++i)
        buffer.AppendText("row\r\n");
    // Another writer appends and flushes while the update pumps messages.
    constexpr int kLateWriter = 4720;
    ReportFileWriter::Result nested = ReportFileWriter::Result::kWritten;
    host_->Responses().Command(kLateWriter, [&] {
        buffer.AppendText("late\r\n");
        nested = writer.Update(buffer, path);
    });
    host_->PostCommand(kLateWriter);
    gLastPumpTick = platform::TickCountMs() - 1000;
    EXPECT_EQ(writer.Update(buffer, path), ReportFileWriter::Result::kWritten);
    EXPECT_EQ(nested, ReportFileWriter::Result::kDeferred);
    EXPECT_EQ(testsupport::ReadFileText(path), buffer.Text() + kReportFooter);
}

TEST_F(ReportViewTest, AppendMadeWhileTheViewWritesIsFlushedAfterwards)
{
    Open();
    ASSERT_TRUE(WaitFor([&] { return FileText() == out_->Text() + kReportFooter; }));
    // A writer appends while the flush pumps between the lines it writes.
    constexpr int kLateWriter = 4721;
    host_->Responses().Command(kLateWriter, [&] { out_->AppendText("late\r\nline"); });
    host_->PostCommand(kLateWriter);
    gLastPumpTick = platform::TickCountMs() - 1000;
    out_->EvTimer();
    ASSERT_NE(out_->Text().find("late\r\n<br>line"), std::string::npos);
    EXPECT_TRUE(WaitFor([&] { return FileText() == out_->Text() + kReportFooter; }));
}

TEST(SendCtrlEnd, MovesAnEditCaretToTheEnd)
{
    platform::Window host(nullptr, "host");
    auto* edit = new platform::Edit(&host, 7, "first\r\nsecond", 0, 0, 200, 100, 0, true);
    ASSERT_TRUE(host.Create());
    edit->SetSelection(0, 0);
    EXPECT_EQ(SendCtrlEnd(*edit), 1);
    int start = -1, end = -1;
    edit->GetSelection(start, end);
    EXPECT_EQ(start, edit->GetTextLength());
    EXPECT_EQ(end, edit->GetTextLength());

    platform::Window unmade(nullptr, "not created");
    EXPECT_EQ(SendCtrlEnd(unmade), 0);
}

}  // namespace
