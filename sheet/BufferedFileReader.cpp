#include "sheet/BufferedFileReader.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

BufferedFileReader::BufferedFileReader(std::size_t bufferSize) : buffer_(bufferSize < 16 ? 16 : bufferSize) {}

BufferedFileReader::~BufferedFileReader() { Close(); }

bool BufferedFileReader::Open(const std::string& path)
{
    Close();
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_)
        return false;
    struct stat info {};
    if (fstat(fileno(file_), &info) != 0 || !S_ISREG(info.st_mode)) {
        Close();
        return false;
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
    return true;
}

void BufferedFileReader::Close()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    next_ = end_ = nullptr;
    size_ = consumed_ = 0;
}

bool BufferedFileReader::Refill()
{
    if (!file_)
        return false;
    const std::size_t got = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    next_ = buffer_.data();
    end_ = next_ + got;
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
    return true;
}
