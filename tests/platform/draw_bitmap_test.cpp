// BMP files of the bitmap context, the large export, and the window's paint
// context.

#include <gtest/gtest.h>

#include <cstring>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include "draw_scene.h"
#include "platform/draw/bitmap_dc.h"
#include "platform/draw/paint_dc.h"
#include "support/test_support.h"

namespace {

using namespace platform;

const Color kBlack{0, 0, 0};
const Color kWhite{255, 255, 255};

// No format is passed in, so Qt has to recognise the file as BMP itself. The checks don't stop the
// test: after a failed read a null image still goes back, and the caller's size comparison fails
// on it.
QImage ReadBack(const std::string& path)
{
    QImageReader reader(QString::fromStdString(path));
    EXPECT_EQ(reader.format(), "bmp");
    QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << reader.errorString().toStdString();
    return image;
}

// QImage::pixel looks palette indexes up in the colour table, so the same comparison works for
// 1-bit, 8-bit and 32-bit images. Alpha is dropped.
Color At(const QImage& image, int x, int y)
{
    QRgb c = image.pixel(x, y);
    return Color(std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c)));
}

TEST(DrawBitmap, BmpFilesInOneEightAndTwentyFourBitsReadBackWithQt)
{
    // At 37 pixels a row takes 111 bytes in 24 bits, 37 in 8 bits and 5 in 1 bit, so padding to
    // 112, 40 and 8 is needed in each format.
    BitmapDC bmp(37, 11);  // odd width: rows are padded to four bytes
    bmp.FillRect(Rect{0, 0, 37, 11}, Brush::SolidColor(Color(212, 208, 200)));
    bmp.SelectPen(Pen{PenStyle::Solid, 1, Color(0, 0, 255)});
    bmp.MoveTo(0, 0);
    bmp.LineTo(37, 11);
    // Set after the line, so this corner is red whatever the line drew there; the palette case
    // below relies on it.
    bmp.SetPixel(36, 10, Color(255, 0, 0));
    bmp.SetPixel(0, 10, kBlack);
    const std::string folder = testsupport::MakeTempFolder("draw_bmp_formats");

    // Depth is what Qt reports after loading, so a 24-bit file comes back as 32. An empty palette
    // leaves the choice of colours to SaveBmp.
    struct Case {
        int bits;
        int depth;
        std::vector<Color> palette;
    } cases[] = {{24, 32, {}}, {8, 8, {}}, {8, 8, {kBlack, kWhite, Color(0, 0, 250), Color(250, 0, 0)}}, {1, 1, {}}};
    for (const Case& c : cases) {
        // The palette size is part of the name because two cases use 8 bits: they become b8_0.bmp
        // and b8_4.bmp.
        const std::string path = folder + "/b" + std::to_string(c.bits) + "_" + std::to_string(c.palette.size()) + ".bmp";
        std::string error;
        ASSERT_TRUE(bmp.SaveBmp(path, c.bits, &error, c.palette)) << error;
        QImageReader reader(QString::fromStdString(path));
        const QImage image = ReadBack(path);
        ASSERT_EQ(image.size(), QSize(37, 11)) << c.bits;
        EXPECT_EQ(image.depth(), c.depth) << c.bits;
        if (c.bits == 1) {
            EXPECT_EQ(image.colorCount(), 2);
            // Light pixels become white, dark ones black.
            EXPECT_EQ(At(image, 20, 2), kWhite);
            EXPECT_EQ(At(image, 0, 10), kBlack);
            // Blue (0,0,255) differs from black by 255 in one channel, but from white by 255 in
            // two.
            EXPECT_EQ(At(image, 0, 0), kBlack) << "blue is nearer black";
            continue;
        }
        if (c.palette.empty()) {
            // The picture's own colours: every pixel comes back exactly.
            for (int y = 0; y < 11; ++y)
                for (int x = 0; x < 37; ++x) ASSERT_EQ(At(image, x, y), bmp.GetPixel(x, y)) << c.bits << " " << x << "," << y;
        } else {
            EXPECT_EQ(image.colorCount(), 4);
            EXPECT_EQ(At(image, 36, 10), Color(250, 0, 0)) << "nearest palette colour";
            EXPECT_EQ(At(image, 1, 0), Color(0, 0, 250));
            // The background (212,208,200) is 43, 47 and 55 away from white, far closer than to
            // the other three entries.
            EXPECT_EQ(At(image, 20, 2), kWhite);
        }
    }
}

