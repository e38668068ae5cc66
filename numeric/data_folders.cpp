#include "numeric/data_folders.h"

#include "numeric/problem_notice.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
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
    std::ifstream dirs(config + "/user-dirs.dirs");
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

void CopyWhenMissing(const std::string& from, const std::string& to)
{
    std::error_code ec;
    // A missing original is not reported; the report then starts without it.
    if (fs::exists(to, ec) || !fs::exists(from, ec))
        return;
    if (!fs::copy_file(from, to, ec) || ec)
        SayProblemOnce("copy:" + to, "The file " + from + " could not be copied to " + to + ". Sorry.",
                       "Warning");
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
    CopyWhenMissing(program + "template.htm", output + "templates/template.htm");
    CopyWhenMissing(program + "common.css", output + "style/common.css");
}

std::string GetOutputFolder()
{
    const std::string folder = GetDataFolder() + "Output/";
    EnsureFolder(folder);
    return folder;
}

int ReportNumber()
{
    return static_cast<int>(getpid());
}
