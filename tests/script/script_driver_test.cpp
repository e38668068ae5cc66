// The run driver on its own: the order of the keyword tests, how commands
// move over their parameter lines, the run text file and its frame, the
// parameter notes and the stop of a run. Handlers that record what ran
// stand in for the commands.

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "numeric/MatrixException.h"
#include "numeric/TFort.h"
#include "numeric/TOutput.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "numeric/stopped_run_note.h"
#include "numeric/text_encoding.h"
#include "script/ScriptRun.h"
#include "script/script_keyword_table.h"
#include "platform/busy_guard.h"
#include "platform/command_failure.h"
#include "platform/stop_state.h"
#include "platform/test_harness.h"
#include "resources/register_all.h"
#include "sheet/column_store.h"
#include "sheet/sheet_limits.h"
#include "sheet/worksheet_files.h"
#include "support/failing_allocations.h"
#include "support/refusing_asker.h"
#include "support/sheet_digest.h"
#include "support/test_support.h"

#include <fcntl.h>

namespace {

struct Ran {
    std::string keyword;
    int line;  // the line index when the command started
    bool operator==(const Ran&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Ran& r) { return os << r.keyword << "@" << r.line; }

std::string MaskTimes(std::string text)
{
    return std::regex_replace(text, std::regex("(Syntax(Start|End): )\\d\\d:\\d\\d:\\d\\d"), "$1hh:mm:ss");
}

class ScriptDriverTest : public ::testing::Test {
protected:
    ScriptDriverTest()
    {
        table.SetAll([this](const ScriptKeyword& k) {
            const std::string keyword = k.keyword;
            return ScriptHandler([this, keyword](ScriptRun& run) { ran.push_back({keyword, run.State().lineIndex}); });
        });
    }

    // Runs the script; returns the run text file with its times masked.
    std::string Run(const std::vector<std::string>& lines)
    {
        ran.clear();
        ScriptServices services;
        services.report = &report;
        ScriptRun run(table, lines, services);
        run.Run();
        runId = run.State().runId;
        const std::string bytes = testsupport::ReadFileText(TOutput::TextFilePath(runId));
        return MaskTimes(Windows1252ToUtf8(bytes));
    }

    // A handler that records itself and reads count lines into the line buffer.
    void ReadsLines(const char* keyword, int count)
    {
        table.Set(keyword, [this, keyword, count](ScriptRun& run) {
            ran.push_back({keyword, run.State().lineIndex});
            for (int i = 0; i < count; ++i)
                run.NextLine(ScriptBuffer::kLine);
        });
    }

