// Dialogs of the information and complexity analyses: 50006 "Time Lag
// Calculation", 50344 "Dynamic Complexity (Dranholt)", 50027 "Symbolic
// Dynamics", 50028 "Grammar Complexity", 50023 "Recurrence Plots" and 50010
// "SPA Muster-Analyse".

#include "platform/messages.h"
#include "platform/resource_registry.h"
#include "resources/register_all.h"

namespace resources {

namespace {

using namespace platform;

// Registers six dialog layouts by one repeated path: each function leaves if its id is already
// known, fills a local template with caption, size and controls, and moves it into the resource
// registry. The functions share only the two styles below and the registry, and none needs another
// to have run first. Control ids are unique only within a dialog: edit 50044 holds the maximum
// delay in 50006, the minimum in 50344 and the time spacing in 50027. Code that handles a control
// must therefore know which dialog it belongs to.
constexpr std::uint32_t kPickerStyle = kMultipleSel | kNotify | kVScroll | kBorder | kTabStop;
// Base style of the one-line edits. A control may add to it, as 50068 in dialog 50027 does with
// kHidden; the multi-line edit 50101 lists its own flags instead, since it must not ask for
// kAutoHScroll.
constexpr std::uint32_t kEditStyle = kBorder | kTabStop | kAutoHScroll;

// The controls of several note pages lie in one flat list, and the template marks none of them as
// hidden or as part of a page. The code that runs the dialog has to show one page's controls and
// hide the others when the note tab 50373 changes.
void RegisterTimeLagDialog()
{
    // A repeated call ends here and leaves the first template untouched. The id is written again
    // in d.id below; change both together, or the guard looks for a different dialog from the one
    // being registered.
    if (resources_registry::FindDialog(50006))
        return;
    DialogTemplate d;
    d.id = 50006;
    d.caption = "Time Lag Calculation";
    // The note tab is wide enough for its three names side by side; the
    // labels and edits of the pages share their places, one page at a time.
    d.rect = {0, 0, 360, 170};
    // Labels 50154, 50070 and 50080 all start at (130, 48), and edits 50036 and 50073 both fill
    // the place at (290, 46). A label 8 high sits 2 below the top of its edit, which is 12 high,
    // and so is centred on it: 28 + 2 = 30 for the maximum delay. Keep that offset when moving a
    // row.
    d.controls = {
        {ControlKind::Static, 50062, "Variable Selection", {7, 5, 110, 8}},
        {ControlKind::ListBox, 50056, "", {7, 15, 110, 148}, kPickerStyle},
        {ControlKind::NoteTab, 50373, "", {125, 5, 230, 16}},
        {ControlKind::Static, 50137, "Maximum Time Delay", {130, 30, 150, 8}},
        {ControlKind::Edit, 50044, "", {290, 28, 60, 12}, kEditStyle},
        {ControlKind::Static, 50154, "Number of Boxes for the Partition ", {130, 48, 150, 8}},
        {ControlKind::Edit, 50036, "", {290, 46, 60, 12}, kEditStyle},
        {ControlKind::CheckBox, 50048, "Fixed Boxes", {130, 68, 120, 10}, kTabStop},
        {ControlKind::Static, 50070, "Settings", {130, 48, 150, 8}},
        {ControlKind::Static, 50080, "Embedding Dimension", {130, 48, 150, 8}},
        {ControlKind::Edit, 50073, "", {290, 46, 60, 12}, kEditStyle},
        {ControlKind::Static, 50096, "log(l)", {130, 66, 150, 8}},
        {ControlKind::Edit, 50085, "", {290, 64, 60, 12}, kEditStyle},
        {ControlKind::PushButton, 50378, "Calculate", {220, 148, 60, 14}, kTabStop | kDefault},
        {ControlKind::PushButton, IDCANCEL, "Close", {290, 148, 60, 14}, kTabStop},
    };
    // The template is given up here, so its control list and strings can pass on without a copy;
    // nothing may read d after this call.
    resources_registry::RegisterDialog(std::move(d));
}

void RegisterDynamicComplexityDialog()
{
    if (resources_registry::FindDialog(50344))
        return;
    DialogTemplate d;
    d.id = 50344;
    d.caption = "Dynamic Complexity (Dranholt)";
    d.rect = {0, 0, 340, 175};
    // The 10 units of indent (135 against 125) show 50414 as a sub-option of 50392, but only to
    // the eye: the template links neither box to the other. Min and Max share one row, with labels
    // at 125 and 220 and edits at 160 and 255; the last edit ends at 305, inside the width of 340.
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
        {ControlKind::CheckBox, 50414, "Use new F-statistics based on Dranholt + Velmar (2010)", {135, 90, 200, 10},
         kTabStop},
        {ControlKind::CheckBox, 50401, "Calculate F * D", {125, 102, 200, 10}, kTabStop},
        {ControlKind::CheckBox, 50402, "Save after z-Transformation", {125, 114, 200, 10}, kTabStop},
        {ControlKind::CheckBox, 50410, "Additional Overall Statistics", {125, 126, 200, 10}, kTabStop},
        {ControlKind::PushButton, 50378, "Calculate", {200, 153, 60, 14}, kTabStop | kDefault},
        {ControlKind::PushButton, IDCANCEL, "Close", {270, 153, 60, 14}, kTabStop},
    };
    resources_registry::RegisterDialog(std::move(d));
}

// Four buttons start calculations here: 50083, 50378, 50382 and 50112. The default one is 50083,
// not 50378 as in dialogs 50006, 50344 and 50023, so code shared between these dialogs cannot take
// 50378 for the main action.
void RegisterSymbolicDynamicsDialog()
{
    if (resources_registry::FindDialog(50027))
        return;
    DialogTemplate d;
    d.id = 50027;
    d.caption = "Symbolic Dynamics";
    d.rect = {0, 0, 415, 230};
    // The five radio buttons must stay next to each other, with kGroup on the first only, so that
    // they form one choice. Their ids do not rise with their places (50103, 50093, 50123, 50202,
    // 50199), so a choice has to be mapped id by id, not by counting from the first. Edit 50068
    // starts hidden but still exists, so it can be reached by its id.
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
        {ControlKind::Static, 50192, "Vector Spacing (Number of Selected Time-Series)", {125, 75, 110, 17}},
        {ControlKind::Edit, 50107, "", {240, 75, 45, 12}, kEditStyle},
        {ControlKind::Static, 50143, "Transformator", {125, 96, 110, 8}},
        // The transformations' captions are long; the column to the right
        // starts after them.
        {ControlKind::RadioButton, 50103, "No Transformation (Shannon, Symbolic Dynamics)", {125, 107, 180, 10},
         kTabStop | kGroup},
        {ControlKind::RadioButton, 50093, "Ranking (Permutation Entropy)", {125, 118, 180, 10}, kTabStop},
        {ControlKind::RadioButton, 50123, "Step Transformation Point to Point (GEntropy)", {125, 129, 180, 10},
         kTabStop},
        {ControlKind::RadioButton, 50202, "Step Transformation Relativ to First (GEntropy)", {125, 140, 180, 10},
         kTabStop},
        {ControlKind::RadioButton, 50199, "AM Transformation (GEntropy)", {125, 151, 180, 10}, kTabStop},
        {ControlKind::CheckBox, 50239, "Save Transformation / Bootstrap Results", {125, 165, 180, 10}, kTabStop},
        {ControlKind::PushButton, 50083, "Shannon", {125, 182, 60, 14}, kTabStop | kDefault},
        {ControlKind::Static, 50039, "Samples", {310, 5, 43, 8}},
        {ControlKind::Edit, 50049, "", {355, 3, 50, 12}, kEditStyle},
        {ControlKind::PushButton, 50378, "Calculate Bootstraps", {310, 20, 95, 14}, kTabStop},
        {ControlKind::PushButton, 50382, "Calculate Random Surro", {310, 38, 95, 14}, kTabStop},
        {ControlKind::Edit, 50068, "", {355, 56, 50, 12}, kEditStyle | kHidden},
        {ControlKind::Static, 50153, "Pointwise", {310, 80, 60, 8}},
        {ControlKind::Static, 50131, "Window Width", {310, 94, 60, 8}},
        {ControlKind::Edit, 50031, "", {375, 92, 30, 12}, kEditStyle},
        {ControlKind::Static, 50148, "Delta Steps", {310, 108, 60, 8}},
        {ControlKind::Edit, 50078, "", {375, 106, 30, 12}, kEditStyle},
        {ControlKind::PushButton, 50112, "Calculate Pointwise", {310, 124, 95, 14}, kTabStop},
        {ControlKind::PushButton, IDCANCEL, "Close", {345, 209, 60, 14}, kTabStop},
    };
    resources_registry::RegisterDialog(std::move(d));
}

