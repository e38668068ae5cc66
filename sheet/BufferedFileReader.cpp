#include "sheet/BufferedFileReader.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace {

std::function<void(bool)>& AfterRefill()
{
    static std::function<void(bool)> hook;
    return hook;
}

}  // namespace

void BufferedFileReader::SetAfterRefillForTesting(std::function<void(bool atEnd)> hook)
{
    AfterRefill() = std::move(hook);
}

BufferedFileReader::BufferedFileReader(std::size_t bufferSize) : buffer_(bufferSize < 16 ? 16 : bufferSize) {}

BufferedFileReader::~BufferedFileReader() { Close(); }

bool BufferedFileReader::Open(const std::string& path)
{
    Close();
    const int fd = OpenRegularFile(path);
    if (fd < 0)
        return false;
    FileStamp stamp;
    if (!StampOf(fd, stamp) || !(file_ = fdopen(fd, "rb"))) {
        close(fd);
        return false;
    }
    opened_ = stamp;
    size_ = stamp.size;
    stopped_ = changed_ = false;
    return true;
}

bool BufferedFileReader::Rewind()
{
    if (!file_ || std::fseek(file_, 0, SEEK_SET) != 0)
        return false;
    next_ = end_ = nullptr;
    consumed_ = fetched_ = 0;
    return true;
}

bool BufferedFileReader::ReadAgain()
{
    FileStamp stamp;
    if (!file_ || !StampOf(fileno(file_), stamp) || !Rewind())
        return false;
    opened_ = stamp;
    size_ = stamp.size;
    stopped_ = changed_ = false;
    return true;
}

bool BufferedFileReader::Unchanged() const
{
    FileStamp now;
    return file_ && StampOf(fileno(file_), now) && now == opened_;
}

void BufferedFileReader::Close()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    next_ = end_ = nullptr;
    size_ = consumed_ = fetched_ = 0;
}

bool BufferedFileReader::Refill()
{
    if (!file_ || stopped_ || changed_)
        return false;
    // A file that another program writes meanwhile is read no further: what
    // was read of it is not the file, and one that keeps growing would
    // otherwise be read to the end of the size it had at open, however
    // large, before the check after the read finds it changed.
    if (!Unchanged()) {
        changed_ = true;
        next_ = end_ = nullptr;
        return false;
    }
    // No further than the size the file had when it was opened.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), size_ - fetched_));
    const std::size_t got = want > 0 ? std::fread(buffer_.data(), 1, want, file_) : 0;
    fetched_ += got;
    next_ = buffer_.data();
    end_ = next_ + got;
    if (AfterRefill())
        AfterRefill()(got == 0);
    if (poll_ && poll_(size_ == 0 ? 100 : static_cast<int>(fetched_ * 100 / size_))) {
        stopped_ = true;
        next_ = end_ = nullptr;
        return false;
    }
    return got > 0;
}

bool BufferedFileReader::ReadAcrossBuffers(void* target, std::size_t n)
{
    auto* out = static_cast<unsigned char*>(target);
    while (n > 0) {
        if (next_ == end_ && !Refill())
            return false;
        const std::size_t take = std::min<std::size_t>(n, static_cast<std::size_t>(end_ - next_));
        std::memcpy(out, next_, take);
        out += take;
        next_ += take;
        consumed_ += take;
        n -= take;
    }
    return true;
}

bool BufferedFileReader::Skip(std::uint64_t n)
{
    const std::uint64_t inBuffer = static_cast<std::uint64_t>(end_ - next_);
    if (n <= inBuffer) {
        next_ += n;
        consumed_ += n;
        return true;
    }
    if (n > Remaining()) {
        // Skipping beyond the end: consume what is left and report it.
        consumed_ = size_;
        next_ = end_;
        return false;
    }
    const std::uint64_t rest = n - inBuffer;
    next_ = end_;
    consumed_ += inBuffer;
    if (std::fseek(file_, static_cast<long>(rest), SEEK_CUR) != 0)
        return false;
    consumed_ += rest;
    fetched_ += rest;
    return true;
}