    TOutput report;
    ScriptKeywordTable table;
    std::vector<Ran> ran;
    int runId = 0;
};

const std::string kStart = "\r\n\r\nSyntaxStart: hh:mm:ss\r\n\r\n";
const std::string kEnd = "\r\n\r\nSyntaxEnd: hh:mm:ss\r\n\r\n";

TEST(ScriptKeywordTableTest, HoldsTheTestsInTheirOrder)
{
    ScriptKeywordTable t;
    ASSERT_EQ(t.Entries().size(), 130u);
    EXPECT_STREQ(t.Entries()[0].keyword, "Verhulst");
    EXPECT_STREQ(t.Entries()[48].keyword, "Öffnen");
    EXPECT_STREQ(t.Entries()[48].alternative, "Open");
    EXPECT_STREQ(t.Entries()[129].keyword, "AllModels");
    EXPECT_FALSE(t.Set("NoSuchCommand", ScriptHandler()));
}

TEST_F(ScriptDriverTest, EachLineRunsEveryMatchingTestInTableOrder)
{
    struct Case {
        const char* line;
        std::vector<std::string> ran;
    };
    const Case cases[] = {
        {"SaveWorkSheetAs", {"SaveWorkSheetAs"}},
        {"SaveWorkSheet", {"SaveWorkSheet"}},
        {"Mean", {"Mean"}},
        {"MeanCorrelationWindow", {"MeanCorrelationWindow"}},
        {"Mean  // comment", {}},
        {" Insert", {}},
        {"Maximum", {"Max"}},
        {"xMiny", {"Min"}},
        {"IFCounting", {"IFCounting", "Counting"}},
        {"Erweiterte WordGrafik", {"Erweiterte WordGrafik", "WordGrafik", "Grafik"}},
        {"BDS-Value", {"BDS-Value"}},
        {"BDS", {"BDS"}},
        {"QLTTest", {"QLTTest"}},
        {"Insert Data", {"Insert Data"}},
        {"Öffnen oder Open", {"Öffnen"}},
        {"/daten/OpenData/*.dat", {"Öffnen"}},
        {"1  Time Lag", {"Time Lag"}},
        {"IntervalleSyntax", {"IntervalleSyntax"}},
        {"Zahl 42 ohne Befehl", {}},
    };
    for (const Case& c : cases) {
        Run({c.line});
        std::vector<std::string> keywords;
        for (const Ran& r : ran)
            keywords.push_back(r.keyword);
        EXPECT_EQ(keywords, c.ran) << c.line;
    }
}

TEST_F(ScriptDriverTest, CommandsMoveTheLineIndexAndALastParameterLineIsTestedToo)
{
    // "Öffnen" reads three lines into the line buffer; its last line names
    // a file called Grafik, so "Grafik" runs on it and reads the next line.
    ReadsLines("Öffnen", 3);
    ReadsLines("Grafik", 1);
    ReadsLines("Change Data", 3);
    Run({"Öffnen", "1", "3", "/daten/Grafik.txt", "2", "Change Data", "1", "Mean", "3", "Mean"});
    EXPECT_EQ(ran, (std::vector<Ran>{{"Öffnen", 0}, {"Grafik", 3}, {"Change Data", 5}, {"Mean", 9}}));
}

TEST_F(ScriptDriverTest, EmptyScriptWritesOnlyTheFrameAndLinksTheFile)
{
    EXPECT_EQ(Run({}), kStart + kEnd);
    EXPECT_NE(report.Text().find("Text-File-Output"), std::string::npos);
    EXPECT_NE(report.Text().find("TEXT-OUTPUT(" + std::to_string(runId) + ")"), std::string::npos);
}

TEST_F(ScriptDriverTest, ARunNeverEmptiesTheTextFileOfAnEarlierRun)
{
    // Files for the next seconds exist already: the run takes a free number.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int id = local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec;
    for (int k = 0; k < 10; ++k)
        std::ofstream(TOutput::TextFilePath(id + k), std::ios::binary) << "earlier run";
    Run({"Mean"});
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(testsupport::ReadFileText(TOutput::TextFilePath(id + k)), "earlier run");
    EXPECT_GE(runId, id + 10);
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(ScriptDriverTest, ATestWithoutHandlerStopsTheRunBeforeItsParameterLines)
{
    table.Set("Löschen", ScriptHandler());
    const std::string text = Run({"Mean", "Löschen", "Mean", "SD"});
    EXPECT_EQ(text, kStart + "Line 2: \"Löschen\" is not available yet; run stopped.\r\n");
    EXPECT_EQ(ran, (std::vector<Ran>{{"Mean", 0}}));
    EXPECT_NE(report.Text().find("TEXT-OUTPUT(" + std::to_string(runId) + ")"), std::string::npos);
}

TEST_F(ScriptDriverTest, AnExceptionOfACommandStopsTheRunAndSaysWhy)
{
    table.Set("InputMatrix", [](ScriptRun& run) {
        run.NextLine();
        throw MatrixException("Matrices do not conform in multiplication");
    });
    table.Set("Statistik", [](ScriptRun&) { throw std::bad_alloc(); });
    // A vector sized beyond what it can hold is memory that ran out too.
    table.Set("Imputation", [](ScriptRun&) { std::vector<double>().reserve(std::size_t(-1) / 4); });
    EXPECT_EQ(Run({"", "InputMatrix", "x", "Mean"}),
              kStart + "Line 2: InputMatrix: Matrices do not conform in multiplication; run stopped.\r\n");
    EXPECT_EQ(Run({"Statistik"}), kStart + "Line 1: Statistik: Not enough memory. Sorry. Run stopped.\r\n");
    EXPECT_EQ(Run({"Imputation"}), kStart + "Line 1: Imputation: Not enough memory. Sorry. Run stopped.\r\n");
}

// What is written after a line's last change (the note of a Stop that came
// once its work was done, the end of the run, the file loop's count) fails
// no change of it: where memory runs out at any allocation of a run inside
// a command's scope, as the program runs a script, a line whose text says
// it was done keeps its column. Plain lines, and a file loop over one file.
TEST_F(ScriptDriverTest, WhatIsWrittenAfterALineTakesNothingBack)
{
    ColumnStore& store = SheetColumnStore();
    WorkSheetFiles files(store);
    const std::string folder = testsupport::MakeTempFolder("after_the_line");
    std::ofstream(folder + "/one.dat", std::ios::binary) << "a\r\n1\r\n2";
    table.Set("Mean", [&store](ScriptRun& run) {
        store.AddColumn(Series{1, 2, 3}, "kept", 0);
        platform::RequestStopOfRun();  // the window closed as the work ended
        run.Write("Mean done\r\n");
    });
    // A failure before the run text is open is said in a message box.
    testsupport::RefusingAsker asker;
    platform::QuestionAsker* const previous = platform::SetQuestionAsker(&asker);
    const std::vector<std::string> scripts[] = {
        {"Mean", "SD"},
        {"DoForAll", folder + "/*.dat", "", "Mean", "SD"},
    };
    for (const std::vector<std::string>& lines : scripts) {
        SCOPED_TRACE(lines[0]);
        long allocations = 0;
        for (long k = 1; allocations == 0 || k <= allocations; ++k) {
            store.Clear();
            platform::ClearStopRequests();
            std::optional<ScriptRun> run;
            {
                const platform::CommandUndoScope command(&store.Keeper());
                testsupport::FailingAllocationScope failing(k,
                                                            testsupport::FailingAllocations::Threads::kThisThreadOnly);
                try {
                    ScriptServices services;
                    services.report = &report;
                    services.files = &files;
                    run.emplace(table, lines, services);
                    run->Run();
                } catch (const std::exception& e) {
                    platform::CommandFailureText(e);
                }
                if (!testsupport::FailingAllocations::Failed())
                    allocations = k - 1;
            }
            platform::ClearStopRequests();
            const std::string path = run ? TOutput::TextFilePath(run->State().runId) : "";
            const std::string text = run ? testsupport::ReadFileText(path) : "";
            const long kept = store.GetNumColumns() > 0 ? store.GetNumColumns() : 1;
            if (text.find("Mean done") != std::string::npos)
                EXPECT_EQ(store.GetColumnName(kept), std::string("kept")) << "allocation " << k << ":\n" << text;
            if (run)
                std::remove(path.c_str());
            if (HasFailure())
                break;
        }
        EXPECT_GT(allocations, 0);
    }
    platform::SetQuestionAsker(previous);
    store.Clear();
}

// Memory that runs out in the run's own work, outside every line (its
// setup, the loop over lines and files, a file's load), never escapes the
// run: it ends there saying "Not enough memory. Sorry.", a load that failed
// is taken back whole, and the lines done keep their work, earlier files'
// lines included. Every allocation of the run fails in turn, inside a
// command's scope as the program runs a script.
TEST_F(ScriptDriverTest, MemoryRunningOutOutsideTheLinesEndsTheRunAndKeepsTheLinesDone)
{
    ColumnStore& store = SheetColumnStore();
    WorkSheetFiles files(store);
    const std::string folder = testsupport::MakeTempFolder("run_setup");
    std::ofstream(folder + "/one.dat", std::ios::binary) << "a\r\n1\r\n2";
    std::ofstream(folder + "/two.dat", std::ios::binary) << "b\r\n3\r\n4\r\n5";
    table.Set("Mean", [&store](ScriptRun& run) {
        store.AddColumn(Series{1, 2, 3}, "kept", 0);
        run.Write("Mean done\r\n");
    });
    testsupport::RefusingAsker asker;
    platform::QuestionAsker* const previous = platform::SetQuestionAsker(&asker);
    const std::vector<std::string> scripts[] = {
        {"Mean", "SD", "Mean"},
        {"DoForAll", folder + "/*.dat", "", "Mean", "SD"},
    };
    for (const std::vector<std::string>& lines : scripts) {
        SCOPED_TRACE(lines[0]);
        long allocations = 0;
        for (long k = 1; allocations == 0 || k <= allocations; ++k) {
            store.Clear();
            store.AddColumn(Series{7, 8}, "before", 0);
            const std::uint64_t before = SheetDigest(store);
            asker.said.clear();
            std::optional<ScriptRun> run;
            bool failed = false;
            {
                const platform::CommandUndoScope command(&store.Keeper());
                ScriptServices services;
                services.report = &report;
                services.files = &files;
                run.emplace(table, lines, services);
                testsupport::FailingAllocationScope failing(k,
                                                            testsupport::FailingAllocations::Threads::kThisThreadOnly);
                EXPECT_NO_THROW(run->Run()) << "allocation " << k;
                failed = testsupport::FailingAllocations::Failed();
                if (!failed)
                    allocations = k - 1;
            }
            const std::string path = TOutput::TextFilePath(run->State().runId);
            const std::string text = testsupport::ReadFileText(path);
            const std::string said = text + asker.said;
            // A run that failed before its work was done says so, once (what
            // is written after the last line fails nothing and is not said;
            // a load refused for memory is a file not loaded).
            const std::size_t at = said.find(platform::kOutOfMemoryText);
            std::size_t linesDone = 0;
            for (std::size_t m = text.find("Mean done"); m != std::string::npos; m = text.find("Mean done", m + 1))
                ++linesDone;
            if (failed && linesDone < 2 && text.find("could not be loaded") == std::string::npos)
                EXPECT_NE(at, std::string::npos) << "allocation " << k << ":\n" << said;
            if (at != std::string::npos)
                EXPECT_EQ(said.find(platform::kOutOfMemoryText, at + 1), std::string::npos)
                    << "allocation " << k << ": said twice:\n" << said;
            // A line that says it was done since the last file loaded keeps
            // its column; before any line or file was done, the sheet is as
            // it was.
            const std::size_t lastFile = text.rfind(".dat\r");
            if (text.find("Mean done", lastFile == std::string::npos ? 0 : lastFile) != std::string::npos)
                EXPECT_EQ(store.GetColumnName(store.GetNumColumns()), std::string("kept"))
                    << "allocation " << k << ":\n" << text;
            else if (lastFile == std::string::npos)
                EXPECT_EQ(SheetDigest(store), before) << "allocation " << k << ":\n" << text;
            std::remove(path.c_str());
            if (HasFailure())
                break;
        }
        EXPECT_GT(allocations, 0);
    }
    platform::SetQuestionAsker(previous);
    store.Clear();
}

// A Stop that a command heard ended it before its work was done: the note
// under it never says the command had finished, as it does of a Stop that
// came once the command's last poll was behind it.
TEST_F(ScriptDriverTest, AStopACommandHeardIsNeverSaidToHaveComeAfterItsWork)
{
    struct Case {
        bool heard;
        std::vector<std::string> lines;
        std::string note;
    };
    const std::string start = kStoppedRunNoteStart;
    const Case cases[] = {
        {true, {"Mean", "SD"},
         start + "1 of 2 script lines run; Stop ended Mean before its work was done, and the run went on with line 2."},
        {false, {"Mean", "SD"},
         start + "1 of 2 script lines run; Mean had finished when Stop came, and the run went on with line 2."},
        {true, {"SD", "Mean"}, start + "all 2 script lines run; Stop ended Mean before its work was done."},
    };
    resources::RegisterAll();  // the progress dialog's template
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        table.Set("Mean", [&c](ScriptRun&) {
            KernelProgress progress(nullptr, "Mean...", KernelProgress::Buttons::kStop);
            ASSERT_NE(progress.Dialog(), nullptr);
            platform::harness::ClickControl(*progress.Dialog(), KernelProgress::kStopId);
            // Half its work done, the command asks and ends; or it has done
            // its work and asks no more.
            if (c.heard && progress.StopPressed())
                return;
        });
        const std::size_t from = report.Text().size();
        Run(c.lines);
        gStopRequested = 0;
        const std::string written = report.Text().substr(from);
        const std::size_t at = written.find(c.note);
        EXPECT_NE(at, std::string::npos) << written;
        EXPECT_EQ(written.find(kStoppedRunNoteStart, at + 1), std::string::npos) << "one note: " << written;
    }
}

// A command that heard a Stop and wrote its own note (of a loop it counts,
// or of its work as a whole) has the note say what the run did then, in
// the words of the run's own note: the run goes on with the next line after
// a Stop, ends there after a close, and after the last line nothing follows.
TEST_F(ScriptDriverTest, ACommandsOwnStopNoteSaysWhatTheRunDidNext)
{
    struct Case {
        std::vector<std::string> lines;
        long long done;  // of 10 columns read, as the command's note counts
        bool close;
        bool countedLoop;
        std::string note;
        std::vector<Ran> ran;
    };
    const std::string start = kStoppedRunNoteStart;
    const std::string ended = "; Stop ended Mean before its work was done, and ";
    const Case cases[] = {
        {{"Mean", "SD"}, 3, false, false, start + "3 of 10 columns read" + ended + "the run went on with line 2.",
         {{"SD", 1}}},
        {{"Mean", "SD"}, 10, false, false, start + "all 10 columns read" + ended + "the run went on with line 2.",
         {{"SD", 1}}},
        {{"Mean", "SD"}, 3, false, true, start + "3 of 10 columns read" + ended + "the run went on with line 2.",
         {{"SD", 1}}},
        {{"Mean", "SD"}, 3, true, false, start + "3 of 10 columns read" + ended + "the run ended there.", {}},
        {{"SD", "Mean"}, 3, false, false, start + "3 of 10 columns read.<br>", {{"SD", 0}}},
        {{"SD", "Mean"}, 10, false, false, start + "all 10 columns read; the run did not finish.<br>", {{"SD", 0}}},
    };
    resources::RegisterAll();  // the progress dialog's template
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        table.Set("Mean", [&c](ScriptRun& run) {
            KernelProgress progress(nullptr, "Mean...", KernelProgress::Buttons::kStop);
            ASSERT_NE(progress.Dialog(), nullptr);
            if (c.close)
                platform::RequestStopOfRun();
            else
                platform::harness::ClickControl(*progress.Dialog(), KernelProgress::kStopId);
            ASSERT_TRUE(progress.StopPressed() || c.close);
            if (c.countedLoop) {
                const StoppedRunCount loop([] { return true; });
                loop.Note(*run.Report(), c.done, 10, "columns", "read");
            } else {
                AppendStoppedRunNote(*run.Report(), c.done, 10, "columns", "read");
            }
        });
        const std::size_t from = report.Text().size();
        {
            const platform::BusyGuard busy;  // as the program runs a script: one work, noted once
            Run(c.lines);
        }
        gStopRequested = 0;
        platform::ClearStopRequests();
        const std::string written = report.Text().substr(from);
        EXPECT_NE(written.find(c.note), std::string::npos) << written;
        EXPECT_EQ(written.find(kStoppedRunNoteStart), written.rfind(kStoppedRunNoteStart)) << "one note: " << written;
        EXPECT_EQ(ran, c.ran);
    }
}

TEST_F(ScriptDriverTest, EndingTheScriptForAFileStillRunsTheRestOfTheLine)
{
    table.Set("Begrenze", [this](ScriptRun& run) {
        ran.push_back({"Begrenze", run.State().lineIndex});
        run.EndScriptForFile();
    });
    Run({"Begrenze Mean", "Mean"});
    EXPECT_EQ(ran, (std::vector<Ran>{{"Begrenze", 0}}));
    // A later test of the same line still runs (after the end of the script).
    Run({"Begrenze Multiple Regression", "Mean"});
    EXPECT_EQ(ran, (std::vector<Ran>{{"Begrenze", 0}, {"Multiple Regression", 4}}));
}

TEST_F(ScriptDriverTest, ParameterValuesOutsideTheirRangeAreNotedAndRefused)
{
    struct Seen {
        long integer = 0;
        double real = 0;
        bool valid = true;
    } seen;
    table.Set("Change Data", [&seen](ScriptRun& run) {
        run.Write("Verändern von Daten\r\n");
        seen.integer = run.Integer(ScriptBuffer::kLine, IntBetween(1, 5));
        seen.real = run.Real(ScriptBuffer::kLine, AnyReal());
        seen.valid = run.ParametersValid();
    });
    struct Case {
        const char* integerLine;
        const char* realLine;
        bool valid;
        const char* note;
    };
    const Case cases[] = {
        {"3", "2.5", true, ""},
        {"6  Datensatz", "1", false, "Line 2: Change Data: 6 is out of range (1..5)\r\n"},
        {"??", "1", false, "Line 2: Change Data: 0 is out of range (1..5)\r\n"},
        {"4294967297", "1", false, "Line 2: Change Data: 4294967297 is out of range (1..5)\r\n"},
        {"2", "1e999", false, "Line 3: Change Data: 1e999 is out of range (a finite number)\r\n"},
        {"2", "0,5", true, "Line 3: Change Data: \"0,5\" is read as 0; write a decimal point\r\n"},
    };
    for (const Case& c : cases) {
        const std::string text = Run({"Change Data", c.integerLine, c.realLine});
        EXPECT_EQ(text, kStart + "Verändern von Daten\r\n" + c.note + kEnd) << c.integerLine << " " << c.realLine;
        EXPECT_EQ(seen.valid, c.valid) << c.integerLine;
    }
}

TEST_F(ScriptDriverTest, LongPathLinesAreRefusedAndBraceListsEndWithTheScript)
{
    std::string path;
    table.Set("DeleteDatei", [&path](ScriptRun& run) { path = run.Text(ScriptBuffer::kLine); });
    const std::string name499(499, 'a'), name500(500, 'a');
    Run({"DeleteDatei", name499});
    EXPECT_EQ(path, name499);
    const std::string text = Run({"DeleteDatei", name500});
    EXPECT_EQ(path, "");
    EXPECT_EQ(text, kStart + "Line 2: DeleteDatei: a line of 500 characters is out of range (at most 499 characters)\r\n" +
                        kEnd);

    Series values;
    table.Set("Insert Data", [&values](ScriptRun& run) { values = run.RealList(); });
    EXPECT_EQ(Run({"Insert Data", "{", "1.5", "2", "??", "} Ende", "Mean"}), kStart + kEnd);
    EXPECT_EQ(values, (Series{1.5, 2, 0}));
    EXPECT_EQ(ran, (std::vector<Ran>{{"Mean", 6}}));
    EXPECT_EQ(Run({"Insert Data", "{", "7", ""}),
              kStart + "Line 4: Insert Data: the list has no \"}\"; it ends with the script\r\n" + kEnd);
    EXPECT_EQ(values, (Series{7, 0}));
}

TEST_F(ScriptDriverTest, HeaderOptionLinesSetTheirFlags)
{
    struct Case {
        std::vector<std::string> lines;
        bool quiet, qlt, loadAll;
        int codeColumn;
    };
    const Case cases[] = {
        {{"DoForAll", "/nicht/da/*.dat", "Quite ImportQLT"}, true, true, false, 0},
        {{"DoForAll", "/nicht/da/*.dat", "LoadAllIntoOne", "/nicht/da/*.dat", "", "7"}, false, false, true, 7},
        {{"LoadAllIntoOne", "/nicht/da/*.dat", "Quite", "12  Codespalte"}, true, false, true, 12},
    };
    for (const Case& c : cases) {
        ScriptServices services;
        ScriptRun run(table, c.lines, services);
        run.Run();
        EXPECT_TRUE(run.State().fileLoop) << c.lines[0];
        EXPECT_EQ(run.State().quiet, c.quiet) << c.lines[0];
        EXPECT_EQ(run.State().qltImport, c.qlt) << c.lines[0];
        EXPECT_EQ(run.State().loadAll, c.loadAll) << c.lines[0];
        EXPECT_EQ(run.State().codeColumn, c.codeColumn) << c.lines[0];
    }
}

TEST_F(ScriptDriverTest, AFailedWriteIsSaidOnceAndTheFileIsNeverCreatedAgain)
{
    platform::harness::ScriptedAsker asker;
    table.Set("Mean", [](ScriptRun& run) {
        // The disk is full from here on.
        run.State().textFileHandle = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        run.Write("first\r\n");
        run.Write("second\r\n");
    });
    EXPECT_EQ(Run({"Mean", "SD"}), kStart);  // what was written before stays
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "File could not be saved. Sorry.");
    EXPECT_NE(report.Text().find("TEXT-OUTPUT(" + std::to_string(runId) + ")"), std::string::npos);
}

TEST_F(ScriptDriverTest, TooManyRowsGoToTheRunTextFileAndNothingIsStored)
{
    ColumnStore& store = SheetColumnStore();
    store.Clear();
    long stored = -1;
    table.Set("Mean", [&stored](ScriptRun& run) { stored = run.StoreColumn(Series(kMaxRows + 1, 1.0), "x", 0); });
    EXPECT_EQ(Run({"Mean"}), kStart + "Too many rows.\r\n" + kEnd);
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(store.GetNumColumns(), 0);
}

}  // namespace