TEST(DrawBitmap, ManyColoursFallBackToAFixedPalette)
{
    BitmapDC bmp(64, 64);
    // Each pixel gets its own colour, 64 x 64 = 4096 in all, far more than an 8-bit table can
    // hold, so exact colours are impossible.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) bmp.SetPixel(x, y, Color(std::uint8_t(x * 4), std::uint8_t(y * 4), 128));
    const std::vector<std::uint8_t> bytes = bmp.BmpBytes(8);
    QImage image;
    ASSERT_TRUE(image.loadFromData(bytes.data(), int(bytes.size()), "BMP"));
    EXPECT_EQ(image.colorCount(), 256);
    // Steps of 9 run 0, 9, ... 63, so the first and last rows and columns are among the 64
    // samples.
    for (int y = 0; y < 64; y += 9)
        for (int x = 0; x < 64; x += 9) {
            const Color want = bmp.GetPixel(x, y), got = At(image, x, y);
            // The limit of 78 applies to the three channel errors added together; a single channel
            // may be off by more than 26 if the others are closer.
            EXPECT_LE(std::abs(want.Red() - got.Red()) + std::abs(want.Green() - got.Green()) +
                          std::abs(want.Blue() - got.Blue()),
                      3 * 26)
                << x << "," << y;
        }
}

TEST(DrawBitmap, UnwritableFileIsReportedAndLeavesNothing)
{
    BitmapDC bmp(4, 4);
    const std::string folder = testsupport::MakeTempFolder("draw_bmp_fail");
    // The folder "missing" is never created, so the file can't be opened for writing. The error
    // text must name the file.
    const std::string path = folder + "/missing/picture.bmp";
    std::string error;
    EXPECT_FALSE(bmp.SaveBmp(path, 24, &error));
    EXPECT_NE(error.find("picture.bmp"), std::string::npos) << error;
    EXPECT_FALSE(bmp.SaveBmp(folder + "/x.bmp", 4, &error)) << "no 4-bit files";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "/x.bmp")));
}

TEST(DrawBitmap, ExistingFileIsReplacedWhole)
{
    const std::string folder = testsupport::MakeTempFolder("draw_bmp_replace");
    const std::string path = folder + "/p.bmp";
    BitmapDC small(3, 3);
    ASSERT_TRUE(small.SaveBmp(path, 24));
    BitmapDC larger(30, 20);
    ASSERT_TRUE(larger.SaveBmp(path, 24));
    EXPECT_EQ(ReadBack(path).size(), QSize(30, 20));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path + ".part")));
}

// A picture saved under a name near the longest the system takes saves as
// under any other: its temporary file's name fits wherever the target's
// does, also where the cut falls inside a character of two bytes.
TEST(DrawBitmap, NamesUpToTheLongestTheSystemTakesSave)
{
    const std::string folder = testsupport::MakeTempFolder("draw_bmp_long");
    BitmapDC bmp(5, 4);
    // With the five bytes of ".part" added, a 250-byte name comes to exactly 255, and 251 is the
    // first that would pass it. Lengths count bytes, not characters.
    for (const std::size_t length : {250u, 251u, 253u, 255u}) {
        for (const char* unit : {"n", "\xC3\xA4"}) {  // ASCII, and a two-byte character
            std::string name;
            while (name.size() + std::strlen(unit) <= length - 4)
                name += unit;
            // Whole units may leave one byte over: for 251, 247 bytes hold 123 two-byte characters
            // and one x. For 250, 246 bytes divide evenly and nothing is added.
            name.append(length - 4 - name.size(), 'x');
            name += ".bmp";
            ASSERT_EQ(name.size(), length);
            SCOPED_TRACE(std::to_string(length) + (unit[0] == 'n' ? " ASCII" : " two-byte"));
            std::string error;
            EXPECT_TRUE(bmp.SaveBmp(folder + "/" + name, 24, &error)) << error;
            EXPECT_EQ(ReadBack(folder + "/" + name).size(), QSize(5, 4));
            // Hidden files are counted too, so a leftover temporary file with a leading dot would
            // show. The count of 1 holds only because each pass removes its picture afterwards.
            EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden).size(), 1);
            QFile::remove(QString::fromStdString(folder + "/" + name));
        }
    }
}

