// Search, find next (F3's command 7657) and replace in the sheet, driven
// through the sheet's buttons and dialog 50018 as a user would.

#include <string>
#include <vector>

#include "platform/dialog.h"
#include "sheet/SheetSearch.h"
#include "sheet_window_fixture.h"
#include "support/budget_scope.h"
#include "support/sheet_digest.h"

using platform::harness::ClickControl;
using platform::harness::ScriptedAsker;
using platform::harness::TypeText;

namespace {

const double M = kMissingValue;
constexpr int kSearchEdit = 50036;
constexpr int kReplaceEdit = 50031;

}  // namespace

TEST(SearchReplaceText, ReadsNumbersAndTheWordMissing)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"3", 3},         {" -2.5", -2.5}, {"1,5", 1},   {"1e2", 100},     {"abc", 0},
        {"MISSING", M},   {"no MISSING here", M},        {"missing", 0},   {"7MISSING", M},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchTextValue(c.text), c.value) << c.text;
}

class SearchReplaceTest : public SheetWindowTest {
protected:
    // Clicks the sheet button id; the dialog that opens gets the texts and
    // is confirmed, or cancelled when `confirm` is false. Records what the
    // dialog showed.
    void RunDialog(int button, const std::string& search, const std::string& replace = {}, bool confirm = true)
    {
        platform::harness::DialogScript script([&](platform::Dialog& d) {
            ++dialogs;
            EXPECT_EQ(d.GetWindowText(), "Search & Relace");
            EXPECT_EQ(d.GetDlgItemText(kSearchEdit), "");
            replaceEnabled = platform::harness::IsControlEnabled(d, kReplaceEdit);
            TypeText(d, kSearchEdit, search);
            if (replaceEnabled)
                TypeText(d, kReplaceEdit, replace);
            if (confirm)
                ClickControl(d, platform::IDOK);
            // A refused text leaves the dialog open; the user cancels it.
            if (!confirm || d.IsWindowVisible())
                ClickControl(d, platform::IDCANCEL);
        });
        ASSERT_TRUE(ClickControl(*sheet, button));
    }
    void Search(const std::string& text, bool confirm = true) { RunDialog(THexdraVer6Window::CmSearchId, text, {}, confirm); }
    void Replace(const std::string& text, const std::string& by) { RunDialog(THexdraVer6Window::CmReplaceId, text, by); }
    void FindNext() { sheet->SendCommand(THexdraVer6Window::CmSearchNextId, platform::kAcceleratorCode); }
    std::pair<long, long> Cursor() const { return {sheet->AbsoluteRow(), sheet->AbsoluteColumn()}; }

    int dialogs = 0;
    bool replaceEnabled = true;
};

TEST_F(SearchReplaceTest, SearchThenF3WalksDownTheColumnsWithoutWrapping)
{
    Fill(1, {1, 2, 4, 5, 6, 7});
    Fill(2, {1, 2, 4, 8, 3, 0, 3});
    Fill(3, {9, 3});
    Fill(25, {3});  // beyond the grid's columns: the view follows
    ScriptedAsker asker;
    Search("3");
    EXPECT_FALSE(replaceEnabled);
    EXPECT_EQ(Cursor(), (std::pair<long, long>{5, 2}));
    EXPECT_EQ(sheet->SearchActive(), 1);
    EXPECT_EQ(sheet->TopLabel().GetText(), "  5. row / Item 2 (2. column): 3");

    FindNext();
    EXPECT_EQ(Cursor(), (std::pair<long, long>{7, 2}));
    FindNext();
    EXPECT_EQ(Cursor(), (std::pair<long, long>{2, 3}));
    FindNext();
    EXPECT_EQ(Cursor(), (std::pair<long, long>{1, 25}));
    EXPECT_EQ(CellText(int(sheet->CursorRow()), int(sheet->CursorColumn())), "3 ");
    EXPECT_TRUE(asker.Asked().empty());

    FindNext();
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Nothing found!");
    EXPECT_EQ(asker.Asked()[0].caption, "Warning");
    EXPECT_EQ(asker.Asked()[0].flags, platform::MB_OK | platform::MB_ICONWARNING);
    EXPECT_EQ(Cursor(), (std::pair<long, long>{1, 25}));
    EXPECT_EQ(sheet->SearchActive(), 1);

    // From a cursor moved by hand, F3 looks again below it.
    sheet->MoveCursorTo(1, 2);
    FindNext();
    EXPECT_EQ(Cursor(), (std::pair<long, long>{5, 2}));
    EXPECT_EQ(dialogs, 1);
}

TEST_F(SearchReplaceTest, MissingIsFoundInsideTheRowsAndColumnsInUse)
{
    Fill(1, {1, 2, 3, 4});
    Fill(2, {5, M, 6});
    Search("MISSING");
    EXPECT_EQ(Cursor(), (std::pair<long, long>{2, 2}));
    FindNext();
    EXPECT_EQ(Cursor(), (std::pair<long, long>{4, 2}));  // past the column's end, inside the rows in use
    ScriptedAsker asker;
    FindNext();
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Nothing found!");
}

