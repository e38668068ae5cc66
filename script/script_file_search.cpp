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

bool MatchFrom(const std::string& p, std::size_t pi, const std::string& n, std::size_t ni)
{
    while (pi < p.size()) {
        if (p[pi] == '*') {
            while (pi < p.size() && p[pi] == '*')
                ++pi;
            if (pi == p.size())
                return true;
            for (std::size_t k = ni; k <= n.size(); k += (k < n.size() ? CharLength(n, k) : 1))
                if (MatchFrom(p, pi, n, k))
                    return true;
            return false;
        }
        if (ni >= n.size())
            return false;
        if (p[pi] == '?') {
            ++pi;
            ni += CharLength(n, ni);
            continue;
        }
        if (!SameLetter(p[pi], n[ni]))
            return false;
        ++pi;
        ++ni;
    }
    return ni == n.size();
}

}  // namespace

bool WildcardMatch(const std::string& pattern, const std::string& name) { return MatchFrom(pattern, 0, name, 0); }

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
