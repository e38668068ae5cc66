// Script runs as the user starts them: a script typed into the editor, the
// run button pressed, the run text file compared byte for byte (times
// masked), the sheet, the data sets and the questions asked.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "app/shell_fixture.h"
#include "dimension/dimension_series.h"
#include "script_run_fixture.h"
#include "support/budget_scope.h"
#include "numeric/TOutput.h"
#include "numeric/data_folders.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "numeric/stopped_run_note.h"
#include "numeric/text_encoding.h"
#include "platform/clipboard_text.h"
#include "platform/messages.h"
#include "platform/stop_state.h"
#include "script/script_data_sets.h"
#include "script/script_run_log.h"
#include "support/fifo_watch.h"
#include "support/progress_watch.h"
#include "support/test_support.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;

TEST_F(ScriptRunTest, RunButtonLogsTheScriptAndRunsItAndDataSetsOutliveTheRun)
{
    // The log may already hold records, so its length now marks where this test's part begins.
    const std::string before = ReadFileText(ScriptLogPath());
    gStopRequested = 1;  // an old Stop of another analysis does not cut the log
    const std::string script = "Insert Data\r\n1  Datensatz\r\n{\r\n1.5\r\n}\r\n";
    EXPECT_EQ(RunScript(script), kStart + "Eingabe von Daten\r\n" + kEnd);
    EXPECT_EQ(RunScript(script), kStart + "Eingabe von Daten\r\n" + kEnd);
    // Insert Data adds to the data set, and a new run does not clear it, so two runs leave the
    // value twice.
    EXPECT_EQ(ScriptDataSet(1), (Series{1.5, 1.5}));
    const std::string record = "\r\n\r\nSyntaxStart: hh:mm:ss\r\n\r\n" + script + "\r\n";
    // Each run adds one record of a start line and the script as typed. The log gets no end line,
    // unlike the run text.
    EXPECT_EQ(MaskTimes(ReadFileText(ScriptLogPath()).substr(before.size())), record + record);
}

// A FIFO at the run log's name is left alone, without waiting on it, and
// the user is told that the log was not written.
TEST_F(ScriptRunTest, AFifoAtTheRunLogIsLeftAloneAndSaid)
{
    const std::string log = ScriptLogPath();
    // mkfifo fails if the name is already taken, so a log left by earlier runs has to go first.
    fs::remove(log);
    ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
    platform::harness::ScriptedAsker asker;
    bool blocked;
    {
        testsupport::FifoWatch watch(log);
        AppendScriptLog({"Insert Data"}, 0);
        blocked = watch.Blocked();
    }
    EXPECT_TRUE(fs::is_fifo(log));
    // The FIFO is removed before the ASSERT below, which would leave the test on failure and keep
    // the FIFO in the way of later log writes.
    fs::remove(log);
    EXPECT_FALSE(blocked);
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "File could not be saved. Sorry.");
    EXPECT_EQ(asker.Asked()[0].caption, "syntax");
}

// Answers every question with OK and looks at the run button while the
// "Pause" box is open.
class PauseWatcher : public platform::QuestionAsker {
public:
    // The watcher installs itself on construction and puts the former asker back on destruction,
    // so its lifetime must enclose the run and such askers must end in reverse order.
    explicit PauseWatcher(ScriptRunTest* t, TKq7App* app) : app_(app) { previous_ = platform::SetQuestionAsker(this); }
    ~PauseWatcher() override { platform::SetQuestionAsker(previous_); }
    platform::Answer Ask(platform::Window*, const platform::Question& q) override
    {
        asked.push_back(q.text);
        if (q.text == "Pause") {
            // This happens inside the first run, which is still waiting for the answer. The idle
            // action comes before the button is read, as it does before the press in RunScript.
            app_->ToolBar()->IdleAction();
            enabledDuringRun = app_->ToolBar()->IsButtonEnabled(Syntax::kRunCommand);
            secondRunStarted = app_->ToolBar()->PressButton(Syntax::kRunCommand);
        }
        platform::Answer a;
        a.button = platform::IDOK;
        return a;
    }
    std::vector<std::string> asked;
    // Both flags start as true, the wrong answer, so the test also fails if the "Pause" box never
    // opens and nothing sets them.
    bool enabledDuringRun = true;
    bool secondRunStarted = true;

private:
    TKq7App* app_;
    platform::QuestionAsker* previous_;
};

TEST_F(ScriptRunTest, PauseWaitsForTheUserAndNoSecondRunStartsMeanwhile)
{
    PauseWatcher watcher(this, app.get());
    // Pause itself writes no line to the run text, and the command after it still runs once the
    // box is answered.
    EXPECT_EQ(RunScript("Pause\r\nLöschen\r\n1\r\n"), kStart + "Löschen\r\n" + kEnd);
    EXPECT_EQ(watcher.asked, (std::vector<std::string>{"Pause"}));
    EXPECT_FALSE(watcher.enabledDuringRun);
    EXPECT_FALSE(watcher.secondRunStarted);
    // The lock lasts only as long as the run: after the next idle action the button is enabled
    // again.
    app->ToolBar()->IdleAction();
    EXPECT_TRUE(app->ToolBar()->IsButtonEnabled(Syntax::kRunCommand));
}

