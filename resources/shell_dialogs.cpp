// Dialogs of the application shell: the splash 50002, the about box 50417
// and the progress dialog 51411 of the ordinal-pattern count.

#include "platform/resource_registry.h"
#include "resources/register_all.h"

namespace resources {

namespace {

using namespace platform;

// The bitmap control names its picture by number in the text field: "50001" is the banner that
// RegisterShellImages registers. The dialog has neither caption nor buttons, so it offers the user
// no control to close it.
DialogTemplate Splash()
{
    DialogTemplate d;
    d.id = 50002;
    d.rect = {0, 0, 241, 85};
    d.style = kPopupNoCaption | kBorder | kCenter;
    d.fontFace = "Ms Shell Dlg";
    d.controls = {
        {ControlKind::BitmapStatic, 50040, "50001", {0, 0, 241, 37}},
        // Wider than 113 units around the same centre: the line must not wrap
        // in the fonts this system substitutes.
        {ControlKind::Static, 50039, "Zelvox 31.2 (03.08.2024-OWL6.42)", {35, 42, 161, 8}, kAlignCenter},
        {ControlKind::Static, 50046,
         "Copyright (c) the Zelvox authors. The program comes without any warranty; "
         "check every result before you rely on it.",
         {19, 56, 199, 25}, kAlignCenter},
    };
    return d;
}

// Shows bitmap 50000 beside the texts. Unlike the other two templates here it has no kCenter, and
// its rectangle starts at 12, 17. It has no button either; kSysMenu gives the caption its system
// menu.
DialogTemplate About()
{
    DialogTemplate d;
    d.id = 50417;
    d.caption = "About Zelvox";
    d.rect = {12, 17, 450, 134};
    d.style = kCaption | kSysMenu;
    d.fontFace = "MS Sans Serif";
    d.controls = {
        {ControlKind::BitmapStatic, 50419, "50000", {1, 2, 85, 85}},
        {ControlKind::Static, 50418,
         "Zelvox - nonlinear dynamics and statistics of measured series\r\n"
         "Version 31.2 (03.08.2024)\r\n\r\n"
         "Algorithms after Grassberger and Procaccia, Wolf et al., "
         "Rosenstein et al. and Fraser and Swinney.",
         {140, 5, 223, 56}},
        {ControlKind::Static, 50375,
         "Further thanks: Bandt and Pompe (permutation entropy), Brock, Dechert and "
         "Scheinkman (BDS test), Takane, Young and de Leeuw (ALSCAL), Kaiser (varimax), "
         "Theiler (surrogate data), Eckmann, Kamphorst and Ruelle (recurrence plots).",
         {140, 62, 246, 50}},
    };
    return d;
}

// Uses the same ids for text (50389) and bar (50388) as the dialogs of RegisterProgressDialog, so
// code that updates those controls can address them alike. The Stop button differs: 51412 here,
// 51414 in dialog 51413. It is centred, as 95 plus half of 50 is 120, half the dialog's width.
DialogTemplate OrdinalCountProgress()
{
    DialogTemplate d;
    d.id = 51411;
    d.caption = "Ordinal Patterns";
    d.rect = {0, 0, 240, 60};
    d.style = kCaption | kCenter;
    d.controls = {
        {ControlKind::Static, 50389, "Counting ordinal patterns ...", {7, 6, 226, 10}},
        {ControlKind::ProgressBar, 50388, "", {7, 20, 226, 12}},
        {ControlKind::PushButton, 51412, "Stop", {95, 38, 50, 14}, kDefault | kTabStop},
    };
    return d;
}

}  // namespace

// Registers without looking for existing entries, so it depends on the flag in RegisterAll to run
// once.
void RegisterShellDialogs()
{
    resources_registry::RegisterDialog(Splash());
    resources_registry::RegisterDialog(About());
    resources_registry::RegisterDialog(OrdinalCountProgress());
}

void RegisterShellStrings()
{
    // Hint texts of the tool-bar commands.
    static const struct {
        // The string is registered under the id of the command it describes, so a changed command
        // id must be changed here too.
        int id;
        const char* text;
    } kHints[] = {
        {400, "Neues Arbeitsblatt"},
        {11238, "Arbeitsblatt öffnen"},
        {403, "Arbeitsblatt neu laden"},
        {11241, "Arbeitsblatt speichern"},
        {404, "Im Arbeitsblatt suchen"},
        {405, "Im Arbeitsblatt ersetzen"},
        {11166, "Markierte Spalten als Zeitreihe zeigen"},
        {11217, "Phasenraum-Einbettung der markierten Spalten"},
        {11154, "Skript ausführen"},
        {40001, "Neuen Bericht beginnen"},
    };
    // The struct has no name, so the loop variable has to be declared with auto.
    for (const auto& h : kHints)
        resources_registry::RegisterString(h.id, h.text);
}

}  // namespace resources
