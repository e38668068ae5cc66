#pragma once
// Copies the scaling engine's report: line feeds become CR LF and "#" a TAB
// (the separators of its coordinate rows), so rows of numbers arrive as
// TAB-separated columns. The report is walked in blocks of 100 characters
// with waiting messages dispatched before each. The text is converted to
// the run text file's form (Windows-1252, as the file's writer converts
// UTF-8) in the same pass and goes to `writeBytes` in pieces of up to
// 64 KB, ready to be written as they are.

#include <functional>
#include <string>
#include <string_view>

// False when the report cannot be opened, or holds more than the copy
// takes; then refusal (if given) says so, naming the file and the limit,
// and nothing is copied. The report is read no further than the size it
// had when it was opened.
bool CopyScalingReport(const std::string& path, const std::function<void(std::string_view)>& writeBytes,
                       std::string* refusal = nullptr);
