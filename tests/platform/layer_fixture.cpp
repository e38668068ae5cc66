/*
 * Builds in code the dialogs, menu and shortcuts that tests then load by number, and gives a
 * window and an application that write what they handle into a log. The test owns that log and
 * both classes keep only a reference, so it must outlive them. Register the templates before
 * creating anything that uses their numbers.
 */
#include "layer_fixture.h"

namespace layertest {

using namespace platform;

// Tests may call this again within one process, as the pump tests do, so it must stay repeatable.
void RegisterTestResources()
{
    DialogTemplate settings;
    settings.id = kSettingsDialog;
    settings.caption = "Settings";
    settings.rect = {0, 0, 200, 80};
    settings.controls = {
        {ControlKind::Static, 100, "Name:", {5, 7, 40, 8}},
        {ControlKind::Edit, kNameEdit, "", {50, 5, 140, 12}, kTabStop | kAutoHScroll},
        {ControlKind::CheckBox, kFlagBox, "Flag", {50, 22, 60, 10}, kTabStop},
        {ControlKind::PushButton, kApplyButton, "Apply", {5, 60, 50, 14}, kTabStop},
        {ControlKind::PushButton, IDOK, "OK", {85, 60, 50, 14}, kTabStop | kDefault},
        {ControlKind::PushButton, IDCANCEL, "Cancel", {145, 60, 50, 14}, kTabStop},
    };
    resources_registry::RegisterDialog(settings);

    DialogTemplate controls;
    controls.id = kControlsDialog;
    controls.caption = "Controls";
    controls.rect = {0, 0, 300, 220};
    // The kGroup on radio A opens the group and the one on the check box closes it, so A, B and C
    // stay together only in this order.
    controls.controls = {
        {ControlKind::ListBox, kMultiList, "", {5, 5, 80, 100}, kMultipleSel | kTabStop},
        {ControlKind::ListBox, kSingleList, "", {90, 5, 80, 60}, kTabStop},
        {ControlKind::RadioButton, kRadioA, "A", {180, 5, 40, 10}, kGroup | kTabStop},
        {ControlKind::RadioButton, kRadioB, "B", {180, 17, 40, 10}},
        {ControlKind::RadioButton, kRadioC, "C", {180, 29, 40, 10}},
        {ControlKind::CheckBox, kOtherCheck, "Other", {180, 41, 60, 10}, kGroup | kTabStop},
        {ControlKind::ScrollBar, kBigScroll, "", {280, 5, 10, 150}, kVertical},
        {ControlKind::Slider, kSlider, "", {90, 70, 80, 15}},
        {ControlKind::ComboBox, kCombo, "", {90, 90, 80, 60}, kDropDownList | kTabStop},
        {ControlKind::NoteTab, kTabs, "", {5, 110, 160, 14}},
        {ControlKind::ProgressBar, kProgress, "", {5, 130, 160, 10}},
        {ControlKind::Edit, kNotes, "", {5, 145, 200, 60}, kMultiLine | kAutoVScroll | kVScroll},
        {ControlKind::PushButton, IDOK, "OK", {240, 200, 50, 14}, kDefault},
    };
    resources_registry::RegisterDialog(controls);

    MenuTemplate menu;
    menu.id = kTestMenu;
    menu.items = {
        {"&File", 0, 0, {{"&New", 500}, {"&Open", 501}, {{}, 0, kMenuSeparator}, {"&Exit\tAlt+F4", 599}}},
        {"&Settings", 0, 0, {{"Option &One", 510}, {"Option &Two", 511, kMenuGrayed}}},
        {"&Help", 0, 0, {{"About...", 520}}},
    };
    resources_registry::RegisterMenu(menu);

    // Both shortcuts send ids of the File menu: Ctrl+N gives 500 and F5 gives 501. Alt+F4 is only
    // text in the menu caption.
    resources_registry::RegisterAccelerators({kTestAccelerators, {{'N', kControl, 500}, {VK_F5, 0, 501}}});
}

LoggingWindow::LoggingWindow(Window* parent, std::string name, Log& log, std::vector<int> commands)
    : Window(parent), name(std::move(name)), log(log)
{
    // The plain names here mean the constructor's parameters, and name has been moved from, so the
    // handler goes through this. A window "client" given 500 logs "client:500".
    for (int id : commands)
        Responses().Command(id, [this, id] { this->log.push_back(this->name + ":" + std::to_string(id)); });
}

LoggingApp::LoggingApp(Log& log, std::vector<int> commands) : Application("Test"), log(log)
{
    for (int id : commands)
        Responses().Command(id, [this, id] { this->log.push_back("app:" + std::to_string(id)); });
}

// Logs before deciding, so a refused close is recorded too; with allowClose false the base class
// is not asked.
bool LoggingApp::CanClose()
{
    log.push_back("app-canclose");
    return allowClose && Application::CanClose();
}

bool LoggingApp::ProcessAppMsg(AppMessage& m)
{
    // Zero swallows nothing. With swallowKey 'N', its key down logs "app-key:78" and goes no
    // further, while its key up passes.
    if (m.kind == AppMessage::Kind::KeyDown && swallowKey && m.key == unsigned(swallowKey)) {
        log.push_back("app-key:" + std::to_string(m.key));
        return true;
    }
    return false;
}

}  // namespace layertest
