// Dialog 50009 "Phase Space Embeding": the drawing area at the left over
// frame 50069, lag and spacing below it, rotation and adjust sliders in the
// middle column, view options, point modes, the mark and the class list at
// the right.

#include "platform/resource_registry.h"
#include "resources/register_all.h"

#include <utility>

namespace resources {

// Builds one large dialog and registers it unless its id is already known. Five small lambdas
// append the common kinds of control to the template, and the remaining kinds are pushed directly.
// The code runs through the areas of the window in turn: drawing frame, fields below it, rotation
// column, option column. Positions are absolute, so areas keep clear of each other only through
// their numbers.
void RegisterPhaseSpaceDialog()
{
    using namespace platform;
    if (resources_registry::FindDialog(50009))
        return;
    DialogTemplate d;
    d.id = 50009;
    d.caption = "Phase Space Embeding";
    d.rect = {0, 0, 600, 378};
    // Without kSysMenu the title bar gets no system menu, so closing rests on the Close button
    // with id 2.
    d.style = kCaption;
    d.fontFace = "MS Sans Serif";
    d.fontPoints = 8;
    auto& c = d.controls;
    // The lambdas hold c by reference and append in the order they are called. They must not be
    // used once d has been moved away at the end.
    auto frame = [&](int id, DialogRect r) { c.push_back({ControlKind::Static, id, "", r, kBorder}); };
    auto label = [&](int id, const char* text, DialogRect r) { c.push_back({ControlKind::Static, id, text, r, 0}); };
    auto button = [&](int id, const char* text, DialogRect r) {
        c.push_back({ControlKind::PushButton, id, text, r, kTabStop});
    };
    auto check = [&](int id, const char* text, DialogRect r) {
        c.push_back({ControlKind::CheckBox, id, text, r, kTabStop});
    };
    auto slider = [&](int id, DialogRect r) { c.push_back({ControlKind::Slider, id, "", r, kTabStop}); };

    frame(50295, {0, 0, 472, 378});
    // Ends at x 376 and y 348, just short of the middle column at 377 and the two small frames at
    // 350.
    frame(50069, {2, 1, 374, 347});
    frame(50061, {2, 350, 98, 26});
    label(50034, "Time-Lag:", {5, 351, 35, 11});
    label(50040, "1", {6, 365, 22, 8});
    // The three buttons are 8 wide and touch each other at 29, 37 and 45; "Mutual" follows at 53
    // and ends at 98, inside the frame's right edge at 100.
    button(50193, "1", {29, 365, 8, 9});
    button(50042, "+", {37, 365, 8, 9});
    button(50047, "-", {45, 365, 8, 9});
    button(50053, "Mutual", {53, 365, 45, 9});
    frame(50226, {104, 350, 58, 26});
    label(50204, "Vector-Spacing:", {107, 351, 53, 11});
    label(50210, "1", {108, 365, 22, 8});
    button(50227, "1", {136, 365, 8, 9});
    button(50211, "+", {144, 365, 8, 9});
    button(50216, "-", {152, 365, 8, 9});

    button(2, "Close", {377, 3, 50, 12});
    button(50238, "Save", {377, 19, 50, 12});
    label(50335, "Rotation", {377, 61, 80, 9});
    struct AngleRow {
        int labelId, sliderId, zeroId, editId, takeId, y;
        const char* text;
    };
    // The ids are listed because no single offset yields them: the x-axis label is its slider id
    // plus 5, the other two plus 4.
    const AngleRow rows[] = {{50324, 50319, 50320, 50322, 50323, 70, "x-Axis"},
                             {50329, 50325, 50326, 50327, 50328, 105, "y-Axis"},
                             {50334, 50330, 50331, 50332, 50333, 140, "z-Axis"}};
    // The first row's slider sits one unit closer to its label. For y = 70 the slider is at 80 and
    // the edit at 90; for y = 105 they are at 116 and 125. The test compares with the literal 70,
    // so moving the first row means changing both places.
    for (const AngleRow& r : rows) {
        label(r.labelId, r.text, {381, r.y, 80, 9});
        slider(r.sliderId, {377, r.y + 10 + (r.y == 70 ? 0 : 1), 88, 9});
        button(r.zeroId, "0", {378, r.y + 21, 10, 10});
        c.push_back({ControlKind::Edit, r.editId, "", {388, r.y + 20, 29, 12}, kBorder | kAutoHScroll | kTabStop});
        button(r.takeId, ">", {417, r.y + 21, 10, 10});
    }
    // kGroup on the first radio joins the three. No later control starts a new group, so a radio
    // added further down needs its own kGroup to stay out of this one.
    c.push_back({ControlKind::RadioButton, 50251, "Rotation Around Origin", {377, 175, 92, 8}, kGroup | kTabStop});
    c.push_back({ControlKind::RadioButton, 50255, "Rotation Around Mean", {377, 183, 92, 8}, kTabStop});
    c.push_back({ControlKind::RadioButton, 50258, "Rotation Around Center", {377, 191, 92, 8}, kTabStop});
    label(50336, "Adjust min", {382, 210, 80, 9});
    slider(50337, {378, 220, 88, 9});
    button(50338, "0", {417, 231, 10, 10});
    label(50339, "Adjust max", {381, 241, 80, 9});
    slider(50340, {377, 251, 88, 9});
    button(50341, "0", {417, 262, 10, 10});

    // The option column ends at the dialog's right edge; each caption has
    // room for its text in the dialog's font.
    check(50113, "3-D", {476, 2, 31, 8});
    check(50145, "No Front Line", {476, 14, 122, 8});
    check(50150, "Doted Back Line", {476, 22, 122, 8});
    check(50159, "Bold Axes", {476, 30, 122, 8});
    check(50164, "Bold Frame", {476, 38, 122, 8});
    check(50248, "No Frame", {476, 46, 122, 8});
    check(50261, "Axis Cross B/W", {476, 55, 122, 8});
    check(50316, "No Axis Cross", {476, 63, 122, 8});
    check(50197, "Greyscale", {476, 72, 122, 8});
    // The doubled ampersand shows as a single one; a lone "&" would underline the next character.
    check(50219, "Swap x && y", {476, 97, 122, 8});
    check(50232, "Swap Top && Bottom", {476, 105, 122, 8});
    check(50236, "Swap Left && Right", {476, 113, 122, 8});
    check(50264, "2-D - Potential Analysis", {476, 122, 100, 8});
    button(50267, "+", {476, 132, 8, 9});
    button(50270, "-", {484, 132, 8, 9});
    label(50278, "Gitter", {495, 132, 60, 11});
    label(50274, "4", {476, 143, 60, 9});
    // Line, Pixel and Box are check boxes, so the template itself lets several be ticked at once.
    check(50139, "Line", {476, 173, 35, 8});
    check(50241, "Pixel", {476, 181, 35, 8});
    check(50244, "Box", {476, 189, 35, 8});
    button(50308, "+", {476, 198, 8, 9});
    button(50310, "-", {484, 198, 8, 9});
    label(50315, "Boxs-Size", {495, 198, 60, 11});
    label(50313, "5", {476, 209, 60, 9});
    slider(50342, {472, 219, 88, 9});
    button(50298, "+", {476, 228, 8, 9});
    button(50301, "-", {484, 228, 8, 9});
    label(50307, "Mark Box at t", {495, 229, 70, 11});
    label(50305, "0", {476, 240, 60, 9});
    c.push_back({ControlKind::ListBox, 50303, "", {476, 255, 120, 110}, kMultipleSel | kVScroll | kBorder | kTabStop});
    resources_registry::RegisterDialog(std::move(d));
}

}  // namespace resources
