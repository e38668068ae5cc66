#pragma once
// What the reader harnesses share: scratch files for the input bytes, and
// a check that fails loudly (a fuzzer reports the abort with its input).

#include <cstddef>
#include <cstdint>
#include <string>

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

}  // namespace fuzz
