// The main window's series-file commands: open a series file into a new
// column, save the marked column one value per line or in rows of three.

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/messages.h"
#include "shell_fixture.h"
#include "support/test_support.h"

namespace shelltest {
namespace {

using platform::Question;
using testsupport::MakeTempFolder;
using testsupport::ReadFileText;

// Adds a temporary folder for the files to the started program, and a short way to put a marked
// column on the sheet.
class SeriesFileCommandsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        folder = MakeTempFolder("series_file_commands");
    }

    // Usable only after Start, which sets main; before that main is null.
    ColumnStore& Store() { return main->Sheet()->Store(); }

    // Earlier marks stay, so two calls leave two marked columns, which the refusal test relies on.
    long AddMarkedColumn(const Series& values, const char* name)
    {
        const long column = Store().AddColumn(values, name, 0);
        Store().SetMarked(column, true);
        return column;
    }

    std::string folder;
};

// The command asked exactly one question: this file dialog.
void ExpectOneFileDialog(const platform::harness::ScriptedAsker& asker, Question::Kind kind, const char* title)
{
    // A failed ASSERT here leaves only this helper, before it would index an empty list; the
    // calling test goes on.
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].kind, kind);
    EXPECT_EQ(asker.Asked()[0].caption, title);
}

// The file mixes line ends, a decimal comma, an exponent and a word. It yields four numbers: 2,25
// is read as 2.25, x is skipped and 4e-1 gives 0.4.
TEST_F(SeriesFileCommandsTest, OpenAppendsEveryNumberOfTheFileAsANewColumn)
{
    Start("-");
    Store().AddColumn(Series{7, 8}, "first", 0);
    const long before = Store().GetNumColumns();
    // Takes the name that the next column would have while it does not exist yet, to show later
    // that opening a file leaves this default in place.
    std::string defaultName;
    Store().CopyColumnName(before + 1, defaultName);

    const std::string path = folder + "/series.txt";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // command reads it. Binary mode keeps the line ends exactly as written.
    std::ofstream(path, std::ios::binary) << "1.5\r\n2,25 -3\nx 4e-1\n";
    platform::harness::ScriptedAsker asker;
    // The answer has to be set before the command runs, because the dialog asks while
    // ChooseMenuItem is still at work.
    asker.AnswerFile(path);
    ASSERT_TRUE(frame->ChooseMenuItem(11163));

    ExpectOneFileDialog(asker, Question::Kind::OpenFile, "Open Time Series");
    ASSERT_EQ(Store().GetNumColumns(), before + 1);
    Series column;
    Store().GetColumn(column, before + 1, 1, -1, -1, 0);
    EXPECT_EQ(column, (Series{1.5, 2.25, -3, 0.4}));
    // The command leaves the values it read in this global as well as in the new column.
    EXPECT_EQ(gMainInput, column);
    std::string name;
    Store().CopyColumnName(before + 1, name);
    EXPECT_EQ(name, defaultName);
}

// Cancel adds nothing and says nothing; a file without a number adds
// nothing and says so.
TEST_F(SeriesFileCommandsTest, OpenAddsNothingOnCancelOrAnEmptyFile)
{
    Start("-");
    const std::string empty = folder + "/empty.txt";
    std::ofstream(empty, std::ios::binary) << "no numbers here\r\n";
    platform::harness::ScriptedAsker asker;
    asker.CancelFile();
    asker.AnswerFile(empty);
    // The first turn meets the cancelled dialog, the second the file without numbers. Two file
    // dialogs and one message box make the three questions counted below.
    for (int i = 0; i < 2; ++i) {
        gMainInput = {99};  // values of an earlier command are dropped
        ASSERT_TRUE(frame->ChooseMenuItem(11163));
        EXPECT_TRUE(gMainInput.empty());
        EXPECT_EQ(Store().GetNumColumns(), 0);
    }
    ASSERT_EQ(asker.Asked().size(), 3u);
    EXPECT_EQ(asker.Asked()[0].kind, Question::Kind::OpenFile);
    EXPECT_EQ(asker.Asked()[1].kind, Question::Kind::OpenFile);
    EXPECT_EQ(asker.Asked()[2].kind, Question::Kind::MessageBox);
    EXPECT_EQ(asker.Asked()[2].text, "File is empty. Sorry.");
    EXPECT_EQ(asker.Asked()[2].caption, "Warning");
    // The file dialogs and the box stand over the main window.
    for (platform::Window* owner : asker.Owners())
        EXPECT_EQ(owner, main);
}

