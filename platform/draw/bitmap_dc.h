#pragma once
// A device context on an offscreen bitmap. The picture is kept in 32-bit
// colour while drawing; SaveBmp writes it with 1, 8 or 24 bits per pixel.
// A new bitmap is white.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/device_context.h"

namespace platform {

class BitmapDC : public DC {
public:
    BitmapDC(int width, int height);
    ~BitmapDC() override;

    int Width() const;
    int Height() const;
    Color GetPixel(int x, int y) const;  // device coordinates; black outside

    // Writes a BMP file. 1 bit: two-colour palette (palette[0], palette[1];
    // black and white when none is given). 8 bits: the given palette (up to
    // 256 entries), else the picture's own colours when there are at most 256
    // of them, else a fixed colour cube with greys. 24 bits: no palette.
    // Each pixel takes the nearest palette colour. False with a reason when
    // the file cannot be written.
    bool SaveBmp(const std::string& path, int bitsPerPixel, std::string* error = nullptr,
                 const std::vector<Color>& palette = {}) const;
    std::vector<std::uint8_t> BmpBytes(int bitsPerPixel, const std::vector<Color>& palette = {}) const;

    // The picture as a PNG file (24-bit colour, lossless).
    std::vector<std::uint8_t> PngBytes() const;
    bool SavePng(const std::string& path, std::string* error = nullptr) const;

    // The picture as 0x00RRGGBB words, row by row from the top (for the
    // clipboard and for tests).
    const std::uint32_t* Pixels() const;

    struct Impl;

private:
    explicit BitmapDC(std::unique_ptr<Impl> impl);
    Impl* impl_;  // owned by the draw target
};

}  // namespace platform
