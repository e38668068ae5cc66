#pragma once
// What the reader harnesses share: scratch files for the input bytes, and
// a check that fails loudly (a fuzzer reports the abort with its input).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "values_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// A folder of this process's own, in memory where the system offers it
// (the writers sync every file they write).
const std::string& ScratchFolder();

// Writes the bytes to a file of that name in the scratch folder; returns its path.
std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);

// Removes every file of the scratch folder.
void ClearScratchFolder();

// Aborts with the message when the condition does not hold.
void Require(bool condition, const char* what);

// A harness's reader, told as texts: what one read of a file gives, and
// what it gives for a file that cannot be opened (its path may be named).
struct ReaderOutcomes {
    std::function<std::string(const std::string& path)> read;
    std::function<std::string(const std::string& path)> cannotOpen;
    // What a read gives for a file that another program changes at every read.
    std::string changing;
    // Installs the hook the reader calls after each read from the file
    // (atEnd: it met the file's end); by default the buffered reader's.
    std::function<void(std::function<void(bool atEnd)>)> install;
};

// The input once more as a file that another program writes while it is
// read: written anew after the reader's first read from it, the read gives
// what a read of the new file gives; touched after every read from it, the
// read is refused as `changing`. Once a process, a FIFO that nobody writes
// to, a socket, a folder and /dev/null each give `cannotOpen` at once.
void CheckChangingAndSpecialFiles(const std::string& name, const std::uint8_t* data, std::size_t size,
                                  const ReaderOutcomes& reader);

}  // namespace fuzz
