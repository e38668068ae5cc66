// The report buffer and view inside a window, on the layer's timers.

#include "numeric/THtmlWindow.h"
#include "numeric/TOutput.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "numeric/report_file_writer.h"
#include "numeric/send_ctrl_end.h"
#include "numeric/stopped_run_note.h"
#include "numeric/text_encoding.h"
#include "platform/busy_guard.h"
#include "platform/clipboard_text.h"
#include "platform/edit.h"
#include "platform/event_pump.h"
#include "platform/html_view.h"
#include "platform/messages.h"
#include "platform/test_harness.h"
#include "report_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <sstream>

namespace fs = std::filesystem;
namespace harness = platform::harness;
using platform::harness::ProcessEvents;
using platform::harness::WaitFor;

namespace {

using testsupport::QuietCpuOf;
using testsupport::LongestEventLoopPass;

// Bytes the program holds on the heap, in KB.
long HeapKb()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

// A cell's text without the spaces (and no-break spaces) around it.
std::string Trimmed(std::string cell)
{
    for (std::size_t nbsp = cell.find("&nbsp;"); nbsp != std::string::npos; nbsp = cell.find("&nbsp;"))
        cell.replace(nbsp, 6, " ");
    for (std::size_t nbsp = cell.find("\xC2\xA0"); nbsp != std::string::npos; nbsp = cell.find("\xC2\xA0"))
        cell.replace(nbsp, 2, " ");
    const auto first = cell.find_first_not_of(" \r\n\t");
    return first == std::string::npos ? std::string() : cell.substr(first, cell.find_last_not_of(" \r\n\t") - first + 1);
}

// Copied text as lines of tab-separated cells, each cell trimmed.
std::vector<std::vector<std::string>> TextRows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::istringstream in(line);
        for (std::string cell; std::getline(in, cell, '\t');)
            cells.push_back(Trimmed(cell));
        if (!line.empty() && line.back() == '\t')
            cells.emplace_back();
        rows.push_back(cells);
    }
    return rows;
}

// The tables of copied HTML: for each, its rows, each the text of its cells
// with the mark-up left out and white space trimmed.
std::vector<std::vector<std::vector<std::string>>> HtmlTables(const std::string& html)
{
    auto tagAt = [&](std::size_t at, const char* name) {
        const std::size_t n = std::strlen(name);
        return html.compare(at + 1, n, name) == 0 && at + 1 + n < html.size() &&
               (html[at + 1 + n] == '>' || html[at + 1 + n] == ' ');
    };
    std::vector<std::vector<std::vector<std::string>>> tables;
    std::string cell;
    bool inCell = false;
    auto endCell = [&] {
        if (!inCell || tables.empty() || tables.back().empty())
            return;
        tables.back().back().push_back(Trimmed(cell));
        cell.clear();
        inCell = false;
    };
    for (std::size_t at = 0; at < html.size();) {
        if (html[at] != '<') {
            if (inCell)
                cell += html[at];
            ++at;
            continue;
        }
        if (tagAt(at, "table")) {
            tables.emplace_back();
        } else if (tagAt(at, "tr")) {
            endCell();
            if (!tables.empty())
                tables.back().emplace_back();
        } else if (tagAt(at, "td") || tagAt(at, "th")) {
            endCell();
            inCell = true;
        } else if (tagAt(at, "/td") || tagAt(at, "/th") || tagAt(at, "/tr") || tagAt(at, "/table")) {
            endCell();
        }
        const std::size_t end = html.find('>', at);
        at = end == std::string::npos ? html.size() : end + 1;
    }
    return tables;
}