TEST_F(ScriptRunTest, DoForAllRunsOverTheMatchingRegularFilesInNameOrder)
{
    // The files are written in the opposite order to their names. c.txt does not fit the pattern,
    // and the folder d.dat fits it but is no regular file, so neither may get a pass.
    WriteSheet(folder + "/b.dat", {"x"}, {{2}, {20}});
    WriteSheet(folder + "/A.DAT", {"x"}, {{1}, {10}});
    WriteSheet(folder + "/c.txt", {"x"}, {{3}});
    fs::create_directory(folder + "/d.dat");
    const std::string body = "Einlesen aus Arbeitsblatt\r\n1\r\n6\r\n1\r\n-1\r\nAnfügen\r\n";
    const std::string pattern = folder + "/*.dat";
    EXPECT_EQ(RunScript("DoForAll\r\n" + pattern + "\r\n\r\n" + body),
              kStart + folder + "/A.DAT\rSpalte 1 eingelesen aus Arbeitsblatt in Datensatz 6\r\n" + folder +
                  "/b.dat\rSpalte 1 eingelesen aus Arbeitsblatt in Datensatz 6\r\n" + kEnd);
    EXPECT_EQ(Column(1), (Series{2, 20}));  // the last file replaced the sheet
    // Each pass replaces data set 6 instead of adding to it, so the values 1 and 10 of A.DAT are
    // gone.
    EXPECT_EQ(ScriptDataSet(6), (Series{2, 20}));
    // "Quite" keeps the file and echo lines out of the run text file.
    EXPECT_EQ(RunScript("DoForAll\r\n" + pattern + "\r\nQuite\r\n" + body), kStart + kEnd);
    EXPECT_EQ(RunScript("DoForAll\r\n" + folder + "/*.none\r\n\r\n" + body),
              kStart + "\r\nError, no file found!" + kEnd);
    // An empty file first in name order counts as no file found.
    std::ofstream(folder + "/0.dat", std::ios::binary).flush();
    // "0" sorts before "A", so the empty file comes first, and A.DAT and b.dat are not run
    // although they still match. An empty file further back only loses its own pass, as the next
    // test shows.
    EXPECT_EQ(RunScript("DoForAll\r\n" + pattern + "\r\n\r\n" + body), kStart + "\r\nError, no file found!" + kEnd);
}

TEST_F(ScriptRunTest, AFileThatCannotBeLoadedIsLeftOutAndTheLoopGoesOn)
{
    // Five files, the third empty: it cannot be loaded and gets no pass
    // (which would run over the second file's data again); the files after
    // it are still run, and the run ends by counting what was left out.
    for (int f : {1, 2, 4, 5})
        WriteSheet(folder + "/f" + std::to_string(f) + ".dat", {"x"}, {{double(f)}, {double(10 * f)}});
    std::ofstream(folder + "/f3.dat", std::ios::binary).flush();  // empty: cannot be loaded
    platform::harness::ScriptedAsker asker;                        // the loader says why
    const std::string body = "Einlesen aus Arbeitsblatt\r\n1\r\n6\r\n1\r\n-1\r\nAnfügen\r\n";
    const std::string echo = "\rSpalte 1 eingelesen aus Arbeitsblatt in Datensatz 6\r\n";
    // The error line stands where the pass of f3 would have been, between f2 and f4, and the count
    // comes once, after the last file.
    EXPECT_EQ(RunScript("DoForAll\r\n" + folder + "/f*.dat\r\n\r\n" + body),
              kStart + folder + "/f1.dat" + echo + folder + "/f2.dat" + echo +
                  "\r\nError, file could not be loaded: " + folder + "/f3.dat\r\n" + folder + "/f4.dat" + echo +
                  folder + "/f5.dat" + echo + "\r\nFiles that could not be loaded: 1\r\n" + kEnd);
    // The last file still reached data set 6, so the failed load did not end the loop early.
    EXPECT_EQ(ScriptDataSet(6), (Series{5, 50}));
    EXPECT_EQ(Column(1), (Series{5, 50}));
}

