/*
 * Runs two modal file dialogs from scripts and checks the files they leave in a temporary folder.
 * Each test queues its file answers in a ScriptedAsker and sets up a DialogScript before Execute,
 * because the script's clicks and the questions they raise all happen inside that call. What the
 * asker recorded is compared once Execute has returned.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/messages.h"
#include "platform/test_harness.h"
#include "platform/window.h"
#include "sheet/DateienZusammen.h"
#include "sheet/ZerlegeText.h"
#include "support/test_support.h"

using namespace platform;

namespace {

class FileToolDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner = std::make_unique<Window>(nullptr, "Owner");
        ASSERT_TRUE(owner->Create());
        folder = testsupport::MakeTempFolder("tools");
    }

    std::string Write(const std::string& name, const std::string& text)
    {
        // Binary mode keeps "\r\n" as given, and the unnamed stream closes at the end of the
        // statement, so the file is complete before its path is returned. The name is appended
        // directly, so folder has to end with a separator.
        std::ofstream(folder + name, std::ios::binary) << text;
        return folder + name;
    }

    std::unique_ptr<Window> owner;
    std::string folder;
};

}  // namespace

TEST_F(FileToolDialogsTest, SplitDialogBrowsesStartsAndSaysWhyItFailed)
{
    const std::string table = Write("t.txt", "x\ty\r\n1\t2\r\n");
    harness::ScriptedAsker asker;
    asker.AnswerFile(table);
    harness::DialogScript script([&](Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Mit Trennzeichen versehene Textdateien zerlegen");
        EXPECT_EQ(harness::ControlText(d, 50063).substr(0, 9), "Vorsicht:");
        ASSERT_TRUE(harness::ClickControl(d, 50047));
        EXPECT_EQ(harness::ControlText(d, 50031), table);
        ASSERT_TRUE(harness::ClickControl(d, 50035));
        // Each heading names an output file beside the table: heading x with the value 1 below it
        // becomes x.txt holding "1\r\n".
        EXPECT_EQ(testsupport::ReadFileText(folder + "x.txt"), "1\r\n");
        EXPECT_EQ(testsupport::ReadFileText(folder + "y.txt"), "2\r\n");

        // With the table gone the second start fails to open it. The dialog stays open after the
        // warning, so the script still has to cancel it.
        std::remove(table.c_str());
        ASSERT_TRUE(harness::ClickControl(d, 50035));
        ASSERT_TRUE(harness::ClickControl(d, IDCANCEL));
    });
    ZerlegeText dialog(owner.get());
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    // Question 0 is the choice of the table, question 1 the warning of the failed start.
    ASSERT_EQ(asker.Asked().size(), 2u);
    EXPECT_EQ(asker.Asked()[1].text, "File could not be opened. Sorry.");
    EXPECT_EQ(asker.Asked()[1].caption, "Warning");
}

TEST_F(FileToolDialogsTest, MergeDialogTicksRowsShufflesAndAsksWhereToWrite)
{
    const std::string one = Write("one.txt", "1 2 3");
    const std::string three = Write("three.txt", "7 8 9 10");
    const std::string out = folder + "merged.txt";
    int randomOrders = 0;
    harness::ScriptedAsker asker;
    // Answers are used in the order queued: the two row buttons take the first two, and the output
    // question takes the last.
    asker.AnswerFile(one);
    asker.AnswerFile(three);
    asker.AnswerFile(out);
    harness::DialogScript script([&](Dialog& d) {
        ASSERT_TRUE(harness::ClickControl(d, 50042));  // "Datei" of row 1
        ASSERT_TRUE(harness::ClickControl(d, 50076));  // "Datei" of row 3
        ASSERT_TRUE(harness::ClickControl(d, 50030));
        ASSERT_TRUE(harness::ClickControl(d, 50066));
        ASSERT_TRUE(harness::ClickControl(d, 50212));  // surrogate
        ASSERT_TRUE(harness::ClickControl(d, 50201));
        ASSERT_TRUE(harness::ClickControl(d, IDOK));
    });
    // Reversing instead of shuffling makes the merged file predictable.
    DateienZusammen dialog(owner.get(), [&](std::vector<double>& s, const ProgressPoll&) {
        ++randomOrders;
        std::reverse(s.begin(), s.end());
        return true;
    });
    EXPECT_EQ(dialog.Execute(), IDOK);
    // Two ticked files with 51 calls each give 102. The odd number per series matters, as an even
    // one would restore the file's order.
    EXPECT_EQ(randomOrders, 2 * 51);
    // 51 reversals leave each series reversed; the shortest length counts.
    EXPECT_EQ(testsupport::ReadFileText(out), "3.000000\t10.000000\r\n2.000000\t9.000000\r\n1.000000\t8.000000\r\n");
    ASSERT_EQ(asker.Asked().size(), 3u);
    EXPECT_EQ(asker.Asked()[2].kind, Question::Kind::SaveFile);
}
