// Dialog 50003 "D2/KQ7": the variable list at the left, three pages of
// settings and runs to its right switched by the note tab, Stop and Close
// below the list and the status line along the bottom.

#include "platform/resource_registry.h"
#include "resources/register_all.h"

namespace resources {

namespace {

using platform::ControlKind;
using platform::ControlTemplate;

// An edit of width w at (x, y) with its label to the right.
void EditRow(std::vector<ControlTemplate>& c, int editId, int labelId, const char* label, int x, int y, int w,
             std::uint32_t extra = 0)
{
    // Both controls get the extra flags, so passing kHidden hides the edit and its label together.
    // The edit sits 2 units above the label's top, which brings the 9-unit text level with the
    // 12-unit box.
    c.push_back({ControlKind::Edit, editId, "", {x, y, w, 12}, platform::kBorder | platform::kAutoHScroll |
                                                                    platform::kTabStop | extra});
    // The label starts 5 units after the edit and is cut to end at x = 366, which leaves a margin
    // of 5 in the 371-unit dialog. For x = 100 and w = 40 it starts at 145 and is 366 - 145 = 221
    // wide. x + w must stay below 361, or the width drops to zero or less.
    c.push_back({ControlKind::Static, labelId, label, {x + w + 5, y + 2, 366 - (x + w + 5), 9}, extra});
}

}  // namespace

// Builds the template once and hands it to the registry. The page groups are laid over one another
// in the area right of x = 100, and the template has no field that says which page a control
// belongs to. Showing a page therefore means showing and hiding controls by id, and a control
// added to a page must also be added wherever those ids are listed.
void RegisterD2Dialog()
{
    using namespace platform;
    // A second call ends here, before anything is built, so the template registered first stays in
    // force.
    if (resources_registry::FindDialog(50003))
        return;
    DialogTemplate d;
    d.id = 50003;
    d.caption = "D2/KQ7";
    d.rect = {0, 0, 371, 247};
    d.style = kCaption | kSysMenu;
    d.fontFace = "MS Sans Serif";
    d.fontPoints = 8;
    // An alias for the list inside d. Controls must be added through it before d is moved away at
    // the end.
    auto& c = d.controls;
    // Always visible.
    c.push_back({ControlKind::Static, 50178, "Variable Selection", {5, 5, 90, 9}, 0});
    c.push_back({ControlKind::ListBox, 50171, "", {5, 16, 90, 186}, kMultipleSel | kBorder | kTabStop});
    c.push_back({ControlKind::PushButton, 50158, "Stop", {5, 208, 43, 14}, kTabStop});
    // Id 1 is the value of IDOK in the Windows API, so Close shares its id with an OK button. The
    // default button is D2, not this one.
    c.push_back({ControlKind::PushButton, 1, "Close", {52, 208, 43, 14}, kTabStop});
    c.push_back({ControlKind::NoteTab, 50373, "", {100, 208, 266, 14}, kTabStop});
    c.push_back({ControlKind::Static, 50075, "Text8", {5, 230, 361, 10}, 0});

    // Page "D2 / KQ7".
    c.push_back({ControlKind::Static, 50182, "Settings D2 / KQ7", {100, 5, 200, 9}, 0});
    EditRow(c, 50384, 50390, "Min Embedding Dimension", 100, 16, 40);
    EditRow(c, 50391, 50399, "Max Embedding Dimension", 100, 30, 40);
    // Written out instead of using EditRow, whose label would run from 145 to 366 and pass under
    // the Calculate button at 286. This label ends at 145 + 130 = 275.
    c.push_back({ControlKind::Edit, 50393, "", {100, 44, 40, 12}, kBorder | kAutoHScroll | kTabStop});
    c.push_back({ControlKind::Static, 50403, "Time Spacing Delay", {145, 46, 130, 9}, 0});
    c.push_back({ControlKind::PushButton, 50348, "Calculate (Mutual)", {286, 43, 80, 14}, kTabStop});
    EditRow(c, 50394, 50404, "Vector Spacing (number of selected time-series)", 100, 58, 40);
    c.push_back({ControlKind::CheckBox, 50127, "Adjust Vector Spacing", {100, 72, 200, 10}, kTabStop});
    EditRow(c, 50398, 50405, "Accuracy (number of discret steps between min and max distance)", 100, 84, 40);
    // A bordered static of height 1 serves as a dividing line, as do the others like it below.
    c.push_back({ControlKind::Static, 50347, "", {100, 99, 266, 1}, kBorder});
    c.push_back({ControlKind::Static, 50142, "Scaling Region", {100, 103, 200, 9}, 0});
    c.push_back({ControlKind::CheckBox, 50134, "Fixed log(l) Min and Max", {100, 113, 200, 10}, kTabStop});
    EditRow(c, 50049, 50057, "log(l) Minimum", 100, 125, 70);
    EditRow(c, 50060, 50070, "log(l) Maximum", 100, 139, 70);
    c.push_back({ControlKind::Static, 50349, "", {100, 155, 266, 1}, kBorder});
    EditRow(c, 50100, 50218, "Theiler-Window", 100, 159, 40);
    c.push_back({ControlKind::Static, 50350, "", {100, 174, 266, 1}, kBorder});
    // The one control here with kDefault. The main run button of each page stands at (100, 181),
    // so it keeps its place when the page changes.
    c.push_back({ControlKind::PushButton, 50378, "D2", {100, 181, 45, 14}, kTabStop | kDefault});
    c.push_back({ControlKind::Static, 50167, "Figures", {152, 184, 30, 9}, 0});
    c.push_back({ControlKind::PushButton, 50042, "Slope", {183, 181, 40, 14}, kTabStop});
    c.push_back({ControlKind::PushButton, 50035, "log(C(l)) vs. log(l)", {226, 181, 72, 14}, kTabStop});
    c.push_back({ControlKind::PushButton, 50089, "2nd Order Slope", {301, 181, 65, 14}, kTabStop});
    c.push_back({ControlKind::Static, 50221, "", {100, 200, 266, 1}, kBorder});

    // Page "KQ7".
    c.push_back({ControlKind::Static, 50088, "Settings KQ7", {100, 5, 200, 9}, 0});
    // With w = 50 the labels of this page start at 155 and are 211 wide.
    EditRow(c, 50360, 50351, "Number of Focus Points", 100, 16, 50);
    EditRow(c, 50355, 50362, "Minimum Correlation in Scaling Region", 100, 30, 50);
    EditRow(c, 50356, 50363, "Maximum Gradient for Successive Embeddings 1", 100, 44, 50);
    EditRow(c, 50357, 50364, "Maximum Gradient for Successive Embeddings 2", 100, 58, 50);
    EditRow(c, 50358, 50365, "Maximum Gradient for Successive Embeddings 3", 100, 72, 50);
    EditRow(c, 50354, 50361, "Probability for Valide Points", 100, 86, 50);
    c.push_back({ControlKind::CheckBox, 50366, "Use Mean Scaling Region for KQ7", {100, 104, 260, 10}, kTabStop});
    c.push_back(
        {ControlKind::CheckBox, 50368, "No Test of Scaling Region Before Use", {100, 117, 260, 10}, kTabStop});
    // Runs the full 266 units to the right margin, since its text is longer than those of the two
    // boxes above.
    c.push_back({ControlKind::CheckBox, 50367, "Save Correlation Integral for Fixed l (center of scaling region)",
                 {100, 130, 266, 10}, kTabStop});
    c.push_back({ControlKind::PushButton, 50149, "KQ7", {100, 181, 45, 14}, kTabStop});

    // The K2 group of a page the note tab does not offer.
    c.push_back({ControlKind::Static, 50118, "Settings K2", {100, 5, 200, 9}, kHidden});
    // Without kHidden on both the heading and this row they would cover the first row of the other
    // pages.
    EditRow(c, 50359, 50346, "Fixed l for K2", 100, 16, 70, kHidden);

    // Page "Testing".
    c.push_back({ControlKind::Static, 50111, "Settings D2 / KQ7", {100, 5, 200, 9}, 0});
    c.push_back({ControlKind::PushButton, 50144, "Test Accuracy", {100, 16, 80, 14}, kTabStop});
    c.push_back({ControlKind::PushButton, 50155, "Test Time Lag", {100, 34, 80, 14}, kTabStop});
    c.push_back({ControlKind::PushButton, 50184, "Random Surrogate", {100, 52, 80, 14}, kTabStop});
    c.push_back({ControlKind::PushButton, 50029, "FFT Surrogate", {100, 70, 80, 14}, kTabStop});
    // The three fields stand one unit below the tops of the first three buttons and use the same
    // step of 18, so each 12-unit edit is centred on a 14-unit button. Their labels start at 245.
    EditRow(c, 50190, 50203, "Stating Value", 190, 17, 50);
    EditRow(c, 50194, 50209, "Step Ahead", 190, 35, 50);
    EditRow(c, 50198, 50215, "Iterations", 190, 53, 50);
    c.push_back({ControlKind::PushButton, 50352, "Automatic", {100, 181, 60, 14}, kTabStop});

    // Never shown.
    c.push_back({ControlKind::CheckBox, 50120, "Exakt D2", {300, 5, 60, 10}, kHidden});
    // The three hidden boxes share one rectangle, so making more than one visible needs new
    // positions first.
    c.push_back({ControlKind::CheckBox, 50077, "Grafik anzeigen", {300, 5, 60, 10}, kHidden});
    c.push_back({ControlKind::CheckBox, 50353, "Fehlersuche einschalten", {300, 5, 60, 10}, kHidden});
    platform::resources_registry::RegisterDialog(std::move(d));
}

}  // namespace resources