// Stop ends a loop over files after the file in hand, pressed in the loop's
// own progress (shown from ten files on) or in that of a command; the report
// says how many files were done.
TEST_F(ScriptRunTest, StopEndsTheFileLoopAfterTheFileInHand)
{
    const std::string body = "Einlesen aus Arbeitsblatt\r\n1\r\n6\r\n1\r\n-1\r\n";
    const std::string echo = "\rSpalte 1 eingelesen aus Arbeitsblatt in Datensatz 6\r\n";
    for (int f = 10; f < 30; ++f)
        WriteSheet(folder + "/f" + std::to_string(f) + ".dat", {"x"}, {{double(f)}, {1.0}});
    // The report grows over the whole test, so the search for the note starts at this offset and
    // cannot find an older one.
    std::size_t from = main->Report()->Text().size();
    std::string text;
    {
        ProgressWatch watch;
        // Half of twenty files is ten, so the passes over f10 to f19 are complete and the one over
        // f20 does not begin. The two-digit numbers keep name order and number order the same.
        watch.PressStopAt(50);
        text = RunScript("DoForAll\r\n" + folder + "/f*.dat\r\n\r\n" + body);
        EXPECT_EQ(watch.Seen().made, 1);
        EXPECT_EQ(watch.Seen().text, "Script...");
    }
    std::string expected = kStart;
    for (int f = 10; f < 20; ++f)
        expected += folder + "/f" + std::to_string(f) + ".dat" + echo;
    EXPECT_EQ(text, expected + kEnd);
    // The values come from f19.dat, the tenth and last file done.
    EXPECT_EQ(ScriptDataSet(6), (Series{19, 1}));
    EXPECT_NE(main->Report()->Text().find(StoppedRunText(10, 20, "files"), from), std::string::npos);

    // Three files show no progress of the loop; Stop in the first file's
    // distribution measure ends the loop after that file, and the run's one
    // note counts the files.
    std::vector<Series> rows;
    // 37 and 101 have no common factor, so the values run through all of 0 to 100 before they
    // repeat. With a window of 150 the 2000 rows give 2000 - 150 + 1 = 1851 windows, the number
    // looked for below.
    for (int i = 0; i < 2000; ++i)
        rows.push_back({static_cast<double>(i * 37 % 101)});
    for (const char* name : {"g1.dat", "g2.dat", "g3.dat"})
        WriteSheet(folder + "/" + name, {"x"}, rows);
    from = main->Report()->Text().size();
    {
        ProgressWatch watch(true);
        text = RunScript("DoForAll\r\n" + folder + "/g*.dat\r\n\r\nVerteilung-D\r\n1\r\n150\r\n-1\r\n");
        // Only the command's own progress is seen, which shows that the loop opened none for three
        // files.
        EXPECT_EQ(watch.Seen().made, 1);
        EXPECT_EQ(watch.Seen().text, "Dynamic Complexity...");
    }
    EXPECT_EQ(text, kStart + folder + "/g1.dat\rVerteilung D - Spalte 1\r\n" + kEnd);
    const std::string report = main->Report()->Text().substr(from);
    // The command was stopped too, but its count of windows must not appear beside the count of
    // files.
    EXPECT_EQ(report.find(" of 1851 windows of D1 computed."), std::string::npos) << report;
    EXPECT_NE(report.find(StoppedRunText(1, 3, "files")), std::string::npos) << report;
}

// Closing the program while a script's command reads its columns: the
// command says how many it read under a heading of its own, not in the
// section of the analysis before, and that is the run's one note, whether
// lines follow the command (the note says the run ended there) or not.
TEST_F(ScriptRunTest, AScriptEndedByClosingTheProgramNotesUnderItsOwnHeadings)
{
    // 40 columns of 200,000 rows: reading them shows the progress.
    std::vector<Series> columns(40, Series(200000));
    // The factor c + 3 differs from column to column, and the remainder keeps the values within 0
    // to 100.
    for (std::size_t c = 0; c < columns.size(); ++c)
        for (std::size_t i = 0; i < columns[c].size(); ++i)
            columns[c][i] = static_cast<double>((i * (c + 3)) % 101);
    FillSheet(columns);
    TOutput& report = *main->Report();
    const auto closeAtProgress = [] { platform::RequestStopOfRun(); };
    // Cuts out the last heading that starts at or before the given position, with its tags; the 5
    // is the length of the closing tag. Without a heading it returns an empty string, which fails
    // the comparison below.
    const auto headingBefore = [](const std::string& text, std::size_t at) {
        const std::size_t h1 = text.rfind("<h1>", at);
        return h1 == std::string::npos ? std::string() : text.substr(h1, text.find("</h1>", h1) + 5 - h1);
    };
    // The expected texts begin after the number of columns read, since that depends on when the
    // progress appears. The first script has lines after the stopped command and so expects the
    // longer note; the second ends with it.
    const std::pair<const char*, const char*> runs[] = {
        {"InputMatrix\r\n1\r\n40\r\nA\r\nInputMatrix\r\n1\r\n40\r\nB\r\n",
         " of 40 columns read; Stop ended InputMatrix before its work was done, and the run ended there."},
        {"InputMatrix\r\n1\r\n40\r\nA\r\n", " of 40 columns read."}};
    for (const auto& [script, said] : runs) {
        SCOPED_TRACE(script);
        // This stands for an earlier analysis. The offset is taken after it, so a note written
        // without a heading of its own finds none in the added text.
        report.Heading("D2");
        report.AppendText("d2 table\r\n");
        const std::size_t from = report.Text().size();
        {
            ProgressWatch watch(false, closeAtProgress);
            RunScript(script);
            EXPECT_EQ(watch.Seen().made, 1);
        }
        // The request outlasts the run and would stop the next script as well. It is cleared
        // before the ASSERT, so a failure does not carry it over.
        platform::ClearStopRequests();
        const std::string added = report.Text().substr(from);
        const std::size_t read = added.find(said);
        ASSERT_NE(read, std::string::npos) << added;
        EXPECT_EQ(headingBefore(added, read), "<h1>InputMatrix</h1>") << added;
        EXPECT_EQ(added.find("computed."), std::string::npos) << added;
        // The first and the last place of the note's opening words are the same, so there is no
        // second note.
        EXPECT_EQ(added.find(kStoppedRunNoteStart), added.rfind(kStoppedRunNoteStart)) << added;
    }
}

TEST_F(ScriptRunTest, APatternHoldingOpenRunsThatCommandOnEveryPass)
{
    fs::create_directory(folder + "/OpenData");
    WriteSheet(folder + "/OpenData/1.dat", {"x"}, {{1}});
    WriteSheet(folder + "/OpenData/2.dat", {"x"}, {{2}});
    const std::string note = "Line 3: Öffnen: 0 is out of range (1..2)\r\n";
    EXPECT_EQ(RunScript("DoForAll\r\n" + folder + "/OpenData/?.dat\r\n\r\n"),
              kStart + folder + "/OpenData/1.dat\r" + note + folder + "/OpenData/2.dat\r" + note + kEnd);
}

