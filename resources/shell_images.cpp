// Pictures of the application shell: the ten tool-bar glyphs (bitmaps 1
// to 9 and 209), the frame's icon 201, the about picture 50000 and the
// splash banner 50001. The glyphs are drawn from character art; the larger
// pictures are computed (a gradient with a phase-space curve).

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/bmp_writer.h"
#include "platform/resource_registry.h"
#include "resources/register_all.h"

namespace resources {

namespace {

constexpr int kGlyphSize = 16;
constexpr std::uint32_t kGlyphBackground = 0xC0C0C0;  // the bar's face colour

std::uint32_t ArtColor(char c)
{
    switch (c) {
    case 'k': return 0x000000;  // black
    case 'w': return 0xFFFFFF;  // white
    case 'g': return 0x808080;  // grey
    case 'b': return 0x1F3FBF;  // blue
    case 'y': return 0xE8C840;  // yellow
    case 'r': return 0xC02020;  // red
    case 'G': return 0x209030;  // green
    default: return kGlyphBackground;
    }
}

std::vector<unsigned char> GlyphBmp(const char* const (&rows)[kGlyphSize])
{
    std::vector<std::uint32_t> pixels;
    pixels.reserve(kGlyphSize * kGlyphSize);
    for (const char* row : rows)
        for (int x = 0; x < kGlyphSize; ++x)
            pixels.push_back(ArtColor(row[x]));
    const std::vector<std::uint8_t> bytes = platform::EncodeBmp(pixels.data(), kGlyphSize, kGlyphSize, 24, {});
    return {bytes.begin(), bytes.end()};
}

void RegisterGlyph(int id, const char* const (&rows)[kGlyphSize])
{
    platform::resources_registry::RegisterBitmap({id, GlyphBmp(rows)});
}

// Bitmap 1: save (a diskette).
const char* const kSave[kGlyphSize] = {
    "................", ".kkkkkkkkkkkkkk.", ".kbbkwwwwwwkbbk.", ".kbbkwwwwwwkbbk.",
    ".kbbkwwwwwwkbbk.", ".kbbkwwwwwwkbbk.", ".kbbbkkkkkkbbbk.", ".kbbbbbbbbbbbbk.",
    ".kbbkkkkkkkkbbk.", ".kbbkggkwwwkbbk.", ".kbbkggkwwwkbbk.", ".kbbkggkwwwkbbk.",
    ".kbbkggkwwwkbbk.", "..kkkkkkkkkkkkk.", "................", "................"};
// Bitmap 2: open (a folder).
const char* const kOpen[kGlyphSize] = {
    "................", "................", "..kkkk..........", ".kyyyyk.........",
    ".kyyyyykkkkkkk..", ".kyyyyyyyyyyyk..", ".kyykkkkkkkkkkkk", ".kyykyyyyyyyyyyk",
    ".kykyyyyyyyyyk..", ".kykyyyyyyyyyk..", ".kkyyyyyyyyyk...", ".kkyyyyyyyyyk...",
    ".kkkkkkkkkkkk...", "................", "................", "................"};
// Bitmap 3: new (a blank page).
const char* const kNew[kGlyphSize] = {
    "................", "..kkkkkkkk......", "..kwwwwwwkk.....", "..kwwwwwwkwk....",
    "..kwwwwwwkkkk...", "..kwwwwwwwwwk...", "..kwwwwwwwwwk...", "..kwwwwwwwwwk...",
    "..kwwwwwwwwwk...", "..kwwwwwwwwwk...", "..kwwwwwwwwwk...", "..kwwwwwwwwwk...",
    "..kwwwwwwwwwk...", "..kkkkkkkkkkk...", "................", "................"};
// Bitmap 4: search (a magnifier).
const char* const kSearch[kGlyphSize] = {
    "................", "....kkkk........", "...kwwwwk.......", "..kwwwwwwk......",
    ".kwwwwwwwwk.....", ".kwwwwwwwwk.....", ".kwwwwwwwwk.....", ".kwwwwwwwwk.....",
    "..kwwwwwwk......", "...kwwwwkk......", "....kkkkkkk.....", "..........kkk...",
    "...........kkk..", "............kkk.", ".............kk.", "................"};
// Bitmap 5: time series (a curve over an axis).
const char* const kTimeSeries[kGlyphSize] = {
    "................", ".k..............", ".k....rr........", ".k...r..r.......",
    ".k..r....r......", ".k..r....r......", ".k.r......r.....", ".kr.......r....r",
    ".k.........r..r.", ".k.........r..r.", ".k..........rr..", ".k..............",
    ".k..............", ".kkkkkkkkkkkkkkk", "................", "................"};
// Bitmap 6: reload (a page with a turning arrow).
const char* const kReload[kGlyphSize] = {
    "................", "......GGGG......", "....GG....GG....", "...G........G...",
    "..G..........G..", "..G..........G..", ".G............G.", ".G............G.",
    ".G...........GGG", ".G............G.", "..G.............", "..G.............",
    "...G........G...", "....GG....GG....", "......GGGG......", "................"};
// Bitmap 7: replace (one mark turned into another).
const char* const kReplace[kGlyphSize] = {
    "................", ".kkkk...........", ".k..k...........", ".kkkk...........",
    ".k..k...........", ".k..k....k......", "..........k.....", "...kkkkkkkkk....",
    "..........k.....", ".........k......", "...........rrrr.", "...........r..r.",
    "...........rrr..", "...........r..r.", "...........rrrr.", "................"};
// Bitmap 8: phase-space embedding (a loop between two axes).
const char* const kPhaseSpace[kGlyphSize] = {
    "................", ".k..............", ".k.....bbbb.....", ".k...bb....bb...",
    ".k..b...bb...b..", ".k.b...b..b..b..", ".k.b..b....b.b..", ".k.b..b....b.b..",
    ".k.b...b..b..b..", ".k..b...bb...b..", ".k...bb....bb...", ".k.....bbbb.....",
    ".k..............", ".kkkkkkkkkkkkkkk", "................", "................"};
// Bitmap 9: run the script (a green triangle).
const char* const kRun[kGlyphSize] = {
    "................", "...kk...........", "...kGk..........", "...kGGk.........",
    "...kGGGk........", "...kGGGGk.......", "...kGGGGGk......", "...kGGGGGGk.....",
    "...kGGGGGk......", "...kGGGGk.......", "...kGGGk........", "...kGGk.........",
    "...kGk..........", "...kk...........", "................", "................"};
// Bitmap 209: a new report (a page with lines and a red mark).
const char* const kNewReport[kGlyphSize] = {
    "................", ".kkkkkkkkkk.....", ".kwwwwwwwwk.....", ".kwggggggwk.....",
    ".kwwwwwwwwk.....", ".kwggggggwk.....", ".kwwwwwwwwk.....", ".kwggggwwwk..r..",
    ".kwwwwwwwwk..r..", ".kwggggggwk.rrr.", ".kwwwwwwwwk..r..", ".kwggggwwwk..r..",
    ".kwwwwwwwwk.....", ".kkkkkkkkkk.....", "................", "................"};

// A gradient from deep blue to white with a Lorenz-like loop drawn on it.
std::vector<unsigned char> Banner(int width, int height)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double t = double(x) / width;
            const auto r = static_cast<std::uint32_t>(20 + 200 * t);
            const auto g = static_cast<std::uint32_t>(40 + 190 * t);
            const auto b = static_cast<std::uint32_t>(120 + 130 * t);
            pixels[static_cast<std::size_t>(y) * width + x] = (r << 16) | (g << 8) | b;
        }
    // A closed curve of two lobes (a lemniscate), as in a phase portrait.
    const double cx = width * 0.5, cy = height * 0.5, ax = width * 0.42, ay = height * 0.38;
    for (int i = 0; i < 4000; ++i) {
        const double s = 2 * M_PI * i / 4000.0;
        const double d = 1 + std::sin(s) * std::sin(s);
        const int x = static_cast<int>(cx + ax * std::cos(s) / d);
        const int y = static_cast<int>(cy + ay * 2 * std::sin(s) * std::cos(s) / d);
        if (x >= 0 && x < width && y >= 0 && y < height)
            pixels[static_cast<std::size_t>(y) * width + x] = 0xFFE040;
    }
    const std::vector<std::uint8_t> bytes = platform::EncodeBmp(pixels.data(), width, height, 24, {});
    return {bytes.begin(), bytes.end()};
}

}  // namespace

void RegisterShellImages()
{
    RegisterGlyph(1, kSave);
    RegisterGlyph(2, kOpen);
    RegisterGlyph(3, kNew);
    RegisterGlyph(4, kSearch);
    RegisterGlyph(5, kTimeSeries);
    RegisterGlyph(6, kReload);
    RegisterGlyph(7, kReplace);
    RegisterGlyph(8, kPhaseSpace);
    RegisterGlyph(9, kRun);
    RegisterGlyph(209, kNewReport);
    using platform::resources_registry::RegisterBitmap;
    using platform::resources_registry::RegisterIcon;
    RegisterIcon({201, Banner(32, 32)});
    RegisterBitmap({50000, Banner(128, 128)});
    RegisterBitmap({50001, Banner(362, 60)});
}

}  // namespace resources