TEST_F(SearchReplaceTest, SearchWithoutMatchOrCancelled)
{
    Fill(1, {1, 2});
    ScriptedAsker asker;
    Search("1,5");  // the comma ends the number: 1 is found
    EXPECT_EQ(Cursor(), (std::pair<long, long>{1, 1}));
    Search("42");
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Nothing found!");

    // Cancelling ends the search: F3 opens the dialog.
    sheet->MoveCursorTo(2, 1);
    Search("2", false);
    EXPECT_EQ(sheet->SearchActive(), 0);
    EXPECT_EQ(Cursor(), (std::pair<long, long>{2, 1}));
    sheet->MoveCursorTo(1, 1);
    {
        platform::harness::DialogScript script([&](platform::Dialog& d) {
            ++dialogs;
            TypeText(d, kSearchEdit, "2");
            ClickControl(d, platform::IDOK);
        });
        FindNext();
    }
    EXPECT_EQ(Cursor(), (std::pair<long, long>{2, 1}));
    EXPECT_EQ(sheet->SearchActive(), 1);
    const std::size_t asked = asker.Asked().size();
    Search("");
    ASSERT_EQ(asker.Asked().size(), asked + 1);
    EXPECT_EQ(asker.Asked().back().text, "Missing setting: search text. Sorry.");
    EXPECT_EQ(sheet->SearchActive(), 0);
    EXPECT_EQ(dialogs, 5);
}

TEST_F(SearchReplaceTest, ReplaceChangesEveryMatchingCellAndReportsTheCount)
{
    Fill(1, {1, M, 1, 3});
    Fill(2, {2, 1});
    store.SetFileFlags(0, 0);
    ScriptedAsker asker;
    Replace("MISSING", "0");
    EXPECT_TRUE(replaceEnabled);
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "3 replacements.");
    EXPECT_EQ(asker.Asked()[0].caption, "Info");
    EXPECT_EQ(Column(1), (Series{1, 0, 1, 3}));
    EXPECT_EQ(Column(2), (Series{2, 1, 0, 0}));
    EXPECT_EQ(store.Modified(), 1);
    EXPECT_EQ(Title(), "Zelvox - cleared (modified)");
    EXPECT_EQ(CellText(2, 1), "0 ");

    // A replacement that is not a number stores 0; MISSING stores the missing value.
    Replace("1", "abc");
    EXPECT_EQ(asker.Asked().back().text, "3 replacements.");
    EXPECT_EQ(Column(1), (Series{0, 0, 0, 3}));
    EXPECT_EQ(Column(2), (Series{2, 0, 0, 0}));
    Replace("3", "MISSING");
    EXPECT_EQ(asker.Asked().back().text, "1 replacements.");
    EXPECT_EQ(Column(1), (Series{0, 0, 0}));
    EXPECT_EQ(sheet->SearchActive(), 1);
    EXPECT_EQ(sheet->LastSearchValue(), 3);

    // No match: the count is 0 and the sheet stays unmodified.
    store.SetFileFlags(0, 0);
    Replace("77", "1");
    EXPECT_EQ(asker.Asked().back().text, "0 replacements.");
    EXPECT_EQ(store.Modified(), 0);

    // An empty replacement is refused and said; the search ends.
    const std::size_t asked = asker.Asked().size();
    Replace("0", "");
    ASSERT_EQ(asker.Asked().size(), asked + 1);
    EXPECT_EQ(asker.Asked().back().text, "Missing setting: replace text. Sorry.");
    EXPECT_EQ(Column(2), (Series{2, 0, 0, 0}));
    EXPECT_EQ(sheet->SearchActive(), 0);
}

// MISSING matches the cells below a short column's end too: the columns
// that grow for it are asked for whole, so a budget too short for them
// leaves every cell and says why once.
TEST_F(SearchReplaceTest, ReplacingMissingBelowShortColumnsIsAllOrNone)
{
    Fill(1, Series(2000, 1.0));
    for (long c = 2; c <= 6; ++c)
        Fill(c, {static_cast<double>(c)});
    const std::uint64_t before = SheetDigest(store);
    ScriptedAsker asker;
    {
        BudgetScope budget(BudgetScope::BytesFor(store.CellsHeld() + 3000));
        Replace("MISSING", "0");
    }
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Not enough memory. Sorry.");
    EXPECT_EQ(SheetDigest(store), before);

    Replace("MISSING", "0");
    EXPECT_EQ(asker.Asked().back().text, "9995 replacements.");
    EXPECT_EQ(Column(6).size(), 2000u);
}

TEST_F(SearchReplaceTest, EditsTakeAtMostNineteenCharacters)
{
    Fill(1, {1});
    std::string seen;
    platform::harness::DialogScript script([&](platform::Dialog& d) {
        TypeText(d, kSearchEdit, "12345678901234567890123");
        seen = d.GetDlgItemText(kSearchEdit);
        ClickControl(d, platform::IDCANCEL);
    });
    ASSERT_TRUE(ClickControl(*sheet, THexdraVer6Window::CmSearchId));
    EXPECT_EQ(seen, "1234567890123456789");
}
