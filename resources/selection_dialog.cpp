// Dialog 50011: the selection dialog of the built-in statistics.

#include "platform/messages.h"
#include "platform/resource_registry.h"
#include "resources/register_all.h"

namespace resources {

// Registers 50011 unless it exists. The lists and input fields are written out, while the check
// boxes for the statistics come from a table, so adding a statistic is mainly a matter of one more
// row.
void RegisterSelectionDialog()
{
    using namespace platform;
    if (resources_registry::FindDialog(50011))
        return;
    DialogTemplate d;
    d.id = 50011;
    d.caption = "Statistics";
    d.rect = {0, 0, 557, 255};
    d.fontFace = "MS Sans Serif";
    const std::uint32_t list = kMultipleSel | kNotify | kVScroll | kBorder | kTabStop;
    d.controls = {
        {ControlKind::ListBox, 50177, "", {4, 7, 112, 242}, list},
        {ControlKind::ListBox, 50032, "", {136, 6, 112, 242}, list},
        {ControlKind::CheckBox, 50048, "Missing", {255, 5, 48, 11}, kTabStop},
        {ControlKind::Edit, 50044, "", {254, 17, 48, 13}, kBorder | kTabStop | kAutoHScroll},
        {ControlKind::CheckBox, 50054, "Categorize", {255, 35, 98, 8}, kTabStop},
        {ControlKind::Edit, 50036, "", {254, 46, 48, 13}, kBorder | kTabStop | kAutoHScroll},
    };
    // One check box: its control id, its caption and whether the user can see it.
    struct Option {
        int id;
        const char* text;
        bool shown;
    };
    // The position in the table sets the row on screen; the ids are not in order. The size must
    // match the loop bound below.
    static const Option options[16] = {
        {50059, "Arithmetic Mean", true},
        {50066, "Median", true},
        {50077, "Quartile", true},
        {50072, "Modus", true},
        {50084, "Standard Deviation", true},
        {50090, "Varianz", true},
        {50353, "n-1 Stichprobenkorrektur", false},
        {50098, "Exclusive Range", true},
        {50106, "Mean Quartil Difference", true},
        {50145, "CI 95 from Value Distribution", true},
        {50150, "Mean Deviation from Median", false},
        {50127, "Harmonischer Mittelwert", false},
        {50134, "Geometrischer Mittelwert", false},
        {50139, "Kontraharmonischer Mittelwert", false},
        {50113, "Minimum", true},
        {50120, "Maximum", true},
    };
    // Rows are 9 units apart, so i = 15 lies at 6 + 135 = 141 and ends at 149, just above the
    // buttons at 151. Hidden options keep their slot: index 6 would stand at 60, which leaves a
    // gap between "Varianz" at 51 and "Exclusive Range" at 69.
    for (int i = 0; i < 16; ++i)
        d.controls.push_back({ControlKind::CheckBox, options[i].id, options[i].text, {355, 6 + 9 * i, 140, 8},
                              kTabStop | (options[i].shown ? 0u : kHidden)});
    d.controls.push_back({ControlKind::PushButton, 50155, "Standard", {355, 151, 44, 13}, kTabStop});
    d.controls.push_back({ControlKind::PushButton, 50158, "Reset", {355, 165, 44, 13}, kTabStop});
    // Start has its own id 50133, so this dialog has no IDOK button.
    d.controls.push_back({ControlKind::PushButton, 50133, "Start", {505, 2, 50, 14}, kTabStop | kDefault});
    d.controls.push_back({ControlKind::PushButton, IDCANCEL, "Cancel", {505, 22, 49, 14}, kTabStop});
    resources_registry::RegisterDialog(std::move(d));
}

}  // namespace resources
