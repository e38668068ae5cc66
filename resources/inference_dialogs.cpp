// Dialogs 50021 (test dialog), 50026 (ROC) and 50019 (computed variables).

#include "resources/inference_dialogs.h"

#include "platform/messages.h"
#include "platform/resource_registry.h"

namespace resources {

namespace {

using namespace platform;

// Builds the templates of three dialogs control by control and hands each to the resource registry
// under its numeric id. Each registration looks its id up first and leaves if it is found, so the
// calls may be repeated and need no fixed order. Control ids count only within their dialog: 50084
// is a "Missing" box in one and a hidden option in another. Rectangles are given as x, y, width
// and height.
constexpr std::uint32_t kList = kNotify | kVScroll | kBorder | kTabStop | kGroup;
// kGroup makes each list and edit start a group of its own, which also closes a radio group
// standing before it.
constexpr std::uint32_t kField = kBorder | kTabStop | kAutoHScroll | kGroup;

// Three radios "<", ">", "=" of one automatic group, then the edit of their value.
void ConditionRow(DialogTemplate& d, int less, int greater, int equal, int edit, int x, int y)
{
    // Only the first radio carries kGroup, so the three exclude one another, and the kGroup inside
    // kField ends their group at the edit. With x = 8 the radios start at 8, 30 and 52 and the
    // edit spans 78 to 140.
    d.controls.push_back({ControlKind::RadioButton, less, "<", {x, y, 20, 10}, kTabStop | kGroup});
    d.controls.push_back({ControlKind::RadioButton, greater, ">", {x + 22, y, 20, 10}, kTabStop});
    d.controls.push_back({ControlKind::RadioButton, equal, "=", {x + 44, y, 24, 10}, kTabStop});
    // The edit is 12 high and the radios 10, so starting one unit higher keeps their centres
    // level.
    d.controls.push_back({ControlKind::Edit, edit, "", {x + 70, y - 1, 62, 12}, kField});
}

}  // namespace

void RegisterTestDialog()
{
    if (resources_registry::FindDialog(50021))
        return;
    DialogTemplate d;
    d.id = 50021;
    d.caption = "Testing";
    d.rect = {0, 0, 313, 311};
    d.fontFace = "MS Sans Serif";
    // This assignment replaces the whole vector, so it has to stay ahead of the ConditionRow calls
    // and push_backs, which append to it.
    d.controls = {
        {ControlKind::RadioButton, 50187, "Use 2 Variables", {8, 6, 120, 10}, kTabStop | kGroup},
        {ControlKind::RadioButton, 50191, "Use a Grouping Variable", {8, 18, 120, 10}, kTabStop},
        {ControlKind::Static, 50162, "Group 1", {8, 34, 60, 8}, kGroup},
    };
    // The ids go in as less, greater, equal, which is not ascending here: "=" is 50202 and ">" is
    // 50208. Sorting the arguments would swap the two meanings.
    ConditionRow(d, 50199, 50208, 50202, 50044, 8, 45);
    d.controls.push_back({ControlKind::Static, 50218, "Group 2", {160, 34, 60, 8}, kGroup});
    ConditionRow(d, 50220, 50230, 50225, 50213, 160, 45);
    // A bordered static one unit wide draws a vertical rule. At x = 154 it stands between the left
    // column, which ends at 148, and the right one, which starts at 160.
    d.controls.push_back({ControlKind::Static, 50234, "", {154, 32, 1, 28}, kBorder | kGroup});
    d.controls.push_back({ControlKind::Static, 50057, "Variable 1", {8, 66, 140, 8}, kAlignCenter | kGroup});
    d.controls.push_back({ControlKind::ListBox, 50032, "", {8, 76, 140, 118}, kList});
    d.controls.push_back({ControlKind::Static, 50063, "Variable 2", {160, 66, 140, 8}, kAlignCenter | kGroup});
    d.controls.push_back({ControlKind::ListBox, 50037, "", {160, 76, 140, 118}, kList});
    d.controls.push_back({ControlKind::Static, 50050, "", {154, 66, 1, 150}, kBorder | kGroup});
    d.controls.push_back({ControlKind::CheckBox, 50077, "Missing", {8, 200, 44, 10}, kTabStop | kGroup});
    d.controls.push_back({ControlKind::Edit, 50067, "", {56, 199, 62, 12}, kField});
    d.controls.push_back({ControlKind::CheckBox, 50084, "Missing", {160, 200, 44, 10}, kTabStop | kGroup});
    d.controls.push_back({ControlKind::Edit, 50073, "", {208, 199, 62, 12}, kField});
    d.controls.push_back({ControlKind::Static, 50124, "Percent based on ...", {8, 222, 140, 8}, kGroup});
    ConditionRow(d, 50093, 50103, 50109, 50115, 8, 234);
    d.controls.push_back({ControlKind::Static, 50153, "Percent based on...", {160, 222, 140, 8}, kGroup});
    ConditionRow(d, 50129, 50136, 50141, 50146, 160, 234);
    // Enter goes to Calculate through kDefault; this dialog has no IDOK button.
    d.controls.push_back({ControlKind::PushButton, 50412, "Calculate", {8, 290, 64, 14}, kTabStop | kDefault | kGroup});
    d.controls.push_back({ControlKind::PushButton, IDCANCEL, "Close", {241, 290, 64, 14}, kTabStop | kGroup});
    resources_registry::RegisterDialog(std::move(d));
}

void RegisterRocDialog()
{
    if (resources_registry::FindDialog(50026))
        return;
    DialogTemplate d;
    d.id = 50026;
    d.caption = "ROC";
    d.rect = {0, 0, 493, 194};
    d.fontFace = "MS Sans Serif";
    // The three list columns are 120 wide and repeat every 126 units, at x 6, 132 and 258, which
    // leaves the space from 378 on for the buttons.
    d.controls = {
        {ControlKind::Static, 50057, "Event", {6, 6, 120, 8}, kAlignCenter | kGroup},
        {ControlKind::ListBox, 50032, "", {6, 16, 120, 170}, kList},
        {ControlKind::Static, 50063, "1st Predictor", {132, 6, 120, 8}, kAlignCenter | kGroup},
        {ControlKind::ListBox, 50037, "", {132, 16, 120, 170}, kList},
        {ControlKind::Static, 50118, "2nd Predictor", {258, 6, 120, 8}, kAlignCenter | kGroup},
        {ControlKind::ListBox, 50108, "", {258, 16, 120, 170}, kList},
        {ControlKind::PushButton, IDOK, "OK", {436, 6, 50, 14}, kTabStop | kDefault | kGroup},
        {ControlKind::PushButton, IDCANCEL, "Cancel", {436, 24, 50, 14}, kTabStop | kGroup},
        // Options of a regression layout the dialog shares; never shown or read.
        {ControlKind::CheckBox, 50099, "Stepwise (vs Full Model)", {386, 60, 100, 10}, kHidden | kGroup},
        {ControlKind::CheckBox, 50066, "Bootstrapping", {386, 72, 100, 10}, kHidden | kGroup},
        {ControlKind::CheckBox, 50084, "Saver Predicted Values", {386, 84, 100, 10}, kHidden | kGroup},
        {ControlKind::CheckBox, 50091, "Save Residual Values", {386, 96, 100, 10}, kHidden | kGroup},
        {ControlKind::Edit, 50073, "", {386, 110, 40, 12}, kHidden | kField},
        {ControlKind::Static, 50080, "Samples", {430, 112, 50, 8}, kHidden | kGroup},
    };
    resources_registry::RegisterDialog(std::move(d));
}

void RegisterComputeDialog()
{
    if (resources_registry::FindDialog(50019))
        return;
    DialogTemplate d;
    d.id = 50019;
    d.caption = "Compute";
    d.rect = {0, 0, 422, 287};
    d.fontFace = "MS Sans Serif";
    // Only the list here adds kMultipleSel, so several entries can be marked at once. The large
    // edit needs kWantReturn: without it Enter would press the default OK button instead of
    // starting a new line.
    d.controls = {
        {ControlKind::ListBox, 50032, "", {6, 6, 130, 274}, kList | kMultipleSel},
        {ControlKind::PushButton, 50053, ">>", {142, 60, 24, 14}, kTabStop | kGroup},
        {ControlKind::Edit, 50060, "", {172, 6, 110, 12}, kField},
        {ControlKind::Static, 50070, "=", {286, 8, 10, 8}, kGroup},
        {ControlKind::Edit, 50036, "", {172, 24, 244, 230},
         kBorder | kTabStop | kMultiLine | kAutoHScroll | kAutoVScroll | kWantReturn | kVScroll | kHScroll | kGroup},
        {ControlKind::PushButton, IDOK, "OK", {300, 262, 54, 14}, kTabStop | kDefault | kGroup},
        {ControlKind::PushButton, IDCANCEL, "Cancel", {362, 262, 54, 14}, kTabStop | kGroup},
    };
    resources_registry::RegisterDialog(std::move(d));
}

}  // namespace resources
