#pragma once
// The main window's CHAID commands: 11257 opens the CHAID dialog modeless
// (the general run), 11315 and 11313 run the special versions with one and
// with two predictors through the modal dialog.

class TKq7Window;

inline constexpr int kCmChaidDialog = 11257;
inline constexpr int kCmChaidOnePredictor = 11315;
inline constexpr int kCmChaidTwoPredictors = 11313;

void RegisterChaidCommands(TKq7Window& window);
