// The controls' operations and notifications, driven as a user would.

#include <gtest/gtest.h>

#include <utility>

#include "layer_fixture.h"
#include "platform/button.h"
#include "platform/combo_box.h"
#include "platform/dialog.h"
#include "platform/edit.h"
#include "platform/keyboard.h"
#include "platform/list_box.h"
#include "platform/note_tab.h"
#include "platform/progress_bar.h"
#include "platform/scroll_bar.h"
#include "platform/static_control.h"
#include "platform/test_harness.h"

using namespace platform;
using namespace layertest;

namespace {

// A picker list that handles its keys itself: Down moves the anchor and
// selects it alone, Shift+Down extends the selection from the anchor.
class PickerList : public ListBox {
public:
    // The handler gets each key that reaches the list. Keys other than Down go on to
    // DefaultProcessing, so the list's usual handling still applies to them.
    PickerList(Window* parent, int id) : ListBox(parent, id)
    {
        Responses().OnKeyDown([this](unsigned key, unsigned, unsigned mods) {
            if (key != VK_DOWN)
                return DefaultProcessing();
            // The anchor is read before the selection is cleared, so both branches start from
            // where it stood when the key arrived.
            const int a = GetAnchorIndex();
            SetSel(-1, false);
            if (mods & kShift) {
                // Asks for the key state from inside the handler, so a test can tell that it
                // agrees with the modifier flags passed in.
                shiftSeen = IsKeyDown(VK_SHIFT);
                // The cap keeps a + extension on the last item: with ten items and the anchor at
                // 2, extension stops at 7. The anchor itself does not move here, so the next
                // Shift+Down grows the same range.
                extension = std::min(extension + 1, GetCount() - 1 - a);
                SetSelItemRange(true, a, a + extension);
            } else {
                // A plain Down ends any extension and moves the anchor one item on, staying on the
                // last item once it is there.
                extension = 0;
                SetAnchorIndex(std::min(a + 1, GetCount() - 1));
                SetSel(GetAnchorIndex(), true);
            }
        });
    }
    // Number of items selected past the anchor. A plain Down sets it back to 0; moving the anchor
    // by a click or by SetAnchorIndex does not.
    int extension = 0;
    bool shiftSeen = false;
};

// A dialog that wraps the controls of its template and writes down what they report: selection
// changes and double clicks go to log as text, scroll messages to scrolls and sliderLog. The tests
// act on the controls and then compare these records.
class ControlsDialog : public Dialog {
public:
    explicit ControlsDialog(Window* parent) : Dialog(parent, kControlsDialog)
    {
        multi = new PickerList(this, kMultiList);
        single = new ListBox(this, kSingleList);
        radioA = new RadioButton(this, kRadioA);
        radioB = new RadioButton(this, kRadioB);
        radioC = new RadioButton(this, kRadioC);
        other = new CheckBox(this, kOtherCheck);
        scroll = new ScrollBar(this, kBigScroll);
        slider = new Slider(this, kSlider);
        combo = new ComboBox(this, kCombo);
        tabs = new NoteTab(this, kTabs);
        progress = new ProgressBar(this, kProgress);
        notes = new Edit(this, kNotes);
        auto& t = Responses();
        t.Notify(kMultiList, LBN_SELCHANGE, [this] { log.push_back("selchange"); });
        t.Notify(kSingleList, LBN_DBLCLK, [this] { log.push_back("dblclk:" + single->GetSelString()); });
        t.Notify(kCombo, CBN_SELCHANGE, [this] { log.push_back("combo:" + combo->GetText()); });
        t.Notify(kTabs, TCN_SELCHANGE, [this] { log.push_back("tab:" + std::to_string(tabs->GetSel())); });
        t.OnVScroll([this](int code, int pos, Window* bar) {
            scrolls.push_back({code, pos});
            EXPECT_EQ(bar, scroll);
        });
        t.OnHScroll([this](int code, int pos, Window* bar) {
            EXPECT_EQ(bar, slider);
            sliderLog.push_back({code, pos});
        });
        // The colours are filled in for every edit control, but true is returned for kNotes alone.
        // Other control types leave before anything is set.
        t.OnCtlColor([](ControlColors& c, Window* control, int type) {
            if (type != CTLCOLOR_EDIT)
                return false;
            c.setText = true;
            c.text = Color(255, 0, 0);
            c.setBrush = true;
            c.brush = Color(250, 250, 100);
            return control->GetId() == kNotes;
        });
    }
    // The base class goes first, so that the list is there to take its strings. Item i reads "Item
    // i+1", so index 2 is "Item 3".
    void SetupWindow() override
    {
        Dialog::SetupWindow();
        for (int i = 0; i < 10; ++i)
            multi->AddString("Item " + std::to_string(i + 1));
    }
    PickerList* multi;
    ListBox* single;
    RadioButton *radioA, *radioB, *radioC;
    CheckBox* other;
    ScrollBar* scroll;
    Slider* slider;
    ComboBox* combo;
    NoteTab* tabs;
    ProgressBar* progress;
    Edit* notes;
    Log log;
    // Each entry pairs a scroll code with the position that came with it, in order of arrival.
    std::vector<std::pair<int, int>> scrolls, sliderLog;
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestResources();
        dialog = new ControlsDialog(nullptr);
        // The dialog must outlive its window: a test closes it, reads its result and creates it
        // again, and TearDown deletes it. If it deleted itself on closing, those uses would touch
        // a freed object.
        dialog->SetDeleteOnClose(false);
        ASSERT_TRUE(dialog->Create());
        dialog->ShowWindow(SW_SHOW);
        harness::Activate(*dialog);
    }
    // Runs also when an assertion in SetUp failed; deleting a null pointer does nothing.
    void TearDown() override { delete dialog; }
    ControlsDialog* dialog = nullptr;
};

