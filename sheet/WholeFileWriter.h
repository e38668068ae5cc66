#pragma once
// Text output that never leaves a half-written file behind, and number
// text that does not depend on the process locale.

#include <string>

// Value text as printf's "%f" (or "%.2f" with decimals 2) gives it in the C locale.
std::string FixedText(double value, int decimals = 6);

// The text file is built completely, then moved over the target, so an
// old file is never lost to a failed write. Returns false when it failed.
bool WriteWholeFile(const std::string& path, const std::string& text);
