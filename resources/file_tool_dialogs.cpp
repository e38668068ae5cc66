// Dialogs 50008 (split a table file into column files) and 50004 (merge files).

#include "resources/file_tool_dialogs.h"

#include "platform/messages.h"
#include "platform/resource_registry.h"

namespace resources {

// Registers dialog 50008 unless the id is already taken. No font is set, so the template's
// defaults apply.
void RegisterSplitTableDialog()
{
    using namespace platform;
    if (resources_registry::FindDialog(50008))
        return;
    DialogTemplate d;
    d.id = 50008;
    d.caption = "Mit Trennzeichen versehene Textdateien zerlegen";
    d.rect = {0, 0, 260, 106};
    // Entries that end after the rectangle leave the style at its default. Enter belongs to OK
    // through kDefault, while the work itself has a separate button, Starten. The right-hand
    // buttons end at 203 + 50 = 253, matching the left margin of 7 in a width of 260.
    d.controls = {
        {ControlKind::Static, 50063,
         "Vorsicht: Die Funktion ist noch nicht ferig implementiert. Derzeit können nur Dateinen mit "
         "Überschriften und mit TAB-Trennung verarbeitet werden.",
         {7, 7, 246, 24}},
        {ControlKind::Edit, 50031, "", {7, 36, 190, 12}, kBorder | kTabStop | kAutoHScroll},
        {ControlKind::PushButton, 50047, "Datei", {203, 35, 50, 14}, kTabStop},
        {ControlKind::CheckBox, 50043, "Datei enthält Überschriften", {7, 54, 150, 10}, kTabStop},
        {ControlKind::CheckBox, 50054, "Tabulator als Trennzeichen", {7, 66, 150, 10}, kTabStop},
        {ControlKind::PushButton, 50035, "Starten", {7, 85, 50, 14}, kTabStop},
        {ControlKind::PushButton, IDOK, "OK", {93, 85, 50, 14}, kTabStop | kDefault},
        {ControlKind::PushButton, IDCANCEL, "Abbruch", {148, 85, 50, 14}, kTabStop},
        {ControlKind::PushButton, 9, "Hilfe", {203, 85, 50, 14}, kTabStop},
    };
    resources_registry::RegisterDialog(std::move(d));
}

// Registers dialog 50004 unless it exists: ten file rows built in a loop, then the options and
// buttons below them.
void RegisterMergeFilesDialog()
{
    using namespace platform;
    if (resources_registry::FindDialog(50004))
        return;
    // One line per file row, in the order check box, path edit, file button. The ids follow no
    // fixed step, so code that handles a row needs such a table too and cannot compute them from
    // the row number.
    static const int rows[10][3] = {
        {50030, 50036, 50042}, {50048, 50055, 50058}, {50066, 50073, 50076}, {50084, 50092, 50097},
        {50106, 50115, 50119}, {50127, 50135, 50138}, {50145, 50151, 50155}, {50159, 50165, 50169},
        {50175, 50181, 50184}, {50189, 50194, 50196},
    };
    DialogTemplate d;
    d.id = 50004;
    d.caption = "Dateien zusammenführen";
    d.rect = {0, 0, 272, 222};
    // Rows are 16 apart: row 0 is at y = 7 and row 9 at 151, so its edit ends at 163, clear of the
    // check box at 170. An eleventh row would start at 167 and collide with it.
    for (int k = 0; k < 10; ++k) {
        const int y = 7 + 16 * k;
        d.controls.push_back({ControlKind::CheckBox, rows[k][0], "", {7, y + 1, 10, 10}, kTabStop});
        d.controls.push_back({ControlKind::Edit, rows[k][1], "", {20, y, 200, 12}, kBorder | kTabStop | kAutoHScroll});
        // One unit higher than the edit, because the button is 14 high and the edit 12. Buttons of
        // neighbouring rows keep a gap of 2.
        d.controls.push_back({ControlKind::PushButton, rows[k][2], "Datei", {225, y - 1, 40, 14}, kTabStop});
    }
    d.controls.push_back(
        {ControlKind::CheckBox, 50212, "Surrogat: Dateien durcheinander würfeln", {7, 170, 200, 10}, kTabStop});
    d.controls.push_back({ControlKind::CheckBox, 50206, "3-D Objekt", {7, 183, 100, 10}, kTabStop});
    d.controls.push_back({ControlKind::PushButton, 50201, "Starten", {7, 201, 50, 14}, kTabStop});
    d.controls.push_back({ControlKind::PushButton, IDOK, "OK", {160, 201, 50, 14}, kTabStop | kDefault});
    d.controls.push_back({ControlKind::PushButton, IDCANCEL, "Abbruch", {215, 201, 50, 14}, kTabStop});
    resources_registry::RegisterDialog(std::move(d));
}

}  // namespace resources