TEST_F(ControlsTest, MultipleSelectionListKeepsItsAnchor)
{
    ControlsDialog& d = *dialog;
    ASSERT_TRUE(harness::PickListItem(d, kMultiList, 2));
    EXPECT_EQ(d.multi->GetSelIndexes(), std::vector<int>{2});
    EXPECT_EQ(d.multi->GetAnchorIndex(), 2);
    ASSERT_TRUE(harness::PickListItem(d, kMultiList, 5));  // a click adds to the selection
    EXPECT_EQ(d.multi->GetSelIndexes(), (std::vector<int>{2, 5}));
    EXPECT_EQ(d.multi->GetAnchorIndex(), 5);
    ASSERT_TRUE(harness::PickListItem(d, kMultiList, 2));  // and toggles
    EXPECT_EQ(d.multi->GetSelIndexes(), std::vector<int>{5});
    // One notification for each click, the one that took item 2 out of the selection included.
    EXPECT_EQ(d.log, (Log{"selchange", "selchange", "selchange"}));

    // Keys go to the list's own handler, with their modifier state.
    d.multi->SetAnchorIndex(2);
    ASSERT_TRUE(harness::FocusControl(d, kMultiList));
    // Each press clears the list and selects again from anchor 2: items 2 to 3, then 2 to 4, then
    // 2 to 5.
    for (int i = 0; i < 3; ++i)
        harness::PressKey(VK_DOWN, kShift);
    EXPECT_TRUE(d.multi->shiftSeen);
    EXPECT_EQ(d.multi->GetSelIndexes(), (std::vector<int>{2, 3, 4, 5}));
    harness::PressKey(VK_DOWN);
    // The extension left the anchor at 2, so a plain Down lands on 3 and not on the item after 5.
    EXPECT_EQ(d.multi->GetSelIndexes(), std::vector<int>{3});
    EXPECT_EQ(d.multi->GetSelCount(), 1);

    // The program's own changes do not notify.
    d.log.clear();
    // The range is added to what is selected: item 3 stays beside 7, 8 and 9.
    d.multi->SetSelItemRange(true, 7, 9);
    EXPECT_EQ(d.multi->GetSelIndexes(), (std::vector<int>{3, 7, 8, 9}));
    EXPECT_TRUE(d.log.empty());
}

