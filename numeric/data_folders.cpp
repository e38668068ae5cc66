#include "numeric/data_folders.h"

#include "numeric/problem_notice.h"
#include "platform/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <map>
#include <pwd.h>
#include <set>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string EnvOrEmpty(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string HomeFolder()
{
    std::string home = EnvOrEmpty("HOME");
    if (home.empty()) {
        if (const passwd* pw = getpwuid(getuid()))
            home = pw->pw_dir ? pw->pw_dir : "";
    }
    return home.empty() ? std::string("/tmp") : home;
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs, "$HOME/Documents" without one.
std::string DocumentsFolder()
{
    const std::string overridden = EnvOrEmpty("ZELVOX_DOCUMENTS_DIR");
    if (!overridden.empty())
        return WithSlash(overridden);
    const std::string home = HomeFolder();
    std::string config = EnvOrEmpty("XDG_CONFIG_HOME");
    if (config.empty())
        config = home + "/.config";
    // Read as the readers read a user's file: a FIFO at its name never
    // holds up the start. The settings file is a few lines; one of more than
    // a megabyte is none, and said once.
    constexpr std::size_t kLargestFolderSettingsBytes = 1u << 20;
    std::string text;
    const std::string settings = config + "/user-dirs.dirs";
    if (ReadRegularFileWithin(settings, kLargestFolderSettingsBytes, text) == WholeFileRead::kTooLarge)
        SayProblemOnce("settings:" + settings, FileTooLargeMessage(settings, kLargestFolderSettingsBytes), "Warning");
    std::istringstream dirs(text);
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(dirs, line)) {
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        if (!value.empty() && value.front() == '/' && WithSlash(value) != WithSlash(home))
            return WithSlash(value);
    }
    return home + "/Documents/";
}

std::string AppDataBaseFolder()
{
    const std::string overridden = EnvOrEmpty("ZELVOX_APPDATA_DIR");
    if (!overridden.empty())
        return WithSlash(overridden);
    const std::string data = EnvOrEmpty("XDG_DATA_HOME");
    if (!data.empty() && data.front() == '/')
        return WithSlash(data);
    return HomeFolder() + "/.local/share/";
}

// Copies an installed file into the report tree, read within mostBytes as
// every file is: a FIFO at the original's name never holds up the start.
// The copy is created new, never over a file that appeared meanwhile.
void CopyWhenMissing(const std::string& from, const std::string& to, std::size_t mostBytes)
{
    std::error_code ec;
    // A missing original is not reported; the report then starts without it.
    if (fs::exists(to, ec) || !fs::exists(from, ec))
        return;
    std::string bytes;
    const WholeFileRead read = ReadRegularFileWithin(from, mostBytes, bytes);
    if (read == WholeFileRead::kTooLarge) {
        SayProblemOnce("copy:" + to, FileTooLargeMessage(from, mostBytes), "Warning");
        return;
    }
    bool copied = false;
    if (read == WholeFileRead::kRead) {
        const int fd = OpenOwnFile(to, O_WRONLY | O_CREAT | O_EXCL);
        if (fd >= 0) {
            std::size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                done += static_cast<std::size_t>(n);
            }
            copied = ::close(fd) == 0 && done == bytes.size();
            if (!copied)
                ::unlink(to.c_str());
        }
    }
    if (!copied)
        SayProblemOnce("copy:" + to, "The file " + from + " could not be copied to " + to + ". Sorry.", "Warning");
}

}  // namespace

bool EnsureFolder(const std::string& folder)
{
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true;
    fs::create_directories(folder, ec);
    if (fs::is_directory(folder, ec))
        return true;
    SayProblemOnce("folder:" + folder, "The folder " + folder + " could not be created. Sorry.", "Warning");
    return false;
}

std::string GetDataFolder()
{
    const std::string folder = DocumentsFolder() + "ZelvoxData/";
    EnsureFolder(folder);
    return folder;
}

std::string GetAppDataFolder()
{
    const std::string folder = AppDataBaseFolder() + "Zelvox/";
    EnsureFolder(folder);
    return folder;
}

std::string GetProgramFolder()
{
    std::string folder = EnvOrEmpty("ZELVOX_PROGRAM_DIR");
    if (folder.empty()) {
        std::error_code ec;
        folder = fs::read_symlink("/proc/self/exe", ec).parent_path().string();
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

void PrepareOutputFolder()
{
    const std::string output = DocumentsFolder() + "ZelvoxData/Output/";
    if (!EnsureFolder(output))
        return;
    for (const char* sub : {"help/", "images/", "style/", "templates/"})
        EnsureFolder(output + sub);
    const std::string program = GetProgramFolder() + "/";
    // The installed template is read by the report as its copy is, within
    // the same limit; the style sheet by the view, within the style sheet's.
    constexpr std::size_t kLargestInstalledTemplateBytes = 16u << 20;
    constexpr std::size_t kLargestInstalledStyleSheetBytes = 1u << 20;
    CopyWhenMissing(program + "template.htm", output + "templates/template.htm", kLargestInstalledTemplateBytes);
    CopyWhenMissing(program + "common.css", output + "style/common.css", kLargestInstalledStyleSheetBytes);
}

std::string GetOutputFolder()
{
    const std::string folder = GetDataFolder() + "Output/";
    EnsureFolder(folder);
    return folder;
}

namespace {

// Whether "out<number><digits>.txt", a text block of that report, is among names.
bool HasTextBlock(const std::set<std::string>& names, int number)
{
    const std::string prefix = "out" + std::to_string(number);
    for (auto it = names.lower_bound(prefix); it != names.end() && it->compare(0, prefix.size(), prefix) == 0;
         ++it) {
        const std::string_view rest = std::string_view(*it).substr(prefix.size());
        if (rest.size() <= 4 || rest.substr(rest.size() - 4) != ".txt")
            continue;
        const std::string_view digits = rest.substr(0, rest.size() - 4);
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return true;
    }
    return false;
}

// The first number from the process id on that names neither a report file
// nor a text block of the folder; its report file is created empty at once,
// so that a program started later with the same process id moves on too.
int ClaimReportNumber(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.insert(it->path().filename().string());
    int number = static_cast<int>(getpid());
    for (int tries = 0; tries < 100000; ++tries, number = number == INT_MAX ? 1 : number + 1) {
        if (names.count("out" + std::to_string(number) + ".htm") || HasTextBlock(names, number))
            continue;
        const std::string path = folder + "out" + std::to_string(number) + ".htm";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return number;
        }
        if (errno != EEXIST)
            return number;  // the folder refuses files; writing the report says so
    }
    return number;
}

}  // namespace

int ReportNumber()
{
    // One number per output folder and run (the tests move the folder).
    static std::map<std::string, int> numbers;
    const std::string folder = GetOutputFolder();
    auto it = numbers.find(folder);
    if (it == numbers.end())
        it = numbers.emplace(folder, ClaimReportNumber(folder)).first;
    return it->second;
}
