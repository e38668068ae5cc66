// The selection dialog's set-up by analysis code and its "Start" protocol:
// captions, enabled controls, the option buttons, the lists block and the
// marks it leaves.

#include "builtin_fixture.h"

namespace {

using platform::harness::IsControlEnabled;

// Each test starts from seven named columns of three values, enough to pick several columns out of
// order and to tell by name which ones reached the report.
class SelectionDialogTest : public BuiltinTest {
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        // Column 3, for example, is named v3 and holds 3, 2, 6. Writing 1.0 * c makes the element
        // a double, since a long in a braced list of doubles would be a narrowing conversion.
        for (long c = 1; c <= 7; ++c)
            Put(c, "v" + std::to_string(c), {1.0 * c, 2.0, 3.0 + c});
    }
};

// Opens the dialog once per code. Several codes share a caption, so the enabled controls are
// checked with it: only 11167 has options, only 11168 the categorize field, and only 11402 and
// 11427 the left list.
TEST_F(SelectionDialogTest, CaptionsAndControlsByCode)
{
    struct Case {
        int command;
        const char* caption;
        bool left, categorize, options;
    };
    const Case cases[] = {
        {11167, "Descriptive Statistics", false, false, true}, {11168, "Frequencies", false, true, false},
        {11271, "Correlation", false, false, false},           {11431, "Rank Correlation", false, false, false},
        {11402, "Correlation ... with ...", true, false, false}, {11427, "Correlation ... with ...", true, false, false},
        {11310, "Correlation", false, false, false},           {11312, "Correlation", false, false, false},
        {11344, "Correlation", false, false, false},           {11362, "Correlation", false, false, false},
    };
    for (const Case& c : cases) {
        // Names the code in a failure message, because a caption such as "Correlation" stands for
        // five of them.
        SCOPED_TRACE(c.command);
        Open(c.command);
        EXPECT_EQ(dialog->GetWindowText(), c.caption);
        EXPECT_EQ(IsControlEnabled(*dialog, Auswahl::kLeftList), c.left);
        EXPECT_EQ(IsControlEnabled(*dialog, Auswahl::kCategorizeEdit), c.categorize);
        EXPECT_EQ(IsControlEnabled(*dialog, Auswahl::kOptionIds[0]), c.options);
        EXPECT_EQ(IsControlEnabled(*dialog, Auswahl::kReset), c.options);
        EXPECT_TRUE(IsControlEnabled(*dialog, Auswahl::kRightList));
        EXPECT_TRUE(IsControlEnabled(*dialog, Auswahl::kMissingEdit));
        // Options the dialog never offers stay hidden, whatever a code enables.
        for (int option : {50353, 50150, 50127, 50134, 50139})
            EXPECT_FALSE(platform::harness::IsControlVisible(*dialog, option)) << option;
        // Visible and enabled are separate states: the first option button is shown for every code
        // here, though only 11167 enables it.
        EXPECT_TRUE(platform::harness::IsControlVisible(*dialog, Auswahl::kOptionIds[0]));
        dialog->CloseWindow();
    }
}

TEST_F(SelectionDialogTest, StartWritesTheBlockAndEachRunReplacesTheMarks)
{
    Open(11167);
    ASSERT_TRUE(platform::harness::ClickControl(*dialog, Auswahl::kStandard));
    // Maximum must be gone again after Reset and the second Standard, or the comparison of the
    // whole option array below fails.
    ASSERT_TRUE(platform::harness::ClickControl(*dialog, Auswahl::kOptionIds[kOptionMaximum]));
    ASSERT_TRUE(platform::harness::ClickControl(*dialog, Auswahl::kReset));
    ASSERT_TRUE(platform::harness::ClickControl(*dialog, Auswahl::kStandard));
    Pick(Auswahl::kRightList, {7, 3});
    Start();
    std::array<int, AnalysisSelection::kOptionCount> standard{};
    standard[kOptionMean] = standard[kOptionMedian] = standard[kOptionSd] = 1;
    EXPECT_EQ(selection.Options, standard);
    // Lists holds zero-based column indexes in ascending order, whatever the order of picking: 7
    // and 3 become 2 and 6, and -1 fills the places after them.
    EXPECT_EQ(selection.Lists[0], 2);
    EXPECT_EQ(selection.Lists[1], 6);
    EXPECT_EQ(selection.Lists[2], -1);
    EXPECT_EQ(selection.Lists[3], -1);
    EXPECT_TRUE(work.gMainListA.empty());  // only the two-list codes fill the lists
    Rows rows = TableRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][0], "v3");
    EXPECT_EQ(rows[2][0], "v7");
    EXPECT_EQ(store.CountMarkedColumns(), 0);

    // A second run with another pick writes a second table of that column only.
    const std::size_t before = report.Text().size();
    // The dialog is still open with 7 and 3 picked, so picking them again takes them out and
    // leaves 5 alone.
    Pick(Auswahl::kRightList, {7, 3, 5});
    Start();
    rows = TableRows(before);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], "v5");
}

}  // namespace
