// Dialog 50014 "Fit Polynom": the x and y lists, the numbering check box, the
// eight coefficient edits laid out as the equation, and the order edit.

#include "resources/polynomial_dialog.h"

#include "platform/messages.h"
#include "platform/resource_registry.h"

namespace resources {

namespace {

using namespace platform;

// Builds the polynomial dialog and registers it once under its id. The fixed controls come first
// as a list, then a loop appends the equation line, moving an x position along as it alternates
// captions and coefficient edits.
constexpr std::uint32_t kList = kNotify | kVScroll | kBorder | kTabStop | kGroup;
constexpr std::uint32_t kField = kBorder | kTabStop | kAutoHScroll | kGroup;

}  // namespace

void RegisterPolynomialDialog()
{
    if (resources_registry::FindDialog(50014))
        return;
    DialogTemplate d;
    d.id = 50014;
    d.caption = "Fit Polynom";
    d.rect = {0, 0, 560, 226};
    d.fontFace = "MS Sans Serif";
    d.controls = {
        {ControlKind::Static, 50030, "X", {6, 6, 120, 8}, kAlignCenter | kGroup},
        {ControlKind::ListBox, 50032, "", {6, 16, 120, 140}, kList},
        {ControlKind::Static, 50035, "Y", {132, 6, 120, 8}, kAlignCenter | kGroup},
        {ControlKind::ListBox, 50037, "", {132, 16, 120, 140}, kList},
        {ControlKind::CheckBox, 50048, "X-Values based on numbering", {6, 160, 140, 10}, kTabStop | kGroup},
        {ControlKind::Static, 50160, "Polynom", {264, 18, 34, 8}, kGroup},
        {ControlKind::Edit, 50170, "", {300, 16, 30, 12}, kField},
        {ControlKind::Static, 50175, "Order", {334, 18, 30, 8}, kGroup},
        {ControlKind::PushButton, IDOK, "OK", {504, 6, 50, 14}, kTabStop | kDefault | kGroup},
        {ControlKind::PushButton, IDCANCEL, "Cancel", {504, 24, 50, 14}, kTabStop | kGroup},
    };
    // The coefficient line reads as the equation, highest power first.
    struct Term {
        int edit;
        const char* before;
    };
    // Each caption closes the term before it, so an edit's power stands in the next row. 50044 is
    // the factor of x^5, 50073 of x^4, 50128 the constant and 50151 the factor of x^-2.
    const Term terms[] = {{50044, "y="},        {50073, "* x^ 5 +"}, {50086, "* x^ 4 +"},
                          {50101, "* x^ 3 +"},  {50115, "* x^ 2 +"}, {50128, "* x^ 1 +"},
                          {50140, " + "},       {50151, "* x^ -1 +"}};
    int x = 6;
    int label = 50180;
    for (const Term& t : terms) {
        // "y=" takes 10 units and the others 30. The first edit therefore starts at 18, the second
        // at 84, and each later one 66 further on.
        const int width = t.before[0] == 'y' ? 10 : 30;
        d.controls.push_back({ControlKind::Static, label++, t.before, {x, 192, width, 8}, kAlignRight | kGroup});
        x += width + 2;
        d.controls.push_back({ControlKind::Edit, t.edit, "", {x, 190, 32, 12}, kField});
        x += 34;
    }
    // After eight terms x is 514 and label 50188, so this caption ends at 544 of 560. Ids 50180 to
    // 50188 must stay free for these captions.
    d.controls.push_back({ControlKind::Static, label, "* x^ -2", {x, 192, 30, 8}, kGroup});
    resources_registry::RegisterDialog(std::move(d));
}

}  // namespace resources
