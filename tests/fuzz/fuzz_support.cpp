#include "fuzz_support.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "sheet/BufferedFileReader.h"
#include "sheet/memory_budget.h"

namespace {

// The readers refuse a file whose cells pass the memory budget; a small
// budget (256 K cells) keeps every input within the fuzzer's own memory limit
// and fast enough to fuzz.
const bool kSmallBudget = (SetMemoryBudgetBytesForTesting(std::uint64_t(4) << 20), true);

}  // namespace

namespace fuzz {

const std::string& ScratchFolder()
{
    // Never destroyed, so the exit handler that removes the folder can still read it.
    static const std::string* folder = [] {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        const auto path = base / ("zelvox-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        auto* name = new std::string(path.string() + "/");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*folder, ignored);
        });
        return name;
    }();
    return *folder;
}

std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    (void)kSmallBudget;
    const std::string path = ScratchFolder() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

void ClearScratchFolder()
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder(), ec))
        std::filesystem::remove_all(entry.path(), ec);
}

namespace {

std::size_t& LongestFuzzInput()
{
    static std::size_t bytes = 0;
    return bytes;
}

}  // namespace

bool SetLongestFuzzInput(std::size_t bytes)
{
    LongestFuzzInput() = bytes;
    return true;
}

void Require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "harness check failed: %s\n", what);
    std::abort();
}

namespace {

bool& EveryCheck()
{
    static bool every = false;
    return every;
}

}  // namespace

void MakeEveryCheck() { EveryCheck() = true; }

void RunOneCheck(const std::uint8_t* data, std::size_t size, const std::vector<Check>& checks)
{
    if (EveryCheck()) {
        for (const Check& check : checks)
            check();
        return;
    }
    // FNV-1a of the bytes: a mutation anywhere in the input may move it to another check.
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t k = 0; k < size; ++k)
        hash = (hash ^ data[k]) * 1099511628211ull;
    checks[hash % checks.size()]();
}

namespace {

void InstallBufferedHook(std::function<void(bool)> hook) { BufferedFileReader::SetAfterRefillForTesting(std::move(hook)); }

// A FIFO that nobody writes to blocks a reader that opens it as a file. A
// thread of its own watches the reads, so that the process's real-time
// timer and SIGALRM stay the fuzzer's, whose timeout reports a slow input.
class BlockedReaderWatch {
public:
    BlockedReaderWatch()
        : watch_([this] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!done_changed_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) {
                  std::fprintf(stderr, "harness check failed: a FIFO, socket or device blocked the reader\n");
                  std::abort();
              }
          })
    {
    }
    ~BlockedReaderWatch()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_changed_.notify_one();
        watch_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_changed_;
    bool done_ = false;
    std::thread watch_;
};

void CheckSpecialFiles(const ReaderOutcomes& reader)
{
    const std::string fifo = ScratchFolder() + "fifo";
    const std::string socketPath = ScratchFolder() + "socket";
    const std::string folder = ScratchFolder() + "folder";
    unlink(fifo.c_str());
    unlink(socketPath.c_str());
    Require(mkfifo(fifo.c_str(), 0600) == 0, "a FIFO is made");
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    Require(listener >= 0 && bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                listen(listener, 1) == 0,
            "a socket is made");
    std::filesystem::create_directories(folder);
    {
        BlockedReaderWatch watch;
        for (const std::string& path : {fifo, socketPath, folder, std::string("/dev/null")})
            Require(reader.read(path) == reader.cannotOpen(path), "a FIFO, socket, folder or device cannot be opened");
    }
    close(listener);
    unlink(fifo.c_str());
    unlink(socketPath.c_str());
    std::filesystem::remove_all(folder);
}

void CheckSpecialFilesOnce(const ReaderOutcomes& reader)
{
    static bool checked = false;
    if (!checked) {
        checked = true;
        CheckSpecialFiles(reader);
    }
}

// Written anew after the reader's first read from it, the file reads as the new file.
void CheckWrittenAnew(const std::string& name, const std::uint8_t* data, std::size_t size,
                      const ReaderOutcomes& reader)
{
    const auto install = reader.install ? reader.install : InstallBufferedHook;
    // Other bytes of another length: the input and one more line.
    std::string other(reinterpret_cast<const char*>(data), size);
    other += "\n1\n";
    const std::string path = WriteScratchFile(name, data, size);
    bool written = false;
    install([&](bool) {
        if (!written) {
            written = true;
            WriteScratchFile(name, reinterpret_cast<const std::uint8_t*>(other.data()), other.size());
        }
    });
    const std::string whileWritten = reader.read(path);
    install({});
    // A reader that refused the file before reading from it read nothing
    // that could change: the file is still the input.
    Require(whileWritten == reader.read(path), "a file written anew reads as the new file");
    WriteScratchFile(name, data, size);
}

// Touched after every read from it (its times move on, its bytes stay), the file is refused.
void CheckTouched(const std::string& name, const std::uint8_t* data, std::size_t size, const ReaderOutcomes& reader)
{
    const auto install = reader.install ? reader.install : InstallBufferedHook;
    const std::string path = WriteScratchFile(name, data, size);
    long touches = 0;
    install([&](bool) {
        const timespec times[2] = {{0, UTIME_OMIT}, {1000000 + ++touches, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    });
    const std::string whileTouched = reader.read(path);
    install({});
    Require(touches == 0 ? whileTouched == reader.read(path) : whileTouched == reader.changing,
            "a file that keeps changing is refused");
    WriteScratchFile(name, data, size);
}

}  // namespace

std::vector<Check> ChangingFileChecks(const std::string& name, const std::uint8_t* data, std::size_t size,
                                      const ReaderOutcomes& reader)
{
    return {[=] {
                CheckSpecialFilesOnce(reader);
                CheckWrittenAnew(name, data, size, reader);
            },
            [=] {
                CheckSpecialFilesOnce(reader);
                CheckTouched(name, data, size, reader);
            }};
}

}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (fuzz::LongestFuzzInput() == 0)
        return 0;
    for (int k = 1; k < *argc; ++k)
        if (std::strncmp((*argv)[k], "-max_len=", 9) == 0)
            return 0;
    // libFuzzer reads its flags from the arguments once this returns.
    static std::string flag = "-max_len=" + std::to_string(fuzz::LongestFuzzInput());
    static std::vector<char*> arguments;
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, flag.data());
    arguments.push_back(nullptr);
    *argc += 1;
    *argv = arguments.data();
    return 0;
}
