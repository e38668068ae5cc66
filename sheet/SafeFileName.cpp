/*
 * Makes plain file names from outside text and keeps them distinct. SafeFileName replaces and
 * trims characters, while UniqueFileName numbers a name until its lower-case form is neither in
 * taken nor equal to avoid, then records that form for the next call.
 */
#include "sheet/SafeFileName.h"

#include <algorithm>
#include <cctype>
#include <cstring>

std::string SafeFileName(const std::string& text, const std::string& fallback, std::size_t maxLength)
{
    std::string name;
    name.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f || std::strchr("/\\:*?\"<>|", c))
            name += '_';
        else
            name += static_cast<char>(c);
    }
    std::size_t first = 0;
    while (first < name.size() && (name[first] == '.' || name[first] == ' '))
        ++first;
    name.erase(0, first);
    if (name.size() > maxLength)
        name.resize(maxLength);
    // Trailing dots and blanks go after the cut, because shortening the name can bring a new one
    // to its end.
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    return name.empty() ? fallback : name;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

namespace {
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
}  // namespace

std::string UniqueFileName(const std::string& base, const std::string& extension, std::set<std::string>& taken,
                           const std::string& avoid, std::map<std::string, int>* nextSuffix)
{
    const std::string avoidLower = Lower(avoid);
    std::string name = base + extension;
    int n = 2;
    if (nextSuffix) {
        const auto known = nextSuffix->find(Lower(base));
        if (known != nextSuffix->end())
            n = known->second;
    }
    // With "a.dat" taken the result is "a_2.dat" and n becomes 3. The plain name is tried first
    // even when nextSuffix knows a later number.
    while (taken.count(Lower(name)) || Lower(name) == avoidLower)
        name = base + "_" + std::to_string(n++) + extension;
    if (nextSuffix)
        (*nextSuffix)[Lower(base)] = n;
    taken.insert(Lower(name));
    return name;
}
