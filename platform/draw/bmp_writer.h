#pragma once
// BMP encoding of a 32-bit picture in 1, 8 or 24 bits per pixel.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace platform {

// pixels: width * height words 0x00RRGGBB, top row first.
std::vector<std::uint8_t> EncodeBmp(const std::uint32_t* pixels, int width, int height, int bitsPerPixel,
                                    const std::vector<Color>& palette);

// The palette an 8-bit file gets when the caller gives none.
std::vector<Color> ChoosePalette8(const std::uint32_t* pixels, std::size_t count);

// Writes the bytes to a temporary file beside the path, then renames it.
bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error);

}  // namespace platform
