#pragma once
// Opening a file that the user named for reading, and telling whether it
// changed while it was read. Only a regular file is read: a FIFO, a socket,
// a device or a folder is refused before anything could wait on it. And
// opening a file of the program's own name for writing, never through a
// link and never into anything but a regular file.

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

// The bytes of a small file the program reads by a name of its own (a
// settings file, a template), opened as OpenRegularFile opens it and read
// in pieces: false, with bytes empty, when path names no readable regular
// file or the file holds more than mostBytes.
bool ReadSmallRegularFile(const std::string& path, std::string& bytes, std::size_t mostBytes);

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
