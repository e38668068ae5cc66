// A script of the nonlinear commands typed into the script editor of the
// running program and run with its run button: the whole run text file,
// byte for byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/ScriptRun.h"
#include "script/script_keyword_table.h"
#include "script_run_fixture.h"

namespace shelltest {
namespace {

TEST_F(ScriptRunTest, NonlinearCommandsFromTheEditor)
{
    const auto ref = ReadReference("nonlinear_reference.txt");
    FillSheet({ReferenceSeries(ref.at("sines")), Series{3, 1, 2, 2, 5, 4, 1, 3, 2, 5, 4, 3, 2, 1, 5}});
    const std::string text = RunScript(
        "FFT\r\n1\r\n"
        "Recurrence-Plot Kennwerte\r\n2\r\n1\r\n-1\r\n1\r\n1\r\n3\r\n0.05\r\n"
        "MutualInformation\r\n2\r\n80\r\n0\r\n"
        "BildePermutNummer\r\n2\r\n2\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
        "Verteilung-D\r\n2\r\n1\r\n-1\r\n");
    std::string expected = kStart + "FFT, die fünf bedeutendsten Periodenlängen\r\n";
    for (const char* t : {"32.000", "16.000", "64.000", "12.800", "8.000"})
        expected += std::string("T = ") + t + "\r\n";
    expected += "\r\nRecurrence-Plot Kennwerte\r\n";
    for (const char* m : {"RR", "DET", "LAM", "RATIO", "L", "L(max)", "TT", "V(max)", "ENTR"})
        expected += std::string(m) + " = not computable\r\n";
    expected += "\r\n\r\nBest tau = 1\r\nBildePermutNummer\r\n"
                "Line 28: Verteilung-D: 1 is out of range (2..1000000)\r\n";
    EXPECT_EQ(text, expected + kEnd);
    // Column 2 twice is a tie in every row: both values rank 0.
    Series p = Column(5);
    ASSERT_EQ(p.size(), 15u);
    for (double v : p)
        EXPECT_EQ(v, 10000000000.0);
}

// One mixed script of nonlinear commands typed into the editor and run with
// its run button gives the run text and columns of the same lines handed to
// the run driver directly, on the same starting sheet.
TEST_F(ScriptRunTest, NonlinearScriptFromTheEditorEqualsTheDriver)
{
    Series henon;
    double a = 0.1, b = 0.1;
    for (int i = 0; i < 400; ++i) {
        const double next = 1 - 1.4 * a * a + b;
        b = 0.3 * a;
        a = next;
        if (i >= 100)
            henon.push_back(a);
    }
    const std::vector<Series> start = {henon, Series{3, 1, 2, 2, 5, 4, 1, 3, 2, 5, 4, 3, 2, 1, 5, 2, 4, 1, 3, 5}};
    const std::vector<std::string> lines = {
        "FFT", "1",
        "Verteilung-D", "1", "7", "-1",
        "Fluktuation-F", "1", "7", "2.9",
        "Recurrence-Plot Kennwerte", "1", "1", "-1", "1", "2", "3", "0.05",
        "MutualInformation", "1", "40", "0",
        "BildePermutNummer", "2", "2", "3", "0", "0", "0", "0", "0", "0", "0",
        "HPermutationGleitfenster", "STARTEND", "1", "2", "3", "10", "0", "",
        "D2MovingWindow", "1", "2", "3", "250", "1",
        "Rosenstein", "1", "2", "1", "1", "10", "12", "1", "10", "0",
        "Verteilung-D", "1", "1", "-1",
        "CorrelationIntegral", "1", "1", "2", "2", "3", "0"};
    std::string script;
    for (const std::string& line : lines)
        script += line + "\r\n";

    FillSheet(start);
    const std::string fromEditor = RunScript(script);
    const long columns = Store().GetNumColumns();
    std::vector<Series> editorColumns;
    std::vector<std::string> editorNames;
    for (long c = 1; c <= columns; ++c) {
        editorColumns.push_back(Column(c));
        editorNames.push_back(Name(c));
    }
    EXPECT_GT(columns, 2);
    EXPECT_NE(fromEditor.find("Recurrence-Plot Kennwerte\r\nRR = "), std::string::npos) << fromEditor;
    EXPECT_NE(fromEditor.find("Line 60: Verteilung-D: 1 is out of range"), std::string::npos) << fromEditor;

    Store().Clear();
    FillSheet(start);
    for (Series& s : gScriptDataSets)
        s.clear();
    ScriptServices services;
    services.report = main->Report();
    services.sheet = main->Sheet();
    ScriptRun run(ScriptCommands(), lines, services);
    run.Run();
    EXPECT_EQ(MaskTimes(Windows1252ToUtf8(ReadFileText(TOutput::TextFilePath(run.State().runId)))), fromEditor);
    ASSERT_EQ(Store().GetNumColumns(), columns);
    for (long c = 1; c <= columns; ++c) {
        EXPECT_EQ(Name(c), editorNames[c - 1]);
        EXPECT_EQ(Column(c), editorColumns[c - 1]) << Name(c);
    }
}

}  // namespace
}  // namespace shelltest
