#pragma once
// Names of the temporary files a save writes beside its target and renames
// over it at the end. The temporary name is the target's name and a
// suffix; where the two together would be longer than the folder takes,
// the target's name is cut (between two UTF-8 characters), so a temporary
// file fits wherever the target itself does.

#include <cstddef>
#include <string>

namespace platform {

// The start of name that leaves room for suffixLength more bytes within a
// name of longest bytes.
std::string TemporaryNameStem(const std::string& name, std::size_t suffixLength, std::size_t longest);

// The longest file name the open folder takes.
std::size_t LongestFileName(int folder);

// The path of a file beside path named after it: its folder, the stem of
// its name and the suffix (a temporary file's, or a companion page's).
std::string PathBesideWithSuffix(const std::string& path, const std::string& suffix);

}  // namespace platform
