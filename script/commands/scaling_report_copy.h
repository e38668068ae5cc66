#pragma once
// Copies the scaling engine's report: line feeds become CR LF and "#" a TAB
// (the separators of its coordinate rows), so rows of numbers arrive as
// TAB-separated columns. The file is read in blocks of 100 characters with
// waiting messages dispatched before each; the text goes to `write` in
// pieces of up to 64 KB.

#include <functional>
#include <string>
#include <string_view>

// False when the report cannot be opened.
bool CopyScalingReport(const std::string& path, const std::function<void(std::string_view)>& write);