// The phase-space export: a white page of 5300 x 6000 pixels drawn at ten times
// the screen scale, written with a 256-colour table.
TEST(DrawBitmap, LargeExportOf5300By6000Pixels)
{
    BitmapDC bmp(5300, 6000);
    // One pixel larger than the page on each side, so the outline falls outside and only the white
    // fill is seen.
    bmp.Rectangle(-1, -1, 5301, 6001);
    bmp.SelectPen(Pen{PenStyle::Solid, 20, kBlack});
    bmp.MoveTo(100, 100);
    bmp.LineTo(5200, 5900);
    bmp.SelectPen(Pen{PenStyle::Dot, 8, Color(0, 0, 0)});
    bmp.MoveTo(100, 5800);
    bmp.LineTo(5200, 5800);
    bmp.SelectFont(Font{"Times New Roman", -120});
    bmp.TextOut(200, 300, "10.0");
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) bmp.SetPixel(3000 + dx, 1000 + dy, Color(200, 200, 200));

    const std::string path = testsupport::MakeTempFolder("draw_bmp_large") + "/phase.bmp";
    std::string error;
    ASSERT_TRUE(bmp.SaveBmp(path, 8, &error)) << error;
    // The headers take 54 bytes, the table 1024 and the pixels 31,800,000. A width of 5300 is a
    // multiple of four, so rows have no padding.
    EXPECT_EQ(QFile(QString::fromStdString(path)).size(), 14 + 40 + 4 * 256 + 5300LL * 6000)
        << "8 bits per pixel with a full colour table";
    const QImage image = ReadBack(path);
    ASSERT_EQ(image.size(), QSize(5300, 6000));
    EXPECT_EQ(At(image, 0, 0), kWhite);
    EXPECT_EQ(At(image, 5299, 5999), kWhite);
    // The line from (100,100) to (5200,5900) has its midpoint at (2650,3000).
    EXPECT_EQ(At(image, 2650, 3000), kBlack) << "the wide line's middle";
    // A step sideways counts by 5800/7723, about 0.75, as distance from this slanted line: 10
    // columns give 7.5 pixels, inside the pen's half width of 10, and 30 columns give 22.5.
    EXPECT_EQ(At(image, 2660, 3000), kBlack) << "7.5 pixels off the middle of a 20-pixel pen";
    EXPECT_EQ(At(image, 2680, 3000), kWhite) << "22.5 pixels off";
    EXPECT_EQ(At(image, 1000, 5800), kBlack) << "a wide dotted pen draws solid";
    EXPECT_EQ(At(image, 1003, 5800), kBlack);
    // The grey block spans 2996 to 3004 and 996 to 1004, so this is its last corner and the next
    // column is page again.
    EXPECT_EQ(At(image, 3004, 1004), Color(200, 200, 200));
    EXPECT_EQ(At(image, 3005, 1004), kWhite);
}

