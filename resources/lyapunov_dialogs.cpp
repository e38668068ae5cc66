// Dialogs of the Lyapunov family: 50005 "Lyapunov" (three methods on a note
// tab, single runs and moving windows), 50012 "Prediction" (gap filling by
// nearest neighbours), 50343 "Cross LLE" and 50377 "Boxcount".

#include "platform/resource_registry.h"
#include "resources/register_all.h"

namespace resources {

namespace {

using platform::ControlKind;
using platform::ControlTemplate;

// An edit of width w at (x, y) with its label to the right, labelWidth wide.
void EditRow(std::vector<ControlTemplate>& c, int editId, int labelId, const char* label, int x, int y, int w,
             int labelWidth, std::uint32_t extra = 0)
{
    // The edit is pushed first and its label second, so each call adds two controls in that order.
    // The extra flags go to both, which lets one value such as kHidden act on the pair.
    c.push_back({ControlKind::Edit, editId, "", {x, y, w, 12}, platform::kBorder | platform::kAutoHScroll |
                                                                    platform::kTabStop | extra});
    // The label starts 4 units right of the edit and 2 below its top. EditRow at x 100, y 34 with
    // w 40 gives an edit from 100 to 140 and, with labelWidth 170, a label from 144 to 314.
    c.push_back({ControlKind::Static, labelId, label, {x + w + 4, y + 2, labelWidth, 9}, extra});
}

// Fills in what the four dialogs have in common and returns the template without controls. Nothing
// is registered here; the caller adds its controls and then passes the template on.
platform::DialogTemplate Frame(int id, const char* caption, int width, int height)
{
    platform::DialogTemplate d;
    d.id = id;
    d.caption = caption;
    d.rect = {0, 0, width, height};
    d.style = platform::kCaption | platform::kSysMenu;
    d.fontFace = "MS Sans Serif";
    d.fontPoints = 8;
    return d;
}

// Three columns share the 480 units: the variable list from 5 to 95, the settings from 100 to 314
// and the slope and window fields from 325 to 475. Text and rules at the bottom run under the two
// right ones.
void RegisterLyapunovDialog()
{
    using namespace platform;
    if (resources_registry::FindDialog(50005))
        return;
    DialogTemplate d = Frame(50005, "Lyapunov", 480, 262);
    // c refers to the vector inside d, so every control must be added before d is moved into the
    // registry at the end.
    auto& c = d.controls;
    c.push_back({ControlKind::Static, 50302, "Variable Selection", {5, 5, 90, 9}, 0});
    c.push_back({ControlKind::ListBox, 50303, "", {5, 16, 90, 200}, kMultipleSel | kBorder | kTabStop});
    c.push_back({ControlKind::NoteTab, 50373, "", {100, 5, 375, 14}, kTabStop});

    // Settings, left column.
    c.push_back({ControlKind::Static, 50028, "Settings", {100, 23, 150, 9}, 0});
    // The rows are 14 units apart for edits 12 high. Ten of them run from y 34 to 172, just above
    // the buttons at 176, so another row means moving everything below.
    EditRow(c, 50049, 50143, "Embedding Dimension", 100, 34, 40, 170);
    EditRow(c, 50044, 50137, "Time Spacing Delay", 100, 48, 40, 170);
    EditRow(c, 50107, 50192, "Vector Spacing (Number of Selectetd Time-Series)", 100, 62, 40, 170);
    EditRow(c, 50115, 50195, "Theiler Window", 100, 76, 40, 170);
    EditRow(c, 50121, 50125, "Evolution Time / Total Divergence Time in Samples", 100, 90, 40, 170);
    EditRow(c, 50055, 50154, "Grid Resolution", 100, 104, 40, 170);
    EditRow(c, 50073, 50131, "Minimum Separation at Replacement", 100, 118, 40, 170);
    EditRow(c, 50079, 50135, "Maximum Separation at Replacement", 100, 132, 40, 170);
    EditRow(c, 50086, 50179, "Maximum Orientation Error", 100, 146, 40, 170);
    EditRow(c, 50060, 50160, "Time per Iteration", 100, 160, 40, 170);
    c.push_back({ControlKind::PushButton, 50184, "Automatic Settings", {100, 176, 75, 14}, kTabStop});
    c.push_back({ControlKind::PushButton, 50310, "Calculate (Mutual)", {180, 176, 75, 14}, kTabStop});
    // The only button with kDefault in this dialog, so Enter starts this calculation and not one
    // of the others.
    c.push_back({ControlKind::PushButton, 50231, "Calculate LLE", {100, 194, 75, 14}, kTabStop | kDefault});
    // A bordered static of height 1 serves as a horizontal rule. The three rules have ids of their
    // own, 50226 to 50228.
    c.push_back({ControlKind::Static, 50226, "", {100, 212, 215, 1}, kBorder});

    // Slope fit, right column.
    c.push_back({ControlKind::Static, 50033, "Slope", {325, 23, 150, 9}, 0});
    // Labels in this column are 105 wide instead of 170: they start at 369 and end at 474, inside
    // the dialog's 480.
    EditRow(c, 50242, 50247, "Minimum Correlation", 325, 34, 40, 105);
    EditRow(c, 50249, 50254, "Stop Calculations for Values >", 325, 48, 40, 105);
    EditRow(c, 50256, 50260, "Stop Calculations for Values <", 325, 62, 40, 105);
    EditRow(c, 50282, 50286, "Min Scaling Region", 325, 76, 40, 105);
    EditRow(c, 50284, 50288, "Max Scaling Region", 325, 90, 40, 105);
    c.push_back({ControlKind::CheckBox, 50239, "Suppress First Section", {325, 104, 150, 10}, kTabStop});
    c.push_back({ControlKind::CheckBox, 50272, "One Section Only", {325, 116, 150, 10}, kTabStop});
    c.push_back({ControlKind::PushButton, 50235, "Show Slope", {325, 130, 70, 14}, kTabStop});
    c.push_back({ControlKind::Static, 50227, "", {325, 148, 150, 1}, kBorder});

    // Moving windows.
    c.push_back({ControlKind::Static, 50290, "Pointwise", {325, 152, 150, 9}, 0});
    EditRow(c, 50092, 50096, "Window Width", 325, 163, 40, 105);
    EditRow(c, 50101, 50104, "Delta Steps", 325, 177, 40, 105);
    c.push_back({ControlKind::PushButton, 50201, "Calculate Pointwise", {325, 194, 75, 14}, kTabStop});
    // Starts 5 units after its neighbour and ends at 475, flush with the rules above and below.
    c.push_back({ControlKind::PushButton, 50279, "Show Pointwise", {405, 194, 70, 14}, kTabStop});
    c.push_back({ControlKind::Static, 50300, "Factor:", {325, 212, 150, 9}, 0});
    c.push_back({ControlKind::Static, 50228, "", {100, 224, 375, 1}, kBorder});

    c.push_back({ControlKind::PushButton, 50216, "Stop", {5, 222, 43, 14}, kTabStop});
    // Close has id 1 here, the Win32 value of IDOK, while Prediction uses 2, the value of
    // IDCANCEL. Code that handles both dialogs has to expect either number.
    c.push_back({ControlKind::PushButton, 1, "Close", {52, 222, 43, 14}, kTabStop});
    c.push_back({ControlKind::Static, 50263, "Mittelwert - Streuung", {100, 230, 375, 10}, 0});
    c.push_back({ControlKind::Static, 50222, "Position", {100, 244, 375, 10}, 0});
    resources_registry::RegisterDialog(std::move(d));
}

// Shares several ids with the Lyapunov dialog, but not always their meaning. 50044, 50049 and
// 50107 are delay, dimension and vector spacing in both, whereas 50055 is the grid resolution
// there and the missing value here, and 50060 the time per iteration there and the prediction lag
// here.
void RegisterPredictionDialog()
{
    using namespace platform;
    if (resources_registry::FindDialog(50012))
        return;
    DialogTemplate d = Frame(50012, "Prediction", 320, 206);
    auto& c = d.controls;
    c.push_back({ControlKind::Static, 50039, "Variable Selection", {5, 5, 90, 9}, 0});
    // The variable list is 50074 in this dialog, not 50303 as in Lyapunov and Cross LLE.
    c.push_back({ControlKind::ListBox, 50074, "", {5, 16, 90, 150}, kMultipleSel | kBorder | kTabStop});
    c.push_back({ControlKind::Static, 50080, "Settings Prediction", {100, 5, 200, 9}, 0});
    // Rows are 15 units apart here and the edits 45 wide, so the labels run from 149 to 315 in a
    // dialog of 320.
    EditRow(c, 50044, 50137, "Time Spacing Delay", 100, 16, 45, 166);
    EditRow(c, 50107, 50192, "Vector Spacing (Number of Selected Time-Series)", 100, 31, 45, 166);
    EditRow(c, 50049, 50143, "Embedding Dimension", 100, 46, 45, 166);
    EditRow(c, 50055, 50154, "Value for Missing (MISSING for System-Missing)", 100, 61, 45, 166);
    EditRow(c, 50060, 50157, "Prediction Lag (Forecast Across x Time Steps)", 100, 76, 45, 166);
    EditRow(c, 50068, 50162, "Max Neighborhood Size (Euklidean Distance)", 100, 91, 45, 166);
    c.push_back({ControlKind::CheckBox, 50030, "Predict Missings Only", {100, 108, 150, 10}, kTabStop});
    c.push_back({ControlKind::PushButton, 50201, "Start Prediction", {100, 150, 70, 14}, kTabStop});
    c.push_back({ControlKind::PushButton, 50216, "Stop", {175, 150, 45, 14}, kTabStop});
    c.push_back({ControlKind::PushButton, 2, "Close", {225, 150, 45, 14}, kTabStop});
    // Created hidden. Its rectangle covers y 170 to 184 and crosses the text that starts at y 176,
    // so making it visible also calls for a new position.
    c.push_back({ControlKind::PushButton, 50083, "Refresh", {5, 170, 45, 14}, kTabStop | kHidden});
    c.push_back({ControlKind::Static, 50263, "Mittelwert - Streuung", {5, 176, 302, 10}, 0});
    c.push_back({ControlKind::Static, 50222, "Position", {5, 190, 302, 10}, 0});
    resources_registry::RegisterDialog(std::move(d));
}

// Reuses Lyapunov ids for other quantities, so a value read by id means nothing without its
// dialog. 50079 is a maximum separation there and the time column here, 50249 an upper stop value
// there and the case column here, and 50272 changes from "One Section Only" to "Bootstraping".
void RegisterCrossLyapunovDialog()
{
    using namespace platform;
    if (resources_registry::FindDialog(50343))
        return;
    DialogTemplate d = Frame(50343, "Cross LLE", 455, 236);
    auto& c = d.controls;
    c.push_back({ControlKind::Static, 50302, "Variable Selection", {5, 5, 90, 9}, 0});
    c.push_back({ControlKind::ListBox, 50303, "", {5, 16, 90, 190}, kMultipleSel | kBorder | kTabStop});
    c.push_back({ControlKind::Static, 50028, "Settings", {100, 5, 150, 9}, 0});
    EditRow(c, 50049, 50143, "Embedding Dimension", 100, 16, 40, 166);
    EditRow(c, 50044, 50137, "Time Spacing Delay", 100, 30, 40, 166);
    EditRow(c, 50107, 50192, "Vector Spacing (Number of Selectetd Time-Series)", 100, 44, 40, 166);
    EditRow(c, 50079, 50135, "Time Column", 100, 58, 40, 166);
    EditRow(c, 50249, 50254, "Case Identification Column", 100, 72, 40, 166);
    EditRow(c, 50284, 50288, "Max Seperation at Start", 100, 86, 40, 166);
    EditRow(c, 50086, 50179, "Total Steps", 100, 100, 40, 166);
    EditRow(c, 50282, 50286, "Min Scaling Region", 100, 114, 40, 166);
    // A group box only draws a frame; the fields belong to it by position alone. This one spans x
    // 315 to 450 and y 16 to 58, and its two rows stay inside, from 320 to 444 and from 26 to 52.
    // Moving the box does not move them.
    c.push_back({ControlKind::GroupBox, 50033, "Focus Point", {315, 16, 135, 42}, 0});
    EditRow(c, 50115, 50195, "Starting Time", 320, 26, 40, 80);
    EditRow(c, 50121, 50125, "End Time", 320, 40, 40, 80);
    c.push_back({ControlKind::GroupBox, 50034, "Reference Point", {315, 62, 135, 42}, 0});
    // The same pair of captions as in the box above, 46 units lower, so only the ids tell the two
    // starting times apart: 50115 for the focus and 50055 for the reference.
    EditRow(c, 50055, 50154, "Starting Time", 320, 72, 40, 80);
    EditRow(c, 50073, 50131, "End Time", 320, 86, 40, 80);
    c.push_back({ControlKind::CheckBox, 50422, "Safe Min Seperation", {100, 132, 140, 10}, kTabStop});
    c.push_back({ControlKind::CheckBox, 50316, "Random Surrogates", {315, 112, 135, 10}, kTabStop});
    c.push_back({ControlKind::CheckBox, 50421, "FFT Surrogates", {315, 124, 135, 10}, kTabStop});
    c.push_back({ControlKind::CheckBox, 50419, "Surrogates within cases only", {315, 136, 135, 10}, kTabStop});
    c.push_back({ControlKind::CheckBox, 50272, "Bootstraping", {315, 148, 135, 10}, kTabStop});
    // Has no label of its own and stands directly below the "Bootstraping" box. In the Lyapunov
    // dialog the same id is the minimum correlation.
    c.push_back({ControlKind::Edit, 50242, "", {315, 162, 40, 12}, kBorder | kAutoHScroll | kTabStop});
    c.push_back({ControlKind::PushButton, 50231, "Calculate CLLE", {100, 180, 75, 14}, kTabStop});
    c.push_back({ControlKind::PushButton, 50310, "Calculate (Mutual)", {180, 180, 75, 14}, kTabStop});
    // Stop and Close together span 5 to 95, the width of the variable list above them.
    c.push_back({ControlKind::PushButton, 50216, "Stop", {5, 214, 43, 14}, kTabStop});
    c.push_back({ControlKind::PushButton, 1, "Close", {52, 214, 43, 14}, kTabStop});
    resources_registry::RegisterDialog(std::move(d));
}

// Takes its input from a text field with a "Datei" button, not from a variable list as the other
// three do. The dimension, delay and spacing also have ids of their own here, 50391, 50393 and
// 50394.
void RegisterBoxCountDialog()
{
    using namespace platform;
    if (resources_registry::FindDialog(50377))
        return;
    DialogTemplate d = Frame(50377, "Boxcount", 404, 330);
    auto& c = d.controls;
    c.push_back({ControlKind::Edit, 50381, "", {5, 5, 330, 12}, kBorder | kAutoHScroll | kTabStop});
    c.push_back({ControlKind::PushButton, 50382, "Datei", {340, 4, 59, 14}, kTabStop});
    EditRow(c, 50391, 50392, "embedding dimension", 5, 22, 40, 100);
    EditRow(c, 50393, 50395, "time spacing delay", 5, 36, 40, 100);
    EditRow(c, 50394, 50396, "vector spacing", 5, 50, 40, 100);
    EditRow(c, 50398, 50399, "iterations of the algorithm", 5, 64, 40, 100);
    c.push_back({ControlKind::PushButton, 50378, "Starten", {5, 80, 60, 14}, kTabStop});
    // Read-only and without kTabStop, so Tab passes over it. It starts at the same height as the
    // second text area on the right, and both are 200 high.
    c.push_back({ControlKind::Edit, 50031, "", {5, 98, 190, 200},
                 kBorder | kMultiLine | kReadOnly | kAutoVScroll});
    c.push_back({ControlKind::PushButton, 50035, "Grafik", {200, 22, 60, 14}, kTabStop});
    // 50049 and 50060 are the bounds of log (r) in this dialog; in the Lyapunov dialog they are
    // the embedding dimension and the time per iteration.
    EditRow(c, 50049, 50057, "log (r) Minimum", 200, 40, 50, 90);
    EditRow(c, 50060, 50070, "log (r) Maximum", 200, 54, 50, 90);
    c.push_back({ControlKind::PushButton, 50042, "Slope", {200, 70, 60, 14}, kTabStop});
    c.push_back({ControlKind::PushButton, 50083, "Automatik", {265, 70, 60, 14}, kTabStop});
    c.push_back({ControlKind::Static, 50075, "", {200, 88, 199, 10}, 0});
    // 50115 is a multi-line output area here but a one-line input in Lyapunov and Cross LLE.
    c.push_back({ControlKind::Edit, 50115, "", {200, 98, 199, 200},
                 kBorder | kMultiLine | kReadOnly | kAutoVScroll});
    // The caption holds a non-ASCII letter, so how it appears depends on the encoding this file is
    // saved and compiled with.
    c.push_back({ControlKind::PushButton, 1, "Schließen", {339, 308, 60, 14}, kTabStop});
    resources_registry::RegisterDialog(std::move(d));
}

}  // namespace

// The way into this file, since the four functions it calls have internal linkage. Their order is
// free: each checks only its own id and uses nothing the others set up. A repeated call finds the
// ids and changes nothing.
void RegisterLyapunovDialogs()
{
    RegisterLyapunovDialog();
    RegisterPredictionDialog();
    RegisterCrossLyapunovDialog();
    RegisterBoxCountDialog();
}

}  // namespace resources