// The rows of a frequency table of `rows` rows as the report shows them:
// its head, its rows, Sum and Missing.
std::vector<std::vector<std::string>> FrequencyRows(int rows)
{
    auto shown = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", value);
        std::string s = text;
        std::replace(s.begin(), s.end(), '.', ',');
        return s;
    };
    std::vector<std::vector<std::string>> table = {{"x", "Frequency", "Percent", "Cumulative Percent"}};
    for (int r = 0; r < rows; ++r)
        table.push_back({shown(1.5 * r), "1", shown(100.0 / rows), shown(100.0 * (r + 1) / rows)});
    table.push_back({"Sum", std::to_string(rows), "100,000", ""});
    table.push_back({"Missing", "0", "0,000", ""});
    return table;
}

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

    // The buffer's flush, as its timer runs it.
    void Flush()
    {
        out_->EvTimer();
        ProcessEvents(0);
    }

    // A short analysis of one of four kinds: a table whose cells end in a
    // line break, styled lines, plain text, a run-text link.
    void WriteAnalysis(int n)
    {
        SendCtrlEnd(*out_);
        out_->Heading("Analysis " + std::to_string(n));
        switch (n % 4) {
        case 0:
            out_->TableRow("", kTableOpen);
            out_->TableRow("Variable\tN\tAM\r\n", kTableHeader);
            for (int r = 0; r < 3; ++r)
                out_->TableRow("x" + std::to_string(r) + "\t" + std::to_string(10 + r) + "\t2.5\r\n", kTableData);
            out_->TableRow("", kTableClose);
            out_->AppendStyled("Mean = 2.5", kReportResult);
            break;
        case 1:
            out_->AppendStyled("Settings", kReportSubheading);
            out_->AppendStyled("Warning: few cases", kReportWarning);
            out_->AppendStyled("N = 12", kReportInformation);
            break;
        case 2:
            out_->AppendText("\r\nLoading variable: x" + std::to_string(n) + "\r\n\r\n");
            break;
        default: {
            const int handle = out_->TextFile("text of block " + std::to_string(n) + "\n", n, kTextFileWrite, -1);
            ASSERT_GT(handle, 2);
            out_->TextFile("", n, kTextFileClose, handle);
            break;
        }
        }
    }

    // One analysis with a table of `rows` rows, as Frequencies writes for a
    // column of as many distinct values; the values widen their column as
    // the table goes on. It may be written a few rows at a time. Without
    // its heading it is what a script writes before the report's first one.
    void WriteLongTable(int rows, bool heading = true)
    {
        StartLongTable(heading);
        WriteRows(0, rows, rows);
        EndLongTable(rows);
    }
    void StartLongTable(bool heading = true)
    {
        SendCtrlEnd(*out_);
        if (heading)
            out_->Heading("Frequency Table");
        out_->TableRow("", kTableOpen);
        out_->TableRow("x\tFrequency\tPercent\tCumulative Percent\r\n", kTableHeader);
    }
    void WriteRows(int from, int to, int rows)
    {
        for (int r = from; r < to; ++r) {
            char line[128];
            std::snprintf(line, sizeof line, "%.3f\t1\t%.3f\t%.3f\r\n", 1.5 * r, 100.0 / rows, 100.0 * (r + 1) / rows);
            out_->TableRow(line, kTableData);
        }
    }
    void EndLongTable(int rows)
    {
        out_->TableRow("Sum\t" + std::to_string(rows) + "\t100.000\t \r\n", kTableData);
        out_->TableRow("Missing\t0\t0.000\t \r\n", kTableData);
        out_->TableRow("", kTableClose);
    }

    // A short analysis as Descriptive Statistics writes it: a heading, a
    // table of eight rows and two lines.
    void WriteShortTable(int n)
    {
        SendCtrlEnd(*out_);
        out_->Heading("Descriptive Statistics " + std::to_string(n));
        out_->TableRow("", kTableOpen);
        out_->TableRow("Variable\tN\tAM\tSD\r\n", kTableHeader);
        for (int row = 0; row < 8; ++row) {
            char line[96];
            std::snprintf(line, sizeof line, "x%d\t%d\t%.6f\t%.6f\r\n", row, 100 + row, 0.5 * row, 1.25 + row);
            out_->TableRow(line, kTableData);
        }
        out_->TableRow("", kTableClose);
        out_->AppendStyled("Mean = 2.5", kReportResult);
        out_->AppendStyled("N = 12", kReportInformation);
    }

    bool Shows(const std::string& text) { return harness::VisibleText(view_->View()).find(text) != std::string::npos; }

    // Select All and Copy give the report's text once, as it reads.
    void ExpectSelectAllAndCopyGiveThePlainText()
    {
        harness::PressKey('A', platform::kControl, &view_->View());
        harness::PressKey('C', platform::kControl, &view_->View());
        ASSERT_TRUE(WaitFor([&] { return !harness::HtmlViewCopying(view_->View()); }, 60000));
        EXPECT_EQ(platform::GetClipboardText().value_or(""), view_->View().PlainText());
    }

    // Once the view has laid out every part of a long section and gone to
    // the report's end, it reads and looks as the whole file loaded at once.
    void ExpectLaidOutInPartsAsAWholeLoad()
    {
        ASSERT_TRUE(WaitFor([&] { return !harness::HtmlViewLayoutWaits(view_->View()); }, 300000));
        ProcessEvents(1200);  // the view goes to the end of the report
        EXPECT_GT(harness::ShownPageDocuments(view_->View()), 4);
        EXPECT_EQ(view_->View().PlainText(), harness::WholeLoadText(view_->View()));
        EXPECT_EQ(harness::PixelsDifferingFromWholeLoad(view_->View(), documents_ + "end-"), 0);
    }

    // The view shows what a browser that reads the whole report file shows,
    // and the file holds the buffer and the footer.
    void ExpectShownAsWholeLoad()
    {
        // As the writer always wrote it: the buffer in Windows-1252, then the footer.
        EXPECT_TRUE(FileText() == Utf8ToWindows1252(out_->Text(), UnmappedCharacter::kHtmlReference) + kReportFooter);
        EXPECT_EQ(FirstDifference(harness::ShownPageLayout(view_->View()), harness::WholeLoadLayout(view_->View())), "");
        EXPECT_EQ(view_->View().PlainText(), harness::WholeLoadText(view_->View()));
    }

    // Where two dumps part, so that a failure shows that and not two pages.
    static std::string FirstDifference(const std::string& shown, const std::string& whole)
    {
        std::istringstream a(shown), b(whole);
        std::string lineA, lineB;
        for (int line = 1;; ++line) {
            const bool moreA = static_cast<bool>(std::getline(a, lineA));
            const bool moreB = static_cast<bool>(std::getline(b, lineB));
            if (!moreA && !moreB)
                return std::string();
            if (!moreA || !moreB || lineA != lineB)
                return "line " + std::to_string(line) + "\n  shown: " + (moreA ? lineA : "(end)") +
                       "\n  whole: " + (moreB ? lineB : "(end)");
        }
    }

    std::unique_ptr<platform::Window> host_;  // deletes the view and the buffer
    THtmlWindow* view_ = nullptr;
    TOutput* out_ = nullptr;
};

// A start page of a megabyte that lays out slowly (here NUL bytes, a line
// without a break) is not laid out whole before the window serves events:
// the view shows what lies within the start page's limit and says so,
// naming the file and the limit.
TEST_F(ReportViewTest, ALargeStartPageShowsOnlyWhatItsLimitHolds)
{
    fs::create_directories(DataFolder() + "Output");
    const std::string path = DataFolder() + "Output/start.htm";
    std::ofstream(path, std::ios::binary) << std::string(1 << 20, '\0');
    Open();
    const std::string shown = view_->View().PlainText();
    EXPECT_LT(shown.size(), std::size_t{64 << 10} + 1000);
    EXPECT_NE(shown.find(path), std::string::npos) << shown.substr(0, 300);
    EXPECT_NE(shown.find("64 KB"), std::string::npos) << shown.substr(0, 300);
}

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

