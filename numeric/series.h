#pragma once
// The one series type passed between the sheet, the workspace and every analysis.

#include <vector>

using Series = std::vector<double>;
