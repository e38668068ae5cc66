// The test dialog's caption and control states in each of its eleven modes,
// opened by the main window's commands, and the two input forms.

#include "tests/stats/dialog_fixture.h"

namespace {

using T = Testverfahren;

// One row of kModes: a command id and what the dialog must show right after it. Rows are filled by
// position, so a new member needs its value at the same place in every row; two swapped bools
// would still compile.
struct ModeStates {
    int command;
    const char* caption;
    bool twoChecked, twoEnabled, groupChecked, groupEnabled;
    bool group1Conditions, group2Conditions;
    const char* caption1;
    const char* caption2;
    // Some flags stand for several controls: equalsChecked for the "=" radio of both groups,
    // missing2Enabled for kMissing2 and its code field, percent1Enabled for the first percent
    // label and "=" radio.
    bool equalsChecked, missing2Enabled, percent1Enabled, percent2Enabled;
};

// "=" starts checked in the four modes that enable the grouping form (11288, 11291, 11290, 11426)
// and in the one-column 11293, whose two-variables radio is checked but disabled.
const ModeStates kModes[] = {
    {11288, "T-Test", true, true, false, true, false, false, "Variable 1", "Variable 2", true, true, false, false},
    {11291, "F-Test", true, true, false, true, false, false, "Variable 1", "Variable 2", true, true, false, false},
    {11293, "Test for normality (Kolmogorov-Smirnov test)", true, false, false, false, false, false, "Variable", "---",
     true, false, false, false},
    {11290, "Fisher's exact Test", true, true, false, true, false, false, "Variable 1", "Variable 2", true, true, true,
     true},
    {11351, "KS-Test Frequency-Distribution", true, true, false, false, false, false, "Revlative Frequencies 1",
     "Revlative Frequencies 2", false, true, false, false},
    {11352, "Chi-Square-Test", true, true, false, false, false, false, "Expected", "Observed", false, true, false,
     false},
    {11353, "One Factor ANOVA", false, false, true, false, false, false, "Grouping Variable", "Dependend Variable",
     false, true, false, false},
    {11357, "Four-Fields", true, true, false, false, false, false, "Variable 1", "Variable 2", false, true, true, true},
    {11423, "Paired Samples T-Test", true, true, false, false, false, false, "Variable 1", "Variable 2", false, true,
     false, false},
    {11426, "U-Test - Wilcoxon-Test", true, true, false, true, false, false, "Variable 1", "Variable 2", true, true,
     false, false},
    {11474, "Select Cases", false, false, false, false, true, false, "Selection based on", "", false, false, false,
     false},
};

TEST_F(StatsDialogTest, EachCommandOpensItsModeWithItsControlStates)
{
    for (const ModeStates& m : kModes) {
        // The expectations below are shared by all rows, so the caption in the trace tells which
        // mode failed. EXPECT rather than ASSERT lets the remaining rows run.
        SCOPED_TRACE(m.caption);
        Open(m.command);
        EXPECT_EQ(dialog->GetWindowText(), m.caption);
        EXPECT_EQ(Checked(T::kTwoVariables), m.twoChecked);
        EXPECT_EQ(Enabled(T::kTwoVariables), m.twoEnabled);
        EXPECT_EQ(Checked(T::kGroupingVariable), m.groupChecked);
        EXPECT_EQ(Enabled(T::kGroupingVariable), m.groupEnabled);
        for (int id : {T::kGroup1Less, T::kGroup1Greater, T::kGroup1Equal, T::kGroup1Value})
            EXPECT_EQ(Enabled(id), m.group1Conditions) << id;
        for (int id : {T::kGroup2Less, T::kGroup2Greater, T::kGroup2Equal, T::kGroup2Value})
            EXPECT_EQ(Enabled(id), m.group2Conditions) << id;
        EXPECT_EQ(Text(T::kList1Caption), m.caption1);
        EXPECT_EQ(Text(T::kList2Caption), m.caption2);
        EXPECT_EQ(Checked(T::kGroup1Equal), m.equalsChecked);
        EXPECT_EQ(Checked(T::kGroup2Equal), m.equalsChecked);
        EXPECT_EQ(Enabled(T::kMissing2), m.missing2Enabled);
        EXPECT_EQ(Enabled(T::kMissing2Code), m.missing2Enabled);
        // Only the label and "=" are compared with the flag: in 11357 it is true while the less
        // and greater radios stay disabled.
        EXPECT_EQ(Enabled(T::kPercent1Label), m.percent1Enabled);
        EXPECT_EQ(Enabled(T::kPercent1Equal), m.percent1Enabled);
        EXPECT_EQ(Enabled(T::kPercent2Value), m.percent2Enabled);
        // The dialog checks no percent radio in any mode.
        for (int id : {T::kPercent1Less, T::kPercent1Greater, T::kPercent1Equal, T::kPercent2Less,
                       T::kPercent2Greater, T::kPercent2Equal})
            EXPECT_FALSE(Checked(id)) << id;
    }
}

// Covers states that have no column in kModes, or that hold for one mode only.
TEST_F(StatsDialogTest, SpecialStatesOfSomeModes)
{
    Open(11293);  // one column only
    EXPECT_FALSE(Enabled(T::kList2));
    EXPECT_FALSE(Enabled(T::kList2Caption));

    Open(11357);  // the percent groups are the split values
    for (int label : {T::kPercent1Label, T::kPercent2Label})
        EXPECT_EQ(Text(label), "Split with ...");
    // In this mode the "=" radios carry the text "<=", so the control id does not tell which
    // comparison the user sees.
    for (int id : {T::kPercent1Equal, T::kPercent2Equal}) {
        EXPECT_TRUE(Enabled(id));
        EXPECT_EQ(Text(id), "<=");
    }
    // With these disabled, "<=" is the only comparison left to choose.
    for (int id : {T::kPercent1Less, T::kPercent1Greater, T::kPercent2Less, T::kPercent2Greater})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(Text(T::kPercent1Value), "0.5");
    EXPECT_EQ(Text(T::kPercent2Value), "0.5");

    Open(11474);
    for (int id : {T::kMissing1, T::kMissing1Code, T::kMissing2, T::kMissing2Code})
        EXPECT_FALSE(Enabled(id)) << id;
    // No condition is preselected here, although the row for 11474 expects group 1's conditions
    // enabled.
    EXPECT_FALSE(Checked(T::kGroup1Less) || Checked(T::kGroup1Greater) || Checked(T::kGroup1Equal));
}

// The clicks build on one another: each block checks the state left by the one before, so their
// order matters.
TEST_F(StatsDialogTest, InputFormsSwitchConditionsCaptionsAndPercentGroups)
{
    Open(11290);
    Click(T::kGroupingVariable);
    EXPECT_TRUE(Checked(T::kGroupingVariable));
    EXPECT_FALSE(Checked(T::kTwoVariables));
    // A sample from both groups; the row for 11290 expects all of these disabled on opening.
    for (int id : {T::kGroup1Less, T::kGroup1Value, T::kGroup2Greater, T::kGroup2Value})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_EQ(Text(T::kList1Caption), "Grouping Variable");
    EXPECT_EQ(Text(T::kList2Caption), "Test Variable");
    // List 1 now holds the grouping variable and loses its percent group, while the second one
    // stays enabled for the test variable.
    EXPECT_FALSE(Enabled(T::kPercent1Label));
    EXPECT_FALSE(Enabled(T::kPercent1Value));
    EXPECT_TRUE(Enabled(T::kPercent2Value));
    // Radio groups are separate: a group-1 condition leaves group 2's "=".
    Click(T::kGroup1Less);
    EXPECT_TRUE(Checked(T::kGroup1Less));
    EXPECT_FALSE(Checked(T::kGroup1Equal));
    EXPECT_TRUE(Checked(T::kGroup2Equal));
    // The condition radios are separate from the input form's radios too.
    EXPECT_TRUE(Checked(T::kGroupingVariable));

    Click(T::kTwoVariables);
    EXPECT_FALSE(Enabled(T::kGroup1Less));
    EXPECT_EQ(Text(T::kList1Caption), "Variable 1");
    EXPECT_EQ(Text(T::kList2Caption), "Variable 2");
    // The Fisher test goes back to "=" in both groups and both percent groups.
    EXPECT_TRUE(Checked(T::kGroup1Equal));
    // Less was checked before the switch, so this shows that the selection really moved back.
    EXPECT_FALSE(Checked(T::kGroup1Less));
    EXPECT_TRUE(Enabled(T::kPercent1Value));
    // This group was enabled under the grouping form as well; switching back must not turn it off.
    EXPECT_TRUE(Enabled(T::kPercent2Value));
}

}  // namespace
