#pragma once
// The x-y plot of the D2 dialog's graph buttons: the curve `vertical` over
// `horizontal` as dots, no grid, no missing-value rule, with the region's
// first and last point marked (marks: 1-based point numbers, -1 none).

#include <functional>

#include "numeric/series.h"

namespace platform {
class Window;
}

using D2PlotOpener =
    std::function<void(platform::Window* owner, const Series& vertical, const Series& horizontal, const int* marks)>;

// Shows the plot through the installed opener.
void ShowD2Plot(platform::Window* owner, const Series& vertical, const Series& horizontal, const int marks[10]);

// Installs the opener (the graph windows' x-y plot); returns the previous one.
D2PlotOpener SetD2PlotOpener(D2PlotOpener opener);