// A control that takes every key itself (as the sheet's variable picker
// does) still lets the dialog work by keyboard: Tab and Shift+Tab move on,
// Enter presses the default button, Escape cancels; its handler sees the
// other keys only.
TEST_F(ControlsTest, DialogNavigationKeysPassAControlThatTakesEveryKey)
{
    ControlsDialog& d = *dialog;
    std::vector<unsigned> seen;
    // This handler never calls DefaultProcessing, so nothing it receives is passed on. Navigation
    // can work only if those keys are dealt with before they get here.
    d.multi->Responses().OnKeyDown([&seen](unsigned key, unsigned, unsigned) { seen.push_back(key); });
    ASSERT_TRUE(harness::FocusControl(d, kMultiList));
    harness::PressKey(VK_TAB);
    EXPECT_EQ(harness::FocusedControl(d), kSingleList);
    harness::PressKey(VK_TAB, kShift);
    EXPECT_EQ(harness::FocusedControl(d), kMultiList);
    harness::PressKey(VK_DOWN);
    EXPECT_EQ(seen, std::vector<unsigned>{VK_DOWN});
    harness::PressKey(VK_RETURN);
    EXPECT_FALSE(d.IsCreated());
    EXPECT_EQ(d.GetResult(), IDOK);

    // The same object is created a second time, because Enter has closed its window and Escape
    // needs an open one.
    ASSERT_TRUE(d.Create());
    d.ShowWindow(SW_SHOW);
    harness::Activate(d);
    ASSERT_TRUE(harness::FocusControl(d, kMultiList));
    harness::PressKey(VK_ESCAPE);
    EXPECT_FALSE(d.IsCreated());
    EXPECT_EQ(d.GetResult(), IDCANCEL);
    EXPECT_EQ(seen, std::vector<unsigned>{VK_DOWN});
}

TEST_F(ControlsTest, SingleSelectionListAndComboBox)
{
    ControlsDialog& d = *dialog;
    for (const char* s : {"alpha", "beta", "gamma"}) {
        d.single->AddString(s);
        d.combo->AddString(s);
    }
    EXPECT_EQ(d.single->GetSelIndex(), -1);
    // The exact search ignores case but wants the whole string; FindString is content with the
    // beginning, so "ga" finds "gamma".
    EXPECT_EQ(d.single->FindExactString("BETA"), 1);
    EXPECT_EQ(d.single->FindString("ga"), 2);
    ASSERT_TRUE(harness::PickListItem(d, kSingleList, 1, 0, true));
    EXPECT_EQ(d.single->GetSelIndex(), 1);
    ASSERT_TRUE(harness::PickComboItem(d, kCombo, 2));
    // The combo box's text is already the new one when its handler runs. The click on the list
    // adds one entry, since only its double click is logged.
    EXPECT_EQ(d.log, (Log{"dblclk:beta", "combo:gamma"}));
    d.single->SetSelIndex(0);
    EXPECT_EQ(d.single->GetSelString(), "alpha");
    // DeleteString returns how many strings remain, here 3 - 1 = 2. Deleting the selected one
    // leaves nothing selected; the selection does not pass to a neighbour.
    EXPECT_EQ(d.single->DeleteString(0), 2);
    EXPECT_EQ(d.single->GetSelIndex(), -1);
}