TEST_F(ScriptRunTest, LoadAllIntoOneCodesRowsAndFilesAsTheReferenceDoes)
{
    const auto ref = ReadReference();
    const int sizes[] = {10, 5, 7};
    for (int f = 0; f < 3; ++f) {
        std::vector<Series> rows;
        for (int r = 0; r < sizes[f]; ++r)
            rows.push_back({double(f * 100 + r), double(r)});
        WriteSheet(folder + "/f" + std::to_string(f) + ".dat", {"a", "b"}, rows);
    }
    const std::string text = RunScript("LoadAllIntoOne\r\n" + folder + "/f*.dat\r\nQuite\r\n40\r\n");
    EXPECT_EQ(text, kStart + kEnd);
    // The 40 in the script names the first of two code columns; the second code goes into the
    // column after it.
    EXPECT_EQ(Column(40), ReferenceSeries(ref.at("code1")));
    EXPECT_EQ(Column(41), ReferenceSeries(ref.at("code2")));
    EXPECT_EQ(Name(40), "code1");
    EXPECT_EQ(Name(41), "code2");
    // 10 + 5 + 7 rows are stacked into 22. The row at index 10 is the first of the second file,
    // whose value is 1 * 100 + 0 = 100.
    EXPECT_EQ(Column(1).size(), 22u);
    EXPECT_EQ(Column(1)[10], 100);
}

TEST_F(ScriptRunTest, CenterSheetAndAppendToOneAgreeWithTheReference)
{
    const auto ref = ReadReference();
    // The columns differ in length, and two of them begin with missing values.
    FillSheet({{3, 1, 4, 1, 5, 9, 2, 6, 5, 3}, {2, 7, 1, 8, 2, 8}, {M, M, 1, 4, 1, 4, 2, 1, 3}, {M, M, M, M, 1.5, 2.5, 4.5, 8.5}});
    EXPECT_EQ(RunScript("CenterSheet\r\n"), kStart + kEnd);
    const char* names[] = {"A", "B", "C", "D"};
    for (int c = 1; c <= 4; ++c) {
        Series stored;
        Store().GetColumn(stored, c, 1, 1, -1, 0);
        Series expected = ReferenceSeries(ref.at(std::string("center_") + names[c - 1]));
        while (!expected.empty() && IsMissing(expected.back()))
            expected.pop_back();  // a column ends at its last valid value
        EXPECT_EQ(stored, expected) << names[c - 1];
        // The reference names end in the letter of its own column, A to D. Here the columns are
        // called v1 to v4, so the last character is replaced before comparing.
        const std::string refName = ref.at(std::string("centername_") + names[c - 1])[0];
        EXPECT_EQ(Name(c), std::string(refName).replace(refName.size() - 1, 1, "v" + std::to_string(c)));
    }

    main->Sheet()->Files().ClearSheet();
    FillSheet({{11, 12, 13}, {21, 22}});
    EXPECT_EQ(RunScript("AppendToOne\r\n"), kStart + kEnd);
    // The two source columns stay in front, so the three new ones take places 3 to 5.
    EXPECT_EQ(Column(3), ReferenceSeries(ref.at("coll")));
    EXPECT_EQ(Column(4), ReferenceSeries(ref.at("lfnr")));
    EXPECT_EQ(Column(5), ReferenceSeries(ref.at("ALL")));
    EXPECT_EQ(Name(3) + Name(4) + Name(5), "colllfnrALL");

    // Exactly as many values as a column holds are appended; one more, and
    // the sheet stays as it was, with the reason said once.
    for (const long first : {kMaxRows - 2, kMaxRows - 1}) {
        // The second column adds two values: kMaxRows - 2 fills a column exactly, and kMaxRows - 1
        // goes one over.
        SCOPED_TRACE(first);
        main->Sheet()->Files().ClearSheet();
        FillSheet({Series(static_cast<std::size_t>(first), 1.0), {21, 22}});
        const std::string said = RunScript("AppendToOne\r\n");
        if (first + 2 <= kMaxRows) {
            EXPECT_EQ(said, kStart + kEnd);
            // The ASSERT comes first because the lines below read column 5, which a refused
            // command would not have made.
            ASSERT_EQ(Store().GetNumColumns(), 5);
            EXPECT_EQ(Column(5).size(), static_cast<std::size_t>(kMaxRows));
            // The last value is the end of the second column, so nothing was cut off to make the
            // data fit.
            EXPECT_EQ(Column(5).back(), 22);
        } else {
            EXPECT_EQ(said, kStart + "Too many rows.\r\n" + kEnd);
            EXPECT_EQ(Store().GetNumColumns(), 2);
        }
    }
}

