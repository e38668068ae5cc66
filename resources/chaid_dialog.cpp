// Dialog 50015: criterion and predictors of a CHAID run and its five settings.

#include "resources/chaid_dialog.h"

#include "platform/messages.h"
#include "platform/resource_registry.h"

namespace resources {

// Builds the dialog's layout in a local template and moves it into the resource registry, unless
// the registry already finds a dialog under that id; then the earlier template stays. Nothing here
// opens the dialog or fills its fields: the code that does so reaches each one by its control id,
// so an id must not change without that code.
void RegisterChaidDialog()
{
    using namespace platform;
    if (resources_registry::FindDialog(50015))
        return;
    // The flag kMultipleSel is left out because only one list needs it: 50032 takes a single
    // criterion, while 50037 adds the flag so that several predictors can be picked.
    constexpr std::uint32_t kList = kNotify | kVScroll | kBorder | kTabStop | kGroup;
    // Sets frame, tab stop, scrolling and group, but no limit to digits; text 50095 explains what
    // a negative entry in 50170 does.
    constexpr std::uint32_t kNumber = kBorder | kTabStop | kAutoHScroll | kGroup;
    DialogTemplate d;
    d.id = 50015;
    d.caption = "Talmos CHAID";
    d.rect = {0, 0, 493, 194};
    d.fontFace = "MS Sans Serif";
    // Rectangles are x, y, width, height in the dialog's own units: OK starts at 438 and is 50
    // wide, so it ends at 488, inside the width of 493.
    d.controls = {
        {ControlKind::PushButton, IDOK, "OK", {438, 12, 50, 14}, kTabStop | kDefault | kGroup},
        {ControlKind::PushButton, IDCANCEL, "Abbruch", {438, 32, 50, 14}, kTabStop | kGroup},
        {ControlKind::PushButton, 50163, "Calculate", {438, 52, 50, 14}, kTabStop | kGroup},
        {ControlKind::PushButton, 50097, "letzte Einstellungen", {413, 179, 76, 13}, kTabStop | kGroup},
        {ControlKind::ListBox, 50032, "", {3, 12, 97, 162}, kList},
        {ControlKind::ListBox, 50037, "", {196, 12, 97, 162}, kList | kMultipleSel},
        {ControlKind::Static, 50057, "Kriterium", {4, 3, 92, 8}, kAlignCenter | kGroup},
        {ControlKind::Static, 50063, "Prädiktoren", {199, 3, 92, 8}, kAlignCenter | kGroup},
        {ControlKind::Static, 50179, "Mehrstufige und float Kriterien werden dichotomisiert bei % Stichprobenverteilung...",
         {104, 12, 92, 34}, kGroup},
        {ControlKind::Edit, 50170, "", {104, 48, 32, 13}, kNumber},
        {ControlKind::Static, 50095,
         "Für negative Werte werden nacheinander mehrere Berechnungen durchgeführt. Start bei dem eingegebenen Wert, "
         "der jeweils um sich selbst bis 100% erhöht wird.",
         {104, 62, 80, 70}, kGroup},
        {ControlKind::Static, 50374, "Float Kriterien werden zwischen Minimum und Maximum in Anzahl Gruppen unterteilt...",
         {298, 13, 92, 34}, kGroup},
        {ControlKind::Edit, 50044, "", {298, 48, 32, 13}, kNumber},
        {ControlKind::Static, 50162, "Kleinste Gruppengröße vor einem Split", {298, 71, 92, 17}, kGroup},
        {ControlKind::Edit, 50073, "", {298, 89, 32, 13}, kNumber},
        {ControlKind::Static, 50070, "Signifikanzniveau", {298, 109, 72, 8}, kGroup},
        {ControlKind::Edit, 50086, "", {298, 121, 32, 13}, kNumber},
        {ControlKind::Static, 50081, "Verborsity Level", {298, 142, 72, 8}, kGroup},
        {ControlKind::Edit, 50049, "", {298, 155, 32, 13}, kNumber},
    };
    resources_registry::RegisterDialog(std::move(d));
}

}  // namespace resources
