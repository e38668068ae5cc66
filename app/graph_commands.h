#pragma once
// The main window's graph command "Show Time Series" (11166).

class TKq7Window;

inline constexpr int kCmShowTimeSeries = 11166;

void RegisterGraphCommands(TKq7Window& window);