// A bitmap writes solid lines, pixels and rectangle fills straight into its
// memory; a window draws them with the painter. Both give the same pixels,
// also for figures cut by the image's edges.
TEST(DrawBitmap, DirectWritesEqualThePainter)
{
    constexpr int kW = 61, kH = 47;
    // Taking the base DC lets the very same calls run on both contexts.
    auto scene = [](DC& dc) {
        const Color grey(200, 200, 200), red(255, 0, 0);
        dc.SelectBrush(Brush::SolidColor(Color(0, 128, 255)));
        // These cover a normal box, a single pixel, one column, one row, boxes cut at the top left
        // and bottom right corners, and one of zero width.
        for (const Rect& r : {Rect{3, 3, 9, 9}, Rect{12, 3, 13, 4}, Rect{15, 3, 16, 9}, Rect{18, 3, 24, 4},
                              Rect{-3, -3, 4, 2}, Rect{55, 40, 70, 52}, Rect{30, 30, 30, 35}})
            dc.Rectangle(r);
        dc.SelectPen(Pen{PenStyle::Null, 1, kBlack});
        dc.Rectangle(26, 3, 31, 8);  // no outline: the fill alone ends before right and bottom
        dc.SelectPen(Pen{PenStyle::Solid, 1, red});
        dc.SelectBrush(Brush{BrushStyle::Null, kBlack});
        dc.Rectangle(33, 3, 40, 10);
        dc.SelectBrush(Brush::SolidColor(grey));
        // Two by two pixels: the outline covers everything and no room is left for the fill.
        dc.Rectangle(42, 3, 44, 5);
        // x runs from -5 to 58 and y from 12 to 47, so some points fall left of the image or just
        // below its last row, 46, and must be ignored.
        for (int k = 0; k < 40; ++k) dc.SetPixel((k * 7) % 70 - 5, 12 + (k * 5) % 40, Color(std::uint8_t(k * 6), 0, 90));
        dc.FillRect(Rect{5, 20, 14, 29}, Brush::SolidColor(grey));
        dc.FillRect(Rect{-4, 40, 5, 49}, Brush::SolidColor(red));
        dc.FillRect(Rect{20, 20, 20, 30}, Brush::SolidColor(red));  // empty
        dc.MoveTo(-10, 44);
        dc.LineTo(70, 15);
        // Continues from (70,15), which lies outside the image: the current position must be kept
        // unclipped.
        dc.LineTo(35, 46);
    };
    BitmapDC bmp(kW, kH);
    scene(bmp);
    QImage surface(kW, kH, QImage::Format_RGB32);
    // A new QImage has undefined content; white matches the bitmap wherever the scene draws
    // nothing.
    surface.fill(Qt::white);
    {
        QPainter painter(&surface);
        PaintDC dc(painter);
        scene(dc);
    }
    int differing = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (bmp.GetPixel(x, y) != At(surface, x, y)) {
                // Only the first five differences are printed, but all are counted.
                if (++differing <= 5) ADD_FAILURE() << "pixel " << x << "," << y;
            }
    EXPECT_EQ(differing, 0);
    // Two blank images would also be equal, so one pixel inside the first box proves that
    // something was drawn.
    EXPECT_EQ(bmp.GetPixel(5, 5), Color(0, 128, 255)) << "the scene draws";
}

TEST(DrawPaint, WindowPaintContextDrawsThroughTheWidgetPainter)
{
    QImage surface(120, 80, QImage::Format_RGB32);
    surface.fill(Qt::white);
    QPainter painter(&surface);
    // A pen unlike anything the context draws with: it must neither show in the drawing nor be
    // lost once the context is gone.
    painter.setPen(QPen(Qt::green, 7));
    {
        PaintDC dc(painter);
        dc.MoveTo(10, 10);
        dc.LineTo(60, 10);
        dc.Rectangle(20, 20, 40, 40);
        dc.SetBkColor(Color(250, 250, 100));
        dc.TextOut(50, 50, "Ok");
    }
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green)) << "the painter gets its own pen back";
    EXPECT_EQ(painter.pen().width(), 7);
    painter.end();
    // LineTo leaves out its end point, so column 59 is the last one drawn. The rectangle's right
    // edge is exclusive in the same way: 39 is outline, 40 is not.
    EXPECT_EQ(At(surface, 59, 10), kBlack);
    EXPECT_EQ(At(surface, 60, 10), kWhite);
    EXPECT_EQ(At(surface, 39, 30), kBlack);
    EXPECT_EQ(At(surface, 40, 30), kWhite);
    // The corner of the text cell shows the background colour, so text is drawn on a filled box.
    EXPECT_EQ(At(surface, 50, 50), Color(250, 250, 100));
}

}  // namespace
