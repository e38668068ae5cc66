// One scene drawn into a recording, a bitmap and an EMF file.

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <cstdlib>

#include "draw_emf_reader.h"
#include "draw_scene.h"
#include "platform/draw/bitmap_dc.h"
#include "platform/draw/metafile_dc.h"
#include "platform/draw/recording_dc.h"
#include "platform/draw/reference_device.h"
#include "support/test_support.h"

namespace {

using namespace platform;
using namespace drawtest;
using Kind = RecordedPrimitive::Kind;

const Color kWhite{255, 255, 255};
const Color kBlack{0, 0, 0};

// Checks the order of the primitives first and then the state each one was recorded with. Calls
// that only select or set something add no entry, so the indexes below count drawing calls: p[4]
// and p[5] are the two "Zelvox" texts, p[13] is "Up" and p[14] the mapped rectangle.
TEST(DrawScene, RecordingKeepsPrimitivesWithTheirState)
{
    RecordingDC dc;
    DrawScene(dc);
    std::vector<Kind> kinds;
    for (const RecordedPrimitive& p : dc.Primitives()) kinds.push_back(p.kind);
    const std::vector<Kind> expected = {Kind::MoveTo, Kind::LineTo, Kind::FillRect, Kind::Rectangle, Kind::Text,
                                        Kind::Text, Kind::MoveTo, Kind::LineTo, Kind::MoveTo, Kind::LineTo,
                                        Kind::Ellipse, Kind::Pixel, Kind::Polyline, Kind::Text, Kind::Rectangle,
                                        Kind::Text};
    // An ASSERT, because the fixed indexes that follow need all 16 entries to be there.
    ASSERT_EQ(kinds, expected);
    const auto& p = dc.Primitives();
    // A recorded line keeps its start as well as its end, unlike the EMF record, which holds the
    // end alone.
    EXPECT_EQ(p[1].points, (std::vector<Point>{{10, 10}, {50, 10}}));
    EXPECT_EQ(p[1].state.pen, Pen{});
    EXPECT_EQ(p[3].state.brush, Brush{});
    EXPECT_EQ(p[4].state.bkMode, BkMode::Opaque);
    EXPECT_EQ(p[4].state.bkColor, kYellow);
    EXPECT_EQ(p[5].state.bkMode, BkMode::Transparent);
    EXPECT_EQ(p[7].state.pen.style, PenStyle::Dot);
    EXPECT_EQ(p[9].state.pen.width, 3);
    EXPECT_EQ(p[10].state.brush.color, kRed);
    EXPECT_EQ(p[11].color, kGreen);
    EXPECT_EQ(p[13].state.font.escapement, 900);
    EXPECT_EQ(p[13].state.font.weight, kFontWeightBold);
    EXPECT_EQ(p[14].state.mapMode, MapMode::Anisotropic);
    // x is 200 * 100 / 200 + 210 = 310 and y is 200 * 100 / 200 + 0 = 100.
    EXPECT_EQ(p[14].state.ToDevice(Point{200, 200}), (Point{310, 100}));
    EXPECT_EQ(p[15].state.mapMode, MapMode::Text) << "RestoreDC brings the mapping back";
    EXPECT_EQ(p[15].text, "Mid");
    EXPECT_TRUE(p[15].clipped);
    EXPECT_EQ(p[15].rect, (Rect{120, 170, 200, 230}));
    EXPECT_EQ(dc.GetFont(), Font{}) << "the scene puts the first font back";
}

// Probes single pixels on both sides of each edge, where an error of one pixel would show, and
// then checks the texts by the box of their ink, since exact glyph pixels depend on the font
// found.
TEST(DrawScene, BitmapFollowsThePlatformPixelRules)
{
    BitmapDC bmp(kSceneWidth, kSceneHeight);
    DrawScene(bmp);
    struct Probe {
        int x, y;
        Color colour;
        const char* why;
    };
    // Right and bottom edges are exclusive, so the rectangle (60,20)-(100,60) has its outline at x
    // 99 and y 59. The dotted pen runs three pixels on and three off: 10 to 12 black, 13 to 15
    // white, 16 black again.
    const Probe probes[] = {
        {10, 10, kBlack, "line starts on its first pixel"},
        {49, 10, kBlack, "line draws up to the pixel before its end"},
        {50, 10, kWhite, "line leaves out its last pixel"},
        {60, 40, kBlack, "rectangle outline at left"},
        {99, 40, kBlack, "rectangle outline at right - 1"},
        {100, 40, kGrey, "rectangle excludes its right edge"},
        {80, 59, kBlack, "rectangle outline at bottom - 1"},
        {80, 60, kGrey, "rectangle excludes its bottom edge"},
        {80, 40, kWhite, "default brush fills white"},
        {56, 16, kGrey, "fill rectangle"},
        {109, 69, kGrey, "fill rectangle reaches right - 1, bottom - 1"},
        {110, 69, kWhite, "fill rectangle excludes right"},
        {10, 80, kYellow, "opaque text background at the top-left of the text box"},
        {10, 110, kWhite, "transparent text leaves the background"},
        {10, 140, kBlack, "dotted line: first dot"},
        {12, 140, kBlack, "dotted line: third pixel of the dot"},
        {13, 140, kWhite, "dotted line: gap"},
        {15, 140, kWhite, "dotted line: gap end"},
        {16, 140, kBlack, "dotted line: next dot"},
        {150, 40, kRed, "ellipse filled with the selected brush"},
        {200, 10, kGreen, "pixel"},
        {210, 50, kBlack, "mapped rectangle: left edge at the viewport origin"},
        {309, 50, kBlack, "mapped rectangle: 200 logical units are 100 pixels"},
        {310, 50, kWhite, "mapped rectangle excludes its right edge"},
        {260, 50, kWhite, "hollow brush leaves the inside"},
    };
    for (const Probe& p : probes) EXPECT_EQ(bmp.GetPixel(p.x, p.y), p.colour) << p.why << " at " << p.x << "," << p.y;

    // A wide dashed pen draws solid.
    for (int x = 10; x < 100; ++x) ASSERT_EQ(bmp.GetPixel(x, 160), kBlue) << "wide dashed line at x " << x;

    // The turned text runs upwards from its reference point.
    const Rect up = InkBox(bmp, Rect{205, 100, 260, 150}, kWhite);
    EXPECT_GT(up.Height(), up.Width());
    EXPECT_GE(up.left, 220);
    // Bottom is exclusive, so 131 allows ink down to row 130, the y of the reference point.
    EXPECT_LE(up.bottom, 131);

    // The centred text sits in the middle of its rectangle.
    const Rect mid = InkBox(bmp, Rect{120, 170, 200, 230}, kWhite);
    // Must come before the centre checks, because a blank area would pass them: InkBox would give
    // left 200 and right 119, whose mean is 159.5.
    ASSERT_GT(mid.Width(), 0);
    EXPECT_NEAR((mid.left + mid.right) / 2.0, 160.0, 2.0);
    EXPECT_NEAR((mid.top + mid.bottom) / 2.0, 200.0, 4.0);
}

// Draws the scene into a recording and into a file, reads the file back and compares the two
// primitive by primitive, so the recording serves as the expected value.
TEST(DrawScene, EmfIsWellFormedAndHoldsTheSamePrimitives)
{
    const std::string folder = testsupport::MakeTempFolder("draw_scene_emf");
    const std::string path = folder + "/scene.emf";
    RecordingDC rec;
    DrawScene(rec);
    {
        // The inner block ends the metafile context before the file is read, so the checks see
        // only what Close left on disk.
        MetafileDC emf(path, "Zelvox Scene");
        ASSERT_TRUE(emf.IsValid());
        DrawScene(emf);
        std::string error;
        ASSERT_TRUE(emf.Close(&error)) << error;
    }
    const EmfFile f = ReadEmf(ReadBytes(path));
    ASSERT_EQ(f.error, "");
    EXPECT_EQ(f.description, "Zelvox Scene");
    const ReferenceDevice screen = ScreenReferenceDevice();
    EXPECT_EQ(f.devicePixels, screen.pixels);
    EXPECT_EQ(f.deviceMillimeters, screen.millimeters);
    // Bounds cover what was drawn, from the first line to the mapped rectangle.
    EXPECT_LE(f.bounds.left, 10);
    // The mapped rectangle starts at device row 0 and its last column is 309, which sets the
    // limits for top and right.
    EXPECT_LE(f.bounds.top, 0);
    EXPECT_GE(f.bounds.right, 309);
    EXPECT_GE(f.bounds.bottom, 200);  // the centred text
    EXPECT_LT(f.bounds.bottom, 240);
    EXPECT_LT(f.bounds.right, 320);
    EXPECT_GT(f.frame.right, f.frame.left);

    // Every recorded primitive comes back from the file in order. A filled
    // rectangle is stored as a rectangle one unit larger without a pen; centred
    // text is stored at the place it was put.
    std::vector<EmfPrimitive> read = f.Primitives();
    std::size_t i = 0;
    for (const RecordedPrimitive& p : rec.Primitives()) {
        // Stops the test if the file holds fewer primitives than the recording, before read[i]
        // would go past the end.
        ASSERT_LT(i, read.size());
        const EmfPrimitive& e = read[i++];
        switch (p.kind) {
        case Kind::MoveTo:
            EXPECT_EQ(e.kind, EmfPrimitive::Kind::MoveTo);
            EXPECT_EQ(e.points, p.points);
            break;
        case Kind::LineTo:
            EXPECT_EQ(e.kind, EmfPrimitive::Kind::LineTo);
            // The recording has start and end at indexes 0 and 1; the file has just the end, at
            // index 0.
            EXPECT_EQ(e.points.at(0), p.points.at(1));
            break;
        case Kind::Polyline:
            EXPECT_EQ(e.kind, EmfPrimitive::Kind::Polyline);
            EXPECT_EQ(e.points, p.points);
            break;
        case Kind::Rectangle:
        case Kind::Ellipse:
            EXPECT_EQ(e.kind, p.kind == Kind::Rectangle ? EmfPrimitive::Kind::Rectangle : EmfPrimitive::Kind::Ellipse);
            EXPECT_EQ(e.rect, p.rect);
            break;
        case Kind::FillRect:
            EXPECT_EQ(e.kind, EmfPrimitive::Kind::Rectangle);
            // The grey fill (55,15)-(110,70) therefore reads back as (55,15)-(111,71).
            EXPECT_EQ(e.rect, (Rect{p.rect.left, p.rect.top, p.rect.right + 1, p.rect.bottom + 1}));
            break;
        case Kind::Pixel:
            EXPECT_EQ(e.kind, EmfPrimitive::Kind::Pixel);
            EXPECT_EQ(e.points, p.points);
            EXPECT_EQ(e.color, p.color.value);
            break;
        case Kind::Text:
            EXPECT_EQ(e.kind, EmfPrimitive::Kind::Text);
            EXPECT_EQ(e.points, p.points);
            EXPECT_EQ(e.text, p.text);
            break;
        }
    }
    // The loop catches missing primitives; this catches extra ones at the end of the file.
    EXPECT_EQ(i, read.size());

    // The mapping of the scene's last part is recorded before its rectangle.
    ASSERT_EQ(f.OfType(kEmrSetMapMode).size(), 2u);
    // The scene sets the mapping once and RestoreDC undoes it, which accounts for the two records;
    // the first is the anisotropic one. In the extent and origin records x is at offset 8 and y at
    // 12.
    EXPECT_EQ(f.OfType(kEmrSetMapMode)[0]->I32(8), 8);
    EXPECT_EQ(f.OfType(kEmrSetWindowExtEx).at(0)->I32(8), 200);
    EXPECT_EQ(f.OfType(kEmrSetViewportExtEx).at(0)->I32(12), 100);
    EXPECT_EQ(f.OfType(kEmrSetViewportOrgEx).at(0)->I32(8), 210);
}

// Saves the scene as a 24-bit BMP and lets Qt's own reader decode it, so the writer is checked
// against an independent implementation.
TEST(DrawScene, BitmapFileReadsBackWithQtAndCanBeViewed)
{
    BitmapDC bmp(kSceneWidth, kSceneHeight);
    DrawScene(bmp);
    const std::string folder = testsupport::MakeTempFolder("draw_scene_bmp");
    const std::string path = folder + "/scene.bmp";
    std::string error;
    ASSERT_TRUE(bmp.SaveBmp(path, 24, &error)) << error;
    QImageReader reader(QString::fromStdString(path));
    ASSERT_EQ(reader.format(), "bmp");
    QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    ASSERT_EQ(image.size(), QSize(kSceneWidth, kSceneHeight));
    // Compares every pixel, with Pixels() taken as rows from the top, kSceneWidth entries each and
    // no padding: (10,2) is entry 2 * 320 + 10 = 650. The top byte is masked off because a 24-bit
    // file stores only the three colours. ASSERT stops at the first difference instead of
    // reporting up to 76800.
    for (int y = 0; y < kSceneHeight; ++y)
        for (int x = 0; x < kSceneWidth; ++x)
            ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, bmp.Pixels()[y * kSceneWidth + x] & 0xFFFFFF) << x << "," << y;
    // A copy for a person to look at, when asked for.
    if (const char* out = std::getenv("ZELVOX_SCENE_PNG")) image.save(QString::fromUtf8(out), "PNG");
}

}  // namespace
