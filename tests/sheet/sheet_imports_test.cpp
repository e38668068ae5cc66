/*
 * Tests the SPSS and QLT imports against a real column store, with scripted answers for questions
 * and dialogs. A successful import is followed through its traces: cells and names, current file,
 * title and flags, the report, and the Loaded announcement. A refused or declined one must leave
 * those as they were, which the fixture checks against a small sheet filled beforehand. The QLT
 * tests also follow the question that ConfirmSave puts before a file is replaced.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "numeric/TOutput.h"
#include "scripted_questions.h"
#include "sheet/SheetImports.h"
#include "sheet/column_store.h"
#include "support/test_support.h"

namespace {

// ZELVOX_TEST_DATA has to expand to a string literal, since it is joined to the "/" by literal
// concatenation.
const std::string kData = ZELVOX_TEST_DATA "/";

class SheetImportsTest : public ::testing::Test {
protected:
    // The listener keeps the text of Loaded changes and ignores other kinds, so an empty list
    // proves that no load was announced. It captures this and writes to a member of the fixture.
    SheetImportsTest()
    {
        store.SetQuestions(&script.questions);
        imports.SetReport(&report);
        store.Subscribe([this](const SheetChange& c) {
            if (c.kind == SheetChangeKind::Loaded)
                loaded.push_back(c.text);
        });
    }

    // A sheet with one named column, loaded from a file of its own.
    void FillSheet()
    {
        store.AddColumn({1, 2, 3}, "kept", 0);
        store.SetCurrentFile("/somewhere/kept.dat");
        store.SetTitle("Zelvox - [kept] - loaded");
        store.SetFileFlags(0, 0);
    }

    // Mirrors the values set by FillSheet, so change the two together. It also wants an empty
    // report and no announcement, and so fits only before the first successful import of a test.
    void ExpectSheetUnchanged()
    {
        EXPECT_EQ(store.GetNumColumns(), 1);
        EXPECT_STREQ(store.GetColumnName(1), "kept");
        // GetCell counts rows and columns from 0, while GetColumnName counts from 1: this is the
        // third row of the first column.
        EXPECT_EQ(store.GetCell(2, 0), 3);
        EXPECT_EQ(store.CurrentFile(), "/somewhere/kept.dat");
        EXPECT_EQ(store.Title(), "Zelvox - [kept] - loaded");
        EXPECT_EQ(store.Untitled(), 0);
        EXPECT_TRUE(report.Text().empty());
        EXPECT_TRUE(loaded.empty());
    }

    ScriptedQuestions script;
    ColumnStore store;
    // Must stay declared after store: members are initialised in declaration order, and this one
    // is built from it.
    SheetImports imports{store};
    TOutput report;
    std::vector<std::string> loaded;
};

TEST_F(SheetImportsTest, SpssFileReplacesTheSheetOnlyAfterYes)
{
    FillSheet();
    script.answers = {false};
    EXPECT_EQ(imports.ImportSpssFile(kData + "readstat_visits.sav"), 0);
    EXPECT_EQ(script.asked, std::vector<std::string>{"Warning? Work-sheet is not empty. Override?"});
    ExpectSheetUnchanged();

    script.answers = {true};
    ASSERT_EQ(imports.ImportSpssFile(kData + "readstat_visits.sav"), 1);
    EXPECT_EQ(store.GetNumColumns(), 7);
    EXPECT_STREQ(store.GetColumnName(1), "id");
    EXPECT_STREQ(store.GetColumnName(3), "visit");
    // One date fills three neighbouring columns with day, month and year: 29, 2 and 2000. "visit",
    // the third column by name, is the first of them.
    EXPECT_EQ(store.GetCell(0, 2), 29);  // 29 February 2000
    EXPECT_EQ(store.GetCell(0, 3), 2);
    EXPECT_EQ(store.GetCell(0, 4), 2000);
    EXPECT_EQ(store.GetCell(4, 6), 150);
    EXPECT_EQ(store.CurrentFile(), kData + "readstat_visits.sav");
    EXPECT_EQ(store.Untitled(), 1);  // Save asks for a name
    EXPECT_EQ(store.Modified(), 0);
    EXPECT_EQ(store.Title(), "Zelvox - [readstat_visits] - loaded");
    // The announcement gives the sheet's name, then rows and columns: 5 rows, 7 columns.
    EXPECT_EQ(loaded, std::vector<std::string>{" readstat_visits: 5 - 7"});
    EXPECT_NE(report.Text().find("RESPIRAT -&gt; Breaths per minute\r\n"), std::string::npos) << report.Text();
}

TEST_F(SheetImportsTest, LabelsFromTheFileAreTextNotMarkup)
{
    std::string bytes = testsupport::ReadFileText(kData + "readstat_visits.sav");
    const std::size_t at = bytes.find("Participant");
    ASSERT_NE(at, std::string::npos);
    // The replacement has the same 11 characters as "Participant", so the label's stored length
    // and the position of everything behind it stay valid.
    bytes.replace(at, 11, "<i>ab&c</i>");
    const std::string path = testsupport::MakeTempFolder("imports") + "markup.sav";
    std::ofstream(path, std::ios::binary) << bytes;
    ASSERT_EQ(imports.ImportSpssFile(path), 1);
    EXPECT_NE(report.Text().find("ID -&gt; &lt;i&gt;ab&amp;c&lt;/i&gt;"), std::string::npos) << report.Text();
    EXPECT_EQ(report.Text().find("<i>"), std::string::npos);
}

// A file that is refused is read and checked before the sheet is put at
// stake: the user is told why and never asked to override the sheet.
TEST_F(SheetImportsTest, RefusedSpssFileSaysWhyWithoutAskingAndKeepsTheSheet)
{
    const std::string original = testsupport::ReadFileText(kData + "handmade.sav");
    const std::string folder = testsupport::MakeTempFolder("imports");
    std::string cut = original;
    cut.resize(400);  // inside the dictionary
    std::string uncompressed = original;
    // Clearing the whole four-byte field gives 0 in either byte order.
    uncompressed[72] = uncompressed[73] = uncompressed[74] = uncompressed[75] = 0;  // compression code 0
    std::string table = "id\tvalue\n";
    for (int i = 0; i < 100; ++i)
        table += "1\t2\n";
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"cut.sav", cut, "Warning: The SPSS file ends inside its dictionary"},
        {"uncompressed.sav", uncompressed, "Warning: Only bytecode-compressed SPSS files can be imported. Sorry."},
        {"table.sav", table, "Warning: Not an SPSS system file. Sorry."},
    };
    for (const auto& c : cases) {
        // Rebuilds the same starting sheet for each case. The yes is there as a trap: an import
        // that asked would get it and go on, and the recorded question would break the count of
        // one below.
        store.Clear();
        FillSheet();
        script.asked.clear();
        script.answers = {true};
        std::ofstream(folder + c.name, std::ios::binary) << c.bytes;
        EXPECT_EQ(imports.ImportSpssFile(folder + c.name), 0) << c.name;
        ASSERT_EQ(script.asked.size(), 1u) << c.name;
        // rfind with position 0 tests for a prefix, so a message may go on after the expected
        // text.
        EXPECT_EQ(script.asked[0].rfind(c.message, 0), 0u) << script.asked[0];
        ExpectSheetUnchanged();
    }
}

TEST_F(SheetImportsTest, QltExportNamesTheSheetAndFirstSaveAsksBeforeReplacing)
{
    const std::string folder = testsupport::MakeTempFolder("imports");
    const std::string csv = folder + "export.csv";
    std::filesystem::copy_file(kData + "qlt_mood_anna.csv", csv);
    // With 0 as second argument the import asks before it overrides a filled sheet; with 1, as in
    // the limits test, it does not.
    ASSERT_EQ(imports.ImportQltSheet(csv, 0), 1);
    EXPECT_TRUE(script.asked.empty());  // an empty sheet is filled without asking
    // The sheet gets a new name in the folder of the csv, not the csv's own, and counts as titled.
    // An SPSS import keeps the .sav path but is marked untitled.
    EXPECT_EQ(store.CurrentFile(), folder + "Mood_-_Anna.dat");
    EXPECT_EQ(store.Untitled(), 0);
    EXPECT_EQ(store.Title(), "Zelvox - [Mood_-_Anna] - loaded");
    EXPECT_STREQ(store.GetColumnName(7), "Mood");
    EXPECT_EQ(store.GetNumRows(), 4);
    EXPECT_EQ(loaded, std::vector<std::string>{" Mood_-_Anna: 4 - 14"});

    // No file of that name yet: Save goes ahead without a question.
    EXPECT_TRUE(imports.ConfirmSave(folder + "Mood_-_Anna.dat"));
    EXPECT_TRUE(script.asked.empty());

    std::ofstream(folder + "Mood_-_Anna.dat") << "someone else's sheet";
    script.answers = {true};
    // The sheet is filled by now, so this second import asks and uses up the single yes. It also
    // leaves a freshly imported sheet whose target file exists.
    ASSERT_EQ(imports.ImportQltSheet(csv, 0), 1);
    script.answers = {false, true};
    // A no leaves the question open, so the next call asks again. The yes settles it, and the
    // third call returns true with no answer left in the script.
    EXPECT_FALSE(imports.ConfirmSave(folder + "Mood_-_Anna.dat"));
    EXPECT_TRUE(imports.ConfirmSave(folder + "Mood_-_Anna.dat"));
    EXPECT_TRUE(imports.ConfirmSave(folder + "Mood_-_Anna.dat"));  // asked once only
    EXPECT_EQ(script.asked, (std::vector<std::string>{"Warning? Work-sheet is not empty. Override?",
                                                      "Warning? File already exists. Override?",
                                                      "Warning? File already exists. Override?"}));
}

TEST_F(SheetImportsTest, QltLimitsWarnAndKeepTheSheet)
{
    FillSheet();
    const std::string path = testsupport::MakeTempFolder("imports") + "wide.csv";
    std::string text = "DATE:;A\n01.02.2003 04:05:06";
    // The heading names one value column, but the row carries 9995 values after its date, so it is
    // the width of the row that gets the file refused.
    for (int i = 0; i < 9995; ++i)
        text += ";1";
    std::ofstream(path, std::ios::binary) << text << "\n";
    EXPECT_EQ(imports.ImportQltSheet(path, 1), 0);  // the script's loop does not ask
    EXPECT_EQ(script.asked, std::vector<std::string>{"Warning: Too many columns. Sorry."});
    ExpectSheetUnchanged();
}

TEST_F(SheetImportsTest, ImportCommandsUseTheirDialogs)
{
    // The first command meets a cancelled dialog and leaves the store empty, so the second one
    // fills it without an override question.
    script.files = {std::nullopt, kData + "handmade.sav"};
    imports.CmImportSpss();
    EXPECT_EQ(store.GetNumColumns(), 0);
    imports.CmImportSpss();
    EXPECT_EQ(store.GetNumColumns(), 7);
    ASSERT_EQ(script.dialogs.size(), 2u);
    EXPECT_EQ(script.dialogs[0].title, "Import SPSS SAV");
    EXPECT_EQ(script.dialogs[0].filter, "SPSS(*.sav)|*.sav|");
    EXPECT_EQ(script.dialogs[0].defaultExtension, "dat");
    EXPECT_EQ(script.dialogs[1].initialFile, "");

    script.files = {std::nullopt};
    imports.CmImportQlt();
    EXPECT_EQ(script.dialogs.back().title, "Import QLT Sheet");
    EXPECT_EQ(script.dialogs.back().filter, "QLT(*.csv)|*.csv|");
    // Still the seven columns of the SPSS file: cancelling the QLT dialog does not clear the
    // sheet.
    EXPECT_EQ(store.GetNumColumns(), 7);
}

}  // namespace
