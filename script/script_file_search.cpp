#include "script/script_file_search.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// One character of a UTF-8 name: its bytes from i on.
std::size_t CharLength(const std::string& s, std::size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    return std::min(n, s.size() - i);
}

bool SameLetter(char a, char b)
{
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

// Two positions walk the pattern and the name; on a mismatch the last star
// takes one more character of the name and the walk resumes behind it. A
// later star makes every earlier one's choices final, so no position is
// tried twice for the same star: at most pattern length times name length
// steps, and linear for most patterns. A "?" and a star step over whole
// characters of the name while letters compare byte by byte; the characters
// of a pattern that is valid UTF-8 match whole characters of the name, so
// every position the walk reaches lies on the one chain of character starts
// from the name's beginning, which is what makes keeping only the last star
// enough.
bool WildcardMatch(const std::string& pattern, const std::string& name)
{
    const std::size_t np = pattern.size(), nn = name.size();
    std::size_t pi = 0, ni = 0;
    std::size_t star = std::string::npos, resume = 0;
    while (ni < nn || pi < np) {
        if (pi < np && pattern[pi] == '*') {
            while (pi < np && pattern[pi] == '*')
                ++pi;
            if (pi == np)
                return true;
            star = pi;
            resume = ni;
            continue;
        }
        if (ni < nn && pi < np && (pattern[pi] == '?' || SameLetter(pattern[pi], name[ni]))) {
            ni += pattern[pi] == '?' ? CharLength(name, ni) : 1;
            ++pi;
            continue;
        }
        if (star == std::string::npos || resume >= nn)
            return false;
        resume += CharLength(name, resume);
        pi = star;
        ni = resume;
    }
    return true;
}

std::vector<ScriptFileMatch> FindScriptFiles(const std::string& pattern)
{
    std::vector<ScriptFileMatch> found;
    const std::size_t slash = pattern.rfind('/');
    const bool hasFolder = slash != std::string::npos;
    const std::string folder = hasFolder ? pattern.substr(0, slash) : std::string();
    const std::string namePattern = hasFolder ? pattern.substr(slash + 1) : pattern;
    const std::string listed = hasFolder ? (folder.empty() ? std::string("/") : folder) : std::string(".");
    // The folder is read entry by entry: its own listing says which entries
    // are regular files, so only links and entries of unknown kind are
    // looked at (following links, as a file test does).
    DIR* dir = ::opendir(listed.c_str());
    if (!dir)
        return found;
    std::string name;
    while (const dirent* entry = ::readdir(dir)) {
        name = entry->d_name;
        if (name == "." || name == ".." || !WildcardMatch(namePattern, name))
            continue;
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            regular = ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
        }
        if (!regular)
            continue;
        ScriptFileMatch m;
        m.name = name;
        m.path = hasFolder ? folder + "/" + name : name;
        found.push_back(std::move(m));
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(),
              [](const ScriptFileMatch& a, const ScriptFileMatch& b) { return a.name < b.name; });
    // Only the first file's size is asked for; a folder of many files is
    // not read for the others'.
    if (!found.empty()) {
        struct stat info {};
        found.front().size =
            ::stat(found.front().path.c_str(), &info) == 0 ? static_cast<unsigned long long>(info.st_size) : 0;
    }
    return found;
}
