// Dialog 50017 driven by control ids: the axis fields, the joined x-axis
// labels of picked sheet columns, the mark variable, refused settings that
// keep the dialog open, and Cancel that changes nothing.

#include <functional>

#include "graphs/Datenbereich.h"
#include "platform/button.h"
#include "platform/dialog.h"
#include "platform/edit.h"
#include "sheet/sheet_window_fixture.h"

namespace {

// Builds the record that SetUp hands to each test. The y limits are not set here, and the dialog
// shows the minimum as "0.000000". With xFirst 0 and xLast 5, a typed last value of 0 is already
// too small, and germanNumbers 1 makes the decimal comma box start ticked.
GraphSettings GraphDefaults()
{
    GraphSettings s;
    s.xFirst = 0;
    s.xLast = 5;
    s.extension = 1;
    s.labelSeparator = ".";
    s.showXAxis = s.showYAxis = s.centerMultiSeries = 1;
    s.showFirstX = s.showLastX = s.showFirstY = s.showLastY = 1;
    s.germanNumbers = 1;
    return s;
}

// Empties the field before typing, so the text the dialog put there cannot mix with the new one. A
// failed ASSERT leaves only this helper, so the caller's script runs on.
void SetField(platform::Dialog& d, int id, const std::string& text)
{
    auto* edit = dynamic_cast<platform::Edit*>(d.ChildWithId(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->SetText("");
    ASSERT_TRUE(platform::harness::TypeText(d, id, text));
}

// Keeps the settings, labels and mark that the dialog works on. They outlive each Run, so a second
// Run in the same test starts from what the first one left.
class ViewOptionsTest : public SheetWindowTest {
protected:
    void SetUp() override
    {
        SheetWindowTest::SetUp();
        // The columns differ on purpose: the first has a missing cell in row 3 and ends after row
        // 4, the second has five rows. Fill counts columns from 1, while the lists and
        // BuildAxisLabels count from 0.
        Fill(1, {3, 1, kMissingValue, 2});
        Fill(2, {4.5, 2.25, 7, 8, 9.5});
        settings = GraphDefaults();
    }

    // Runs the dialog with the user's actions; returns its result.
    int Run(const std::function<void(platform::Dialog&)>& act)
    {
        // Has to stand before Execute, because the actions run while the dialog is open and
        // Execute returns only after it has closed.
        platform::harness::DialogScript script([&](platform::Dialog& d) { act(d); });
        Datenbereich dialog(host.get(), settings, sheet, labels, mark);
        return dialog.Execute();
    }

    GraphSettings settings;
    std::vector<std::string> labels;
    // -1 means that no mark variable is chosen.
    int mark = -1;
    platform::harness::ScriptedAsker asker;
};

}  // namespace

TEST_F(ViewOptionsTest, OkWritesTheFieldsBuildsTheLabelsAndLeavesNoMark)
{
    // Filled inside the script and checked after Run, since the controls can be read only while
    // the dialog is open.
    std::string shownYMin, shownBefore;
    bool xAxisTicked = false;
    const int result = Run([&](platform::Dialog& d) {
        shownYMin = platform::harness::ControlText(d, 50383);
        shownBefore = platform::harness::ControlText(d, 50044);
        xAxisTicked = dynamic_cast<platform::CheckBox*>(d.ChildWithId(50066))->GetCheck() == platform::BF_CHECKED;
        SetField(d, 50383, "2");
        SetField(d, 50031, "5");
        SetField(d, 50085, "2");
        ASSERT_TRUE(platform::harness::PickListItem(d, 50108, 0));
        ASSERT_TRUE(platform::harness::PickListItem(d, 50108, 1));
        ASSERT_TRUE(platform::harness::ClickControl(d, 50185));
        ASSERT_TRUE(platform::harness::ClickControl(d, 50066));
        ASSERT_TRUE(platform::harness::ClickControl(d, platform::IDOK));
    });
    EXPECT_EQ(result, platform::IDOK);
    EXPECT_EQ(shownYMin, "0.000000");
    EXPECT_EQ(shownBefore, "0");
    EXPECT_TRUE(xAxisTicked);
    EXPECT_EQ(settings.yAxisMin, 2);
    EXPECT_EQ(settings.yAxisMax, 5);
    // The data limits lie 0.001 inside the typed axis limits: 2 gives 2.001 and 5 gives 4.999.
    EXPECT_DOUBLE_EQ(settings.yDataMin, 2.001);
    EXPECT_DOUBLE_EQ(settings.yDataMax, 4.999);
    EXPECT_EQ(settings.extension, 2);
    EXPECT_EQ(settings.xLast, 5);
    EXPECT_EQ(settings.xStartsAtZero, 1);
    EXPECT_EQ(settings.showXAxis, 0);
    EXPECT_EQ(settings.showYAxis, 1);
    // Five rows: the longer column sets the count; a missing cell blanks its
    // row; the German format box starts ticked from the record.
    EXPECT_EQ(labels, (std::vector<std::string>{"3.4,5", "1.2,25", " ", "2.8", " "}));
    EXPECT_EQ(mark, -1);
    EXPECT_EQ(settings.markChosen, 0);
    EXPECT_TRUE(asker.Asked().empty());
}

TEST_F(ViewOptionsTest, LabelsWithLeadingZerosAndDecimalCommas)
{
    // Row 1 holds 3 and 4.5. The leading zero goes before a one-digit whole part (03, 04), and the
    // comma replaces only the decimal point inside a number, not the "." that joins the columns,
    // hence "03.04,5".
    const struct {
        bool leadingZero, comma;
        std::vector<std::string> labels;
    } cases[] = {
        {false, false, {"3.4.5", "1.2.25", " ", "2.8", " "}},
        {true, false, {"03.04.5", "01.02.25", " ", "02.08", " "}},
        {true, true, {"03.04,5", "01.02,25", " ", "02.08", " "}},
        {false, true, {"3.4,5", "1.2,25", " ", "2.8", " "}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Datenbereich::BuildAxisLabels(*sheet, {0, 1}, ".", c.leadingZero, c.comma), c.labels);
    // One column: no separator; labels longer than any fixed record stay whole.
    EXPECT_EQ(Datenbereich::BuildAxisLabels(*sheet, {1}, "-", false, false),
              (std::vector<std::string>{"4.5", "2.25", "7", "8", "9.5"}));
    // Row 3 of the second column is 7, so 300 picks give 300 digits with 299 separators between
    // them, 599 characters.
    std::vector<int> many(300, 1);
    const auto joined = Datenbereich::BuildAxisLabels(*sheet, many, "/", false, false);
    EXPECT_EQ(joined[2].size(), 300u + 299u);
}

TEST_F(ViewOptionsTest, TheChosenMarkVariableAndTheBoxesUsedForTheLabels)
{
    Run([&](platform::Dialog& d) {
        ASSERT_TRUE(platform::harness::PickListItem(d, 50108, 0));
        ASSERT_TRUE(platform::harness::PickListItem(d, 50108, 1));
        ASSERT_TRUE(platform::harness::ClickControl(d, 50098));
        SetField(d, 50170, "/");
        // The position in this list is the value that ends up in mark, so item 1 gives mark 1.
        ASSERT_TRUE(platform::harness::PickListItem(d, 50177, 1));
        ASSERT_TRUE(platform::harness::ClickControl(d, platform::IDOK));
    });
    EXPECT_EQ(mark, 1);
    EXPECT_EQ(settings.markChosen, 1);
    EXPECT_EQ(settings.labelSeparator, "/");
    EXPECT_EQ(labels.front(), "03/04,5");  // the German format box starts ticked
}

TEST_F(ViewOptionsTest, SettingsTheGraphCannotDrawAreRefusedAndTheDialogStaysOpen)
{
    // Each case lists the fields to type and the one label the message must name. A bad pair is
    // reported under its maximum, and equal limits such as 2 and 2 are refused too. 1e999 is
    // beyond the range of a double and is reported under its own field, the minimum.
    const struct {
        std::vector<std::pair<int, std::string>> fields;
        const char* label;
    } cases[] = {
        {{{50383, "3"}, {50031, "1"}}, "Y-Axis (max)"},
        {{{50383, "2"}, {50031, "2"}}, "Y-Axis (max)"},
        {{{50381, "0"}}, "X-Axis (max)"},
        {{{50380, "9"}, {50381, "4"}}, "X-Axis (max)"},
        {{{50044, "-1"}}, "X-Axis (before)"},
        {{{50049, "-3"}}, "X-Axis (after)"},
        {{{50085, "0"}}, "Extension"},
        {{{50085, "-2"}}, "Extension"},
        {{{50383, "1e999"}}, "Y-Axis (min)"},
        {{{50031, "nan"}}, "Y-Axis (max)"},
    };
    // Values that neither the defaults nor the picks below would produce, so anything written in
    // spite of Cancel shows up.
    labels = {"kept", "labels"};
    mark = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const GraphSettings before = settings;
        bool stayedOpen = false;
        // Used after Run only as an address to compare with the owner of the message box, because
        // the dialog itself is gone by then.
        const platform::Window* dialog = nullptr;
        // The asker collects messages over all cases, so each case checks for exactly one more
        // than before.
        const std::size_t asked = asker.Asked().size();
        const int result = Run([&](platform::Dialog& d) {
            dialog = &d;
            ASSERT_TRUE(platform::harness::PickListItem(d, 50108, 0));
            ASSERT_TRUE(platform::harness::PickListItem(d, 50177, 0));
            for (const auto& [id, text] : c.fields)
                SetField(d, id, text);
            platform::harness::ClickControl(d, platform::IDOK);
            // Read between OK and Cancel, as Cancel closes the dialog and would hide whether OK
            // had done so.
            stayedOpen = d.IsCreated();
            platform::harness::ClickControl(d, platform::IDCANCEL);
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(result, platform::IDCANCEL);
        ASSERT_EQ(asker.Asked().size(), asked + 1);
        EXPECT_EQ(asker.Asked().back().text, std::string("Invalid setting: ") + c.label + ". Sorry.");
        EXPECT_EQ(asker.Owners().back(), dialog) << "the box is not centred over the dialog";
        // Cancel keeps the record, the labels and the mark variable.
        EXPECT_EQ(settings.yAxisMax, before.yAxisMax);
        EXPECT_EQ(settings.xLast, before.xLast);
        EXPECT_EQ(settings.extension, before.extension);
        EXPECT_EQ(labels, (std::vector<std::string>{"kept", "labels"}));
        EXPECT_EQ(mark, 4);
    }
    // Both y limits 0 still mean the automatic range.
    Run([&](platform::Dialog& d) {
        // Two equal limits are refused when they are 2 and 2, but the pair 0 and 0 must pass.
        SetField(d, 50383, "0");
        SetField(d, 50031, "0");
        ASSERT_TRUE(platform::harness::ClickControl(d, platform::IDOK));
    });
    EXPECT_EQ(settings.yAxisMin, 0);
    EXPECT_EQ(settings.yAxisMax, 0);
    EXPECT_TRUE(labels.empty());  // OK with no column picked: no labels
    EXPECT_EQ(mark, -1);
}
