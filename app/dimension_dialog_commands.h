#pragma once
// The main window's commands that open the dimension dialogs: 10842 the
// D2/KQ7 dialog, 11189 the Lyapunov dialog, 11237 the prediction dialog,
// 11417 the cross Lyapunov dialog, 11144 box counting.

class TKq7Window;

void RegisterDimensionDialogCommands(TKq7Window& window);
