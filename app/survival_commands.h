#pragma once
// The main window's commands that open the Cox regression (11354), the
// Kaplan-Meier (40002) and the case matching (11275) dialogs; each command
// opens a new modeless dialog.

class TKq7Window;

inline constexpr int kCmCoxRegression = 11354;
inline constexpr int kCmKaplanMeier = 40002;
inline constexpr int kCmMatching = 11275;

void RegisterSurvivalCommands(TKq7Window& window);
