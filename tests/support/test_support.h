#pragma once
// Helpers shared by the test programs.

#include <string>

namespace testsupport {

// A fresh empty folder below the system's temporary folder.
std::string MakeTempFolder(const std::string& tag);

// Whole content of a file, or an empty string when it cannot be read.
std::string ReadFileText(const std::string& path);

}  // namespace testsupport
