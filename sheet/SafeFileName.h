#pragma once
// File names made from text that came from outside (headings, names in an
// export): one plain name, never a path, never hidden, never empty.

#include <map>
#include <set>
#include <string>

// Replaces folder separators, control characters and the characters other
// systems refuse by '_', drops leading dots and blanks and trailing dots
// and blanks, keeps at most maxLength bytes; fallback when nothing is left.
std::string SafeFileName(const std::string& text, const std::string& fallback, std::size_t maxLength = 200);

// Folder part of a path including its last '/', or "" when it has none.
std::string FolderOf(const std::string& path);

// base + extension, or base_2 + extension, base_3 ... : the first one not
// in `taken` (compared without regard to case) and not the file `avoid`;
// the result is added to `taken`. With nextSuffix, the numbers tried for a
// base go on where the last call for it stopped, so many equal bases take
// linear time.
std::string UniqueFileName(const std::string& base, const std::string& extension, std::set<std::string>& taken,
                           const std::string& avoid = "", std::map<std::string, int>* nextSuffix = nullptr);
