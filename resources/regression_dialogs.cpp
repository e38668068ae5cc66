// Dialog 50022: multiple linear regression.

#include "resources/regression_dialogs.h"

#include "platform/messages.h"
#include "platform/resource_registry.h"

namespace resources {

void RegisterMultiRegressDialog()
{
    using namespace platform;
    if (resources_registry::FindDialog(50022))
        return;
    constexpr std::uint32_t kList = kNotify | kVScroll | kBorder | kTabStop | kGroup;
    DialogTemplate d;
    d.id = 50022;
    d.caption = "Multiple Regression";
    d.rect = {0, 0, 493, 194};
    d.fontFace = "MS Sans Serif";
    d.controls = {
        {ControlKind::PushButton, 50376, "OK", {438, 12, 50, 14}, kTabStop | kDefault | kGroup},
        {ControlKind::PushButton, IDCANCEL, "Close", {438, 32, 50, 14}, kTabStop | kGroup},
        {ControlKind::ListBox, 50032, "", {3, 12, 97, 162}, kList},
        {ControlKind::ListBox, 50037, "", {109, 12, 97, 162}, kList | kMultipleSel},
        {ControlKind::Static, 50057, "Dependend Variable", {14, 3, 64, 8}, kAlignCenter | kGroup},
        {ControlKind::Static, 50063, "Predictors", {133, 3, 32, 8}, kAlignCenter | kGroup},
        {ControlKind::CheckBox, 50272, "Stepwise Backward", {214, 12, 102, 8}, kTabStop | kGroup},
        {ControlKind::CheckBox, 50099, "Stepwise Forward", {214, 24, 102, 8}, kTabStop | kGroup},
        {ControlKind::CheckBox, 50066, "Bootstrapping", {214, 37, 140, 13}, kTabStop | kGroup},
        {ControlKind::Edit, 50073, "", {214, 53, 56, 14}, kBorder | kTabStop | kAutoHScroll | kGroup},
        {ControlKind::Static, 50080, "Samples", {272, 56, 64, 13}, kGroup},
        {ControlKind::CheckBox, 50084, "Save Predicted Values", {214, 75, 85, 8}, kTabStop | kGroup},
        {ControlKind::CheckBox, 50091, "Save Residual Values", {214, 87, 83, 8}, kTabStop | kGroup},
    };
    resources_registry::RegisterDialog(std::move(d));
}

}  // namespace resources
