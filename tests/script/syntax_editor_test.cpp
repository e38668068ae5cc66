// The script editor's template commands: where they insert, what they
// insert, and the file dialog of the "Öffnen" template.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/test_harness.h"
#include "platform/window.h"
#include "script/Syntax.h"
#include "script/script_templates.h"

namespace {

// Gives each test a fresh host window with one empty editor in it. The tests drive the editor
// through SendCommand with menu command numbers and then read text, selection or dialog state
// back.
class SyntaxEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<platform::Window>(nullptr, "host");
        editor = new Syntax(nullptr, nullptr, host.get(), Syntax::kControlId, "", 5, 5, 400, 200, 0, true);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may use the editor
        // without checking the window again.
        ASSERT_TRUE(host->Create());
    }

    std::unique_ptr<platform::Window> host;
    Syntax* editor = nullptr;  // a child of host
};

// Parameter-line counts of every template, and its closing empty lines.
TEST(ScriptTemplateTable, KeywordsParameterCountsAndClosingLines)
{
    struct Case {
        int command;
        const char* keyword;
        int parameterLines;
        int emptyLines;
    };
    const Case cases[] = {
        {11350, "MDS", 16, 1}, {11270, "Zerlege eine Zeitreihe in Spalten", 2, 2}, {11153, "Insert Data", 4, 1},
        {11152, "Change Data", 3, 1}, {11151, "Korrelieren_", 9, 1}, {11150, "Time Lag", 2, 1},
        {11149, "Kopiere Daten", 4, 1}, {11148, "Multiplizieren", 3, 1}, {11147, "Lineartransformation", 3, 1},
        {11146, "Berechnungen Abschnittsweise", 9, 1},
        {11145, "Korrelieren Abschnittsweise (Y und X sind mit Datensatz 1 und 2 festgelegt)", 3, 1},
        {11181, "ABS - Absolutwert", 1, 1}, {11185, "Dekadischer Logarithmus", 1, 1},
        {11183, "Natürlicher Logarithmus", 1, 1}, {11369, "Recurrence-Plot Kennwerte", 7, 1},
        {11180, "Sinuskurve erzeugen", 4, 1}, {11187, "Spektralanalyse", 2, 1}, {11195, "Interpolation", 6, 1},
        {11199, "Z-Transformation", 3, 1}, {11201, "Ersetze", 5, 1}, {11203, "Mix", 1, 1},
        {11208, "WordGrafik", 1, 1}, {11210, "WordSpektralanalyse", 1, 1}, {11212, "MutualInformation", 3, 1},
        {11215, "Erweiterte WordGrafik", 8, 1}, {11219, "Smoothing", 2, 1}, {11223, "WordPhasenraumGrafik", 9, 1},
        {11263, "Einlesen aus Arbeitsblatt", 4, 2}, {11261, "Einfügen in Arbeitsblatt", 2, 2},
        {11251, "Euklid", 21, 2}, {11296, "Polynom", 3, 2}, {11298, "Lyapunov", 6, 2},
        {11299, "GrammarComplexity", 7, 1}, {11303, "Multiple Regression", 17, 1}, {11306, "FFT", 1, 0},
        {11171, "Resample (Spalten werden zeilenweise in Datensatz 1 kopiert)", 10, 1},
        {11323, "ShannonGleitfenster", 2, 1}, {11327, "HPermutationGleitfenster", 4, 1}, {11329, "D2/KQ7", 11, 1},
    };
    // Together with the lookup in the loop this checks both ways: a row without a template fails
    // there, and a new template without a row fails here. Add both at once.
    EXPECT_EQ(ScriptTemplates().size(), std::size(cases));
    for (const Case& c : cases) {
        const ScriptTemplate* t = FindScriptTemplate(c.command);
        // Must stop the test, because the next lines dereference the pointer.
        ASSERT_NE(t, nullptr) << c.command;
        EXPECT_STREQ(t->lines.front(), c.keyword) << c.command;
        // The keyword is the first of the lines, hence the minus one: FFT has two lines and so one
        // parameter.
        EXPECT_EQ(int(t->lines.size()) - 1, c.parameterLines) << c.keyword;
        EXPECT_EQ(t->emptyLinesAfter, c.emptyLines) << c.keyword;
    }
}