TEST_F(ControlsTest, ScrollBarCarriesMillionPositionsAndEveryScrollCode)
{
    ControlsDialog& d = *dialog;
    // The range goes well past what 16 bits hold: cut to 16 bits, position 765432 would arrive as
    // 44536.
    d.scroll->SetRange(1, 1000000);
    d.scroll->SetPosition(999999);
    int lo = 0, hi = 0;
    d.scroll->GetRange(lo, hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 1000000);
    EXPECT_EQ(d.scroll->GetPosition(), 999999);
    EXPECT_TRUE(d.scrolls.empty());  // setting the position sends nothing

    ASSERT_TRUE(harness::ScrollControl(d, kBigScroll, SB_THUMBTRACK, 765432));
    ASSERT_TRUE(harness::ScrollControl(d, kBigScroll, SB_LINEDOWN));
    ASSERT_TRUE(harness::ScrollControl(d, kBigScroll, SB_PAGEUP));
    // The dragged thumb gives three entries (track, position, end of scroll), the line and the
    // page one each. The size is asserted first because the checks below index up to 4.
    ASSERT_GE(d.scrolls.size(), 5u);
    EXPECT_EQ(d.scrolls[0], std::make_pair(int(SB_THUMBTRACK), 765432));
    EXPECT_EQ(d.scrolls[1], std::make_pair(int(SB_THUMBPOSITION), 765432));
    EXPECT_EQ(d.scrolls[2].first, int(SB_ENDSCROLL));
    // The handler only records, so the step from 765432 to 765433 shows that the bar keeps the
    // dragged position itself.
    EXPECT_EQ(d.scrolls[3], std::make_pair(int(SB_LINEDOWN), 765433));
    EXPECT_EQ(d.scrolls[4].first, int(SB_PAGEUP));

    d.slider->SetRange(0, 50);
    ASSERT_TRUE(harness::ScrollControl(d, kSlider, SB_LINEDOWN));
    EXPECT_EQ(d.sliderLog.front(), std::make_pair(int(SB_LINEDOWN), 1));
}

TEST_F(ControlsTest, AutoRadioGroupsMayStayAllUnchecked)
{
    ControlsDialog& d = *dialog;
    // Checked beforehand, so that the clicks in the radio group could be seen to disturb it.
    d.other->Check();
    ASSERT_TRUE(harness::ClickControl(d, kRadioA));
    ASSERT_TRUE(harness::ClickControl(d, kRadioB));
    EXPECT_EQ(d.radioA->GetCheck(), BF_UNCHECKED);
    EXPECT_EQ(d.radioB->GetCheck(), BF_CHECKED);
    EXPECT_EQ(d.other->GetCheck(), BF_CHECKED);  // another group
    d.radioB->Uncheck();
    for (RadioButton* r : {d.radioA, d.radioB, d.radioC})
        EXPECT_EQ(r->GetCheck(), BF_UNCHECKED);
    ASSERT_TRUE(harness::ClickControl(d, kRadioC));
    ASSERT_TRUE(harness::ClickControl(d, kRadioC));  // clicking a checked one keeps it
    EXPECT_EQ(d.radioC->GetCheck(), BF_CHECKED);
}

TEST_F(ControlsTest, MultiLineEditCountsLineBreaksAsTwoCharacters)
{
    Edit& e = *dialog->notes;
    e.SetText("one\r\ntwo\r\nthree");
    EXPECT_EQ(e.GetNumLines(), 3);
    EXPECT_EQ(e.GetLine(1), "two");
    EXPECT_EQ(e.GetLineLength(2), 5);
    // Positions count both characters of a line break: "one" takes 0 to 2, its break 3 and 4, so
    // "two" starts at 5. Its own break is 8 and 9, which puts "three" at 10 and the end at 15.
    EXPECT_EQ(e.GetLineIndex(1), 5);
    EXPECT_EQ(e.GetLineIndex(2), 10);
    EXPECT_EQ(e.GetLineFromPos(6), 1);
    EXPECT_EQ(e.GetTextLength(), 15);
    EXPECT_FALSE(e.IsModified());

    // The end is exclusive: 5 to 8 covers just "two", which Insert then replaces.
    e.SetSelection(5, 8);
    int start = 0, end = 0;
    e.GetSelection(start, end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(5, 8));
    e.Insert("TWO\r\nand a half");
    EXPECT_EQ(e.GetText(), "one\r\nTWO\r\nand a half\r\nthree");
    EXPECT_EQ(e.GetNumLines(), 4);
    EXPECT_TRUE(e.IsModified());
    e.ClearModify();
    EXPECT_FALSE(e.IsModified());

    // The text is 27 characters long by now, so a limit of 28 leaves room for one more: of "xyz"
    // only the x goes in.
    e.LimitText(e.GetTextLength() + 1);
    // With -1 for both ends the insertion point is after the last character, as the result below
    // shows.
    e.SetSelection(-1, -1);
    e.Insert("xyz");
    EXPECT_EQ(e.GetText(), "one\r\nTWO\r\nand a half\r\nthreex");
}

