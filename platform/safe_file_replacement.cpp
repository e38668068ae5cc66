#include "platform/safe_file_replacement.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <random>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/temporary_name.h"

namespace {

// Symbolic links are written through, so the link stays a link and the
// file it names receives the text; a link whose file does not exist yet
// names where that file is made. A relative link is read from the link's
// own folder. A loop of links is left as it is, and the save is refused;
// so is a link into a folder that does not exist (an empty target).
std::string ResolvedTarget(const std::string& path)
{
    namespace fs = std::filesystem;
    constexpr int kMostLinks = 40;  // as many as the system follows itself
    fs::path target = path;
    std::error_code ec;
    for (int k = 0; k < kMostLinks; ++k) {
        if (!fs::is_symlink(target, ec)) {
            if (k == 0)
                return path;
            // The folders on the way may be links too: their real place
            // counts. The system walks them name by name, so a missing
            // folder names nothing even where ".." leads back out of it.
            const fs::path folder = fs::canonical(target.has_parent_path() ? target.parent_path() : ".", ec);
            return ec ? std::string() : (folder / target.filename()).string();
        }
        const fs::path next = fs::read_symlink(target, ec);
        if (ec)
            return path;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return path;
}

// Replacing a file by rename needs only the folder's permission, so the
// file's own protection is checked here: one without any write permission,
// or one this user cannot open for writing, is not replaced, nor is a FIFO,
// device or folder. A link at the name of a file of the program's own is
// replaced, whatever it names.
bool MayReplace(const std::string& target, LinkAtName atLink)
{
    struct stat info;
    if ((atLink == LinkAtName::Replace ? lstat(target.c_str(), &info) : stat(target.c_str(), &info)) != 0)
        return errno == ENOENT;
    if (S_ISLNK(info.st_mode))
        return true;
    if (!S_ISREG(info.st_mode) || (info.st_mode & 0222) == 0)
        return false;
    const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// Makes a file of the target's name (its start, where the name is near
// the longest the folder takes) and six random letters in the folder,
// exclusively (never through a link planted under that name): its
// descriptor, or -1.
int CreateTemporary(int folder, const std::string& name, std::string& temporary)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 draw(std::random_device{}());
    // A point and six letters follow the stem.
    const std::string stem = platform::TemporaryNameStem(name, 7, platform::LongestFileName(folder));
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = stem + '.';
        for (int k = 0; k < 6; ++k)
            temporary += kLetters[draw() % (sizeof kLetters - 1)];
        const int fd = openat(folder, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

}  // namespace

// An open folder, by which a writer finds its temporary file wherever the
// folder is moved to. Writers in one folder share one: a writer of many
// files at once keeps one descriptor open for their folder, not one a file.
struct SafeFileReplacement::Folder {
    Folder(int descriptor, dev_t onDevice, ino_t number) : fd(descriptor), device(onDevice), inode(number) {}
    ~Folder() { close(fd); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // True when path still names this folder.
    bool StandsAt(const std::string& path) const
    {
        struct stat info;
        return stat(path.c_str(), &info) == 0 && info.st_dev == device && info.st_ino == inode;
    }

    static std::shared_ptr<const Folder> Open(const std::string& path)
    {
        const int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        struct stat info;
        if (fstat(fd, &info) != 0) {
            close(fd);
            return nullptr;
        }
        static std::mutex mutex;
        static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<const Folder>> opened;
        const std::lock_guard<std::mutex> lock(mutex);
        std::erase_if(opened, [](const auto& entry) { return entry.second.expired(); });
        auto& slot = opened[{info.st_dev, info.st_ino}];
        if (auto shared = slot.lock()) {
            close(fd);
            return shared;
        }
        auto folder = std::make_shared<const Folder>(fd, info.st_dev, info.st_ino);
        slot = folder;
        return folder;
    }

    const int fd;
    const dev_t device;
    const ino_t inode;
};

void IgnoreFileSizeSignal()
{
    // Set before every save: whatever set it back meanwhile, a save never ends the program.
    std::signal(SIGXFSZ, SIG_IGN);
}

SafeFileReplacement::SafeFileReplacement(const std::string& path, LinkAtName atLink)
    : target_(atLink == LinkAtName::Replace ? path : ResolvedTarget(path))
{
    IgnoreFileSizeSignal();
    // No name, no file: nothing is made in the working folder.
    if (target_.empty() || !MayReplace(target_, atLink))
        return;
    const std::filesystem::path target = target_;
    name_ = target.filename().string();
    folderPath_ = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    if (name_.empty() || !(folder_ = Folder::Open(folderPath_)))
        return;
    fd_ = CreateTemporary(folder_->fd, name_, temporary_);
    created_ = fd_ >= 0;
}

SafeFileReplacement::~SafeFileReplacement()
{
    if (fd_ >= 0)
        close(fd_);
    if (created_ && !committed_)
        unlinkat(folder_->fd, temporary_.c_str(), 0);
}

void SafeFileReplacement::Park()
{
    if (fd_ < 0)
        return;
    close(fd_);
    fd_ = -1;
    parked_ = true;
}

bool SafeFileReplacement::Reopen()
{
    if (fd_ >= 0)
        return true;
    if (!parked_)
        return false;
    // The file is this writer's own; a link planted in its place is not followed.
    fd_ = openat(folder_->fd, temporary_.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    parked_ = false;
    return true;
}

bool SafeFileReplacement::Write(const char* bytes, std::size_t count)
{
    if (!Reopen())
        return false;
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = write(fd_, bytes + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    written_ += count;
    // A large file goes to disk while the rest is still written, so the
    // flush before the file replaces the target has little left to do.
    constexpr unsigned long long kWritebackStep = 8ull << 20;
    if (written_ - writebackStarted_ >= kWritebackStep) {
        sync_file_range(fd_, static_cast<off_t>(writebackStarted_), static_cast<off_t>(written_ - writebackStarted_),
                        SYNC_FILE_RANGE_WRITE);
        writebackStarted_ = written_;
    }
    return true;
}

bool SafeFileReplacement::Seal()
{
    if (sealed_)
        return true;
    if (!Reopen())
        return false;
    // The target's permissions, or those of a new file under the umask
    // (also where a link of the program's own file is replaced).
    struct stat info;
    mode_t mode;
    if (fstatat(folder_->fd, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
        mode = info.st_mode & 07777;
        // The owner stays too where this user may give it (otherwise the file becomes this user's).
        if (fchown(fd_, info.st_uid, info.st_gid) != 0)
            mode &= 0777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (fchmod(fd_, mode) != 0 || fsync(fd_) != 0)
        return false;
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0)
        return false;
    sealed_ = true;
    return true;
}

bool SafeFileReplacement::Commit()
{
    if (!Seal())
        return false;
    // A folder renamed away meanwhile would take the file where its name no
    // longer finds it: the save is refused.
    if (!folder_->StandsAt(folderPath_) ||
        renameat(folder_->fd, temporary_.c_str(), folder_->fd, name_.c_str()) != 0)
        return false;
    committed_ = true;
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& text, LinkAtName atLink)
{
    SafeFileReplacement file(path, atLink);
    return file.Write(text) && file.Commit();
}
