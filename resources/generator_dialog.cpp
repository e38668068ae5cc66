// Dialog 50016 "Create Time Series": the model list, the description, the
// four general fields with the two buttons, a line, and two columns of 19
// parameter fields with a label each.

#include "platform/messages.h"
#include "platform/resource_registry.h"
#include "resources/register_all.h"

namespace resources {

namespace {

// Runs parallel to kFieldLabels: index k names the edit and the label of one parameter. Indexes 0
// to 18 fill the left column and 19 to 37 the right, so 50224 at index 19 heads the second column.
// Reordering one table alone would put labels beside the wrong fields.
constexpr int kFieldEdits[38] = {50380, 50381, 50383, 50031, 50036, 50044, 50049, 50060, 50068, 50073,
                                 50079, 50086, 50092, 50101, 50181, 50190, 50198, 50207, 50217, 50224,
                                 50229, 50233, 50245, 50249, 50252, 50256, 50259, 50262, 50266, 50268,
                                 50271, 50273, 50277, 50302, 50306, 50311, 50314, 50318};
// Too few values here would still compile and leave ids of 0 at the end, so keep exactly 38.
constexpr int kFieldLabels[38] = {50390, 50395, 50396, 50110, 50117, 50125, 50132, 50137, 50143, 50147,
                                  50154, 50157, 50162, 50168, 50374, 50195, 50204, 50214, 50222, 50237,
                                  50240, 50243, 50280, 50283, 50285, 50286, 50288, 50290, 50291, 50292,
                                  50294, 50296, 50299, 50304, 50309, 50312, 50317, 50321};

}  // namespace

// Registers dialog 50016 unless it exists. The fixed controls come first and the parameter fields
// are appended after them, with empty label texts to be set at run time.
void RegisterGeneratorDialog()
{
    using namespace platform;
    if (resources_registry::FindDialog(50016))
        return;
    DialogTemplate d;
    d.id = 50016;
    d.caption = "Create Time Series";
    d.rect = {0, 0, 659, 414};
    d.fontFace = "MS Sans Serif";
    d.fontPoints = 8;
    const std::uint32_t edit = kBorder | kTabStop | kAutoHScroll;
    // With kSort on the model list, the position of an entry need not be the order in which it was
    // added, so it should not be used as a model number.
    d.controls = {
        {ControlKind::ListBox, 50056, "", {10, 10, 200, 175}, kBorder | kVScroll | kTabStop | kSort | kNotify},
        {ControlKind::Static, 50179, "", {220, 10, 429, 50}},
        {ControlKind::Static, 50397, "number", {220, 72, 60, 8}},
        {ControlKind::Edit, 50384, "", {285, 70, 60, 12}, edit},
        {ControlKind::Static, 50399, "resolution", {220, 88, 60, 8}},
        {ControlKind::Edit, 50398, "", {285, 86, 60, 12}, edit},
        {ControlKind::Static, 50404, "save every", {220, 104, 60, 8}},
        {ControlKind::Edit, 50400, "", {285, 102, 60, 12}, edit},
        {ControlKind::Static, 50405, "datapoint", {350, 104, 40, 8}},
        {ControlKind::Static, 50411, "start saving at ", {220, 120, 60, 8}},
        {ControlKind::Edit, 50406, "", {285, 118, 60, 12}, edit},
        {ControlKind::PushButton, IDOK, "Create", {220, 165, 60, 14}, kTabStop | kDefault},
        {ControlKind::PushButton, IDCANCEL, "Close", {290, 165, 60, 14}, kTabStop},
        {ControlKind::Static, 50172, "", {10, 192, 639, 1}, kBorder},
    };
    // k % 19 gives the row and k < 19 the column. k = 18 lands at x = 10, y = 198 + 18 * 11 = 396,
    // and k = 19 goes back to the top at x = 330, y = 198. The lowest edit ends at 406, inside the
    // height of 414.
    for (int k = 0; k < 38; ++k) {
        const int row = k % 19;
        const int x = k < 19 ? 10 : 330;
        const int y = 198 + row * 11;
        d.controls.push_back({ControlKind::Static, kFieldLabels[k], "", {x, y + 1, 150, 8}});
        // The edit starts 5 units after its 150-unit label. At 10 high in a step of 11, one unit
        // separates neighbouring rows.
        d.controls.push_back({ControlKind::Edit, kFieldEdits[k], "", {x + 155, y, 70, 10}, edit});
    }
    resources_registry::RegisterDialog(std::move(d));
}

}  // namespace resources