TEST_F(ScriptRunTest, SheetCommandsChangeRowsAndColumns)
{
    Series longColumn, withMissing;
    for (int i = 1; i <= 150; ++i) {
        longColumn.push_back(i);
        // Rows 2 and 4 are the ones that ZeileRausIf deletes for their missing value in this
        // column.
        withMissing.push_back(i == 2 || i == 4 ? M : i);
    }
    FillSheet({longColumn, withMissing});
    // 150 rows, two deleted, one inserted at the top, the first 100 kept.
    EXPECT_EQ(RunScript("ZeileRausIf\r\n2\r\nMISSING\r\nInsertZeile\r\n0\r\nBegrenze\r\n100  Zeilen\r\n2  unten\r\n"),
              kStart + kEnd);
    EXPECT_EQ(Column(2).size(), 100u);
    // 150 rows become 148, then 149 with the blank row on top, then 100. Index 0 is the blank row,
    // index 1 holds 1 and index 2 holds 3, as row 2 is gone. From there on index k holds k + 2, so
    // index 99 holds 101.
    EXPECT_EQ(Column(2)[2], 3);
    EXPECT_EQ(Column(1).size(), 100u);
    EXPECT_EQ(Column(1).front(), M);
    EXPECT_EQ(Column(1).back(), 101);

    // Too few rows: the rest of the script is skipped.
    EXPECT_EQ(RunScript("Begrenze\r\n200\r\n1\r\nLöschen\r\n1\r\n"), kStart + "Zeitreihe zu kurz\r\n" + kEnd);
    // The first command takes away the blank row from before, so the old first column begins with
    // 1 again. Insert at 0 then puts a new column named "I" in front and moves the old one to
    // place 2.
    EXPECT_EQ(RunScript("LoescheZeile\r\n1\r\nLoescheSpalte\r\n2\r\nInsert\r\n0\r\n"),
              kStart + "1. Zeile gelöscht\r\n2. Spalte gelöscht\r\n" + kEnd);
    EXPECT_EQ(Name(1), "I");
    EXPECT_EQ(Column(2).front(), 1);
    EXPECT_EQ(Store().GetNumColumns(), 2);
}

TEST_F(ScriptRunTest, OpenReadsSeriesIntoDataSetsOrTheSheet)
{
    const std::string series = folder + "/Reihe.Werte.txt";
    // The file has a decimal comma, and the data sets and the sheet are both expected to hold 1.5.
    std::ofstream(series, std::ios::binary) << "1,5\r\n2\r\n3\r\n";
    std::ofstream(folder + "/leer.txt", std::ios::binary) << "keine Zahlen\r\n";
    ScriptDataSet(1) = {9};
    EXPECT_EQ(RunScript("Öffnen\r\n1\r\n3\r\n" + series + "\r\nOpen\r\n1\r\n-1\r\n" + series + "\r\n"),
              kStart + "Öffnen " + series + " in Datensatz 1\r\n\r\nOpen " + series + " into Work-Sheet\r\n\r\n" +
                  kEnd);
    // The series is added behind the 9 that was already there. The 3 in the script does not send
    // it to data set 3, which stays empty; a -1 in that place sends it to the sheet.
    EXPECT_EQ(ScriptDataSet(1), (Series{9, 1.5, 2, 3}));
    EXPECT_EQ(ScriptDataSet(3), (Series{}));
    EXPECT_EQ(ScriptDataSet(5), (Series{}));
    EXPECT_EQ(Column(1), (Series{1.5, 2, 3}));
    // The column is named after the file up to the first dot, so "Reihe.Werte.txt" gives "Reihe".
    EXPECT_EQ(Name(1), "Reihe");
    // A file without numbers, and a work sheet that cannot be loaded.
    platform::harness::ScriptedAsker asker;
    // Both failures write the same line, and the second one appears only because the run goes on
    // after the first.
    EXPECT_EQ(RunScript("Öffnen\r\n1\r\n2\r\n" + folder + "/leer.txt\r\nÖffnen\r\n2\r\n-1\r\n" + folder +
                        "/fehlt.dat\r\n"),
              kStart + "Error Open\r\nError Open\r\n" + kEnd);
}

TEST_F(ScriptRunTest, DataSetCommandsEditAndMoveTheDataSets)
{
    FillSheet({{1, 2}, {5}, {7, 8, 9}});
    ScriptDataSet(6) = {6};
    const std::string script =
        "Insert Data\r\n2\r\n{\r\n1.5\r\n2\r\n??\r\n}\r\n"
        "Change Data\r\n2\r\n1\r\n-4\r\n"
        "Kopiere Daten\r\n3\r\n2\r\n-1\r\n-1\r\n"
        "Zusammenfuegen\r\n3\r\n0\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
        "Einfügen in Arbeitsblatt\r\n1\r\nzwanzig Zeichen lang\r\n"
        "Einlesen aus Arbeitsblatt\r\n2\r\n4\r\n1\r\n-1\r\n"
        "Anfügen\r\n";
    EXPECT_EQ(RunScript(script), kStart +
                                     "Eingabe von Daten\r\nVerändern von Daten\r\nKopiere Daten\r\nZusammenfügen\r\n"
                                     "Einfügen in Arbeitsblatt\r\n"
                                     "Spalte 2 eingelesen aus Arbeitsblatt in Datensatz 4\r\n" +
                                     kEnd);
    // Columns 3 and 1 are joined first, giving 7, 8, 9, 1, 2. That is what goes into the sheet as
    // column 4; the values 1.5, -4 and 0 are added to data set 1 only later in the script, so
    // column 4 lacks them.
    EXPECT_EQ(ScriptDataSet(1), (Series{7, 8, 9, 1, 2, 1.5, -4, 0}));
    EXPECT_EQ(ScriptDataSet(2), (Series{1.5, -4, 0}));
    EXPECT_EQ(ScriptDataSet(3), (Series{1.5, -4, 0}));
    EXPECT_EQ(ScriptDataSet(4), (Series{5}));
    EXPECT_EQ(Column(4), (Series{7, 8, 9, 1, 2}));
    // The name is cut to 15 characters.
    EXPECT_EQ(Name(4), "zwanzig Zeichen");
    EXPECT_EQ(RunScript("Löschen\r\n-1\r\n"), kStart + "Löschen\r\n" + kEnd);
    // A -1 empties data sets 1 to 5 together. Data set 6 lies outside that group and keeps its
    // value.
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(ScriptDataSet(n).empty()) << n;
    EXPECT_EQ(ScriptDataSet(6), (Series{6}));
}

