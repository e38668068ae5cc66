// The imports reached through the sheet window's commands: the SPSS import
// writes to the main window's report, and after a QLT import the first Save
// asks before it replaces a file of the export's name.

#include <filesystem>
#include <fstream>

#include "numeric/TOutput.h"
#include "sheet_window_fixture.h"
#include "support/test_support.h"

using platform::harness::ClickControl;
using platform::harness::ScriptedAsker;

namespace {
const std::string kData = ZELVOX_TEST_DATA "/";
}

TEST_F(SheetWindowTest, SpssImportCommandFillsTheSheetAndWritesTheReport)
{
    TOutput report;
    host->report = &report;
    ScriptedAsker asker;
    asker.AnswerFile(kData + "readstat_visits.sav");
    sheet->SendCommand(THexdraVer6Window::CmImportSpssId, platform::kMenuCode);
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].caption, "Import SPSS SAV");
    EXPECT_EQ(store.GetNumColumns(), 7);
    EXPECT_EQ(sheet->ColumnButton(1).GetName(), "id");
    EXPECT_EQ(Title(), "Zelvox - [readstat_visits] - loaded");
    EXPECT_NE(report.Text().find("RESPIRAT -&gt; Breaths per minute"), std::string::npos);

    // The script's way in: a path, no dialog; a file that cannot be read is
    // refused before the sheet would be put at stake, so only the warning
    // comes; the QLT reader without the question.
    EXPECT_EQ(sheet->ImportSpssFile(kData + "no-such-file.sav"), 0);
    ASSERT_EQ(asker.Asked().size(), 2u);
    EXPECT_EQ(asker.Asked()[1].caption, "Warning");
    EXPECT_EQ(store.GetNumColumns(), 7);
    EXPECT_EQ(sheet->ImportQltSheet(kData + "qlt_mood_anna.csv", 1), 1);
    EXPECT_STREQ(store.GetColumnName(7), "Mood");
    host->report = nullptr;
}

TEST_F(SheetWindowTest, FirstSaveAfterAQltImportAsksBeforeReplacingAFile)
{
    const std::string folder = testsupport::MakeTempFolder("qltsave");
    std::filesystem::copy_file(kData + "qlt_mood_anna.csv", folder + "export.csv");
    const std::string target = folder + "Mood_-_Anna.dat";
    std::ofstream(target) << "someone else's sheet";

    ScriptedAsker asker;
    asker.AnswerFile(folder + "export.csv");
    sheet->SendCommand(THexdraVer6Window::CmImportQltId, platform::kMenuCode);
    ASSERT_EQ(store.CurrentFile(), target);
    EXPECT_EQ(Title(), "Zelvox - [Mood_-_Anna] - loaded");

    asker.AnswerButton(platform::IDNO);
    ASSERT_TRUE(ClickControl(*sheet, 402));  // "Save"
    EXPECT_EQ(asker.Asked().back().text, "File already exists. Override?");
    EXPECT_EQ(testsupport::ReadFileText(target), "someone else's sheet");

    asker.AnswerButton(platform::IDYES);
    ASSERT_TRUE(ClickControl(*sheet, 402));
    const std::string firstName = std::string(store.GetColumnName(1)) + "\t";
    EXPECT_EQ(testsupport::ReadFileText(target).rfind(firstName, 0), 0u) << testsupport::ReadFileText(target);
    EXPECT_EQ(Title(), "Zelvox - [Mood_-_Anna] - saved");

    // Asked once: the next Save writes without a question.
    const std::size_t asked = asker.Asked().size();
    sheet->SendCommand(11241, platform::kMenuCode);
    EXPECT_EQ(asker.Asked().size(), asked);
}
