#include "fuzz_support.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

void Require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "harness check failed: %s\n", what);
    std::abort();
}

namespace {

void InstallBufferedHook(std::function<void(bool)> hook) { BufferedFileReader::SetAfterRefillForTesting(std::move(hook)); }

// A FIFO that nobody writes to blocks a reader that opens it as a file.
void SayBlocked(int)
{
    const char text[] = "harness check failed: a FIFO, socket or device blocked the reader\n";
    (void)!write(2, text, sizeof text - 1);
    std::abort();
}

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
    const auto previous = std::signal(SIGALRM, SayBlocked);
    for (const std::string& path : {fifo, socketPath, folder, std::string("/dev/null")}) {
        alarm(20);
        const std::string got = reader.read(path);
        alarm(0);
        Require(got == reader.cannotOpen(path), "a FIFO, socket, folder or device cannot be opened");
    }
    std::signal(SIGALRM, previous);
    close(listener);
    unlink(fifo.c_str());
    unlink(socketPath.c_str());
    std::filesystem::remove_all(folder);
}

}  // namespace

void CheckChangingAndSpecialFiles(const std::string& name, const std::uint8_t* data, std::size_t size,
                                  const ReaderOutcomes& reader)
{
    const auto install = reader.install ? reader.install : InstallBufferedHook;
    static bool specialFilesChecked = false;
    if (!specialFilesChecked) {
        specialFilesChecked = true;
        CheckSpecialFiles(reader);
    }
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

    // Touched after every read from it: its times move on, its bytes stay.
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

}  // namespace fuzz