// Shares many ids with dialog 50027, and some keep their meaning: 50156 is the number of
// categories, 50186 the significant digits, and 50031, 50078 and 50112 serve the pointwise run.
// Edit 50176 does not: it is the number of surrogates here and the word width there.
void RegisterGrammarDialog()
{
    if (resources_registry::FindDialog(50028))
        return;
    DialogTemplate d;
    d.id = 50028;
    d.caption = "Grammar Complexity";
    d.rect = {0, 0, 300, 175};
    // The left list ends at 15 + 153 = 168 and the Close button at 155 + 14 = 169, which leaves a
    // margin of 6 to the height of 175. A further row of settings would need a taller dialog or a
    // move of the pointwise block.
    d.controls = {
        {ControlKind::Static, 50062, "Variable Selection", {7, 5, 110, 8}},
        {ControlKind::ListBox, 50056, "", {7, 15, 110, 153}, kPickerStyle},
        {ControlKind::Static, 50075, "Settings", {125, 5, 90, 8}},
        {ControlKind::Static, 50173, "Number of Categories", {125, 19, 100, 8}},
        {ControlKind::Edit, 50156, "", {235, 17, 50, 12}, kEditStyle},
        {ControlKind::Static, 50195, "Significant Digits", {125, 33, 100, 8}},
        {ControlKind::Edit, 50186, "", {235, 31, 50, 12}, kEditStyle},
        {ControlKind::Static, 50182, "Number of Surrogates", {125, 47, 100, 8}},
        {ControlKind::Edit, 50176, "", {235, 45, 50, 12}, kEditStyle},
        {ControlKind::CheckBox, 50239, "Save Transformation", {125, 62, 150, 10}, kTabStop},
        {ControlKind::PushButton, 50083, "Grammar", {125, 76, 60, 14}, kTabStop | kDefault},
        {ControlKind::Static, 50153, "Pointwise", {125, 98, 90, 8}},
        {ControlKind::Static, 50131, "Window Width", {125, 112, 100, 8}},
        {ControlKind::Edit, 50031, "", {235, 110, 50, 12}, kEditStyle},
        {ControlKind::Static, 50148, "Delta Steps", {125, 126, 100, 8}},
        {ControlKind::Edit, 50078, "", {235, 124, 50, 12}, kEditStyle},
        {ControlKind::PushButton, 50112, "Calculate Pointwise", {125, 140, 80, 14}, kTabStop},
        {ControlKind::PushButton, IDCANCEL, "Close", {235, 155, 50, 14}, kTabStop},
    };
    resources_registry::RegisterDialog(std::move(d));
}

