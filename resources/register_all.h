#pragma once
// Registers every menu, dialog template, accelerator table, string and
// image of the program with the platform's resource registry. Called once
// at start-up, before the first window is made.

namespace resources {

void RegisterAll();

// One function per resource file; RegisterAll calls each.
void RegisterProgressDialog();
void RegisterMainMenu();
void RegisterShellImages();
void RegisterShellDialogs();
void RegisterShellStrings();
void RegisterSheetResources();
void RegisterSearchReplaceDialog();
void RegisterSelectionDialog();
void RegisterD2Dialog();
void RegisterPhaseSpaceDialog();
void RegisterGraphResources();
void RegisterGeneratorDialog();
void RegisterComplexityDialogs();
void RegisterLyapunovDialogs();
void RegisterReliabilityDialog();

}  // namespace resources
