#pragma once
// The main window's commands that open the information and complexity
// dialogs: 11418 dynamic complexity, 11367 symbolic dynamics, 11403 grammar
// complexity, 11169 recurrence plots, 11225 pattern analysis, and the
// time-lag dialog that 11191 opens when no column is marked.

class TKq7Window;

void RegisterComplexityDialogCommands(TKq7Window& window);
