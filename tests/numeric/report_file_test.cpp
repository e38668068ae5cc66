// The report file of a run and the text blocks linked from it, byte for byte.

#include "numeric/THtmlWindow.h"
#include "numeric/TOutput.h"
#include "numeric/data_folders.h"
#include "platform/html_view.h"
#include "report_fixture.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ReportFileTest : public ReportFolderTest {
protected:
    std::string ReportFile() const { return DataFolder() + "Output/out" + std::to_string(ReportNumber()) + ".htm"; }
    std::string Block(int n) const
    {
        return DataFolder() + "Output/out" + std::to_string(ReportNumber()) + std::to_string(n) + ".txt";
    }

    // One small analysis: heading, settings table, warning, result.
    static void WriteAnalysis(TOutput& out)
    {
        SendCtrlEnd(out);
        out.Heading("D2");
        out.TableRow("", kTableOpen);
        out.TableRow("Variable\tDelay\r\n", kTableHeader);
        out.TableRow("M\xC3\xBC<1>\t0.25\r\n", kTableData);  // "Mü<1>", a name from the data
        out.TableRow("", kTableClose);
        out.AppendStyled("Missing data: 1.5 %", kReportWarning);
        out.AppendText("\xE2\x82\xAC \xCE\xA9\r\nend");  // € Ω
    }
};

TEST_F(ReportFileTest, FlushWritesTemplateLinesAndFooterInWindows1252)
{
    for (bool comma : {true, false}) {
        THtmlWindow view;
        TOutput out(&view);
        out.SetDecimalComma(comma);
        out.SetupWindow();
        WriteAnalysis(out);
        out.EvTimer();
        const std::string number = comma ? "0,25" : "0.25";
        const std::string percent = comma ? "1,5" : "1.5";
        const std::string expected =
            Template() +
            "<a href=\"https://zelvox.example/\">Zelvox </a> </div><div class=\"box\"><h1>D2</h1><br><p>\r\n"
            "<table class=\"Rstyle\"><tbody><tr><th style=\"text-align: left;\">Variable\t<br></th><th>Delay\r\n"
            "<br></th></tr><tr><td style=\"text-align: left;\">M\xFC&lt;1&gt;<br></td><td>\r\n" +
            number + "<br></td></tr>\r\n"
                     "</tbody></table>  <br>  <br><div class=\"warn\">Missing data: " +
            percent + " %<br></div>\x80 &#937;\r\n<br>end\r\n"
                      "<a href=\"https://zelvox.example/\">Zelvox </a> </div></body></html>";
        EXPECT_EQ(testsupport::ReadFileText(ReportFile()), expected) << "decimal comma " << comma;
    }
}

// For the report view the writer notes where each section begins in the
// file: at the section's box, also when characters before it on its line
// take another number of bytes in the file, when its line is written again
// at the next flush, and afresh after a new report.
TEST_F(ReportFileTest, SectionOffsetsPointAtTheBoxOfEachSection)
{
    THtmlWindow view;
    TOutput out(&view);
    out.SetupWindow();
    const std::string box = "<div class=\"box\"><h1>";
    auto expectEachAtItsBox = [&](std::size_t sections) {
        const std::string file = testsupport::ReadFileText(ReportFile());
        const std::vector<std::int64_t>& offsets = view.Writer().SectionOffsets();
        ASSERT_EQ(offsets.size(), sections);
        std::size_t boxes = 0;
        for (std::size_t at = file.find(box); at != std::string::npos; at = file.find(box, at + 1))
            ++boxes;
        EXPECT_EQ(boxes, sections);
        for (std::size_t i = 0; i < sections; ++i)
            EXPECT_EQ(file.compare(static_cast<std::size_t>(offsets[i]), box.size(), box), 0) << "section " << i;
    };
    out.AppendText("\xCE\xA9 \xE2\x82\xAC ");  // Omega (7 bytes in the file) and euro (1 byte) before the box
    WriteAnalysis(out);
    out.EvTimer();
    expectEachAtItsBox(1);
    out.AppendText("\xCE\xA9 ");
    WriteAnalysis(out);
    WriteAnalysis(out);
    out.EvTimer();
    expectEachAtItsBox(3);
    SendCtrlEnd(out);
    out.Heading("On the line the next flush writes again");
    out.EvTimer();
    out.AppendStyled("more", kReportResult);
    out.EvTimer();
    expectEachAtItsBox(4);
    out.NewReport();
    WriteAnalysis(out);
    out.EvTimer();
    expectEachAtItsBox(1);
}

