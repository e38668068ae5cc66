#pragma once
// The file search of the script header: the files of one folder whose
// names match a pattern with "*" and "?". Names match without regard to
// case; only regular files are found, in name order.

#include <string>
#include <vector>

struct ScriptFileMatch {
    std::string name;  // the file's name
    std::string path;  // the folder part, "/" and the name; the name alone for a pattern without "/"
    unsigned long long size = 0;  // of the first match only (0 for the others)
};

// True when name matches pattern ("*" any run of characters, "?" one
// character, letters without regard to case).
bool WildcardMatch(const std::string& pattern, const std::string& name);

// Every regular file matching pattern: "folder/name-pattern", or a name
// pattern alone for the current folder; the first match carries its size.
std::vector<ScriptFileMatch> FindScriptFiles(const std::string& pattern);
