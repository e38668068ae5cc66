#include "sheet/SafeFileReplacement.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
// or one this user cannot open for writing, is not replaced.
bool MayReplace(const std::string& target)
{
    struct stat info;
    if (stat(target.c_str(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISREG(info.st_mode) || (info.st_mode & 0222) == 0)
        return false;
    const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

}  // namespace

void IgnoreFileSizeSignal()
{
    // Set before every save: whatever set it back meanwhile, a save never ends the program.
    std::signal(SIGXFSZ, SIG_IGN);
}

SafeFileReplacement::SafeFileReplacement(const std::string& path) : target_(ResolvedTarget(path))
{
    IgnoreFileSizeSignal();
    // No name, no file: nothing is made in the working folder.
    if (target_.empty() || !MayReplace(target_))
        return;
    temporary_ = target_ + ".XXXXXX";
    fd_ = mkostemp(temporary_.data(), O_CLOEXEC);
    created_ = fd_ >= 0;
}

SafeFileReplacement::~SafeFileReplacement()
{
    if (fd_ >= 0)
        close(fd_);
    if (created_ && !committed_)
        unlink(temporary_.c_str());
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
    fd_ = open(temporary_.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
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

bool SafeFileReplacement::Commit()
{
    if (!Reopen())
        return false;
    // The target's permissions, or those of a new file under the umask.
    struct stat info;
    mode_t mode;
    if (stat(target_.c_str(), &info) == 0) {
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
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0)
        return false;
    committed_ = true;
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& text)
{
    SafeFileReplacement file(path);
    return file.Write(text) && file.Commit();
}
