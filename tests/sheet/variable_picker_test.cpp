// The variable picker in a dialog: picked columns loaded alone and
// interleaved, the names it reports, and its keyboard and mouse rules.

#include "numeric/TOutput.h"
#include "platform/dialog.h"
#include "platform/resource_registry.h"
#include "sheet/TVariableListBox.h"
#include "sheet_window_fixture.h"

namespace {

constexpr int kPickerDialog = 9601;
constexpr int kListA = 101;
constexpr int kListB = 102;

class PickerDialog : public platform::Dialog {
public:
    // Both lists show the same sheet. Their ids are those of the two list controls in the template
    // that SetUp registers.
    PickerDialog(platform::Window* parent, THexdraVer6Window* sheet) : platform::Dialog(parent, kPickerDialog)
    {
        a = new TVariableListBox(this, kListA, sheet);
        b = new TVariableListBox(this, kListB, sheet);
    }
    TVariableListBox* a;
    TVariableListBox* b;
};

class VariablePickerTest : public SheetWindowTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the template must be registered before Open
        // creates a dialog with its id.
        SheetWindowTest::SetUp();
        platform::DialogTemplate t;
        t.id = kPickerDialog;
        t.caption = "Pick";
        t.rect = {0, 0, 200, 120};
        const std::uint32_t style = platform::kMultipleSel | platform::kNotify | platform::kVScroll;
        t.controls = {{platform::ControlKind::ListBox, kListA, "", {5, 5, 90, 110}, style},
                      {platform::ControlKind::ListBox, kListB, "", {105, 5, 90, 110}, style}};
        platform::resources_registry::RegisterDialog(t);
    }

    // Tests fill the store before calling this, so that the lists have names to show when the
    // dialog appears.
    PickerDialog& Open()
    {
        // The host's window tree owns the dialog.
        auto* d = new PickerDialog(host.get(), sheet);
        // Closing must not delete the object, because the tests keep using it through a reference
        // and the dialog member.
        d->SetDeleteOnClose(false);
        dialog = d;
        EXPECT_TRUE(d->Create());
        d->ShowWindow(platform::SW_SHOW);
        return *d;
    }

    // Call Open first: dialog is null until then. Indexes count from 0, so index 2 is sheet column
    // 3.
    void Pick(int list, int index, unsigned modifiers = 0)
    {
        ASSERT_TRUE(platform::harness::PickListItem(*dialog, list, index, modifiers));
    }

    PickerDialog* dialog = nullptr;
};

}  // namespace

TEST_F(VariablePickerTest, SeveralPickedColumnsComeInterleavedRowByRow)
{
    Fill(1, {11, 12, 13, 14, 15});
    Fill(2, {21, 22, 23});
    Fill(3, {31, 32, 33, 34});
    store.SetColumnName(1, "A");
    store.SetColumnName(2, "B<1>");
    store.SetColumnName(3, "C");
    PickerDialog& d = Open();
    ASSERT_EQ(d.a->GetCount(), 3);
    EXPECT_EQ(d.a->GetString(1), "B<1>");
    // The picks are made out of order, yet values and names come back in list order.
    Pick(kListA, 2);
    Pick(kListA, 0);
    Pick(kListA, 1);

    TOutput report;
    Series series = {99};
    std::string names;
    ASSERT_EQ(d.a->GetSelectedData(series, &report, &names), 1);
    // Rows stop at the shortest column, the second with three values, so 14, 15 and 34 are left
    // out. The old 99 is replaced.
    EXPECT_EQ(series, (Series{11, 21, 31, 12, 22, 32, 13, 23, 33}));
    EXPECT_EQ(names, "A , B<1> , C");
    // The report escapes the angle brackets for HTML, while names keeps them as they are.
    EXPECT_NE(report.Text().find("Loading variables: A - B&lt;1&gt; - C - "), std::string::npos) << report.Text();

    std::string name;
    EXPECT_EQ(d.a->GetSelectedName(1, name), 1);
    EXPECT_EQ(name, "B<1>");
    // Positions count from 0 among the picked items, so with three picked, 3 is out of range.
    EXPECT_EQ(d.a->GetSelectedName(3, name), -1);
    EXPECT_EQ(d.a->GetSelectedColumn(series, 2, &name, &report), 2);
    // A single column is loaded in full, with all four values, not cut to the shortest pick.
    EXPECT_EQ(series, (Series{31, 32, 33, 34}));
    EXPECT_EQ(name, "C");
    EXPECT_NE(report.Text().find("Loading variable: C"), std::string::npos);
}

