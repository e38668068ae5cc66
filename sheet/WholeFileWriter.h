#pragma once
// Text output that never leaves a half-written file behind, and number
// text that does not depend on the process locale.

#include <string>

#include "platform/safe_file_replacement.h"

// Value text as printf's "%f" (or "%.2f" with decimals 2) gives it in the C locale.
std::string FixedText(double value, int decimals = 6);
