#pragma once
// Reads a file through one fixed buffer, so that byte-wise parsers stay
// fast on files of many megabytes and never read past what the file holds.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

class BufferedFileReader {
public:
    explicit BufferedFileReader(std::size_t bufferSize = 1u << 16);
    ~BufferedFileReader();
    BufferedFileReader(const BufferedFileReader&) = delete;
    BufferedFileReader& operator=(const BufferedFileReader&) = delete;

    // False when the file cannot be opened for reading.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    std::uint64_t Size() const { return size_; }
    std::uint64_t Position() const { return consumed_; }
    std::uint64_t Remaining() const { return size_ > consumed_ ? size_ - consumed_ : 0; }

    // Next byte, or -1 at the end of the file.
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
};
