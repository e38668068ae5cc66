/*
 * Turns 32-bit pixels into a BMP, either in memory or written to disk block by block. Both routes
 * build a BmpEncoder, whose constructor checks the format, settles the palette and lays out the
 * header; rows may be encoded only once Valid() is true. For 1 and 8 bits each pixel goes through
 * a PaletteMapper that keeps its answers for the encoder's lifetime. Disk output runs through
 * WriteReplacing, which commits only after the write callback has succeeded, and bytes encoded
 * elsewhere can take the same route.
 */
#include "platform/draw/bmp_writer.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>

#include "platform/safe_file_replacement.h"

namespace platform {

namespace {

constexpr std::uint32_t kRgbMask = 0x00FFFFFF;
constexpr int kPixelsPerMeter = 3780;  // 96 dots per inch

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

// Low byte first, as BMP fields require: 0x01020304 goes out as 04 03 02 01.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

// Nearest palette entry of a 0xRRGGBB colour; pictures hold few colours, so
// the answers are kept.
class PaletteMapper {
public:
    // Keeps a reference, so the palette must outlive the mapper and stay unchanged, or the cached
    // indexes would no longer fit it.
    explicit PaletteMapper(const std::vector<Color>& palette) : palette_(palette) {}

    std::uint8_t Index(std::uint32_t rgb)
    {
        // The top byte is not part of the colour. Dropping it keeps equal colours from getting
        // separate cache entries.
        rgb &= kRgbMask;
        // A run of one colour is answered here without a hash lookup.
        if (rgb == lastRgb_) return lastIndex_;
        auto it = cache_.find(rgb);
        std::uint8_t index = it != cache_.end() ? it->second : (cache_[rgb] = Nearest(rgb));
        lastRgb_ = rgb;
        lastIndex_ = index;
        return index;
    }

private:
    // Compares squared distances in red, green and blue, so no root is needed. With black and
    // white, grey 128 is 49152 from black and 48387 from white and becomes white, while grey 127
    // becomes black. On a tie the lower index wins, because only a smaller distance replaces the
    // best one.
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
    // No masked colour can equal this value, so the first call is sure to do a real lookup.
    std::uint32_t lastRgb_ = 0xFFFFFFFF;
    std::uint8_t lastIndex_ = 0;
};

}  // namespace

std::vector<Color> ChoosePalette8(const std::uint32_t* pixels, std::size_t count)
{
    // Neighbouring pixels mostly repeat a colour: only a change is looked up.
    std::set<std::uint32_t> seen;
    std::uint32_t last = 0;
    // Stops as soon as a 257th colour turns up, since by then the fixed palette is certain and the
    // remaining pixels cannot change that.
    for (std::size_t i = 0; i < count && seen.size() <= 256; ++i) {
        const std::uint32_t rgb = pixels[i] & kRgbMask;
        // The test for i > 0 matters when the first pixel is black: it equals the starting value
        // of last and would otherwise be left out of the palette.
        if (i > 0 && rgb == last) continue;
        seen.insert(rgb);
        last = rgb;
    }
    std::vector<Color> palette;
    if (seen.size() <= 256) {
        // The set is sorted, so the entries come out in ascending 0xRRGGBB order, whatever order
        // the pixels had.
        for (std::uint32_t rgb : seen)
            palette.emplace_back(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
        return palette;
    }
    // More colours than entries: a 6 x 6 x 6 cube and 40 greys between its steps.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) palette.emplace_back(std::uint8_t(r * 51), std::uint8_t(g * 51), std::uint8_t(b * 51));
    // The cube fills 216 entries, so i runs from 1 to 40 and the greys go from 6 (255 / 41) to 248
    // (10200 / 41). Black and white are already corners of the cube.
    for (int i = 1; palette.size() < 256; ++i) {
        std::uint8_t v = std::uint8_t(i * 255 / 41);
        if (v % 51 == 0) ++v;
        palette.emplace_back(v, v, v);
    }
    return palette;
}

namespace {

// The parts of a BMP file: the header with its colour table, then the rows,
// bottom row first, each padded to whole 32-bit words.
class BmpEncoder {
public:
    BmpEncoder(const std::uint32_t* pixels, int width, int height, int bitsPerPixel, const std::vector<Color>& givenPalette)
        : pixels_(pixels), width_(width), height_(height), bits_(bitsPerPixel)
    {
        // Leaving early keeps valid_ false and mapper_ null, so EncodeRow must not be called on
        // such an encoder.
        if (width <= 0 || height <= 0 || (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24)) return;
        if (bitsPerPixel == 1) {
            // A 1-bit table needs exactly two entries: further given colours are ignored, and a
            // single one is replaced by black and white.
            palette_ = givenPalette.size() >= 2 ? std::vector<Color>{givenPalette[0], givenPalette[1]}
                                                : std::vector<Color>{Color(0, 0, 0), Color(255, 255, 255)};
        } else if (bitsPerPixel == 8) {
            // The size check above guarantees at least one pixel, so a chosen palette is not empty
            // and front() below is valid.
            palette_ = !givenPalette.empty() ? givenPalette : ChoosePalette8(pixels, std::size_t(width) * std::size_t(height));
            if (palette_.size() > 256) palette_.resize(256);
            // A full table of 256 entries, as readers of 8-bit files expect; the
            // unused entries repeat the first colour and are never chosen.
            if (givenPalette.empty()) palette_.resize(256, palette_.front());
        }
        // Rounds the row up to whole 32-bit words. Ten pixels at 24 bits are 240 bits: (240 + 31)
        // / 32 = 8 words, or 32 bytes, of which 30 hold pixels and 2 are padding.
        rowBytes_ = ((std::size_t(width) * std::size_t(bitsPerPixel) + 31) / 32) * 4;
        // 14 bytes of file header, 40 of info header and 4 for each palette entry. With 256
        // entries the pixels start at byte 1078; at 24 bits there is no table and they start at
        // 54.
        const std::size_t headerBytes = 14 + 40 + palette_.size() * 4;
        const std::size_t imageBytes = rowBytes_ * std::size_t(height);
        fileBytes_ = headerBytes + imageBytes;
        // The size fields in the header have 32 bits, so a larger file cannot be described and
        // counts as unsupported.
        if (fileBytes_ > 0xFFFFFFFFu) return;
        valid_ = true;

        header_.reserve(headerBytes);
        header_.push_back('B');
        header_.push_back('M');
        Put32(header_, std::uint32_t(fileBytes_));
        Put32(header_, 0);
        Put32(header_, std::uint32_t(headerBytes));
        Put32(header_, 40);
        Put32(header_, std::uint32_t(width));
        Put32(header_, std::uint32_t(height));  // positive: rows stored bottom up
        Put16(header_, 1);
        Put16(header_, std::uint16_t(bitsPerPixel));
        Put32(header_, 0);  // no compression
        Put32(header_, std::uint32_t(imageBytes));
        Put32(header_, kPixelsPerMeter);
        Put32(header_, kPixelsPerMeter);
        Put32(header_, std::uint32_t(palette_.size()));
        Put32(header_, 0);
        // Table entries are stored blue, green, red and a zero byte, not in the order of the Color
        // constructor.
        for (Color c : palette_) {
            header_.push_back(c.Blue());
            header_.push_back(c.Green());
            header_.push_back(c.Red());
            header_.push_back(0);
        }
        // Created last because the mapper refers to palette_, which must have its final contents
        // by now. For the same reason an encoder must stay where it was built.
        mapper_ = std::make_unique<PaletteMapper>(palette_);
    }

    bool Valid() const { return valid_; }
    std::size_t FileBytes() const { return fileBytes_; }
    std::size_t RowBytes() const { return rowBytes_; }
    int Height() const { return height_; }
    const std::vector<std::uint8_t>& Header() const { return header_; }

    // File row y (0 = the picture's bottom row) into row, which holds
    // RowBytes() zero bytes.
    void EncodeRow(int y, std::uint8_t* row)
    {
        // The picture is stored top row first and the file bottom row first, so file row 0 of a
        // picture 3 rows high reads picture row 2.
        const std::uint32_t* src = pixels_ + std::size_t(height_ - 1 - y) * std::size_t(width_);
        switch (bits_) {
        case 24:
            for (int x = 0; x < width_; ++x) {
                row[3 * x] = std::uint8_t(src[x]);
                row[3 * x + 1] = std::uint8_t(src[x] >> 8);
                row[3 * x + 2] = std::uint8_t(src[x] >> 16);
            }
            break;
        case 8:
            for (int x = 0; x < width_; ++x) row[x] = mapper_->Index(src[x]);
            break;
        case 1:
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Bits are only
            // ever switched on, which is why the row has to arrive zeroed.
            for (int x = 0; x < width_; ++x)
                if (mapper_->Index(src[x])) row[x / 8] |= std::uint8_t(0x80 >> (x % 8));
            break;
        }
    }

private:
    const std::uint32_t* pixels_;
    int width_, height_, bits_;
    bool valid_ = false;
    std::vector<Color> palette_;
    std::size_t rowBytes_ = 0, fileBytes_ = 0;
    std::vector<std::uint8_t> header_;
    std::unique_ptr<PaletteMapper> mapper_;
};

// Writes the file through the safe replacement: a temporary file created
// new beside the target, renamed over it at the end.
bool WriteReplacing(const std::string& path, LinkAtName atLink,
                    const std::function<bool(SafeFileReplacement&)>& write, std::string* error)
{
    SafeFileReplacement file(path, atLink);
    // The order counts: after a failed open or write, Commit is not reached.
    const bool ok = file.IsOpen() && write(file) && file.Commit();
    if (!ok && error) *error = "The file " + path + " could not be written.";
    return ok;
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const std::uint32_t* pixels, int width, int height, int bitsPerPixel,
                                    const std::vector<Color>& givenPalette)
{
    BmpEncoder encoder(pixels, width, height, bitsPerPixel, givenPalette);
    if (!encoder.Valid()) return {};
    std::vector<std::uint8_t> out(encoder.Header());
    // The added bytes are zero, which gives EncodeRow its cleared rows and leaves the padding
    // zero.
    out.resize(encoder.FileBytes(), 0);
    std::uint8_t* data = out.data() + encoder.Header().size();
    for (int y = 0; y < height; ++y) encoder.EncodeRow(y, data + std::size_t(y) * encoder.RowBytes());
    return out;
}

bool WriteBmpFile(const std::string& path, const std::uint32_t* pixels, int width, int height, int bitsPerPixel,
                  const std::vector<Color>& palette, std::string* error, LinkAtName atLink)
{
    BmpEncoder encoder(pixels, width, height, bitsPerPixel, palette);
    // Tested before WriteReplacing is called, so an unsupported format does not touch the target
    // path.
    if (!encoder.Valid()) {
        if (error) *error = "Unsupported bitmap format.";
        return false;
    }
    // Rows go out in blocks of about 1 MB: a large page needs no second
    // copy of itself in memory.
    const std::size_t rowBytes = encoder.RowBytes();
    // At least one row, even if a single row exceeds 1 MB. A 24-bit row of 5300 pixels takes 15900
    // bytes, so 65 rows go into a block.
    const int rowsPerBlock = int(std::max<std::size_t>(1, (std::size_t(1) << 20) / rowBytes));
    std::vector<std::uint8_t> block(std::size_t(rowsPerBlock) * rowBytes);
    const auto bytes = [](const std::uint8_t* data) { return reinterpret_cast<const char*>(data); };
    return WriteReplacing(
        path, atLink,
        [&](SafeFileReplacement& file) {
            if (!file.Write(bytes(encoder.Header().data()), encoder.Header().size())) return false;
            for (int y0 = 0; y0 < height; y0 += rowsPerBlock) {
                const int rows = std::min(rowsPerBlock, height - y0);
                // The block still holds the previous rows, whose set bits would mix into a 1-bit
                // picture.
                std::fill(block.begin(), block.end(), std::uint8_t(0));
                for (int k = 0; k < rows; ++k) encoder.EncodeRow(y0 + k, block.data() + std::size_t(k) * rowBytes);
                // The last block may be partly filled, so only the rows encoded in this round are
                // written.
                if (!file.Write(bytes(block.data()), std::size_t(rows) * rowBytes)) return false;
            }
            return true;
        },
        error);
}

bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error,
                         LinkAtName atLink)
{
    return WriteReplacing(
        path, atLink,
        [&](SafeFileReplacement& file) {
            return file.Write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        },
        error);
}

}  // namespace platform