TEST_F(ReportFileTest, LaterFlushesAppendAndNewReportStartsAfresh)
{
    THtmlWindow view;
    TOutput out(&view);
    out.SetupWindow();
    out.Heading("First");
    out.EvTimer();
    const std::string afterFirst = testsupport::ReadFileText(ReportFile());

    const std::string footer = kReportFooter;
    EXPECT_EQ(afterFirst, out.Text() + footer);

    // A flush with nothing new only adds its own line end before the footer.
    out.EvTimer();
    EXPECT_EQ(testsupport::ReadFileText(ReportFile()),
              afterFirst.substr(0, afterFirst.size() - footer.size()) + "\r\n" + footer);

    SendCtrlEnd(out);
    out.AppendStyled("x", kReportResult);
    out.EvTimer();
    EXPECT_EQ(testsupport::ReadFileText(ReportFile()), out.Text() + footer);

    out.NewReport();
    out.EvTimer();
    EXPECT_EQ(testsupport::ReadFileText(ReportFile()), Template() + "\r\n" + footer);
}

TEST_F(ReportFileTest, LongLinesReachTheFileWhole)
{
    THtmlWindow view;
    TOutput out(&view);
    const std::string longLine(5000, 'a');
    out.AppendText(longLine);
    out.EvTimer();
    EXPECT_EQ(testsupport::ReadFileText(ReportFile()), longLine + "\r\n" + kReportFooter);
}

TEST_F(ReportFileTest, LargeReportGrowsAcrossFlushes)
{
    THtmlWindow view;
    TOutput out(&view);
    out.SetupWindow();
    for (int flush = 0; flush < 3; ++flush) {
        out.TableRow("", kTableOpen);
        for (int row = 0; row < 2000; ++row)
            out.TableRow("case " + std::to_string(row) + "\t" + std::to_string(row * 0.5) + "\r\n", kTableData);
        out.TableRow("", kTableClose);
        out.EvTimer();
        const std::string file = testsupport::ReadFileText(ReportFile());
        ASSERT_GT(file.size(), 65536u * (flush + 1));
        EXPECT_TRUE(file == out.Text() + kReportFooter) << "after flush " << flush;
    }
}

TEST_F(ReportFileTest, ReportFileThatCannotBeWrittenIsSaidOnce)
{
    GetDataFolder();
    PrepareOutputFolder();
    const std::string file = ReportFile();  // claims the number of this run
    fs::remove(file);
    fs::create_directory(file);  // a folder in the way of the file
    THtmlWindow view;
    TOutput out(&view);
    out.AppendText("a");
    out.EvTimer();
    out.AppendText("b");
    out.EvTimer();
    const auto problems = Problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].first, "Out-Problem");
    EXPECT_NE(problems[0].second.find("File could not be saved. Sorry."), std::string::npos);
}

TEST_F(ReportFileTest, FailedWriteIsSaidAndTheViewKeepsItsPage)
{
    GetDataFolder();
    PrepareOutputFolder();
    // The file opens, but every write fails: a file-size limit of one byte,
    // its signal ignored as a save ignores it.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlim_t before = limit.rlim_cur;
    limit.rlim_cur = 1;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    THtmlWindow view;
    TOutput out(&view);
    out.AppendText("a");
    out.EvTimer();
    limit.rlim_cur = before;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
    const auto problems = Problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].first, "Out-Problem");
    EXPECT_FALSE(view.Writer().IsOpen());
    EXPECT_EQ(view.View().CurrentUrl(), "");  // the half-written file is not shown
}

