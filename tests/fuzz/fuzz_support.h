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
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fuzz {

// A folder of this process's own, in memory where the system offers it
// (the writers sync every file they write).
const std::string& ScratchFolder();

// Writes the bytes to a file of that name in the scratch folder; returns its path.
std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);

// Removes every file of the scratch folder.
void ClearScratchFolder();

// The longest input a harness is fuzzed with (libFuzzer's -max_len, unless
// the command line gives one): longer inputs reach no rule that shorter
// ones miss, and cost in proportion. A replay reads its inputs whole.
bool SetLongestFuzzInput(std::size_t bytes);

// Aborts with the message when the condition does not hold.
void Require(bool condition, const char* what);

// The checks of one input. While fuzzing, an input makes one of them,
// picked by its bytes, so that each input stays cheap and makes the same
// check when it is run again; a replay of the corpus makes every one.
using Check = std::function<void()>;
void RunOneCheck(const std::uint8_t* data, std::size_t size, const std::vector<Check>& checks);

// Every input makes every check from now on (the corpus replay).
void MakeEveryCheck();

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

// Two checks of the input once more as a file that another program writes
// while it is read: written anew after the reader's first read from it,
// the read gives what a read of the new file gives; touched after every
// read from it, the read is refused as `changing`. The first of them made
// in a process also sees that a FIFO that nobody writes to, a socket, a
// folder and /dev/null each give `cannotOpen` at once. Both leave the
// input in the scratch file of that name.
std::vector<Check> ChangingFileChecks(const std::string& name, const std::uint8_t* data, std::size_t size,
                                      const ReaderOutcomes& reader);

}  // namespace fuzz