TEST_F(ControlsTest, TabsProgressStaticAndControlColours)
{
    ControlsDialog& d = *dialog;
    for (const char* s : {"Data", "Graph", "Report"})
        d.tabs->Add(s);
    d.tabs->SetSel(0);
    ASSERT_TRUE(harness::PickTab(d, kTabs, 2));
    // A single entry: selecting tab 0 from the program was not reported, only the user's pick was.
    EXPECT_EQ(d.log, Log{"tab:2"});
    EXPECT_EQ(d.tabs->GetLabel(2), "Report");

    d.progress->SetRange(0, 100);
    // Values outside the range are held at its nearer end: 150 becomes 100, and -5 becomes 0.
    d.progress->SetValue(150);
    EXPECT_EQ(d.progress->GetValue(), 100);
    d.progress->SetValue(-5);
    EXPECT_EQ(d.progress->GetValue(), 0);

    // The last argument limits the text to one character fewer than its value, so 6 keeps five.
    Static label(&d, 300, "", 0, 0, 50, 10, 0, 6);
    ASSERT_TRUE(label.Create());
    label.SetText("abcdefgh");
    EXPECT_EQ(label.GetText(), "abcde");

    // A header button shows its column's mark as its pressed state.
    Button header(&d, 301, "Item 1", 0, 20, 60, 20);
    ASSERT_TRUE(header.Create());
    header.SetState(true);
    EXPECT_TRUE(header.GetState());
    header.SetState(false);
    EXPECT_FALSE(header.GetState());

    // These are the colours the dialog's OnCtlColor handler gives for kNotes.
    EXPECT_EQ(harness::ControlTextColor(d, kNotes), Color(255, 0, 0));
    EXPECT_EQ(harness::ControlBackgroundColor(d, kNotes), Color(250, 250, 100));
}

}  // namespace

// Columns of the slider's ruler in which something is drawn: the rows near
// its bottom edge, below the thumb whether ticks show or not.
std::vector<int> RulerColumns(Slider& slider, const Rect& r)
{
    std::vector<int> columns;
    for (int x = 0; x < r.Width(); ++x)
        for (int y = r.Height() - 4; y < r.Height() - 2; ++y)
            if (harness::WindowPixel(slider, Point{x, y}).Red() < 235) {
                columns.push_back(x);
                // One dark pixel is enough for a column; going on to the second row would count
                // the same mark twice.
                break;
            }
    // The columns are in ascending order, so a caller may subtract neighbours to get the gaps.
    return columns;
}

TEST_F(ControlsTest, SliderTicksCloserThanThreePixelsAreLeftOut)
{
    ControlsDialog& d = *dialog;
    const Rect r = harness::ControlRect(d, kSlider);
    ASSERT_LT(r.Width(), 200);
    struct Case {
        int maximum, ruler;
        std::size_t ticks;  // drawn tick marks, 0 for none
    };
    // The ruler is asked for first; the range may change afterwards (as
    // when a series arrives), and the ticks follow it both ways.
    d.slider->SetRange(0, 628);
    // Set once and not repeated in the loop, so each later range has to lay out the ticks anew by
    // itself.
    d.slider->SetRuler(100);
    // Ticks stand at 0 and at each full ruler step: 628 / 100 gives 6 steps and so 7 ticks, 2000
    // gives 21. For 4000 it would take 41, too close together, and none is drawn. An empty range
    // keeps the one at 0. The second 628 shows that ticks left out come back.
    const Case cases[] = {
        {628, 100, 7}, {2000, 100, 21}, {4000, 100, 0}, {100000, 100, 0}, {628, 100, 7}, {0, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maximum);
        d.slider->SetRange(0, c.maximum);
        const std::vector<int> columns = RulerColumns(*d.slider, r);
        // The count holds only if each tick is one pixel wide, since RulerColumns returns columns
        // and not marks.
        EXPECT_EQ(columns.size(), c.ticks);
        for (std::size_t k = 1; k < columns.size(); ++k)
            EXPECT_GE(columns[k] - columns[k - 1], 3);
    }
}