TEST_F(ScriptRunTest, ParametersOutsideTheirRangeAreNotedAndTheCommandSkips)
{
    struct Case {
        std::string script;
        std::string text;
    };
    const Case cases[] = {
        {"LoescheZeile\r\n0\r\n", "Line 2: LoescheZeile: 0 is out of range (1..3)\r\n"},
        {"LoescheSpalte\r\n3\r\n", "Line 2: LoescheSpalte: 3 is out of range (1..2)\r\n"},
        {"InsertZeile\r\n-1\r\n", "Line 2: InsertZeile: -1 is out of range (0..2)\r\n"},
        {"Insert\r\n5\r\n", "Line 2: Insert: 5 is out of range (0..2)\r\n"},
        {"ZeileRausIf\r\n0\r\n1\r\n", "Line 2: ZeileRausIf: 0 is out of range (1..2)\r\n"},
        {"SpalteRausIf\r\n0\r\n1\r\n", "Line 2: SpalteRausIf: 0 is out of range (1..3)\r\n"},
        {"Begrenze\r\n-5\r\n1\r\n", "Line 2: Begrenze: -5 is out of range (0..2147483647)\r\n"},
        {"Begrenze\r\n1\r\n3\r\n", "Line 3: Begrenze: 3 is out of range (1..2)\r\n"},
        {"Change Data\r\n1\r\n-1\r\n5\r\n",
         "Verändern von Daten\r\nLine 3: Change Data: -1 is out of range (0..1)\r\n"},
        {"Kopiere Daten\r\n2\r\n2\r\n-1\r\n-1\r\n",
         "Kopiere Daten\r\nLine 3: Kopiere Daten: 2 is out of range (1..5 other than the target 2)\r\n"},
        {"Einlesen aus Arbeitsblatt\r\n1\r\n11\r\n1\r\n-1\r\n",
         "Line 3: Einlesen aus Arbeitsblatt: 11 is out of range (1..10)\r\n"
         "Spalte 1 eingelesen aus Arbeitsblatt in Datensatz 11\r\n"},
        {"Zerlege eine Zeitreihe in Spalten\r\n1\r\n0\r\n",
         "Zerlege eine Zeitreihe in Spalten\r\nLine 3: Zerlege eine Zeitreihe in Spalten: 0 is out of range "
         "(1..1000000)\r\n"},
        {"Zusammenfuegen\r\n1\r\n10000\r\n", "Zusammenfügen\r\nLine 3: Zusammenfuegen: 10000 is out of range (0..9999)\r\n"},
        {"Öffnen\r\n2\r\n4\r\n/x.dat\r\n", "Line 3: Öffnen: 4 is out of range (-1 for a work-sheet file)\r\n"},
        {"Speichern\r\n6\r\n/tmp/x.txt\r\n-1\r\n-1\r\n", "Speichern\r\nLine 2: Speichern: 6 is out of range (1..5)\r\n"},
    };
    for (const Case& c : cases) {
        // Sheet and data set are built anew for every case, so a command that did change something
        // fails its own case and not the ones after it.
        main->Sheet()->Files().ClearSheet();
        FillSheet({{1, 2, 3}, {4}});
        ScriptDataSet(1) = {1, 2};
        EXPECT_EQ(RunScript(c.script), kStart + c.text + kEnd) << c.script;
        EXPECT_EQ(Column(1), (Series{1, 2, 3})) << c.script;
        EXPECT_EQ(Column(2), (Series{4})) << c.script;
        EXPECT_EQ(Store().GetNumColumns(), 2) << c.script;
        EXPECT_EQ(ScriptDataSet(1), (Series{1, 2})) << c.script;
    }
}

// Commands whose data leave nothing to compute say so in the run text
// instead of ending without a word; sheet and data sets stay as they were.
TEST_F(ScriptRunTest, DataThatLeaveNothingToComputeAreNoted)
{
    struct Case {
        std::string script;
        std::string text;
    };
    const Case cases[] = {
        {"BDS-MovingWindow\r\n1\r\n0.5\r\n2\r\n10\r\n",
         "Line 5: BDS-MovingWindow: the column holds fewer values than the window width; nothing computed\r\n"},
        {"BOOLField\r\n1\r\n0\r\n",
         "Line 3: BOOLField: the column holds no values or values that are not whole numbers; no column\r\n"},
        {"IFStatInteger\r\n1\r\n2\r\n",
         "Line 3: IFStatInteger: the group column holds values that are not whole numbers; nothing computed\r\n"},
        {"BildePermutNummer\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n",
         "BildePermutNummer\r\nLine 11: BildePermutNummer: fewer than two columns given; no column\r\n"},
        {"EigenwertMatrix\r\nA\r\n", "\r\nFehler bei Eigenwerten: keine Matrix\r\n"},
    };
    for (const Case& c : cases) {
        main->Sheet()->Files().ClearSheet();
        FillSheet({{1.5, 2, 3}, {4, 5, 6}});
        ScriptDataSet(1) = {1, 2};
        EXPECT_EQ(RunScript(c.script), kStart + c.text + kEnd) << c.script;
        EXPECT_EQ(Store().GetNumColumns(), 2) << c.script;
        EXPECT_EQ(Column(1), (Series{1.5, 2, 3})) << c.script;
    }
}

