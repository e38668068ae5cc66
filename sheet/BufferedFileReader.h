#pragma once
// Reads a file through one fixed buffer, so that byte-wise parsers stay
// fast on files of many megabytes and never read past what the file held
// when it was opened. Before every buffer it asks whether the file changed
// since it was opened, so a file that another program keeps writing ends
// the read at once, however large it is; after every buffer it tells a poll
// how far it has come, and the poll may end the read (Stop).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "numeric/progress_poll.h"
#include "platform/regular_file.h"
#include "sheet/memory_budget.h"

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
    // Back to the first byte of the same open file to read it once more as
    // it now is: its size and times are taken anew, and Stopped() is reset.
    bool ReadAgain();

    // True when the file's size and times are still those it had when it
    // was opened: nothing wrote to it or cut it meanwhile.
    bool Unchanged() const;

    // Called after every buffer taken in with the share of the file read so
    // far (0..100); true ends the reading as if the file ended there, and
    // Stopped() says so until the next Open. The poll stays for later opens.
    void SetPoll(ProgressPoll poll) { poll_ = std::move(poll); }
    bool Stopped() const { return stopped_; }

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

    // The buffered bytes not yet taken (after a refill when there are
    // none), all taken at once; false at the end of the file.
    bool TakeBuffered(const char*& begin, const char*& end)
    {
        if (next_ == end_ && !Refill())
            return false;
        begin = reinterpret_cast<const char*>(next_);
        end = reinterpret_cast<const char*>(end_);
        consumed_ += static_cast<std::uint64_t>(end_ - next_);
        next_ = end_;
        return true;
    }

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
    ProgressPoll poll_;
    bool stopped_ = false;  // the poll ended the reading
    bool changed_ = false;  // a refill found the file changed
};

enum class FileReadStatus {
    Ok,
    CannotOpen,  // no such file, not readable, or no regular file
    Changed,     // another program kept writing it while it was read
    Stopped,     // Stop was pressed while it was read
    TooLarge,    // it holds more than the reader's command can use
    NoMemory     // what it holds would pass the memory budget
};

// The rule of every reader of a file that another program may write
// meanwhile: readOnce() reads the file that in has open from its start,
// and what it found counts only when the file's size and times after the
// read are those from before. Otherwise the file is read again as it now
// is, a few times at most, from the same open (never by its name again,
// which may lead to another file by then); part of a file is never taken
// for the file. readOnce is not called when the file cannot be opened. A
// read that the reader's poll stopped is not tried again. readOnce may
// return a status of its own (a limit passed), which counts as Ok does:
// only for a file read unchanged.
template <class ReadOnce>
FileReadStatus ReadUnchanged(const std::string& path, BufferedFileReader& in, ReadOnce&& readOnce)
{
    if (!in.Open(path))
        return FileReadStatus::CannotOpen;
    FileReadStatus status = FileReadStatus::Changed;
    for (int read = 0; read < kMostFileReads; ++read) {
        if (read > 0 && !in.ReadAgain()) {
            status = FileReadStatus::CannotOpen;
            break;
        }
        FileReadStatus found = FileReadStatus::Ok;
        if constexpr (std::is_void_v<decltype(readOnce())>)
            readOnce();
        else
            found = readOnce();
        if (in.Stopped()) {
            status = FileReadStatus::Stopped;
            break;
        }
        if (in.Unchanged()) {
            status = found;
            break;
        }
    }
    in.Close();
    return status;
}

// What a reader says of a file that holds more values than a column.
inline constexpr const char* kTooManyRows = "Too many rows.";

// The warning for a status other than Ok (none for a stopped read: the
// user asked for it).
inline const char* FileReadMessage(FileReadStatus status)
{
    switch (status) {
    case FileReadStatus::Changed:
        return kFileChangedWhileRead;
    case FileReadStatus::TooLarge:
        return kTooManyRows;
    case FileReadStatus::NoMemory:
        return kNotEnoughMemory;
    case FileReadStatus::Stopped:
        return "";
    default:
        return kFileCannotBeOpened;
    }
}
