/*
 * Registers the templates of the Cox regression, Kaplan-Meier and matching dialogs. Each function
 * first asks the registry for its dialog id and returns if it is there, then fills a local
 * template and moves it in. The first two share a layout and most ids: event list 50032, time list
 * 50074, third list 50037 and Start button 50133. The matching dialog works with edit fields
 * instead of lists and creates its fifteen variable rows in a loop.
 */
#include "resources/survival_dialogs.h"

#include "platform/messages.h"
#include "platform/resource_registry.h"

namespace resources {

namespace {

using namespace platform;
// Allows one selected entry; kMultipleSel is added where a list takes several.
constexpr std::uint32_t kList = kNotify | kVScroll | kBorder | kTabStop | kGroup;
constexpr std::uint32_t kEdit = kBorder | kTabStop | kAutoHScroll | kGroup;

}  // namespace

// The event and time lists take one column each, the predictors list several. Start is button
// 50133, not IDOK.
void RegisterCoxRegressDialog()
{
    if (resources_registry::FindDialog(50025))
        return;
    DialogTemplate d;
    d.id = 50025;
    d.caption = "Cox Regression";
    d.rect = {0, 0, 573, 194};
    d.fontFace = "MS Sans Serif";
    // The edit field 50100 holds the number of samples: it ends at 328 + 56 = 384 and its label
    // starts at 386. In the label next to list 50122 the \r\n breaks fix the three lines, which
    // otherwise would depend on the width of the font.
    d.controls = {
        {ControlKind::ListBox, 50032, "", {3, 12, 97, 162}, kList},
        {ControlKind::ListBox, 50074, "", {114, 13, 97, 162}, kList},
        {ControlKind::ListBox, 50037, "", {224, 12, 97, 162}, kList | kMultipleSel},
        {ControlKind::CheckBox, 50084, "Stepwise Forward (vs Full Model)", {328, 11, 124, 8}, kTabStop | kGroup},
        {ControlKind::CheckBox, 50090, "Bootstrapping", {328, 25, 140, 13}, kTabStop | kGroup},
        {ControlKind::Edit, 50100, "", {328, 41, 56, 14}, kEdit},
        {ControlKind::CheckBox, 50114, "Detailed Output", {328, 59, 66, 8}, kTabStop | kGroup},
        {ControlKind::ListBox, 50122, "", {328, 78, 56, 42}, kList},
        {ControlKind::PushButton, 50133, "Start", {516, 13, 50, 14}, kTabStop | kDefault | kGroup},
        {ControlKind::PushButton, IDCANCEL, "Cancel", {516, 32, 50, 14}, kTabStop | kGroup},
        {ControlKind::Static, 50057, "Event", {4, 3, 86, 8}, kAlignCenter | kGroup},
        {ControlKind::Static, 50080, "Time", {111, 3, 92, 8}, kAlignCenter | kGroup},
        {ControlKind::Static, 50063, "Predictors", {242, 3, 40, 8}, kAlignCenter | kGroup},
        {ControlKind::Static, 50046, "Listwise Elimination of System Missings is enabled.", {327, 127, 170, 8}, kGroup},
        {ControlKind::Static, 50111, "Samples", {386, 44, 64, 13}, kGroup},
        {ControlKind::Static, 50131, "Adaption\r\nof Likelihood\r\nOptimization", {387, 78, 44, 26}, kGroup},
    };
    resources_registry::RegisterDialog(std::move(d));
}

// Differs from the Cox dialog in its third list: id 50037 is a single-selection list for one
// factor here, and a multiple-selection list of predictors there. Code that reads both dialogs
// cannot treat that id the same way.
void RegisterKaplanDialog()
{
    if (resources_registry::FindDialog(50345))
        return;
    DialogTemplate d;
    d.id = 50345;
    d.caption = "Kaplan-Meier";
    d.rect = {0, 0, 436, 194};
    d.fontFace = "MS Sans Serif";
    // The "Last Time" label has id 0, as no handler can single it out by id; only its edit field
    // 50420 has an id of its own.
    d.controls = {
        {ControlKind::Static, 0, "Last Time", {333, 2, 36, 8}, kGroup},
        {ControlKind::Edit, 50420, "", {333, 11, 33, 14}, kEdit},
        {ControlKind::ListBox, 50032, "", {3, 12, 97, 162}, kList},
        {ControlKind::ListBox, 50074, "", {114, 13, 97, 162}, kList},
        {ControlKind::ListBox, 50037, "", {224, 12, 97, 162}, kList},
        {ControlKind::PushButton, 50133, "Start", {383, 13, 50, 14}, kTabStop | kDefault | kGroup},
        {ControlKind::PushButton, IDCANCEL, "Cancel", {383, 32, 50, 14}, kTabStop | kGroup},
        {ControlKind::Static, 50057, "Event", {4, 3, 86, 8}, kAlignCenter | kGroup},
        {ControlKind::Static, 50080, "Time", {111, 3, 92, 8}, kAlignCenter | kGroup},
        {ControlKind::Static, 50063, "Factor", {241, 3, 30, 8}, kAlignCenter | kGroup},
    };
    resources_registry::RegisterDialog(std::move(d));
}

// Here the Start button is IDOK, unlike in the other two dialogs. The template ends up with 72
// controls: 12 fixed ones and four for each of the 15 rows.
void RegisterMatchingDialog()
{
    if (resources_registry::FindDialog(50020))
        return;
    DialogTemplate d;
    d.id = 50020;
    d.caption = "Matching";
    d.rect = {0, 0, 374, 306};
    d.fontFace = "MS Sans Serif";
    d.controls = {
        {ControlKind::PushButton, IDOK, "Start", {201, 3, 50, 14}, kTabStop | kDefault | kGroup},
        {ControlKind::PushButton, IDCANCEL, "Abbruch", {257, 3, 50, 14}, kTabStop | kGroup},
        {ControlKind::PushButton, 9, "Hilfe", {317, 3, 50, 14}, kTabStop | kGroup},
        {ControlKind::PushButton, 50053, "Vollständiger Vergleich", {201, 21, 107, 14}, kTabStop | kGroup},
        {ControlKind::Static, 50390, "Spalte für eindeutige Lable", {6, 4, 91, 12}, kGroup},
        {ControlKind::Edit, 50380, "", {110, 3, 59, 14}, kEdit},
        {ControlKind::Static, 50395, "Spalte mit Gruppeninformation", {6, 20, 102, 12}, kGroup},
        {ControlKind::Edit, 50381, "", {110, 19, 59, 14}, kEdit},
        {ControlKind::Static, 50396, "Key-Wert", {6, 36, 95, 14}, kGroup},
        {ControlKind::Edit, 50383, "", {110, 35, 59, 14}, kEdit},
        {ControlKind::Static, 50110, "Matching-Wert", {6, 51, 91, 14}, kGroup},
        {ControlKind::Edit, 50031, "", {110, 50, 59, 14}, kEdit},
    };
    // Ids of the variable fields, top to bottom. They follow no regular step, so they cannot be
    // computed from the row and have to be listed.
    const int variables[15] = {50036, 50044, 50049, 50060, 50068, 50073, 50079, 50086,
                               50092, 50101, 50181, 50190, 50198, 50207, 50217};
    // Ids of the "Faktor" fields; index i belongs to the same row as variables[i], so both arrays
    // must keep the same order and length.
    const int weights[15] = {50249, 50252, 50256, 50259, 50262, 50266, 50268, 50271,
                             50273, 50277, 50302, 50306, 50311, 50314, 50318};
    for (int i = 0; i < 15; ++i) {
        // Spreads the rows evenly from 73 to 285. Multiplying before dividing keeps the rounding
        // from adding up: i = 1 gives 73 + 212 / 14 = 88 and i = 14 gives exactly 285, while 14
        // steps of a truncated 15 would end at 283. Steps are 15 or 16 units, so fields 14 high do
        // not overlap, and the last ends at 299 of 306.
        const int y = 73 + (285 - 73) * i / 14;
        // The labels repeat id 0 in each row; only the edit fields need to be told apart.
        d.controls.push_back({ControlKind::Static, 0, "Variable", {6, y + 1, 91, 12}, kGroup});
        d.controls.push_back({ControlKind::Edit, variables[i], "", {110, y, 59, 14}, kEdit});
        d.controls.push_back({ControlKind::Static, 0, "Faktor", {209, y + 1, 91, 12}, kGroup});
        d.controls.push_back({ControlKind::Edit, weights[i], "", {306, y, 59, 14}, kEdit});
    }
    resources_registry::RegisterDialog(std::move(d));
}

}  // namespace resources