// After every run, stopped or not, the view shows the end of the report:
// in a view of the main window's size, after a section longer than the
// view, with the stopped run's note, after a run that ends while the view
// still lays out the section before it, after a long kernel, and when the
// user had gone to the report's top before the run.
TEST_F(ReportViewTest, ViewShowsTheEndOfTheReportAfterEveryRun)
{
    Open();
    view_->MoveWindow(0, 0, 1000, 640);
    for (int n = 0; n < 60; ++n)
        WriteShortTable(n);
    Flush();
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    int runs = 0;
    auto note = [&] { AppendStoppedRunNote(*out_, 7, 19, "dimensions (run " + std::to_string(++runs) + ")"); };
    const std::vector<Case> cases = {
        {"a stopped run with a long section", [&] {
             platform::BusyGuard running;
             WriteLongTable(3000);
             out_->EvTimer();
             note();
             out_->EvTimer();
         }},
        {"a run that ends while the view lays out the section before it", [&] {
             WriteLongTable(20000);
             out_->EvTimer();
             ASSERT_TRUE(harness::HtmlViewLayoutWaits(view_->View()));
             platform::BusyGuard running;
             WriteShortTable(1);
             note();
             out_->EvTimer();
         }},
        {"a stopped long kernel", [&] {
             KernelProgress kernel(nullptr, "Kernel...");
             WriteLongTable(2000);
             note();
             out_->EvTimer();
             ProcessEvents(300);
         }},
        {"a run after the user went to the top", [&] {
             harness::FocusControl(*view_, THtmlWindow::kViewId);
             harness::PressKey(platform::VK_HOME, platform::kControl, &view_->View());
             platform::BusyGuard running;
             WriteShortTable(2);
             note();
             out_->EvTimer();
         }},
        {"a run whose section the buffer's own timer shows", [&] {
             platform::BusyGuard running;
             WriteLongTable(1000);
             note();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        const std::string last = "(run " + std::to_string(runs) + ")";
        EXPECT_TRUE(WaitFor([&] { return view_->View().AtEnd() && Shows(last); }, 5000)) << harness::VisibleText(view_->View());
        // and stays there while the view lays out what is near
        ASSERT_TRUE(WaitFor([&] { return !harness::HtmlViewLayoutWaits(view_->View()); }, 60000));
        ProcessEvents(300);
        EXPECT_TRUE(view_->View().AtEnd());
        EXPECT_TRUE(Shows(last)) << harness::VisibleText(view_->View());
    }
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
    EXPECT_EQ(table.substr(0, table.find("1,5", table.find("x2")) + 3), "Variable \tMean \nx0\t1,5\nx1\t1,5\nx2\t1,5");
}

// A selection copied from the report pastes a table as its rows, each a
// line of cells separated by tabs, as a browser copies it, and gives the
// same rows as one table in its HTML: selections that begin or end inside
// a table with text around it, in a short table and in a long one that the
// view holds in several parts.
TEST_F(ReportViewTest, SelectionAcrossATablePastesAsItsRowsAndCells)
{
    Open();
    WriteAnalysis(1);  // three styled lines, the last "N = 12"
    WriteAnalysis(0);  // a table of three rows, then "Mean = 2.5"
    WriteLongTable(3000);
    WriteAnalysis(2);  // "Loading variable: x2"
    Flush();
    ASSERT_TRUE(WaitFor([&] { return !harness::HtmlViewLayoutWaits(view_->View()); }, 300000));
    ASSERT_GT(harness::ShownPageDocuments(view_->View()), 10);
    using Rows = std::vector<std::vector<std::string>>;
    const Rows shortTable = {{"Variable", "N", "AM"}, {"x0", "10", "2,5"}, {"x1", "11", "2,5"}, {"x2", "12", "2,5"}};
    const Rows longTable = FrequencyRows(3000);
    auto part = [](const Rows& rows, std::size_t from, std::size_t to) { return Rows(rows.begin() + from, rows.begin() + to); };
    auto with = [](Rows rows, std::vector<std::string> last) {
        rows.push_back(std::move(last));
        return rows;
    };
    struct Case {
        const char* what;
        std::string from, to;
        std::string firstLine, lastLine;
        Rows textRows;  // the copied lines from the table's first one on
        Rows htmlRows;  // the rows of the copy's one table
    };
    const std::vector<Case> cases = {
        {"a short table with text before and after", "N = 12", "Mean = 2,5", "N = 12", "Mean = 2,5", shortTable, shortTable},
        {"beginning in a short table", "x1", "Mean = 2,5", "x1\t11\t2,5", "Mean = 2,5", part(shortTable, 2, 4),
         part(shortTable, 2, 4)},
        {"ending in a short table", "N = 12", "11", "N = 12", "x1\t11", with(part(shortTable, 0, 2), {"x1", "11"}),
         part(shortTable, 0, 3)},
        {"a long table with text before and after", "Mean = 2,5", "Loading variable", "Mean = 2,5", "Loading variable",
         longTable, longTable},
        {"beginning in the middle of a long table", "1500,000", "Loading variable", "1500,000\t1\t0,033\t33,367",
         "Loading variable", part(longTable, 1001, longTable.size()), part(longTable, 1001, longTable.size())},
        {"ending in the middle of a long table", "Mean = 2,5", "3000,000", "Mean = 2,5", "3000,000",
         with(part(longTable, 0, 2001), {"3000,000"}), part(longTable, 0, 2002)},
        {"within a short table", "10", "11", "10\t2,5", "x1\t11", {{"10", "2,5"}, {"x1", "11"}}, part(shortTable, 1, 3)},
        {"within a long table, from one part to another", "1500,000", "3000,000", "1500,000\t1", "3000,000",
         with(part(longTable, 1001, 2001), {"3000,000"}), part(longTable, 1001, 2002)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(harness::SelectHtmlViewText(view_->View(), c.from, c.to));
        harness::PressKey('C', platform::kControl, &view_->View());
        ASSERT_TRUE(WaitFor([&] { return !harness::HtmlViewCopying(view_->View()); }, 60000));
        const std::string text = platform::GetClipboardText().value_or("");
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.substr(0, c.firstLine.size()), c.firstLine);
        EXPECT_EQ(text.substr(text.rfind('\n') + 1), c.lastLine);
        const Rows lines = TextRows(text);
        const auto begin = std::find(lines.begin(), lines.end(), c.textRows.front());
        ASSERT_TRUE(begin != lines.end()) << text;
        ASSERT_GE(lines.end() - begin, static_cast<std::ptrdiff_t>(c.textRows.size()));
        EXPECT_TRUE(Rows(begin, begin + static_cast<std::ptrdiff_t>(c.textRows.size())) == c.textRows);
        // The rows end there.
        const auto after = begin + static_cast<std::ptrdiff_t>(c.textRows.size());
        EXPECT_TRUE(after == lines.end() || after->size() <= 1);
        const auto tables = HtmlTables(harness::ClipboardHtml());
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].size(), c.htmlRows.size());
        std::string shownRows;
        for (const auto& row : tables[0]) {
            for (const auto& cell : row)
                shownRows += "[" + cell + "]";
            shownRows += "\n";
            if (shownRows.size() > 2000)
                break;
        }
        EXPECT_TRUE(tables[0] == c.htmlRows) << shownRows;
    }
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

// After each step the view, which reads only the sections it has not shown,
// shows the report as a browser reading the whole file does: the same
// blocks in the same places with the same lines and formats.
TEST_F(ReportViewTest, NewSectionsShowAsAWholeLoadOfTheFile)
{
    Open();
    struct Step {
        const char* what;
        std::function<void()> write;
    };
    const std::vector<Step> steps = {
        {"forty analyses in one flush, more than one document holds",
         [&] {
             for (int n = 0; n < 40; ++n)
                 WriteAnalysis(n);
         }},
        {"a heading alone", [&] { out_->Heading("Heading alone"); }},
        {"a table whose header and data cells end in a line break", [&] { WriteAnalysis(100); }},
        {"subheading, warning, information and result lines", [&] {
             WriteAnalysis(101);
             out_->AppendStyled("Result 1.25", kReportResult);
             out_->AppendStyled("Information 2", kReportInformation2);
         }},
        {"plain text with line breaks", [&] { WriteAnalysis(102); }},
        {"the run-text link", [&] { WriteAnalysis(103); }},
        {"a section that grows over three flushes, its last line written again each time", [&] {
             SendCtrlEnd(*out_);
             out_->Heading("Growing");
             Flush();
             out_->TableRow("", kTableOpen);
             out_->TableRow("m\tD2\r\n", kTableHeader);
             out_->TableRow("1\t0.98\r\n", kTableData);
             Flush();
             out_->TableRow("2\t1.93\r\n", kTableData);
             out_->TableRow("", kTableClose);
             out_->AppendText("scaling region 3 to 7");
         }},
        {"text added to the last section after a flush", [&] { out_->AppendText(" and more\r\n"); }},
        {"characters outside Windows-1252 in a title, a line and a cell", [&] {
             SendCtrlEnd(*out_);
             out_->Heading("\xCE\xA9-Test \xC3\x9C" "bersicht");  // Omega, U umlaut
             out_->AppendText("\xCE\x94x = 1.5 \xC2\xB5m\r\n");       // Delta, micro
             out_->TableRow("", kTableOpen);
             out_->TableRow("Gr\xC3\xB6\xC3\x9F" "e\t\xE2\x82\xAC\r\n", kTableHeader);  // sizes in euro
             out_->TableRow("", kTableClose);
             WriteAnalysis(104);
         }},
        {"a table wider than the view", [&] {
             SendCtrlEnd(*out_);
             out_->Heading("Wide");
             std::string header = "Variable", row = "x";
             for (int c = 0; c < 12; ++c) {
                 header += "\tStandard Deviation " + std::to_string(c);
                 row += "\t10.0198399" + std::to_string(c);
             }
             out_->TableRow("", kTableOpen);
             out_->TableRow(header + "\r\n", kTableHeader);
             out_->TableRow(row + "\r\n", kTableData);
             out_->TableRow("", kTableClose);
         }},
        {"a new report", [&] {
             out_->NewReport();
             WriteAnalysis(200);
         }},
        {"seventy analyses in one flush after it", [&] {
             for (int n = 300; n < 370; ++n)
                 WriteAnalysis(n);
         }},
        {"one analysis after another, each flushed", [&] {
             for (int n = 400; n < 440; ++n) {
                 WriteAnalysis(n);
                 Flush();
             }
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.write();
        Flush();
        ExpectShownAsWholeLoad();
    }
    // The view kept the report in several documents, the last one growing.
    EXPECT_GT(harness::ShownPageDocuments(view_->View()), 3);
    // On screen: the end of the page, and a place in its middle.
    view_->View().ScrollToEnd();
    EXPECT_EQ(harness::PixelsDifferingFromWholeLoad(view_->View(), documents_ + "end-"), 0);
    harness::FocusControl(*view_, THtmlWindow::kViewId);
    for (int i = 0; i < 40; ++i)
        harness::PressKey(platform::VK_PRIOR, 0, &view_->View());
    EXPECT_FALSE(view_->View().AtEnd());
    EXPECT_EQ(harness::PixelsDifferingFromWholeLoad(view_->View(), documents_ + "middle-"), 0);
}

// A long report is shown before all of it is laid out: what the view shows
// at once, the parts near it while the view is idle, the others only when
// they come near what it shows (until then their height is estimated). So
// is it after the view became narrower, and a view at the end of the
// report stays there meanwhile.
TEST_F(ReportViewTest, LongReportIsLaidOutNearWhatTheViewShows)
{
    Open();
    for (int n = 0; n < 300; ++n)
        WriteAnalysis(n);
    Flush();
    EXPECT_EQ(view_->View().PlainText(), harness::WholeLoadText(view_->View()));
    ASSERT_TRUE(WaitFor([&] { return !harness::HtmlViewLayoutWaits(view_->View()); }, 20000));
    const int parts = harness::ShownPageDocuments(view_->View());
    EXPECT_LT(harness::ShownPageLaidOutDocuments(view_->View()), parts / 2) << parts;
    view_->View().ScrollToEnd();
    ASSERT_TRUE(view_->View().AtEnd());

    view_->MoveWindow(0, 0, 300, 300);
    ProcessEvents(0);
    EXPECT_TRUE(view_->View().AtEnd());
    ASSERT_TRUE(WaitFor([&] { return !harness::HtmlViewLayoutWaits(view_->View()); }, 20000));
    EXPECT_TRUE(view_->View().AtEnd());
    EXPECT_LT(harness::ShownPageLaidOutDocuments(view_->View()), parts / 2) << parts;
    ExpectShownAsWholeLoad();
    EXPECT_EQ(harness::PixelsDifferingFromWholeLoad(view_->View()), 0);
}

// While the view lays out the parts near what it shows, what it shows stays
// still, pixel for pixel: at the top of a long table whose widest cells lie
// at its end (the columns have their widths before a piece of it is shown),
// and at places in a long report reached by dragging the thumb, where parts
// above them laid out at last are taller or shorter than estimated.
TEST_F(ReportViewTest, ShownRowsStayStillWhileTheViewLaysOutNearThem)
{
    Open();
    struct Case {
        const char* what;
        std::function<void()> write;
        std::vector<double> thumbs;  // where the view is taken (none: left at the top)
        bool idleWork;               // parts near them wait for their layout there
    };
    const std::vector<Case> cases = {
        {"top of a long table", [&] { WriteLongTable(3000); }, {}, false},
        {"places in many analyses", [&] {
             for (int n = 0; n < 400; ++n)
                 WriteAnalysis(n);
         }, {0.2, 0.35, 0.5, 0.65, 0.8}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        out_->NewReport();
        c.write();
        out_->EvTimer();
        ProcessEvents(0);  // the scroll bar that the report brings
        std::vector<double> thumbs = c.thumbs;
        if (thumbs.empty())
            thumbs.push_back(-1);
        int passes = 0;
        for (const double thumb : thumbs) {
            SCOPED_TRACE(thumb);
            if (thumb >= 0)
                harness::DragHtmlViewThumb(view_->View(), thumb);
            const std::string first = harness::HtmlViewPicture(view_->View());
            while (harness::HtmlViewLayoutWaits(view_->View()) && passes < 10000) {
                ProcessEvents(0);
                ++passes;
                if (harness::HtmlViewPicture(view_->View()) != first) {
                    harness::HtmlViewPicture(view_->View(), documents_ + "moved.png");
                    ADD_FAILURE() << "what the view shows moved after " << passes << " passes";
                    break;
                }
            }
        }
        if (c.idleWork)
            EXPECT_GT(passes, 0);
        EXPECT_EQ(harness::PixelsDifferingFromWholeLoad(view_->View(), documents_ + "still-"), 0);
    }
}

// One analysis with a table of 20,000 rows: the view shows its first screen
// at once and lays out the rest while it is idle, and no pass of the event
// loop takes half a second of the interface thread's time, neither the
// flush that shows it nor Ctrl+End and Page Up to the rows there.
TEST_F(ReportViewTest, LargeSectionNeverKeepsTheEventLoopWaiting)
{
    Open();
    WriteLongTable(20000);
    EXPECT_LT(QuietCpuOf([&] { out_->EvTimer(); }), 0.5);
    ASSERT_EQ(view_->View().CurrentUrl(), THtmlWindow::ReportUrl());
    EXPECT_TRUE(harness::HtmlViewLayoutWaits(view_->View()));
    EXPECT_TRUE(Shows("Frequency Table")) << harness::VisibleText(view_->View());
    EXPECT_TRUE(Shows("3,000"));
    // While idle the view lays out only the parts near what it shows, not
    // the 280 of the table.
    double longest = 0;
    const double idle = QuietCpuOf([&] {
        longest = LongestEventLoopPass(60000, [&] { return !harness::HtmlViewLayoutWaits(view_->View()); });
    });
    EXPECT_LT(longest, 0.5);
    EXPECT_LT(idle, 2.0);
    EXPECT_LT(harness::ShownPageLaidOutDocuments(view_->View()), 20);

    harness::FocusControl(*view_, THtmlWindow::kViewId);
    EXPECT_LT(QuietCpuOf([&] { harness::PressKey(platform::VK_END, platform::kControl, &view_->View()); }), 0.5);
    EXPECT_TRUE(view_->View().AtEnd());
    EXPECT_TRUE(Shows("29998,500")) << harness::VisibleText(view_->View());
    EXPECT_TRUE(Shows("Missing"));
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(QuietCpuOf([&] { harness::PressKey(platform::VK_PRIOR, 0, &view_->View()); }), 0.5);
    EXPECT_FALSE(Shows("Missing"));
    EXPECT_TRUE(Shows("29925,000")) << harness::VisibleText(view_->View());
    EXPECT_LT(LongestEventLoopPass(1000), 0.5);
}

// A long table of many columns whose widest cells lie in many parts: the
// view lays out only a few of those parts before it shows the table, so the
// flush stays short, and the columns still end as wide as their widest cell.
TEST_F(ReportViewTest, LongTableOfManyColumnsIsShownAtOnce)
{
    Open();
    SendCtrlEnd(*out_);
    out_->Heading("Correlations");
    constexpr int kColumns = 30;
    out_->TableRow("", kTableOpen);
    std::string header = "Variable";
    for (int c = 0; c < kColumns; ++c)
        header += "\tv" + std::to_string(c);
    out_->TableRow(header + "\r\n", kTableHeader);
    for (int r = 0; r < 700; ++r) {
        std::string row = "x" + std::to_string(r);
        for (int c = 0; c < kColumns; ++c)
            row += r == 20 * c + 5 ? "\t-123456.789012" : "\t0.5";
        out_->TableRow(row + "\r\n", kTableData);
    }
    out_->TableRow("", kTableClose);
    EXPECT_LT(QuietCpuOf([&] { out_->EvTimer(); }), 0.5);
    ProcessEvents(0);
    ExpectLaidOutInPartsAsAWholeLoad();
}

// Select All and Copy of one analysis with a table of 20,000 rows take the
// text from the report's source: they cost about as much as reading the
// text, in steps of the event loop, and give the text the view's documents
// give. A copy that a new report or the window's end overtakes goes no
// further.
TEST_F(ReportViewTest, SelectAllAndCopyOfALargeSectionCostAboutTheText)
{
    Open();
    WriteLongTable(20000);
    Flush();
    harness::FocusControl(*view_, THtmlWindow::kViewId);
    auto copying = [&] { return harness::HtmlViewCopying(view_->View()); };
    double longest = 0;
    const double all = QuietCpuOf([&] {
        longest = std::max(longest, QuietCpuOf([&] { harness::PressKey('A', platform::kControl, &view_->View()); }));
        longest = std::max(longest, QuietCpuOf([&] { harness::PressKey('C', platform::kControl, &view_->View()); }));
        longest = std::max(longest, LongestEventLoopPass(60000, [&] { return !copying(); }));
    });
    EXPECT_LT(all, 1.0);
    EXPECT_LT(longest, 0.5);
    ASSERT_FALSE(copying());
    const std::string copied = platform::GetClipboardText().value_or("");
    EXPECT_NE(copied.find("29998,500"), std::string::npos);
    EXPECT_TRUE(copied == view_->View().PlainText());
    // Pasted, the text and the HTML give the table's rows and cells.
    const auto table = FrequencyRows(20000);
    const auto lines = TextRows(copied);
    const auto head = std::find(lines.begin(), lines.end(), table.front());
    ASSERT_GE(lines.end() - head, static_cast<std::ptrdiff_t>(table.size()));
    EXPECT_TRUE(std::equal(table.begin(), table.end(), head));
    const auto tables = HtmlTables(harness::ClipboardHtml());
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].size(), table.size());
    EXPECT_TRUE(tables[0] == table);

    harness::PressKey('C', platform::kControl, &view_->View());
    ASSERT_TRUE(copying());
    out_->NewReport();
    Flush();
    ProcessEvents(300);
    EXPECT_FALSE(copying());
    EXPECT_TRUE(platform::GetClipboardText().value_or("") == copied);

    WriteLongTable(20000);
    Flush();
    harness::PressKey('A', platform::kControl, &view_->View());
    harness::PressKey('C', platform::kControl, &view_->View());
    ASSERT_TRUE(copying());
    host_.reset();
    ProcessEvents(300);
    EXPECT_TRUE(platform::GetClipboardText().value_or("") == copied);
}

// A table written before the report's first heading is copied as one in a
// section is: Select All and Copy of its 20,000 rows, and the window's end
// after them, cost about what they cost under a heading, the two timed one
// after the other in turn. (The view that had the keyboard looked for a
// link to pass it on to as it went, and this block holds none up to its
// end.)
TEST_F(ReportViewTest, CopyOfATableBeforeTheFirstHeadingCostsAsUnderAHeading)
{
    auto copyAndClose = [&](bool heading) {
        host_ = std::make_unique<platform::Window>(nullptr, "host");
        view_ = new THtmlWindow(host_.get());
        out_ = new TOutput(view_, host_.get());
        Open();
        harness::FocusControl(*view_, THtmlWindow::kViewId);
        WriteLongTable(20000, heading);
        Flush();
        EXPECT_TRUE(WaitFor([&] { return !harness::HtmlViewLayoutWaits(view_->View()); }, 300000));
        ProcessEvents(300);
        const double cpu = testsupport::CpuOf([&] {
            harness::PressKey('A', platform::kControl, &view_->View());
            harness::PressKey('C', platform::kControl, &view_->View());
            EXPECT_TRUE(WaitFor([&] { return !harness::HtmlViewCopying(view_->View()); }, 120000));
            host_.reset();
            ProcessEvents(0);
        });
        EXPECT_NE(platform::GetClipboardText().value_or("").find("29998,500"), std::string::npos);
        return cpu;
    };
    // Timed in pairs, each pair side by side, the one under a heading first
    // and second in turn; a moment the machine is busier weighs on one pair,
    // and the median pair decides.
    std::vector<double> underHeading;
    std::vector<double> beforeHeading;
    std::vector<double> ratios;
    for (int round = 0; round < 5; ++round) {
        const bool headingFirst = round % 2 == 0;
        const double first = copyAndClose(headingFirst);
        const double second = copyAndClose(!headingFirst);
        underHeading.push_back(headingFirst ? first : second);
        beforeHeading.push_back(headingFirst ? second : first);
        ratios.push_back(beforeHeading.back() / std::max(underHeading.back(), 1e-3));
    }
    std::sort(ratios.begin(), ratios.end());
    std::ostringstream pairs;
    for (std::size_t i = 0; i < underHeading.size(); ++i)
        pairs << " " << beforeHeading[i] << "/" << underHeading[i];
    EXPECT_LT(ratios[ratios.size() / 2], 2.0) << "s before the first heading / under a heading:" << pairs.str();
}

// What a script writes into a fresh report comes before the first heading:
// a long block there is cut into parts as a section is, shown at once and
// laid out while the view is idle, and reads and looks as the whole file
// does, also where lines of text follow the table in the block that holds
// it, and after a styled line.
TEST_F(ReportViewTest, LongBlockBeforeTheFirstHeadingIsShownInParts)
{
    Open();
    SendCtrlEnd(*out_);
    out_->TableRow("", kTableOpen);
    out_->TableRow("x\tFrequency\tPercent\tCumulative Percent\r\n", kTableHeader);
    WriteRows(0, 4000, 4000);
    EndLongTable(4000);
    for (int line = 0; line < 1500; ++line)
        out_->AppendText("line " + std::to_string(line) + " of the script's text\r\n");
    out_->AppendStyled("Mean = 2.5", kReportResult);
    for (int line = 0; line < 300; ++line)
        out_->AppendText("late line " + std::to_string(line) + "\r\n");
    EXPECT_LT(QuietCpuOf([&] { out_->EvTimer(); }), 0.5);
    EXPECT_TRUE(Shows("3,000")) << harness::VisibleText(view_->View());
    EXPECT_LT(LongestEventLoopPass(2500), 0.5);
    EXPECT_GT(harness::ShownPageDocuments(view_->View()), 30);
    ExpectLaidOutInPartsAsAWholeLoad();
    harness::FocusControl(*view_, THtmlWindow::kViewId);
    for (int i = 0; i < 30; ++i)
        harness::PressKey(platform::VK_PRIOR, 0, &view_->View());
    EXPECT_TRUE(Shows("of the script's text")) << harness::VisibleText(view_->View());
    EXPECT_EQ(harness::PixelsDifferingFromWholeLoad(view_->View(), documents_ + "middle-"), 0);
    ExpectSelectAllAndCopyGiveThePlainText();
}

// A long run of styled lines (as a D2 run writes its notes, one for each
// dimension and scale) is cut into parts between the lines, in a section
// and in the block before the first heading, and shows as a whole load.
TEST_F(ReportViewTest, LongRunOfStyledLinesIsShownInParts)
{
    Open();
    const std::vector<std::pair<const char*, bool>> cases = {{"in a section", true}, {"before the first heading", false}};
    for (const auto& [what, heading] : cases) {
        SCOPED_TRACE(what);
        out_->NewReport();
        SendCtrlEnd(*out_);
        if (heading)
            out_->Heading("D2");
        for (int line = 0; line < 3000; ++line) {
            const std::string text = "m = " + std::to_string(line / 20 + 2) + ", scale " + std::to_string(line % 20);
            if (line % 500 == 0)
                out_->AppendStyled("<br>No saturation: " + text + "<br>", kReportWarning);
            else if (line % 3 == 0)
                out_->AppendStyled("Few points: " + text, kReportWarning);
            else
                out_->AppendStyled(text + " D2 = 0.000", line % 3 == 1 ? kReportResult : kReportInformation);
        }
        out_->AppendText("the end of the run\r\n");
        EXPECT_LT(QuietCpuOf([&] { out_->EvTimer(); }), 0.5);
        ProcessEvents(0);
        EXPECT_GT(harness::ShownPageDocuments(view_->View()), 15);  // of about 8 KB each
        ExpectLaidOutInPartsAsAWholeLoad();
        harness::FocusControl(*view_, THtmlWindow::kViewId);
        for (int i = 0; i < 30; ++i)
            harness::PressKey(platform::VK_PRIOR, 0, &view_->View());
        EXPECT_TRUE(Shows("D2 = 0,000")) << harness::VisibleText(view_->View());
        EXPECT_EQ(harness::PixelsDifferingFromWholeLoad(view_->View(), documents_ + "middle-"), 0);
        ExpectSelectAllAndCopyGiveThePlainText();
    }
}

// The view reads a long section a stretch at a time while it is idle; a
// further analysis shown before it is done goes on from where it was, and
// the page is cut where one read of the whole file cuts it.
TEST_F(ReportViewTest, AnalysisShownWhileTheViewStillReadsALongOne)
{
    Open();
    WriteLongTable(20000);
    out_->EvTimer();
    ASSERT_TRUE(harness::HtmlViewLayoutWaits(view_->View()));
    WriteAnalysis(1);
    gLastPumpTick = platform::TickCountMs();  // the flush's writer does not pump: the view has read on no further
    EXPECT_LT(QuietCpuOf([&] { out_->EvTimer(); }), 0.5);
    for (int line = 0; line < 3000; ++line)
        out_->AppendText("line " + std::to_string(line) + " of the text after it\r\n");
    gLastPumpTick = platform::TickCountMs();
    EXPECT_LT(QuietCpuOf([&] { out_->EvTimer(); }), 0.5);
    EXPECT_EQ(harness::ShownPageCutsAgainstOneRead(view_->View()), "");
    harness::FocusControl(*view_, THtmlWindow::kViewId);
    harness::PressKey(platform::VK_END, platform::kControl, &view_->View());
    EXPECT_TRUE(Shows("line 2999 of the text after it")) << harness::VisibleText(view_->View());
}

// A table long enough to be laid out in several pieces shows as a browser
// reading the whole file shows it, at its top, in its middle and at its
// end: its columns as wide as their widest cell anywhere in the table, its
// rows one under the other. Its text reads the same, also while the table
// still grows from one flush to the next.
TEST_F(ReportViewTest, LongTableShowsAsAWholeLoad)
{
    // A style sheet that leaves the font to the view, so that the view's
    // font sets the column widths.
    fs::create_directories(DataFolder() + "Output/style");
    std::ofstream(DataFolder() + "Output/style/common.css", std::ios::binary)
        << "table.Rstyle { border-collapse: collapse; }\ntable.Rstyle td { border: 1px solid #d0d6e0; padding: 2px 6px; }";
    Open();
    WriteAnalysis(0);
    StartLongTable();
    WriteRows(0, 400, 1000);
    Flush();
    WriteRows(400, 800, 1000);
    Flush();
    EXPECT_EQ(view_->View().PlainText(), harness::WholeLoadText(view_->View()));
    WriteRows(800, 1000, 1000);
    EndLongTable(1000);
    WriteAnalysis(1);
    Flush();
    ExpectLaidOutInPartsAsAWholeLoad();
    harness::FocusControl(*view_, THtmlWindow::kViewId);
    harness::PressKey(platform::VK_HOME, platform::kControl, &view_->View());
    EXPECT_EQ(harness::PixelsDifferingFromWholeLoad(view_->View(), documents_ + "top-"), 0);
    for (int i = 0; i < 25; ++i)
        harness::PressKey(platform::VK_NEXT, 0, &view_->View());
    EXPECT_FALSE(Shows("Frequency Table"));
    EXPECT_FALSE(Shows("Missing"));
    EXPECT_EQ(harness::PixelsDifferingFromWholeLoad(view_->View(), documents_ + "middle-"), 0);
    // In a smaller font the pieces find their common widths anew.
    view_->View().SetFont("DejaVu Sans", 9);
    ASSERT_TRUE(WaitFor([&] { return !harness::HtmlViewLayoutWaits(view_->View()); }, 300000));
    EXPECT_EQ(harness::PixelsDifferingFromWholeLoad(view_->View(), documents_ + "font-"), 0);
    ExpectSelectAllAndCopyGiveThePlainText();
}

// A long run of text lines (as Matching writes one for each case) is laid
// out in pieces cut between lines, and shows as a whole load of the file.
TEST_F(ReportViewTest, LongTextShowsAsAWholeLoad)
{
    Open();
    WriteAnalysis(0);
    SendCtrlEnd(*out_);
    out_->Heading("Matching");
    out_->AppendText("\r\n\r\n***************Matching****************\r\n\r\n");
    auto writeCases = [&](int from, int to) {
        for (int c = from; c < to; ++c)
            out_->AppendText("case " + std::to_string(c) + ": matched with case " + std::to_string(3 * c + 7) +
                             (c % 10 == 0 ? " <b>(twice)</b>" : "") + "\r\n");
    };
    writeCases(0, 1500);
    Flush();
    writeCases(1500, 3000);
    out_->AppendText("3000 cases");  // a line that the next flush ends
    Flush();
    out_->AppendText(" matched\r\n");
    WriteAnalysis(1);
    Flush();
    ExpectLaidOutInPartsAsAWholeLoad();
    harness::FocusControl(*view_, THtmlWindow::kViewId);
    for (int i = 0; i < 60; ++i)
        harness::PressKey(platform::VK_PRIOR, 0, &view_->View());
    EXPECT_TRUE(Shows("matched with case")) << harness::VisibleText(view_->View());
    EXPECT_EQ(harness::PixelsDifferingFromWholeLoad(view_->View(), documents_ + "middle-"), 0);
    ExpectSelectAllAndCopyGiveThePlainText();
}

// A report of 2,000 short analyses keeps only the documents near what the
// view shows; those out of sight are laid out again when they come back
// into it. The view's memory stays far below what all of them would take.
TEST_F(ReportViewTest, LongReportKeepsOnlyWhatItShows)
{
    Open();
    for (int n = 0; n < 2000; ++n)
        WriteShortTable(n);
    const long before = HeapKb();  // the report buffer holds the report
    Flush();
    ASSERT_TRUE(WaitFor([&] { return !harness::HtmlViewLayoutWaits(view_->View()); }, 600000));
    ProcessEvents(1200);  // the view goes to the end of the report
    EXPECT_TRUE(Shows("N = 12")) << harness::VisibleText(view_->View());
    EXPECT_LE(harness::ShownPageLoadedDocuments(view_->View()), 8);
    const long grown = HeapKb() - before;
    EXPECT_LT(grown, 2000 * 10) << grown << " KB";

    harness::FocusControl(*view_, THtmlWindow::kViewId);
    harness::PressKey(platform::VK_HOME, platform::kControl, &view_->View());
    EXPECT_TRUE(Shows("Descriptive Statistics 0")) << harness::VisibleText(view_->View());
    for (int i = 0; i < 30; ++i)
        harness::PressKey(platform::VK_NEXT, 0, &view_->View());
    EXPECT_FALSE(Shows("Descriptive Statistics 0"));
    EXPECT_TRUE(Shows("Mean = 2,5")) << harness::VisibleText(view_->View());
    EXPECT_LE(harness::ShownPageLoadedDocuments(view_->View()), 8);
}

// Without a report template the report has no head and no body tag; its
// sections are shown in documents of their own all the same.
TEST_F(ReportViewTest, ReportWithoutTemplateShowsAsWholeLoad)
{
    const std::string program = testsupport::MakeTempFolder("no-template");
    setenv("ZELVOX_PROGRAM_DIR", program.c_str(), 1);
    Open();
    ASSERT_EQ(out_->Text(), "");
    for (int n = 0; n < 70; ++n) {
        WriteAnalysis(n);
        if (n % 20 == 0)
            Flush();
    }
    Flush();
    ExpectShownAsWholeLoad();
    EXPECT_GT(harness::ShownPageDocuments(view_->View()), 1);
}

// A long report's links, by keyboard: Tab goes through them in order across
// the documents the view keeps, Shift+Tab back; the run-text link opens its
// text, Alt+Left comes back to the report as it was, and a new section
// shown meanwhile brings the view back to the report with it.
TEST_F(ReportViewTest, LinksOfALongReportByKeyboardAndBack)
{
    Open();
    for (int n = 0; n < 80; ++n)
        WriteAnalysis(n);
    WriteAnalysis(3);  // ends on a run-text link
    Flush();
    harness::FocusControl(*view_, THtmlWindow::kViewId);
    // Every heading closes the section before with the maker's link; the
    // footer closes the last one. 81 headings, 21 text links, the footer.
    const int links = 81 + 21 + 1;
    for (int i = 0; i < links; ++i)
        harness::PressKey(platform::VK_TAB, 0, &view_->View());
    // On the footer's link: one back is the last run-text link.
    harness::PressKey(platform::VK_TAB, platform::kShift, &view_->View());
    harness::PressKey(platform::VK_RETURN, 0, &view_->View());
    ASSERT_TRUE(WaitFor([&] { return view_->View().PlainText() == "text of block 3"; }));

    harness::PressKey(platform::VK_LEFT, platform::kAlt, &view_->View());
    ASSERT_NE(view_->View().PlainText().find("TEXT-OUTPUT(3)"), std::string::npos);
    ExpectShownAsWholeLoad();

    // Again to the text, and a new analysis is shown meanwhile.
    harness::PressKey(platform::VK_TAB, platform::kShift, &view_->View());
    harness::PressKey(platform::VK_TAB, platform::kShift, &view_->View());
    harness::PressKey(platform::VK_RETURN, 0, &view_->View());
    ASSERT_TRUE(WaitFor([&] { return view_->View().PlainText() == "text of block 3"; }));
    WriteAnalysis(500);
    Flush();
    ASSERT_NE(view_->View().PlainText().find("Analysis 500"), std::string::npos);
    ExpectShownAsWholeLoad();
}

// A report file that another program changed is shown as it is now, and
// so are the sections that follow.
TEST_F(ReportViewTest, FileChangedOutsideIsReadWhole)
{
    Open();
    for (int n = 0; n < 40; ++n)
        WriteAnalysis(n);
    Flush();
    std::string edited = FileText();
    edited.insert(edited.find("<body>") + 6, "<p>edited elsewhere</p>");
    std::ofstream(THtmlWindow::ReportFilePath(), std::ios::binary) << edited;
    for (int n = 40; n < 42; ++n) {
        WriteAnalysis(n);
        Flush();
        const std::string shown = view_->View().PlainText();
        EXPECT_NE(shown.find("edited elsewhere"), std::string::npos);
        EXPECT_NE(shown.find("Analysis " + std::to_string(n)), std::string::npos);
        EXPECT_EQ(FirstDifference(harness::ShownPageLayout(view_->View()), harness::WholeLoadLayout(view_->View())), "");
    }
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