TEST_F(ScriptRunTest, DeleteDateiDeletesDataFolderFilesAndAsksOnceForOthers)
{
    const std::string inside = GetDataFolder() + "weg.txt";
    const std::string outside = folder + "/bleibt.txt";
    std::ofstream(inside) << "x";
    std::ofstream(outside) << "x";
    platform::harness::ScriptedAsker asker;
    asker.AnswerButton(platform::IDNO);
    // The third path is the second one again, to see that the answer No is kept. The fourth climbs
    // out of the data folder through ".." and names a file that does not exist.
    const std::string script = "DeleteDatei\r\n" + inside + "\r\nDeleteDatei\r\n" + outside + "\r\nDeleteDatei\r\n" +
                               outside + "\r\nDeleteDatei\r\n" + GetDataFolder() + "../x/../fehlt.txt\r\n";
    const std::string refused = "DeleteDatei: " + outside + " was not deleted\r\n";
    // Both attempts on the outside file are noted although only the first one asked. The path to
    // the missing file brings neither a note nor a question.
    EXPECT_EQ(RunScript(script), kStart + "Line 4: " + refused + "Line 6: " + refused + kEnd);
    EXPECT_FALSE(fs::exists(inside));
    EXPECT_TRUE(fs::exists(outside));
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Delete file " + outside + "?");
    // A link in the data folder is not a file of the data folder.
    fs::create_symlink(outside, GetDataFolder() + "link.txt");
    asker.AnswerButton(platform::IDYES);
    RunScript("DeleteDatei\r\n" + GetDataFolder() + "link.txt\r\n");
    EXPECT_EQ(asker.Asked().size(), 2u);
    // symlink_status looks at the link itself. Plain fs::exists would follow it to the outside
    // file, which is still there, and could not tell whether the link was deleted.
    EXPECT_FALSE(fs::exists(fs::symlink_status(GetDataFolder() + "link.txt")));
    EXPECT_TRUE(fs::exists(outside));
}

TEST_F(ScriptRunTest, QuestionsOfAFileLoopComeOncePerRun)
{
    WriteSheet(folder + "/a.dat", {"x"}, {{1}});
    WriteSheet(folder + "/b.dat", {"x"}, {{2}});
    const std::string target = folder + "/out.txt";
    std::ofstream(target, std::ios::binary) << "alt";
    std::ofstream(folder + "/r.txt", std::ios::binary) << "1 2 3 4 5";
    ScriptDataSet(1) = {7};
    platform::harness::ScriptedAsker asker;
    // The answers are used in the order of the questions: No to overwriting, then OK to the
    // message about Word.
    asker.AnswerButton(platform::IDNO);
    asker.AnswerButton(platform::IDOK);
    RunScript("DoForAll\r\n" + folder + "/?.dat\r\nQuite\r\nSpeichern\r\n1\r\n" + target +
              "\r\n-1\r\n-1\r\nWordGrafik\r\n" + folder + "/r.txt\r\n");
    std::vector<std::string> asked;
    for (const auto& q : asker.Asked())
        asked.push_back(q.text);
    // Two files with two questions each would make four; the second pass must reuse the answers of
    // the first.
    EXPECT_EQ(asked, (std::vector<std::string>{"Overwriting existing file?", "Cannot find Word Application. Sorry."}));
    // The No also holds on the second pass, so the old content is still in place.
    EXPECT_EQ(ReadFileText(target), "alt");
}

TEST_F(ScriptRunTest, WordProcessorCommandsPasteTheStatisticsOfTheReference)
{
    const auto ref = ReadReference();
    const std::string one = folder + "/eins.bis.fuenf.txt", zero = folder + "/null.txt";
    std::ofstream(one, std::ios::binary) << "1\r\n2\r\n3\r\n4\r\n5\r\n";
    std::ofstream(zero, std::ios::binary) << "0\r\n2\r\n4\r\n";
    platform::harness::ScriptedAsker asker;
    // "Grafik" has no handler yet: reaching it would stop the run.
    EXPECT_EQ(RunScript("WordGrafik\r\n" + one + "\r\n"), kStart + kEnd);
    EXPECT_EQ(platform::GetClipboardText().value_or(""), ref.at("wordgrafik")[0] + "\r\n\r\n");
    // The command also moves the main window to the left edge of the screen.
    EXPECT_EQ(frame->GetWindowRect().left, 0);
    EXPECT_EQ(RunScript("Erweiterte WordGrafik\r\n" + zero + "\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n0\r\n"),
              kStart + kEnd);
    EXPECT_EQ(platform::GetClipboardText().value_or(""), ref.at("erweitert")[0] + "\r\n\r\n");
    EXPECT_EQ(RunScript("WordSpektralanalyse\r\n" + one + "\r\nWordPhasenraumGrafik\r\n" + one +
                        "\r\n0\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n"),
              kStart + "Word Phasenraum-Grafik\r\n" + kEnd);
    EXPECT_EQ(platform::GetClipboardText().value_or(""),
              "Es werden in dieser Abbildung die 400 größten Periodenlängen wiedergegeben.\r\n\r\n");
    // The commands read their files without leaving the values behind in data sets 1 and 2.
    EXPECT_TRUE(ScriptDataSet(1).empty());
    EXPECT_TRUE(ScriptDataSet(2).empty());
    // A file that cannot be read: the run goes on, or ends for the extended graphic.
    EXPECT_EQ(RunScript("WordGrafik\r\n" + folder + "/fehlt.txt\r\nLöschen\r\n1\r\n"),
              kStart + "Error Open\r\nLöschen\r\n" + kEnd);
    // Here the expected text has no end line and no echo of Löschen: the run breaks off at the
    // failed file, whereas plain WordGrafik above only notes the error and goes on.
    EXPECT_EQ(RunScript("Erweiterte WordGrafik\r\n" + folder + "/fehlt.txt\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
                        "Löschen\r\n1\r\n"),
              kStart + "Error Open - Syntax abgebrochen\r\n");
}