// The report file's name is the program's own: a link at it is replaced and
// the file it names left alone.
TEST_F(ReportFileTest, ALinkAtTheReportFileIsReplacedNotWrittenThrough)
{
    GetDataFolder();
    PrepareOutputFolder();
    const std::string file = ReportFile();
    const std::string victim = DataFolder() + "victim.txt";
    std::ofstream(victim) << "victim";
    fs::remove(file);
    fs::create_symlink(victim, file);
    THtmlWindow view;
    TOutput out(&view);
    out.AppendText("a line of its own");
    out.EvTimer();
    EXPECT_TRUE(Problems().empty());
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_NE(testsupport::ReadFileText(file).find("a line of its own"), std::string::npos);
    EXPECT_EQ(testsupport::ReadFileText(victim), "victim");
}

TEST_F(ReportFileTest, TextBlockIsWrittenAndLinked)
{
    TOutput out;
    const int handle = out.TextFile("", 3, kTextFileOpen, -1);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(out.TextFile("line 1.5\nZ\xC3\xA4hler\n", 3, kTextFileWrite, handle), handle);
    EXPECT_EQ(out.TextFile("", 3, kTextFileClose, handle), -1);
    EXPECT_EQ(testsupport::ReadFileText(Block(3)), "line 1.5\r\nZ\xE4hler\r\n");
    const std::string n = std::to_string(ReportNumber());
    EXPECT_EQ(n, std::to_string(getpid()));  // a fresh folder takes the process id
    EXPECT_EQ(out.Text(), "<h2>Text-File-Output<br></h2><a href=\"out" + n + "3.txt\">TEXT-OUTPUT(3)</a><br><br>");

    // Writing with handle -1 creates the file and writes in one call.
    const int second = out.TextFile("once", 4, kTextFileWrite, -1);
    EXPECT_GT(second, 0);
    EXPECT_EQ(out.TextFile("", 4, kTextFileClose, second), -1);
    EXPECT_EQ(testsupport::ReadFileText(Block(4)), "once");
    EXPECT_TRUE(Problems().empty());
}

// Bytes already converted go to the block untouched: no CR before their
// line feed, no UTF-8 reading of their high bytes.
TEST_F(ReportFileTest, TextBlockTakesConvertedBytesAsTheyAre)
{
    TOutput out;
    const int handle = out.TextFileBytes("a\nZ\xE4hler\xC3\xA4\r\n", 6, -1);  // creates the block
    ASSERT_GT(handle, 0);
    EXPECT_EQ(out.TextFile("\xC3\xA4\n", 6, kTextFileWrite, handle), handle);
    EXPECT_EQ(out.TextFileBytes("end", 6, handle), handle);
    EXPECT_EQ(out.TextFile("", 6, kTextFileClose, handle), -1);
    EXPECT_EQ(testsupport::ReadFileText(Block(6)), "a\nZ\xE4hler\xC3\xA4\r\n\xE4\r\nend");
    EXPECT_NE(out.Text().find("TEXT-OUTPUT(6)"), std::string::npos);
    EXPECT_TRUE(Problems().empty());
}

TEST_F(ReportFileTest, TextBlockThatCannotBeCreatedIsSaid)
{
    GetDataFolder();
    PrepareOutputFolder();
    fs::create_directory(Block(5));
    TOutput out;
    EXPECT_EQ(out.TextFile("", 5, kTextFileOpen, -1), -1);
    EXPECT_EQ(out.TextFile("text", 5, kTextFileWrite, -1), -1);
    const auto problems = Problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].first, "Out-Problem");
    EXPECT_EQ(out.Text(), "");
}

