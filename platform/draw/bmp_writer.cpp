#include "platform/draw/bmp_writer.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <unordered_map>

namespace platform {

namespace {

constexpr std::uint32_t kRgbMask = 0x00FFFFFF;
constexpr int kPixelsPerMeter = 3780;  // 96 dots per inch

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

// Nearest palette entry of a 0xRRGGBB colour; pictures hold few colours, so
// the answers are kept.
class PaletteMapper {
public:
    explicit PaletteMapper(const std::vector<Color>& palette) : palette_(palette) {}

    std::uint8_t Index(std::uint32_t rgb)
    {
        rgb &= kRgbMask;
        if (rgb == lastRgb_) return lastIndex_;
        auto it = cache_.find(rgb);
        std::uint8_t index = it != cache_.end() ? it->second : (cache_[rgb] = Nearest(rgb));
        lastRgb_ = rgb;
        lastIndex_ = index;
        return index;
    }

private:
    std::uint8_t Nearest(std::uint32_t rgb) const
    {
        int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
        long best = -1;
        std::uint8_t bestIndex = 0;
        for (std::size_t i = 0; i < palette_.size(); ++i) {
            long dr = r - palette_[i].Red(), dg = g - palette_[i].Green(), db = b - palette_[i].Blue();
            long d = dr * dr + dg * dg + db * db;
            if (best < 0 || d < best) {
                best = d;
                bestIndex = std::uint8_t(i);
            }
        }
        return bestIndex;
    }

    const std::vector<Color>& palette_;
    std::unordered_map<std::uint32_t, std::uint8_t> cache_;
    std::uint32_t lastRgb_ = 0xFFFFFFFF;
    std::uint8_t lastIndex_ = 0;
};

}  // namespace

std::vector<Color> ChoosePalette8(const std::uint32_t* pixels, std::size_t count)
{
    // Neighbouring pixels mostly repeat a colour: only a change is looked up.
    std::set<std::uint32_t> seen;
    std::uint32_t last = 0;
    for (std::size_t i = 0; i < count && seen.size() <= 256; ++i) {
        const std::uint32_t rgb = pixels[i] & kRgbMask;
        if (i > 0 && rgb == last) continue;
        seen.insert(rgb);
        last = rgb;
    }
    std::vector<Color> palette;
    if (seen.size() <= 256) {
        for (std::uint32_t rgb : seen)
            palette.emplace_back(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
        return palette;
    }
    // More colours than entries: a 6 x 6 x 6 cube and 40 greys between its steps.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) palette.emplace_back(std::uint8_t(r * 51), std::uint8_t(g * 51), std::uint8_t(b * 51));
    for (int i = 1; palette.size() < 256; ++i) {
        std::uint8_t v = std::uint8_t(i * 255 / 41);
        if (v % 51 == 0) ++v;
        palette.emplace_back(v, v, v);
    }
    return palette;
}

std::vector<std::uint8_t> EncodeBmp(const std::uint32_t* pixels, int width, int height, int bitsPerPixel,
                                    const std::vector<Color>& givenPalette)
{
    if (width <= 0 || height <= 0 || (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24)) return {};
    std::vector<Color> palette;
    if (bitsPerPixel == 1) {
        palette = givenPalette.size() >= 2 ? std::vector<Color>{givenPalette[0], givenPalette[1]}
                                           : std::vector<Color>{Color(0, 0, 0), Color(255, 255, 255)};
    } else if (bitsPerPixel == 8) {
        palette = !givenPalette.empty() ? givenPalette : ChoosePalette8(pixels, std::size_t(width) * std::size_t(height));
        if (palette.size() > 256) palette.resize(256);
        // A full table of 256 entries, as readers of 8-bit files expect; the
        // unused entries repeat the first colour and are never chosen.
        if (givenPalette.empty()) palette.resize(256, palette.front());
    }

    const std::size_t rowBytes = ((std::size_t(width) * std::size_t(bitsPerPixel) + 31) / 32) * 4;
    const std::size_t headerBytes = 14 + 40 + palette.size() * 4;
    const std::size_t imageBytes = rowBytes * std::size_t(height);
    const std::size_t fileBytes = headerBytes + imageBytes;
    if (fileBytes > 0xFFFFFFFFu) return {};

    std::vector<std::uint8_t> out;
    out.reserve(fileBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, std::uint32_t(fileBytes));
    Put32(out, 0);
    Put32(out, std::uint32_t(headerBytes));
    Put32(out, 40);
    Put32(out, std::uint32_t(width));
    Put32(out, std::uint32_t(height));  // positive: rows stored bottom up
    Put16(out, 1);
    Put16(out, std::uint16_t(bitsPerPixel));
    Put32(out, 0);  // no compression
    Put32(out, std::uint32_t(imageBytes));
    Put32(out, kPixelsPerMeter);
    Put32(out, kPixelsPerMeter);
    Put32(out, std::uint32_t(palette.size()));
    Put32(out, 0);
    for (Color c : palette) {
        out.push_back(c.Blue());
        out.push_back(c.Green());
        out.push_back(c.Red());
        out.push_back(0);
    }

    PaletteMapper mapper(palette);
    out.resize(fileBytes, 0);
    std::uint8_t* data = out.data() + headerBytes;
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* src = pixels + std::size_t(height - 1 - y) * std::size_t(width);
        std::uint8_t* row = data + std::size_t(y) * rowBytes;
        switch (bitsPerPixel) {
        case 24:
            for (int x = 0; x < width; ++x) {
                row[3 * x] = std::uint8_t(src[x]);
                row[3 * x + 1] = std::uint8_t(src[x] >> 8);
                row[3 * x + 2] = std::uint8_t(src[x] >> 16);
            }
            break;
        case 8:
            for (int x = 0; x < width; ++x) row[x] = mapper.Index(src[x]);
            break;
        case 1:
            for (int x = 0; x < width; ++x)
                if (mapper.Index(src[x])) row[x / 8] |= std::uint8_t(0x80 >> (x % 8));
            break;
        }
    }
    return out;
}

bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error)
{
    const std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f != nullptr;
    if (ok) ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(temp.c_str());
        if (error) *error = "The file " + path + " could not be written.";
    }
    return ok;
}

}  // namespace platform
