#pragma once
// Opening a file for reading, whether the user named it or the program
// reads it by a name of its own, and telling whether it changed while it
// was read. Only a regular file is read: a FIFO, a socket, a device or a
// folder is refused before anything could wait on it, and a file is read
// only as far as its reader's limit. And opening a file of the program's
// own name for writing, never through a link and never into anything but
// a regular file.

#include <cstddef>
#include <ctime>
#include <string>

// What every reader says of a file that another program kept writing
// while it was read, and of one that cannot be read at all.
inline constexpr const char* kFileChangedWhileRead = "File changed while it was read. Sorry.";
inline constexpr const char* kFileCannotBeOpened = "File could not be opened. Sorry.";

// Reads of a file that changes meanwhile are tried this many times.
inline constexpr int kMostFileReads = 3;

// A descriptor for reading path (blocking reads, closed on exec), or -1
// when path names no regular file or cannot be opened. The file is opened
// without waiting (a FIFO with no writer would block the open) and asked
// what it is before it is read.
int OpenRegularFile(const std::string& path);

// True when path names a regular file.
bool IsRegularFile(const std::string& path);

// Every file the program reads is opened here, once, and read from that
// descriptor within a limit its reader states beside the call: what the
// reader can use, never the file's size. Streamed readers take the
// descriptor of OpenRegularFile and stop at the limits of their command.

// A regular file opened as OpenRegularFile opens it, closed with the object.
// It is read at offsets, never past the size it had when it was opened.
class OpenedRegularFile {
public:
    explicit OpenedRegularFile(const std::string& path);
    ~OpenedRegularFile();
    OpenedRegularFile(const OpenedRegularFile&) = delete;
    OpenedRegularFile& operator=(const OpenedRegularFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    unsigned long long Size() const { return size_; }
    // Up to n bytes from offset on into `into`, fewer only at Size(): the
    // count read, or -1 when the read failed.
    long long ReadAt(unsigned long long offset, char* into, std::size_t n) const;

private:
    int fd_ = -1;
    unsigned long long size_ = 0;
};

enum class WholeFileRead { kRead, kCannotOpen, kTooLarge };

// The bytes of a file read whole, at most mostBytes of them. kTooLarge (and
// no bytes) when it holds more: told by its size at the open, or by a byte
// past the limit when it grew meanwhile, so that no more than that is ever
// read or held. kCannotOpen when path names no readable regular file.
WholeFileRead ReadRegularFileWithin(const std::string& path, std::size_t mostBytes, std::string& bytes);

// The refusal of a file that holds more than its reader can use, naming the
// file and the limit.
std::string FileTooLargeMessage(const std::string& path, std::size_t mostBytes);
// A count of bytes as the refusals give it: "1 GB", "16 MB", "256 KB", "900 bytes".
std::string ByteCountText(std::size_t bytes);

// A descriptor for writing a file whose name the program chose itself (a
// log, the report, a text block, a punch file), or -1. flags: O_WRONLY or
// O_RDWR with O_CREAT, O_APPEND, O_TRUNC or O_EXCL as open takes them. A
// symbolic link at the name is removed (with O_EXCL: refused), never
// followed, so the file made in its place is the program's own and what
// the link named is left alone; a FIFO, socket, device or folder at the name is refused without
// waiting on it and left as it is.
int OpenOwnFile(const std::string& path, int flags, unsigned mode = 0644);

// What the system says of an open file's bytes: their count, and the times
// that every write and truncation moves on.
struct FileStamp {
    unsigned long long size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& other) const
    {
        const auto same = [](const timespec& a, const timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return size == other.size && same(modified, other.modified) && same(changed, other.changed);
    }
};

// False when the file cannot be asked, or is no regular file.
bool StampOf(int fd, FileStamp& stamp);
