#pragma once
// Reads a file through one fixed buffer, so that byte-wise parsers stay
// fast on files of many megabytes and never read past what the file held
// when it was opened.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/regular_file.h"

class BufferedFileReader {
public:
    explicit BufferedFileReader(std::size_t bufferSize = 1u << 16);
    ~BufferedFileReader();
    BufferedFileReader(const BufferedFileReader&) = delete;
    BufferedFileReader& operator=(const BufferedFileReader&) = delete;

    // False when the file cannot be opened for reading, or is no regular
    // file (a FIFO, socket or device is refused without waiting on it).
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // Back to the file's first byte, for a reader that reads it twice.
    bool Rewind();

    // True when the file's size and times are still those it had when it
    // was opened: nothing wrote to it or cut it meanwhile.
    bool Unchanged() const;

    // Called after every refill of the buffer (atEnd: the file had no more
    // bytes), so tests can change the file while it is read.
    static void SetAfterRefillForTesting(std::function<void(bool atEnd)> hook);

    std::uint64_t Size() const { return size_; }
    std::uint64_t Position() const { return consumed_; }
    std::uint64_t Remaining() const { return size_ > consumed_ ? size_ - consumed_ : 0; }

    // Next byte, or -1 at the end of the file (or of the size it had when
    // it was opened).
    int Get()
    {
        if (next_ == end_ && !Refill())
            return -1;
        ++consumed_;
        return *next_++;
    }

    // Copies exactly n bytes; false (with what was there consumed) when
    // the file ends first.
    bool Read(void* target, std::size_t n)
    {
        if (static_cast<std::size_t>(end_ - next_) < n)
            return ReadAcrossBuffers(target, n);
        std::memcpy(target, next_, n);
        next_ += n;
        consumed_ += n;
        return true;
    }

    // Skips n bytes; false when the file ends first.
    bool Skip(std::uint64_t n);

private:
    bool Refill();
    bool ReadAcrossBuffers(void* target, std::size_t n);

    std::FILE* file_ = nullptr;
    std::vector<unsigned char> buffer_;
    const unsigned char* next_ = nullptr;
    const unsigned char* end_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t consumed_ = 0;
    std::uint64_t fetched_ = 0;  // bytes taken from the file into the buffer
    FileStamp opened_;
};

enum class FileReadStatus {
    Ok,
    CannotOpen,  // no such file, not readable, or no regular file
    Changed      // another program kept writing it while it was read
};

// The rule of every reader of a file that another program may write
// meanwhile: readOnce() reads the file that in has open from its start,
// and what it found counts only when the file's size and times after the
// read are those from before. Otherwise the file is opened and read again
// as it now is, a few times at most; part of a file is never taken for the
// file. readOnce is not called when the file cannot be opened.
template <class ReadOnce>
FileReadStatus ReadUnchanged(const std::string& path, BufferedFileReader& in, ReadOnce&& readOnce)
{
    for (int read = 0; read < kMostFileReads; ++read) {
        if (!in.Open(path))
            return FileReadStatus::CannotOpen;
        readOnce();
        const bool unchanged = in.Unchanged();
        in.Close();
        if (unchanged)
            return FileReadStatus::Ok;
    }
    return FileReadStatus::Changed;
}

// Every byte of the file, read by the rule above; bytes stays as it was
// unless the status is Ok.
FileReadStatus ReadFileBytes(const std::string& path, std::string& bytes);

// The warning for a status other than Ok.
inline const char* FileReadMessage(FileReadStatus status)
{
    return status == FileReadStatus::Changed ? kFileChangedWhileRead : kFileCannotBeOpened;
}
