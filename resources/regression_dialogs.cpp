// Dialogs 50022 (multiple linear regression) and 50024 (logistic regression).

#include "resources/regression_dialogs.h"

#include "platform/messages.h"
#include "platform/resource_registry.h"

namespace resources {

// Builds the template in a local and moves it into the registry. The lookup comes first, so a
// direct call and the one from RegisterAll can both happen and the second finds 50022 present and
// leaves it alone.
void RegisterMultiRegressDialog()
{
    using namespace platform;
    if (resources_registry::FindDialog(50022))
        return;
    // Base style of a list with single selection; the predictors list adds kMultipleSel, because
    // one dependent variable is set against several predictors.
    constexpr std::uint32_t kList = kNotify | kVScroll | kBorder | kTabStop | kGroup;
    DialogTemplate d;
    d.id = 50022;
    d.caption = "Multiple Regression";
    d.rect = {0, 0, 493, 194};
    d.fontFace = "MS Sans Serif";
    // Rectangles are x, y, width, height in dialog units: the buttons at 438 with width 50 end at
    // 488, inside the width of 493. The OK button carries its own id 50376, not IDOK, so a handler
    // that waits for IDOK would not see it.
    d.controls = {
        {ControlKind::PushButton, 50376, "OK", {438, 12, 50, 14}, kTabStop | kDefault | kGroup},
        {ControlKind::PushButton, IDCANCEL, "Close", {438, 32, 50, 14}, kTabStop | kGroup},
        {ControlKind::ListBox, 50032, "", {3, 12, 97, 162}, kList},
        {ControlKind::ListBox, 50037, "", {109, 12, 97, 162}, kList | kMultipleSel},
        {ControlKind::Static, 50057, "Dependend Variable", {11, 3, 70, 8}, kAlignCenter | kGroup},
        {ControlKind::Static, 50063, "Predictors", {129, 3, 40, 8}, kAlignCenter | kGroup},
        {ControlKind::CheckBox, 50272, "Stepwise Backward", {214, 12, 102, 8}, kTabStop | kGroup},
        {ControlKind::CheckBox, 50099, "Stepwise Forward", {214, 24, 102, 8}, kTabStop | kGroup},
        {ControlKind::CheckBox, 50066, "Bootstrapping", {214, 37, 140, 13}, kTabStop | kGroup},
        {ControlKind::Edit, 50073, "", {214, 53, 56, 14}, kBorder | kTabStop | kAutoHScroll | kGroup},
        {ControlKind::Static, 50080, "Samples", {272, 56, 64, 13}, kGroup},
        {ControlKind::CheckBox, 50084, "Save Predicted Values", {214, 75, 100, 8}, kTabStop | kGroup},
        {ControlKind::CheckBox, 50091, "Save Residual Values", {214, 87, 100, 8}, kTabStop | kGroup},
    };
    resources_registry::RegisterDialog(std::move(d));
}

// Works like RegisterMultiRegressDialog, with its own check for 50024. Some control ids occur in
// both dialogs with the same role (50032, 50037), but others differ: Bootstrapping is 50066 there
// and 50077 here, and the sample count is 50073 there and 50085 here. A handler must therefore use
// the ids of its own dialog.
void RegisterLogRegressDialog()
{
    using namespace platform;
    if (resources_registry::FindDialog(50024))
        return;
    constexpr std::uint32_t kList = kNotify | kVScroll | kBorder | kTabStop | kGroup;
    DialogTemplate d;
    d.id = 50024;
    d.caption = "Logistic Regression";
    // Twice the height needed for one row of lists, plus a little: the lower lists start at 210
    // and are 162 high, so they end at 372 and leave 20 units below, as in the multiple regression
    // dialog (174 of 194).
    d.rect = {0, 0, 493, 392};
    d.fontFace = "MS Sans Serif";
    // The upper row holds the dependent variable and the predictors, the lower row the lists for
    // transformations and first order interactions. The transformation boxes fill the gap between
    // the lower lists, from x 105 to 152. Here the OK button does use IDOK.
    d.controls = {
        {ControlKind::ListBox, 50032, "", {3, 12, 97, 162}, kList},
        {ControlKind::ListBox, 50102, "", {4, 210, 97, 162}, kList | kMultipleSel},
        {ControlKind::CheckBox, 50113, "x^ 0.5", {105, 208, 47, 12}, kTabStop | kGroup},
        {ControlKind::CheckBox, 50120, "x^ 2", {105, 220, 47, 13}, kTabStop | kGroup},
        {ControlKind::CheckBox, 50127, "x^ 3", {105, 234, 47, 13}, kTabStop | kGroup},
        {ControlKind::CheckBox, 50134, "ln(x)", {105, 248, 47, 13}, kTabStop | kGroup},
        {ControlKind::CheckBox, 50139, "1/x", {105, 261, 47, 13}, kTabStop | kGroup},
        {ControlKind::CheckBox, 50372, "Save", {106, 315, 32, 8}, kTabStop | kGroup},
        {ControlKind::ListBox, 50037, "", {178, 12, 97, 162}, kList | kMultipleSel},
        {ControlKind::ListBox, 50152, "", {179, 210, 97, 162}, kList | kMultipleSel},
        {ControlKind::Edit, 50085, "", {292, 64, 56, 14}, kBorder | kTabStop | kAutoHScroll | kGroup},
        {ControlKind::CheckBox, 50371, "Test Predictors Separately", {293, 19, 100, 8}, kTabStop | kGroup},
        {ControlKind::CheckBox, 50072, "Stepwise Forward (vs. Full Model)", {293, 34, 126, 8}, kTabStop | kGroup},
        {ControlKind::CheckBox, 50077, "Bootstrapping", {293, 47, 131, 13}, kTabStop | kGroup},
        {ControlKind::PushButton, IDOK, "OK", {438, 12, 50, 14}, kTabStop | kDefault | kGroup},
        {ControlKind::PushButton, IDCANCEL, "Cancel", {438, 32, 50, 14}, kTabStop | kGroup},
        {ControlKind::Static, 50057, "Dependent Variable", {4, 3, 86, 8}, kAlignCenter | kGroup},
        {ControlKind::Static, 50111, "Transformations", {7, 200, 82, 8}, kAlignCenter | kGroup},
        {ControlKind::Static, 50063, "Predictors", {202, 3, 40, 8}, kAlignCenter | kGroup},
        {ControlKind::Static, 50148, "First Order Interaction", {182, 200, 82, 8}, kAlignCenter | kGroup},
        {ControlKind::Static, 50046, "No Missing Data assumed.", {292, 93, 90, 8}, kGroup},
        {ControlKind::Static, 50096, "Samples", {351, 67, 64, 13}, kGroup},
    };
    resources_registry::RegisterDialog(std::move(d));
}

}  // namespace resources