// Process ids repeat: a run whose id names a report or text block that an
// earlier run left moves on to the next free number and leaves those files.
TEST_F(ReportFileTest, EarlierRunsReportAndTextBlocksAreNeverOverwritten)
{
    const std::string pid = std::to_string(getpid());
    const std::string pid1 = std::to_string(getpid() + 1);
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> left;  // files an earlier run left
        std::string expectedNumber;
    } cases[] = {
        {"report", {{"out" + pid + ".htm", "earlier report"}, {"out" + pid + "1.txt", "earlier block"}}, pid1},
        {"text block only", {{"out" + pid + "27.txt", "earlier block"}}, pid1},
        {"two reports", {{"out" + pid + ".htm", "first"}, {"out" + pid1 + ".htm", "second"}},
         std::to_string(getpid() + 2)},
        {"another number's block", {{"out" + pid + ".txt", "not a block of this number"}}, pid},
    };
    for (const auto& c : cases) {
        documents_ = testsupport::MakeTempFolder("docs");  // a fresh data folder
        setenv("ZELVOX_DOCUMENTS_DIR", documents_.c_str(), 1);
        const std::string output = DataFolder() + "Output/";
        fs::create_directories(output);
        for (const auto& [name, text] : c.left)
            std::ofstream(output + name, std::ios::binary) << text;

        THtmlWindow view;
        TOutput out(&view);
        out.SetupWindow();
        SendCtrlEnd(out);
        out.Heading("Run");
        const int block = out.TextFile("new block", 1, kTextFileWrite, -1);
        out.TextFile("", 1, kTextFileClose, block);
        out.EvTimer();

        EXPECT_EQ(std::to_string(ReportNumber()), c.expectedNumber) << c.what;
        for (const auto& [name, text] : c.left)
            EXPECT_EQ(testsupport::ReadFileText(output + name), text) << c.what << ": " << name;
        EXPECT_NE(testsupport::ReadFileText(ReportFile()).find("<h1>Run</h1>"), std::string::npos) << c.what;
        EXPECT_EQ(testsupport::ReadFileText(Block(1)), "new block") << c.what;
        EXPECT_TRUE(Problems().empty()) << c.what;
    }
}

// A text block that appears under this run's number after the number was
// taken is not replaced either; a block this run wrote is written afresh.
TEST_F(ReportFileTest, TextBlockOfAnotherRunIsRefusedOwnBlockIsRewritten)
{
    TOutput out;
    std::ofstream(Block(8), std::ios::binary) << "foreign";
    EXPECT_EQ(out.TextFile("mine", 8, kTextFileWrite, -1), -1);
    EXPECT_EQ(testsupport::ReadFileText(Block(8)), "foreign");
    ASSERT_EQ(Problems().size(), 1u);

    for (const char* text : {"first", "again"}) {
        const int handle = out.TextFile(text, 9, kTextFileWrite, -1);
        ASSERT_GT(handle, 0);
        out.TextFile("", 9, kTextFileClose, handle);
        EXPECT_EQ(testsupport::ReadFileText(Block(9)), text);
    }
}

TEST_F(ReportFileTest, TemplateIsLoadedWholeAndMissingTemplateStartsEmpty)
{
    GetDataFolder();
    PrepareOutputFolder();
    const std::string big = "<html><body><div class=\"box\">" + std::string(20000, 'k') + "\r\n\xE4\n";
    std::ofstream(DataFolder() + "Output/templates/template.htm", std::ios::binary) << big;
    TOutput out;
    out.SetupWindow();
    EXPECT_EQ(out.Text(), "<html><body><div class=\"box\">" + std::string(20000, 'k') + "\r\n\xC3\xA4\r\n");

    fs::remove(DataFolder() + "Output/templates/template.htm");
    setenv("ZELVOX_PROGRAM_DIR", documents_.c_str(), 1);  // nothing to copy from
    TOutput empty;
    empty.SetupWindow();
    EXPECT_EQ(empty.Text(), "");
    EXPECT_TRUE(Problems().empty());
}

}  // namespace
