#include "platform/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens path without waiting (a FIFO with no writer or reader would block
// the open) and asks what it is before anything is read or written: a
// blocking descriptor of a regular file (closed on exec), or -1.
int OpenOnlyRegular(const std::string& path, int flags, mode_t mode)
{
    int fd;
    do
        fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat info;
    const int opened = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || opened < 0 ||
        fcntl(fd, F_SETFL, opened & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int OpenRegularFile(const std::string& path) { return OpenOnlyRegular(path, O_RDONLY, 0); }

int OpenOwnFile(const std::string& path, int flags, unsigned mode)
{
    // An exclusive create never follows a link and leaves it be.
    struct stat info;
    if ((flags & O_EXCL) == 0 && lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
        unlink(path.c_str()) != 0)
        return -1;
    return OpenOnlyRegular(path, flags | O_NOFOLLOW, static_cast<mode_t>(mode));
}

bool ReadSmallRegularFile(const std::string& path, std::string& bytes, std::size_t mostBytes)
{
    bytes.clear();
    const int fd = OpenRegularFile(path);
    if (fd < 0)
        return false;
    // Read up to one byte past the limit: a larger file is told by that byte,
    // whatever size it claims.
    char piece[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t got = read(fd, piece, sizeof piece);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        if (bytes.size() + static_cast<std::size_t>(got) > mostBytes) {
            ok = false;
            break;
        }
        bytes.append(piece, static_cast<std::size_t>(got));
    }
    close(fd);
    if (!ok)
        bytes.clear();
    return ok;
}

bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool StampOf(int fd, FileStamp& stamp)
{
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    stamp.size = static_cast<unsigned long long>(info.st_size);
    stamp.modified = info.st_mtim;
    stamp.changed = info.st_ctim;
    return true;
}