TEST_F(SeriesFileCommandsTest, SaveTimeSeriesWritesTheMarkedColumnOneValuePerLineAndEchoes)
{
    Start("-");
    // This column is not marked, so its 50 and 60 must not turn up in the saved file.
    Store().AddColumn(Series{50, 60}, "other", 0);
    AddMarkedColumn(Series{1, 2.5, -0.125}, "x");
    main->ScriptEditor()->SetFocus();
    platform::harness::ProcessEvents();
    ASSERT_TRUE(Item(11401).enabled);
    // Each value has six decimals and its own CR LF, the last one included.
    const std::string expected = "1.000000\r\n2.500000\r\n-0.125000\r\n";

    // Echo starts off: the script stays as it is.
    ASSERT_EQ(main->EchoAsScript(), 0);
    const std::string script = main->ScriptEditor()->GetText();
    const std::string path = folder + "/saved.dat";
    platform::harness::ScriptedAsker asker;
    asker.AnswerFile(path);
    ASSERT_TRUE(frame->ChooseMenuItem(11401));
    ExpectOneFileDialog(asker, Question::Kind::SaveFile, "Save Time Series");
    EXPECT_EQ(ReadFileText(path), expected);
    EXPECT_EQ(main->ScriptEditor()->GetText(), script);

    // Switches the echo on; the same save must then write the same file and also add to the
    // script.
    ASSERT_TRUE(frame->SendCommand(11366));
    ASSERT_EQ(main->EchoAsScript(), 1);
    asker.AnswerFile(folder + "/again.dat");
    ASSERT_TRUE(frame->ChooseMenuItem(11401));
    // ExpectOneFileDialog is not used for this second save, since the same asker has by now
    // recorded two questions.
    EXPECT_EQ(ReadFileText(folder + "/again.dat"), expected);
    EXPECT_EQ(main->ScriptEditor()->GetText(),
              script + "Saving\r\n??  Dataset Number (saving)\r\n??  File Name (-1 = Dialog)\r\n"
                       "-1  first data point\r\n-1  last data point\r\n");
}

// Six values fill two rows, with tabs between the values and CR LF only after every third.
TEST_F(SeriesFileCommandsTest, SaveColumnWritesRowsOfThreeValues)
{
    Start("-");
    AddMarkedColumn(Series{1, 2, 3, 4, 5, 6.25}, "x");
    const std::string path = folder + "/column.dat";
    platform::harness::ScriptedAsker asker;
    asker.AnswerFile(path);
    ASSERT_TRUE(frame->SendCommand(11268));

    ExpectOneFileDialog(asker, Question::Kind::SaveFile, "Save Column");
    EXPECT_EQ(ReadFileText(path), "1.000000\t2.000000\t3.000000\r\n4.000000\t5.000000\t6.250000\r\n");
}

TEST_F(SeriesFileCommandsTest, SavingRefusesTwoMarkedColumnsOrNone)
{
    Start("-");
    ASSERT_TRUE(frame->SendCommand(11366));  // echo on: a refusal echoes nothing
    ASSERT_EQ(main->EchoAsScript(), 1);
    // Both save commands must refuse in the same way. The columns pile up over the turns, two and
    // then four, so the marks are set anew before each command.
    for (int id : {11401, 11268}) {
        SCOPED_TRACE(id);
        const std::string script = main->ScriptEditor()->GetText();
        Store().ClearColumnMarks();
        AddMarkedColumn(Series{1, 2}, "a");
        AddMarkedColumn(Series{3, 4}, "b");
        // No file answer is prepared, because the refusal must be the one question asked, with no
        // file dialog before or after it.
        platform::harness::ScriptedAsker asker;
        ASSERT_TRUE(frame->SendCommand(id));
        ASSERT_EQ(asker.Asked().size(), 1u);
        const Question& q = asker.Asked()[0];
        EXPECT_EQ(q.kind, Question::Kind::MessageBox);
        EXPECT_EQ(q.text, "Too many columns selected!");
        EXPECT_EQ(q.caption, "Warning");
        // The flags can carry other bits too, so the mask compares only the icon.
        EXPECT_EQ(q.flags & platform::MB_ICONMASK, platform::MB_ICONWARNING);
        EXPECT_EQ(main->ScriptEditor()->GetText(), script);

        Store().ClearColumnMarks();
        // A fresh asker counts from zero, so the earlier warning does not mix with the one for no
        // marked column.
        platform::harness::ScriptedAsker none;
        ASSERT_TRUE(frame->SendCommand(id));
        ASSERT_EQ(none.Asked().size(), 1u);
        EXPECT_EQ(none.Asked()[0].text, "Missing setting: marked column. Sorry.");
        EXPECT_EQ(main->ScriptEditor()->GetText(), script);
    }
    // After four refusals no file may have been created, not even an empty one.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
}  // namespace shelltest
