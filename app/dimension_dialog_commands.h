#pragma once
// The main window's commands that open the dimension dialogs: 10842 the
// D2/KQ7 dialog.

class TKq7Window;

void RegisterDimensionDialogCommands(TKq7Window& window);
