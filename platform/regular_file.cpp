/*
 * Opens, reads and stamps files so that only regular ones are read or written. OpenRegularFile and
 * OpenOwnFile both go through OpenOnlyRegular, which judges the open descriptor and not the path,
 * so a name that changes hands meanwhile does not matter. On top of it, OpenedRegularFile reads
 * pieces at offsets and ReadRegularFileWithin takes a whole file up to a limit. Failures come back
 * as -1, false or a WholeFileRead value, and the descriptor is closed on those paths.
 */
#include "platform/regular_file.h"

#include <algorithm>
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
    // The flags are read back first so that only O_NONBLOCK is cleared and others, such as
    // O_APPEND, stay set.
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
    // Removes a link already at the name; should one appear between this and the open, O_NOFOLLOW
    // makes the open fail.
    if ((flags & O_EXCL) == 0 && lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
        unlink(path.c_str()) != 0)
        return -1;
    return OpenOnlyRegular(path, flags | O_NOFOLLOW, static_cast<mode_t>(mode));
}

OpenedRegularFile::OpenedRegularFile(const std::string& path) : fd_(OpenRegularFile(path))
{
    struct stat info;
    // The size is taken once, here, and bounds every ReadAt. If it cannot be had, the object
    // counts as not open.
    if (fd_ >= 0 && fstat(fd_, &info) == 0) {
        size_ = static_cast<unsigned long long>(info.st_size);
    } else if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

OpenedRegularFile::~OpenedRegularFile()
{
    if (fd_ >= 0)
        close(fd_);
}

long long OpenedRegularFile::ReadAt(unsigned long long offset, char* into, std::size_t n) const
{
    if (fd_ < 0)
        return -1;
    // Must precede the subtraction below, which is unsigned and would wrap. With size 100, offset
    // 90 and n 50, 10 bytes are read.
    if (offset >= size_)
        return 0;
    n = static_cast<std::size_t>(std::min<unsigned long long>(n, size_ - offset));
    std::size_t done = 0;
    while (done < n) {
        // pread may give fewer bytes than asked, hence the loop. It leaves the descriptor's file
        // position alone, so calls do not depend on each other.
        const ssize_t got = pread(fd_, into + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;  // cut short meanwhile
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(done);
}

WholeFileRead ReadRegularFileWithin(const std::string& path, std::size_t mostBytes, std::string& bytes)
{
    bytes.clear();
    const int fd = OpenRegularFile(path);
    if (fd < 0)
        return WholeFileRead::kCannotOpen;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        close(fd);
        return WholeFileRead::kCannotOpen;
    }
    if (static_cast<unsigned long long>(info.st_size) > mostBytes) {
        close(fd);
        return WholeFileRead::kTooLarge;
    }
    // Read in pieces up to one byte past the limit: a file that grew past it
    // since the open is told by that byte, whatever size it claimed.
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char piece[1 << 16];
    WholeFileRead result = WholeFileRead::kRead;
    for (;;) {
        // bytes never grows past mostBytes, so the difference does not go below zero. With a limit
        // of 10 and 10 bytes held, one more is asked for: getting none means the file just fits,
        // getting one means it is too large.
        const std::size_t want = std::min(sizeof piece, mostBytes - bytes.size() + 1);
        const ssize_t got = read(fd, piece, want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0)
            break;
        if (got < 0) {
            result = WholeFileRead::kCannotOpen;
            break;
        }
        if (bytes.size() + static_cast<std::size_t>(got) > mostBytes) {
            result = WholeFileRead::kTooLarge;
            break;
        }
        bytes.append(piece, static_cast<std::size_t>(got));
    }
    close(fd);
    // The swap gives the memory back; clear would keep the capacity.
    if (result != WholeFileRead::kRead)
        std::string().swap(bytes);
    return result;
}

std::string ByteCountText(std::size_t bytes)
{
    // A larger unit is used only when it divides the count evenly, so nothing is rounded: 2048
    // gives "2 KB", 1536 gives "1536 bytes".
    if (bytes >= (std::size_t{1} << 30) && bytes % (std::size_t{1} << 30) == 0)
        return std::to_string(bytes >> 30) + " GB";
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
        return std::to_string(bytes >> 20) + " MB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0)
        return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string FileTooLargeMessage(const std::string& path, std::size_t mostBytes)
{
    return "The file " + path + " holds more than " + ByteCountText(mostBytes) + ", more than can be read here. Sorry.";
}

bool IsRegularFile(const std::string& path)
{
    // stat follows links, so a link to a regular file counts as one.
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
    // Kept beside the modification time because programs can set that one back, which itself moves
    // the change time on.
    stamp.changed = info.st_ctim;
    return true;
}