// One edit, 50068, takes the value for all three radio buttons, so the same number means a share
// of the maximum distance, a share of the standard deviation or a recurrence rate to match,
// depending on the button chosen. Read the two together.
void RegisterRecurrenceDialog()
{
    if (resources_registry::FindDialog(50023))
        return;
    DialogTemplate d;
    d.id = 50023;
    d.caption = "Recurrence Plots";
    d.rect = {0, 0, 410, 183};
    d.fontFace = "MS Sans Serif";
    // Labels stand to the right of their edits here: an edit ends at 108 + 40 = 148 and its label
    // starts at 152. Radio button 50093 comes before 50103, the reverse of dialog 50027, so the
    // first choice has a different id in each. The group boxes 50161 and 50166 have no caption and
    // are 1 unit wide or high, which makes them dividing lines: one at x 310, one across the full
    // width at y 165.
    d.controls = {
        {ControlKind::Static, 50062, "Variable Selection", {4, 3, 96, 10}},
        {ControlKind::ListBox, 50056, "", {1, 14, 96, 122}, kPickerStyle},
        {ControlKind::Static, 50075, "Settings", {110, 3, 73, 10}},
        {ControlKind::Edit, 50049, "", {108, 14, 40, 13}, kEditStyle},
        {ControlKind::Static, 50143, "Embedding Dimension", {152, 16, 150, 10}},
        {ControlKind::Edit, 50044, "", {108, 27, 40, 13}, kEditStyle},
        {ControlKind::Static, 50137, "Time Spacing Delay", {152, 29, 150, 10}},
        {ControlKind::Edit, 50107, "", {108, 40, 40, 13}, kEditStyle},
        {ControlKind::Static, 50192, "Vector Spacing (Number of Selected Time-Series)", {152, 39, 135, 17}},
        {ControlKind::RadioButton, 50093, "Percent (0-1) of Max Distance in Phase Space", {109, 56, 192, 13},
         kTabStop | kGroup},
        {ControlKind::RadioButton, 50103, "Percent (0-1) of Raw Data Standard Deviation", {109, 69, 192, 13}, kTabStop},
        {ControlKind::RadioButton, 50123, "Find Distance to Match with RR (0-1)", {109, 82, 192, 13}, kTabStop},
        {ControlKind::Edit, 50068, "", {108, 95, 40, 13}, kEditStyle},
        {ControlKind::Static, 50039, "Distance/RR", {152, 97, 100, 10}},
        {ControlKind::CheckBox, 50239, "Save Bitmap", {108, 137, 100, 9}, kTabStop},
        {ControlKind::PushButton, 50378, "Calculate", {108, 147, 50, 14}, kTabStop | kDefault},
        {ControlKind::GroupBox, 50161, "", {310, 0, 1, 164}},
        {ControlKind::PushButton, 50412, "Random Surrogate", {316, 12, 66, 14}, kTabStop},
        {ControlKind::PushButton, 50413, "FT Surrogate", {316, 30, 66, 14}, kTabStop},
        {ControlKind::Edit, 50380, "", {316, 49, 40, 13}, kEditStyle},
        {ControlKind::Static, 50389, "Number", {360, 51, 40, 10}},
        {ControlKind::Static, 50153, "Pointwise", {316, 111, 90, 9}},
        {ControlKind::Edit, 50031, "", {316, 120, 40, 13}, kEditStyle},
        {ControlKind::Static, 50131, "Window Width", {360, 122, 48, 10}},
        {ControlKind::Edit, 50078, "", {316, 133, 40, 13}, kEditStyle},
        {ControlKind::Static, 50148, "Delta Steps", {360, 135, 48, 10}},
        {ControlKind::PushButton, 50112, "Calculate pointwise", {316, 148, 70, 14}, kTabStop},
        {ControlKind::GroupBox, 50166, "", {0, 165, 410, 1}},
        {ControlKind::PushButton, IDCANCEL, "Close", {2, 168, 50, 14}, kTabStop},
    };
    resources_registry::RegisterDialog(std::move(d));
}