TEST_F(VariablePickerTest, AnEmptyPickedColumnOrNoPickLoadsNothing)
{
    Fill(1, {1, 2, 3, 4, 5});
    // Column 2 is skipped on purpose: it is listed but empty, and picking it with a full column
    // loads nothing and leaves series alone.
    Fill(3, {1});
    PickerDialog& d = Open();
    Series series = {7};
    EXPECT_EQ(d.a->GetSelectedData(series, nullptr, nullptr), 0);
    Pick(kListA, 0);
    Pick(kListA, 1);
    EXPECT_EQ(d.a->GetSelectedData(series, nullptr, nullptr), 0);
    EXPECT_EQ(series, (Series{7}));
}

TEST_F(VariablePickerTest, OneColumnUnderACaseSelectionGivesItsSelectedRows)
{
    Fill(1, {1, 2, 3, 4, 5});
    // One flag per row; the rows marked 1 are the ones loaded.
    store.SetCaseSelection({1, 0, 1, 0, 1});
    PickerDialog& d = Open();
    Pick(kListA, 0);
    Series series;
    std::string names;
    ASSERT_EQ(d.a->GetSelectedData(series, nullptr, &names), 1);
    EXPECT_EQ(series, (Series{1, 3, 5}));
    EXPECT_EQ(names, "Item 1");
}

TEST_F(VariablePickerTest, NamesOfManyPickedColumnsEndInAnEllipsis)
{
    for (int c = 1; c <= 20; ++c) {
        Fill(c, {double(c)});
        store.SetColumnName(c, "A rather long variable name " + std::to_string(c));
    }
    PickerDialog& d = Open();
    platform::harness::Click(*d.a, platform::Point{10, 10}, true);  // a right click picks all
    ASSERT_EQ(d.a->GetSelCount(), 20);
    Series series;
    std::string names;
    ASSERT_EQ(d.a->GetSelectedData(series, nullptr, &names), 1);
    EXPECT_EQ(series.size(), 20u);
    // All 20 names joined would need 648 characters, so the text must be cut. An entry takes at
    // most 33 characters, 30 for the name and 3 for the separator, so the upper limit leaves room
    // for one entry past 150 plus the five of the marker. The values are not cut.
    ASSERT_GE(names.size(), 155u);
    EXPECT_EQ(names.substr(names.size() - 5), "[...]");
    EXPECT_LT(names.size(), 150u + 35u + 5u);
    platform::harness::Click(*d.a, platform::Point{10, 10}, true, 0, true);  // a right double-click none
    EXPECT_EQ(d.a->GetSelCount(), 0);
}

TEST_F(VariablePickerTest, KeysExtendMoveCopyAndPasteTheSelection)
{
    for (int c = 1; c <= 8; ++c)
        Fill(c, {double(c)});
    PickerDialog& d = Open();
    Pick(kListA, 2);
    for (int i = 0; i < 3; ++i)
        platform::harness::PressKey(platform::VK_DOWN, platform::kShift, d.a);
    EXPECT_EQ(d.a->GetSelIndexes(), (std::vector<int>{2, 3, 4, 5}));
    // A plain Down moves on from the first selected item, 2, and not from the end of the range, 5.
    platform::harness::PressKey(platform::VK_DOWN, 0, d.a);
    EXPECT_EQ(d.a->GetSelIndexes(), (std::vector<int>{3}));
    platform::harness::PressKey(platform::VK_END, platform::kShift, d.a);
    EXPECT_EQ(d.a->GetSelIndexes(), (std::vector<int>{3, 4, 5, 6, 7}));
    // Home without Shift clears the selection and does not pick the first item.
    platform::harness::PressKey(platform::VK_HOME, 0, d.a);
    EXPECT_EQ(d.a->GetSelCount(), 0);

    // Ctrl+C in one list, Ctrl+V in another replaces its selection.
    Pick(kListA, 1);
    Pick(kListA, 6);
    platform::harness::PressKey('C', platform::kControl, d.a);
    // Item 4 is picked first to show that pasting removes it.
    Pick(kListB, 4);
    platform::harness::PressKey('V', platform::kControl, d.b);
    EXPECT_EQ(d.b->GetSelIndexes(), (std::vector<int>{1, 6}));
}

TEST_F(VariablePickerTest, LeftDoubleClickLoadsTheNamesAgain)
{
    Fill(1, {1});
    PickerDialog& d = Open();
    Pick(kListA, 0);
    ASSERT_EQ(d.a->GetCount(), 1);
    Fill(2, {2});
    store.SetColumnName(2, "new");
    // The last argument makes this a double click, after which the column added since Open is
    // listed.
    ASSERT_TRUE(platform::harness::PickListItem(*dialog, kListA, 0, 0, true));
    ASSERT_EQ(d.a->GetCount(), 2);
    EXPECT_EQ(d.a->GetString(1), "new");
}
