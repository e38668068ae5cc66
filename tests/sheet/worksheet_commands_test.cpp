/*
 * Runs the file commands against files on disk with a scripted user in place of real dialogs.
 * script.files supplies the picks in order, std::nullopt standing for Cancel, and script.answers
 * replies to the yes/no questions, so both must be filled before the command that uses them.
 * script.asked and script.dialogs record what the commands showed. The commands change the shared
 * store, whose title, current file and modified and untitled flags are checked along with the
 * cells and the bytes on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "numeric/missing_value.h"
#include "sheet/SheetImports.h"
#include "sheet_file_fixture.h"

namespace {

constexpr double M = kMissingValue;
using Commands = SheetFileTest;

TEST_F(Commands, TitlesFollowTheSheetThroughOpenEditSaveClearAndReload)
{
    // The extra dot shows how the title is made: "run.1.dat" appears as [run], cut at the first
    // dot and not at the extension.
    const std::string path = Write("run.1.dat", "a\n1\n2");
    EXPECT_EQ(store.Title(), "Zelvox - cleared");
    script.files = {path};
    files.CmOpenSheet();
    EXPECT_EQ(store.Title(), "Zelvox - [run] - loaded");
    EXPECT_EQ(store.Untitled(), 0);
    EXPECT_EQ(store.Modified(), 0);

    store.AddColumn({3}, "b", 0);
    store.AddColumn({4}, "c", 0);
    EXPECT_EQ(store.Title(), "Zelvox - [run] - loaded (modified)");

    files.CmSave();  // titled: no dialog, written to the file that was opened
    EXPECT_EQ(store.Title(), "Zelvox - [run] - saved");
    EXPECT_EQ(store.Modified(), 0);
    // Columns b and c have one value beside two in a, so row 2 is padded with empty fields: "2",
    // tab, tab. Lines are joined by CR LF, with none after the last row, although the file was
    // opened with plain LF.
    EXPECT_EQ(Read("run.1.dat"), "a\tb\tc\r\n1\t3\t4\r\n2\t\t");

    files.ClearSheet();
    EXPECT_EQ(store.Title(), "Zelvox - cleared");
    // Clearing keeps the current file name, which is what lets Reload bring the data back without
    // a dialog.
    files.Reload();  // the last file again
    EXPECT_EQ(store.Title(), "Zelvox - [run] - reload");
    EXPECT_EQ(Column(3), (Series{4}));
    EXPECT_EQ(store.Untitled(), 0);

    // A single entry covers the whole sequence: neither the save nor the reload asked anything.
    EXPECT_EQ(script.asked, (std::vector<std::string>{"dialog: Open Work Sheet"}));
    const auto& d = script.dialogs.front();
    EXPECT_EQ(d.filter, "Work Sheet(*.dat)|*.dat|Textfiles (*.txt)|*.txt|All Files (*.*)|*.*|");
    EXPECT_EQ(d.defaultExtension, "dat");
    EXPECT_FALSE(d.save);
}

TEST_F(Commands, DialogsStartWithTheFileChosenLastInThem)
{
    script.files = {Write("x.dat", "1"), std::nullopt};
    files.CmOpenSheet();
    files.CmOpenSheet();
    ASSERT_EQ(script.dialogs.size(), 2u);
    EXPECT_EQ(script.dialogs[0].initialFile, "");
    EXPECT_EQ(script.dialogs[1].initialFile, folder + "x.dat");
}

TEST_F(Commands, DeclinedOrFailedOpenChangesNothing)
{
    script.files = {Write("first.dat", "f\n1")};
    files.CmOpenSheet();
    const std::string title = store.Title();
    script.files = {std::nullopt, folder + "absent.dat", Write("second.dat", "s\n2")};
    // One answer serves three opens, because only the last gets as far as the question.
    script.answers = {false};
    files.CmOpenSheet();  // Cancel
    files.CmOpenSheet();  // a file that is not there
    files.CmOpenSheet();  // No to "Override?"
    EXPECT_EQ(Column(1), (Series{1}));
    EXPECT_EQ(store.CurrentFile(), folder + "first.dat");
    EXPECT_EQ(store.Title(), title);
    EXPECT_EQ(store.Untitled(), 0);
}

TEST_F(Commands, SaveAsAsksBeforeReplacingAFile)
{
    store.AddColumn({1}, "n", 0);
    const std::string other = Write("other.dat", "precious");
    // The same file is picked twice: the first save is refused and must leave it untouched, the
    // second replaces it.
    script.files = {other, other};
    script.answers = {false, true};
    files.CmSave();  // untitled: Save As
    EXPECT_EQ(Read("other.dat"), "precious");
    EXPECT_EQ(store.Untitled(), 1);
    files.CmSaveAs();
    EXPECT_EQ(Read("other.dat"), "n\r\n1");
    EXPECT_EQ(store.CurrentFile(), other);
    EXPECT_EQ(store.Title(), "Zelvox - [other] - saved");
    EXPECT_EQ(script.asked, (std::vector<std::string>{"dialog: Save Work Sheet", "Warning? File already exists. Override?",
                                                      "dialog: Save Work Sheet", "Warning? File already exists. Override?"}));
    EXPECT_TRUE(script.dialogs.front().save);
}

TEST_F(Commands, AddLeavesTheSheetUntitledSoSaveNeverWritesOverTheAddedFile)
{
    script.files = {Write("base.dat", "b\n1")};
    files.CmOpenSheet();
    script.files = {std::nullopt};
    files.CmAddSheet();  // Cancel
    EXPECT_EQ(store.Modified(), 0);
    EXPECT_EQ(store.Untitled(), 0);

    const std::string added = Write("added.dat", "a\n2");
    // The second entry is for the Save dialog further down, not for the add.
    script.files = {added, std::nullopt};
    files.CmAddSheet();
    EXPECT_EQ(Column(2), (Series{2}));
    EXPECT_EQ(store.Title(), "Zelvox - not saved");
    EXPECT_EQ(store.Untitled(), 1);
    EXPECT_EQ(store.Modified(), 1);
    files.CmSave();  // asks where, the dialog is cancelled
    EXPECT_EQ(Read("added.dat"), "a\n2");
    EXPECT_EQ(Read("base.dat"), "b\n1");
    EXPECT_EQ(script.asked.back(), "dialog: Save Work Sheet");
    // The current file still names base.dat while the sheet is untitled. Save therefore has to go
    // by the untitled flag; going by the name alone would write the combined sheet over base.dat.
    EXPECT_EQ(store.CurrentFile(), folder + "base.dat");

    // Rows appended by a load behave the same.
    files.LoadWorkSheet(Write("more.dat", "m\n3"), 0, 1);
    EXPECT_EQ(store.Untitled(), 1);
    EXPECT_EQ(store.CurrentFile(), folder + "base.dat");
}

TEST_F(Commands, ReloadOnlyReadsAnExistingFileAndAsksBeforeDroppingChanges)
{
    store.SetCurrentFile("a.da");  // fewer than 5 characters: no file, and the reason
    files.Reload();
    EXPECT_EQ(script.asked, (std::vector<std::string>{"Warning: No work sheet to reload: open one first. Sorry."}));
    script.asked.clear();

    const std::string path = Write("sheet.dat", "s\n1\n2");
    ASSERT_EQ(files.LoadWorkSheet(path, 0, 0), 1);
    // SetCell counts from 0, while GetValue and Column count from 1, so this cell is read back as
    // GetValue(1, 1).
    store.SetCell(0, 0, 10);
    store.SetModified();
    script.answers = {false};
    files.Reload();
    EXPECT_EQ(store.GetValue(1, 1), 10);
    EXPECT_EQ(script.asked, (std::vector<std::string>{"Warning? Work-sheet is not empty. Override?"}));

    std::filesystem::remove(path);
    script.asked.clear();
    files.Reload();
    // The missing file is noticed before the question about the sheet's contents, so no answer is
    // scripted here and the warning stands alone.
    EXPECT_EQ(script.asked, (std::vector<std::string>{"Warning: File could not be opened. Sorry."}));
    EXPECT_EQ(Column(1), (Series{10, 2}));
    // Keeping the path after a failed reload lets the next one succeed as soon as the file is
    // back.
    EXPECT_EQ(store.CurrentFile(), path);

    Write("sheet.dat", "s\n5");
    script.answers = {true};
    files.Reload();
    // Reload replaces the sheet and does not merge: the old second row is gone.
    EXPECT_EQ(Column(1), (Series{5}));
    EXPECT_EQ(store.Modified(), 0);
}

TEST_F(Commands, ReloadAndSaveLeaveAnImportedSystemFileAlone)
{
    const std::string sav = folder + "visits.sav";
    std::filesystem::copy_file(ZELVOX_TEST_DATA "/handmade.sav", sav);
    const std::string bytes = Read("visits.sav");
    SheetImports imports(store);
    ASSERT_EQ(imports.ImportSpssFile(sav), 1);
    const Series first = Column(1);
    const std::string title = store.Title();
    // With an empty column the later comparisons with first would prove nothing.
    ASSERT_FALSE(first.empty());

    files.Reload();  // not a work-sheet file: the imported data stay
    EXPECT_EQ(script.asked, (std::vector<std::string>{"Warning: Only a work-sheet file can be reloaded. Sorry."}));
    EXPECT_EQ(Column(1), first);
    EXPECT_EQ(store.Title(), title);
    EXPECT_EQ(store.Untitled(), 1);
    script.files = {std::nullopt};
    files.CmSave();  // asks where; cancelled
    EXPECT_EQ(script.asked.back(), "dialog: Save Work Sheet");
    EXPECT_EQ(Read("visits.sav"), bytes);

    // Once saved as a work sheet, the sheet's file reloads again.
    script.files = {folder + "visits.dat"};
    files.CmSaveAs();
    // Without this edit the column check below would pass even if Reload read nothing.
    store.SetCell(0, 0, 12345);
    files.Reload();
    EXPECT_EQ(Column(1), first);
    EXPECT_EQ(store.Title(), "Zelvox - [visits] - reload");
}

TEST_F(Commands, NewSheetAsksWhenTheSheetHoldsData)
{
    files.CmNewSheet();
    EXPECT_TRUE(script.asked.empty());
    store.AddColumn({1}, "x", 0);
    // No keeps the column, then Yes clears it. The call on the empty sheet above used up no
    // answer.
    script.answers = {false, true};
    files.CmNewSheet();
    EXPECT_EQ(store.GetNumColumns(), 1);
    files.CmNewSheet();
    EXPECT_EQ(store.GetNumColumns(), 0);
    EXPECT_EQ(store.Title(), "Zelvox - cleared");
    EXPECT_EQ(script.asked, std::vector<std::string>(2, "Warning? Work sheet is not empty. Clearing?"));
}

TEST_F(Commands, LoadedFileReportsItsSizeForTheTopLabel)
{
    std::string label;
    // The handler must be in place before the load that sends the change. It holds label by
    // reference, so label has to outlive any Loaded change.
    store.Subscribe([&](const SheetChange& c) {
        if (c.kind == SheetChangeKind::Loaded)
            label = c.text;
    });
    files.LoadWorkSheet(Write("size.dat", "a\tb\tc\n1\t\t1\n\t2\n\t3"), 1, 0);
    EXPECT_EQ(label, " size: 3 - 3");
    EXPECT_EQ(store.RowCount(), 3);
    // Row 3 of the file ends after its second field, so column c has no value there and the cell
    // reads as missing.
    EXPECT_EQ(store.GetValue(3, 3), M);
}

TEST_F(Commands, FileCommandsWaitWhileTheStoreIsBusy)
{
    const std::string path = Write("busy.dat", "1");
    // The store stays busy until this object goes out of scope at the end of the test, so both
    // calls below meet a busy store.
    ColumnStore::BusyScope busy(store);
    EXPECT_EQ(files.LoadWorkSheet(path, 1, 0), 0);
    EXPECT_EQ(files.SaveWorkSheet(folder + "out.dat", 0), 0);
    // A return of 0 is not enough: the refused save must not leave even an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(folder + "out.dat"));
    EXPECT_EQ(store.GetNumColumns(), 0);
}

}  // namespace