// Closing differs from the other five dialogs: IDOK carries the caption for closing and IDCANCEL
// the one for aborting, while the others have IDCANCEL alone, captioned Close. No button is marked
// kDefault.
void RegisterPatternDialog()
{
    if (resources_registry::FindDialog(50010))
        return;
    DialogTemplate d;
    d.id = 50010;
    d.caption = "SPA Muster-Analyse";
    d.rect = {0, 0, 449, 369};
    d.fontFace = "MS Sans Serif";
    // Five buttons have the same caption, "Datei" (50035, 50071, 50076, 50083 and 50089), so only
    // the id tells them apart. Buttons in a column are 10 high and follow every 11 units, as in
    // 321, 332, 343, 354; the last ends at 364 of 369. In edit 50101, kWantReturn keeps the Enter
    // key for line breaks in the text.
    d.controls = {
        {ControlKind::Edit, 50031, "", {4, 5, 201, 12}, kEditStyle},
        {ControlKind::PushButton, 50035, "Datei", {206, 6, 80, 10}, kTabStop},
        {ControlKind::PushButton, 50042, "Daten lesen", {206, 17, 80, 10}, kTabStop},
        {ControlKind::PushButton, 50047, "Muster bilden", {206, 28, 80, 10}, kTabStop},
        {ControlKind::PushButton, 50053, "Muster Sortieren", {206, 39, 80, 10}, kTabStop},
        {ControlKind::PushButton, 50058, "Häufigkeitsverteilung", {206, 50, 80, 10}, kTabStop},
        {ControlKind::PushButton, 50065, "Ergebnisse speichern", {206, 61, 80, 10}, kTabStop},
        {ControlKind::Edit, 50107, "", {5, 33, 36, 12}, kEditStyle},
        {ControlKind::Static, 50125, "1. Zeitpunkt", {43, 35, 60, 8}},
        {ControlKind::Edit, 50115, "", {5, 45, 36, 12}, kEditStyle},
        {ControlKind::Static, 50132, "2. Zeitpunkt", {43, 45, 60, 8}},
        {ControlKind::Edit, 50101, "", {3, 156, 285, 174},
         kBorder | kTabStop | kMultiLine | kWantReturn | kAutoVScroll | kVScroll},
        {ControlKind::PushButton, IDOK, "Schließen", {397, 3, 50, 14}, kTabStop},
        {ControlKind::PushButton, IDCANCEL, "Abbruch", {397, 23, 50, 14}, kTabStop},
        {ControlKind::PushButton, 50071, "Datei", {365, 321, 80, 10}, kTabStop},
        {ControlKind::PushButton, 50076, "Datei", {365, 332, 80, 10}, kTabStop},
        {ControlKind::PushButton, 50083, "Datei", {365, 343, 80, 10}, kTabStop},
        {ControlKind::PushButton, 50089, "Datei", {365, 354, 80, 10}, kTabStop},
    };
    resources_registry::RegisterDialog(std::move(d));
}

}  // namespace

// The only way into this file, as the six functions are local to it. Each checks its own id, so a
// dialog that is already registered does not keep the rest from being added, and the whole call
// can be repeated. A new dialog needs its own function and a line here.
void RegisterComplexityDialogs()
{
    RegisterTimeLagDialog();
    RegisterDynamicComplexityDialog();
    RegisterSymbolicDynamicsDialog();
    RegisterGrammarDialog();
    RegisterRecurrenceDialog();
    RegisterPatternDialog();
}

}  // namespace resources