TEST_F(SyntaxEditorTest, TemplatesGoToTheEndAndFollowEachOther)
{
    editor->SetText("Erste Zeile\r\nZweite Zeile");
    // A caret at offset 3 would split "Erste" if templates were inserted at the caret; the
    // expected text shows that they ignore it.
    editor->SetSelection(3, 3);  // caret inside the first line
    ASSERT_TRUE(editor->SendCommand(11306));  // "FFT": no empty line after it
    ASSERT_TRUE(editor->SendCommand(11203));  // "Mix"
    // No line break is put before a template, so "FFT" joins the unfinished last line. FFT closes
    // without an empty line, so "Mix" starts directly below its parameter; Mix adds one empty line
    // of its own.
    EXPECT_EQ(editor->GetText(),
              "Erste Zeile\r\nZweite ZeileFFT\r\n??  Item / Column\r\nMix\r\n??  Datensatznummer\r\n\r\n");
    int start = 0, end = 0;
    editor->GetSelection(start, end);
    // The caret ends up collapsed behind the inserted text.
    EXPECT_EQ(start, editor->GetTextLength());
    EXPECT_EQ(end, start);
}

TEST_F(SyntaxEditorTest, LyapunovTemplateEndsWithTwoEmptyLines)
{
    ASSERT_TRUE(editor->SendCommand(11298));
    // Three line breaks at the end: one closes the last parameter line, two make the empty lines.
    EXPECT_EQ(editor->GetText(),
              "Lyapunov\r\n1  Spalte als Zeitreihe einlesen\r\n1  Start (1: Anfang)\r\n-1 Ende (-1: alles)\r\n"
              "1  Time Lag\r\n6  Einbettungsdimension\r\n8  Gridresolution\r\n\r\n\r\n");
}

TEST_F(SyntaxEditorTest, MacroSkeletonReplacesTheSelectionAtTheCaret)
{
    // Unlike the templates, the skeleton goes in at the selection: offsets 3 to 6 cover "XYZ",
    // which must vanish while "abc" and "def" stay around it.
    editor->SetText("abcXYZdef");
    editor->SetSelection(3, 6);
    ASSERT_TRUE(editor->SendCommand(11358));
    const std::string text = editor->GetText();
    EXPECT_EQ(text.substr(0, 3), "abc");
    // 15 is the length of the start line with its line break, and 17 below is that of the end line
    // plus "def". The body between them is not compared.
    EXPECT_EQ(text.substr(3, 15), "//Start Makro\r\n");
    EXPECT_EQ(text.substr(text.size() - 17), "//Ende Makro\r\ndef");
    EXPECT_EQ(text.find("XYZ"), std::string::npos);
}

TEST_F(SyntaxEditorTest, OpenTemplateInsertsTheChosenPathOrNothing)
{
    const std::string head = "Öffnen\r\n1 (1: Zeitreihe, 2: Datenblatt)\r\n"
                             "-1  Datensatznummer (-1: in Arbeitsblatt einfügen, #: Datensatznummer)\r\n";
    platform::harness::ScriptedAsker asker;
    // The answer has to be queued before the command runs, since the command asks for the file
    // while it is being handled.
    asker.AnswerFile("/data/reihe.txt");
    ASSERT_TRUE(editor->SendCommand(11229));
    EXPECT_EQ(editor->GetText(), head + "/data/reihe.txt\r\n\r\n");

    editor->Clear();
    asker.CancelFile();
    ASSERT_TRUE(editor->SendCommand(11229));
    // A cancelled dialog still counts as a handled command. The path line stays in place but
    // empty, so the template keeps its number of lines.
    EXPECT_EQ(editor->GetText(), head + "\r\n\r\n");
    // Guards the index below, and shows that both runs asked exactly once.
    ASSERT_EQ(asker.Asked().size(), 2u);
    EXPECT_EQ(asker.Asked()[1].kind, platform::Question::Kind::OpenFile);
}

TEST_F(SyntaxEditorTest, ChooseFileKeepsThePathAndInsertsNothing)
{
    platform::harness::ScriptedAsker asker;
    asker.AnswerFile("/data/b.dat");
    ASSERT_TRUE(editor->SendCommand(11233));
    // The choice changes only the dialog's stored file name; the script text stays empty.
    EXPECT_EQ(editor->GetText(), "");
    EXPECT_EQ(editor->FileDialog().fileName, "/data/b.dat");
}

}  // namespace
