#pragma once
// BMP encoding of a 32-bit picture in 1, 8 or 24 bits per pixel.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/safe_file_replacement.h"

namespace platform {

// pixels: width * height words 0x00RRGGBB, top row first.
std::vector<std::uint8_t> EncodeBmp(const std::uint32_t* pixels, int width, int height, int bitsPerPixel,
                                    const std::vector<Color>& palette);

// The same file written straight to path (through a temporary file created
// new beside it, renamed at the end), without holding the whole file in
// memory. False with a reason for an unsupported format or a file that
// cannot be written.
bool WriteBmpFile(const std::string& path, const std::uint32_t* pixels, int width, int height, int bitsPerPixel,
                  const std::vector<Color>& palette, std::string* error,
                  LinkAtName atLink = LinkAtName::WriteThrough);

// The palette an 8-bit file gets when the caller gives none.
std::vector<Color> ChoosePalette8(const std::uint32_t* pixels, std::size_t count);

// Writes the bytes to a temporary file created new beside the path, then
// renames it over the path.
bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error,
                         LinkAtName atLink = LinkAtName::WriteThrough);

}  // namespace platform