// A run that shows a progress window (the surrogates' here) and stores its
// results as sheet columns leaves the main window with the keyboard, in the
// sheet that took the columns: "&New Sheet" and the sheet's tool-bar buttons
// are enabled at once, not only after a click into the sheet. A run that
// leaves the sheet alone leaves the keyboard in the editor.
TEST_F(ScriptRunTest, ARunThatFillsTheSheetLeavesItTheKeyboardAndItsCommands)
{
    FillSheet({dimtest::Henon(100), dimtest::Henon(100, 1500)});
    TMyControlBar& bar = *app->ToolBar();
    RunScript("Insert Data\r\n1  Datensatz\r\n{\r\n1.5\r\n}\r\n");
    platform::harness::ProcessEvents(20);
    EXPECT_TRUE(platform::harness::IsActive(*frame));
    // This is the state to compare with: the sheet's command stays disabled after a run that only
    // filled a data set.
    EXPECT_FALSE(Item(400).enabled);  // the keyboard is still in the editor

    RunScript("Rosenstein\r\n1\r\n2\r\n1\r\n1\r\n10\r\n12\r\n1\r\n10\r\n3\r\n");
    // Two columns were filled in and two more come from the run. Without them the checks below
    // would say nothing about a run that fills the sheet, so the test ends here.
    ASSERT_EQ(Store().GetNumColumns(), 4) << "the surrogates' columns";
    platform::harness::ProcessEvents(20);
    EXPECT_TRUE(platform::harness::IsActive(*frame));
    EXPECT_TRUE(Item(400).enabled) << "\"&New Sheet\" is gray";
    // The button states are read only after an idle action, as in the pause test.
    bar.IdleAction();
    for (int id : {400, 11238, 403, 11241})
        EXPECT_TRUE(bar.IsButtonEnabled(id)) << "tool-bar button " << id;
}

TEST_F(ScriptRunTest, CommandsThatWriteColumnsOrRowsAreRefusedWithoutRoomAndTheSheetStays)
{
    const std::string series = folder + "/Reihe.txt";
    std::ofstream(series, std::ios::binary) << "1\r\n2\r\n3\r\n";
    const std::string sheetFile = folder + "/blatt.dat";
    WriteSheet(sheetFile, {"p"}, {{4}, {5}});
    // Each script needs cells beyond those already held, be it a new column, a new row or the rows
    // of another file.
    const std::vector<std::string> scripts = {
        "ZeroMean\r\nALL\r\n",
        "Normiere\r\n2\r\n0\r\n1\r\n",
        "Einfügen in Arbeitsblatt\r\n1\r\nneu\r\n",
        "AppendToOne\r\n",
        "InsertZeile\r\n0\r\n",
        "Insert\r\n0\r\n",
        "Open\r\n1\r\n-1\r\n" + series + "\r\n",
        "AppendSheet\r\n1\r\n" + sheetFile + "\r\n",
    };
    const auto fill = [this] {
        main->Sheet()->Files().ClearSheet();
        Series a;
        for (int i = 1; i <= 150; ++i)
            a.push_back(i);
        FillSheet({a, {5, 6, 7, 8, 9}});
        ScriptDataSet(1) = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    };
    const auto sheet = [this] {
        std::vector<Series> columns;
        // Column 3 does not exist after the fill, so a column added by a script shows up as a
        // difference. std::as_const picks the const access, so taking the snapshot does not go
        // through the writing one.
        for (long c = 1; c <= 3; ++c)
            columns.push_back(std::as_const(Store()).ColumnArray(c));
        return columns;
    };
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script);
        fill();
        const std::vector<Series> before = sheet();
        const std::uint64_t held = Store().CellsHeld();
        {
            // The budget is exactly what the sheet holds now, so a request for more cells fails.
            // It ends with this block, before the sheet is filled again.
            BudgetScope budget(BudgetScope::BytesFor(held));
            platform::harness::ScriptedAsker asker;
            const std::string text = RunScript(script);
            // Some commands report the refusal in the run text and others in a message box; either
            // one counts.
            bool said = text.find("Not enough memory. Sorry.") != std::string::npos;
            for (const auto& question : asker.Asked())
                said = said || question.text == "Not enough memory. Sorry.";
            EXPECT_TRUE(said) << text;
            EXPECT_TRUE(sheet() == before);
            // The cell count must be back at its old value too, as equal columns alone would not
            // show cells that were taken and kept.
            EXPECT_EQ(Store().CellsHeld(), held);
        }
        // With room the same script changes the sheet.
        fill();
        platform::harness::ScriptedAsker asker;
        RunScript(script);
        EXPECT_TRUE(asker.Asked().empty());
        // This shows that the refusal above came from the budget and not from a script that
        // changes nothing anyway.
        EXPECT_FALSE(sheet() == before);
    }
}

}  // namespace
}  // namespace shelltest
