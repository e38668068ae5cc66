/*
 * Asks the folder how long a file name it takes, cuts the name so that the suffix still fits, and
 * joins folder, stem and suffix.
 */
#include "platform/temporary_name.h"

#include <climits>
#include <unistd.h>

namespace platform {

namespace {

// A failed query or a folder without a limit answers -1, which becomes NAME_MAX.
std::size_t LongestOr(long longest) { return longest > 0 ? static_cast<std::size_t>(longest) : std::size_t{NAME_MAX}; }

}  // namespace

std::string TemporaryNameStem(const std::string& name, std::size_t suffixLength, std::size_t longest)
{
    if (name.size() + suffixLength <= longest)
        return name;
    std::size_t keep = longest > suffixLength ? longest - suffixLength : 0;
    // A byte 10xxxxxx continues a character, so the cut moves back to that character's first byte.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return name.substr(0, keep);
}

std::size_t LongestFileName(int folder) { return LongestOr(fpathconf(folder, _PC_NAME_MAX)); }

std::string PathBesideWithSuffix(const std::string& path, const std::string& suffix)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = path.substr(folder.size());
    const std::size_t longest = LongestOr(pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX));
    return folder + TemporaryNameStem(name, suffix.size(), longest) + suffix;
}

}  // namespace platform
