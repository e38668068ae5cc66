// Dialogs of the information and complexity analyses: 50006 "Time Lag
// Calculation", 50344 "Dynamic Complexity (Dranholt)", 50027 "Symbolic Dynamics".

#include "platform/messages.h"
#include "platform/resource_registry.h"
#include "resources/register_all.h"

namespace resources {

namespace {

using namespace platform;

constexpr std::uint32_t kPickerStyle = kMultipleSel | kNotify | kVScroll | kBorder | kTabStop;
constexpr std::uint32_t kEditStyle = kBorder | kTabStop | kAutoHScroll;

void RegisterTimeLagDialog()
{
    if (resources_registry::FindDialog(50006))
        return;
    DialogTemplate d;
    d.id = 50006;
    d.caption = "Time Lag Calculation";
    d.rect = {0, 0, 290, 170};
    d.controls = {
        {ControlKind::Static, 50062, "Variable Selection", {7, 5, 110, 8}},
        {ControlKind::ListBox, 50056, "", {7, 15, 110, 148}, kPickerStyle},
        {ControlKind::NoteTab, 50373, "", {125, 5, 160, 16}},
        {ControlKind::Static, 50137, "Maximum Time Delay", {130, 30, 90, 8}},
        {ControlKind::Edit, 50044, "", {225, 28, 55, 12}, kEditStyle},
        {ControlKind::Static, 50154, "Number of Boxes for the Partition ", {130, 48, 90, 16}},
        {ControlKind::Edit, 50036, "", {225, 46, 55, 12}, kEditStyle},
        {ControlKind::CheckBox, 50048, "Fixed Boxes", {130, 68, 120, 10}, kTabStop},
        {ControlKind::Static, 50070, "Settings", {130, 48, 90, 8}},
        {ControlKind::Static, 50080, "Embedding Dimension", {130, 48, 90, 8}},
        {ControlKind::Edit, 50073, "", {225, 46, 55, 12}, kEditStyle},
        {ControlKind::Static, 50096, "log(l)", {130, 66, 90, 8}},
        {ControlKind::Edit, 50085, "", {225, 64, 55, 12}, kEditStyle},
        {ControlKind::PushButton, 50378, "Calculate", {150, 148, 60, 14}, kTabStop | kDefault},
        {ControlKind::PushButton, IDCANCEL, "Close", {220, 148, 60, 14}, kTabStop},
    };
    resources_registry::RegisterDialog(std::move(d));
}

void RegisterDynamicComplexityDialog()
{
    if (resources_registry::FindDialog(50344))
        return;
    DialogTemplate d;
    d.id = 50344;
    d.caption = "Dynamic Complexity (Dranholt)";
    d.rect = {0, 0, 330, 175};
    d.controls = {
        {ControlKind::Static, 50062, "Variable Selection", {7, 5, 110, 8}},
        {ControlKind::ListBox, 50056, "", {7, 15, 110, 153}, kPickerStyle},
        {ControlKind::Static, 50075, "Settings", {125, 5, 90, 8}},
        {ControlKind::Static, 50143, "Window Width", {125, 19, 70, 8}},
        {ControlKind::Edit, 50049, "", {200, 17, 50, 12}, kEditStyle},
        {ControlKind::CheckBox, 50239, "Calculate Data Range from Time-Series", {125, 34, 200, 10}, kTabStop},
        {ControlKind::Static, 50137, "Min", {125, 49, 30, 8}},
        {ControlKind::Edit, 50044, "", {160, 47, 50, 12}, kEditStyle},
        {ControlKind::Static, 50192, "Max", {220, 49, 30, 8}},
        {ControlKind::Edit, 50107, "", {255, 47, 50, 12}, kEditStyle},
        {ControlKind::CheckBox, 50385, "Calculate D (Distribution)", {125, 66, 200, 10}, kTabStop},
        {ControlKind::CheckBox, 50392, "Calculate F (Fluctuation)", {125, 78, 200, 10}, kTabStop},
        {ControlKind::CheckBox, 50414, "Use new F-statistics based on Dranholt + Velmar (2010)", {135, 90, 190, 10},
         kTabStop},
        {ControlKind::CheckBox, 50401, "Calculate F * D", {125, 102, 200, 10}, kTabStop},
        {ControlKind::CheckBox, 50402, "Save after z-Transformation", {125, 114, 200, 10}, kTabStop},
        {ControlKind::CheckBox, 50410, "Additional Overall Statistics", {125, 126, 200, 10}, kTabStop},
        {ControlKind::PushButton, 50378, "Calculate", {190, 153, 60, 14}, kTabStop | kDefault},
        {ControlKind::PushButton, IDCANCEL, "Close", {260, 153, 60, 14}, kTabStop},
    };
    resources_registry::RegisterDialog(std::move(d));
}

void RegisterSymbolicDynamicsDialog()
{
    if (resources_registry::FindDialog(50027))
        return;
    DialogTemplate d;
    d.id = 50027;
    d.caption = "Symbolic Dynamics";
    d.rect = {0, 0, 400, 230};
    d.controls = {
        {ControlKind::Static, 50062, "Variable Selection", {7, 5, 110, 8}},
        {ControlKind::ListBox, 50056, "", {7, 15, 110, 208}, kPickerStyle},
        {ControlKind::Static, 50075, "Settings", {125, 5, 90, 8}},
        {ControlKind::Static, 50173, "Number of Categories", {125, 19, 110, 8}},
        {ControlKind::Edit, 50156, "", {240, 17, 45, 12}, kEditStyle},
        {ControlKind::Static, 50195, "Significant Digits", {125, 33, 110, 8}},
        {ControlKind::Edit, 50186, "", {240, 31, 45, 12}, kEditStyle},
        {ControlKind::Static, 50182, "Word Width", {125, 47, 110, 8}},
        {ControlKind::Edit, 50176, "", {240, 45, 45, 12}, kEditStyle},
        {ControlKind::Static, 50137, "Time Spacing Delay", {125, 61, 110, 8}},
        {ControlKind::Edit, 50044, "", {240, 59, 45, 12}, kEditStyle},
        {ControlKind::Static, 50192, "Vector Spacing (Number of Selected Time-Series)", {125, 75, 110, 16}},
        {ControlKind::Edit, 50107, "", {240, 75, 45, 12}, kEditStyle},
        {ControlKind::Static, 50143, "Transformator", {125, 96, 110, 8}},
        {ControlKind::RadioButton, 50103, "No Transformation (Shannon, Symbolic Dynamics)", {125, 107, 200, 10},
         kTabStop | kGroup},
        {ControlKind::RadioButton, 50093, "Ranking (Permutation Entropy)", {125, 118, 200, 10}, kTabStop},
        {ControlKind::RadioButton, 50123, "Step Transformation Point to Point (GEntropy)", {125, 129, 200, 10},
         kTabStop},
        {ControlKind::RadioButton, 50202, "Step Transformation Relativ to First (GEntropy)", {125, 140, 200, 10},
         kTabStop},
        {ControlKind::RadioButton, 50199, "AM Transformation (GEntropy)", {125, 151, 200, 10}, kTabStop},
        {ControlKind::CheckBox, 50239, "Save Transformation / Bootstrap Results", {125, 165, 200, 10}, kTabStop},
        {ControlKind::PushButton, 50083, "Shannon", {125, 182, 60, 14}, kTabStop | kDefault},
        {ControlKind::Static, 50039, "Samples", {295, 5, 60, 8}},
        {ControlKind::Edit, 50049, "", {340, 3, 50, 12}, kEditStyle},
        {ControlKind::PushButton, 50378, "Calculate Bootstraps", {295, 20, 95, 14}, kTabStop},
        {ControlKind::PushButton, 50382, "Calculate Random Surro", {295, 38, 95, 14}, kTabStop},
        {ControlKind::Edit, 50068, "", {340, 56, 50, 12}, kEditStyle | kHidden},
        {ControlKind::Static, 50153, "Pointwise", {295, 80, 60, 8}},
        {ControlKind::Static, 50131, "Window Width", {295, 94, 60, 8}},
        {ControlKind::Edit, 50031, "", {360, 92, 30, 12}, kEditStyle},
        {ControlKind::Static, 50148, "Delta Steps", {295, 108, 60, 8}},
        {ControlKind::Edit, 50078, "", {360, 106, 30, 12}, kEditStyle},
        {ControlKind::PushButton, 50112, "Calculate Pointwise", {295, 124, 95, 14}, kTabStop},
        {ControlKind::PushButton, IDCANCEL, "Close", {330, 209, 60, 14}, kTabStop},
    };
    resources_registry::RegisterDialog(std::move(d));
}

}  // namespace

void RegisterComplexityDialogs()
{
    RegisterTimeLagDialog();
    RegisterDynamicComplexityDialog();
    RegisterSymbolicDynamicsDialog();
}

}  // namespace resources
