// The metafile context's records, bounds and files, and clipboard pictures.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "draw_emf_reader.h"
#include "draw_scene.h"
#include "platform/draw/bitmap_dc.h"
#include "platform/draw/clipboard_picture.h"
#include "platform/draw/metafile_dc.h"
#include "platform/draw/reference_device.h"
#include "support/test_support.h"

namespace {

using namespace platform;
using namespace drawtest;

// Ends the recording, reads the finished bytes back and expects them to be well formed, so each
// test that calls it also checks the header and the record chain. The checks are EXPECTs because
// gtest's ASSERTs need a function returning void; after a failure the caller still gets whatever
// was read. Callers keep the result in a variable, since the pointers from OfType lead into it.
EmfFile Closed(MetafileDC& dc)
{
    std::string error;
    EXPECT_TRUE(dc.Close(&error)) << error;
    EmfFile f = ReadEmf(dc.Bytes());
    EXPECT_EQ(f.error, "");
    return f;
}

TEST(DrawMetafile, ObjectsAndTextSettingsAreRecordedOnce)
{
    MetafileDC dc("", "Zelvox Time Series");
    dc.SelectPen(Pen{PenStyle::Dot, 1, Color(255, 0, 0)});
    dc.MoveTo(0, 0);
    dc.LineTo(10, 0);
    dc.LineTo(10, 10);  // same pen: no new pen record
    dc.SelectBrush(Brush::SolidColor(Color(170, 170, 170)));
    dc.Rectangle(0, 0, 5, 5);
    dc.SelectFont(Font{"Arial", -34, kFontWeightBold, false, false, 900});
    dc.SetTextColor(Color(0, 0, 255));
    dc.SetBkMode(BkMode::Transparent);
    dc.SetTextAlign(TextAlign::kRight | TextAlign::kBottom);
    dc.TextOut(100, 200, "Label");
    // Measured while the label's font is still selected, as the advances in the file are compared
    // with this width below.
    const Size extent = dc.GetTextExtent("Label");
    const EmfFile f = Closed(dc);

    EXPECT_EQ(f.description, "Zelvox Time Series");
    ASSERT_EQ(f.OfType(kEmrCreatePen).size(), 1u);
    // The vector OfType returns is gone after this line, but the reference stays good because it
    // names a record inside f.
    const EmfRecord& pen = *f.OfType(kEmrCreatePen)[0];
    EXPECT_EQ(pen.I32(12), 2) << "dotted";
    EXPECT_EQ(pen.I32(16), 1) << "width";
    // Red sits in the low byte here, the reverse of the 0xRRGGBB order that QImage uses in the
    // clipboard test.
    EXPECT_EQ(pen.U32(24), 0x0000FFu) << "red as 0x00BBGGRR";
    ASSERT_EQ(f.OfType(kEmrCreateBrushIndirect).size(), 1u);
    EXPECT_EQ(f.OfType(kEmrCreateBrushIndirect)[0]->U32(16), Color(170, 170, 170).value);

    ASSERT_EQ(f.OfType(kEmrExtCreateFontIndirectW).size(), 1u);
    // The object index is at offset 8 and the font description starts at 12 with the height. The
    // face name is a field of 32 units at 40, which Utf16 reads up to its NUL.
    const EmfRecord& font = *f.OfType(kEmrExtCreateFontIndirectW)[0];
    EXPECT_EQ(font.I32(12), -34);
    EXPECT_EQ(font.I32(20), 900) << "escapement";
    EXPECT_EQ(font.I32(28), 700) << "weight";
    EXPECT_EQ(font.Utf16(40, 32), "Arial") << "the file names the face the program asked for";

    // No size was asserted for these records, so at() is used: a missing one throws and fails the
    // test, where [] would read outside the vector.
    EXPECT_EQ(f.OfType(kEmrSetTextColor).at(0)->U32(8), Color(0, 0, 255).value);
    EXPECT_EQ(f.OfType(kEmrSetBkMode).at(0)->I32(8), 1) << "transparent";
    EXPECT_EQ(f.OfType(kEmrSetTextAlign).at(0)->U32(8), TextAlign::kRight | TextAlign::kBottom);

    const EmfRecord& text = *f.OfType(kEmrExtTextOutW).at(0);
    EXPECT_EQ(text.Utf16(text.U32(48), text.U32(44)), "Label");
    int advances = 0;
    // The field at 72 holds the offset of the advance table, counted from the record's start, with
    // one 4-byte entry per character: five for "Label".
    for (std::uint32_t i = 0; i < text.U32(44); ++i) advances += text.I32(text.U32(72) + 4 * i);
    EXPECT_EQ(advances, extent.cx) << "character advances add up to the text extent";
    EXPECT_EQ(text.U32(52) & 4u, 0u) << "text out is not clipped";
}

TEST(DrawMetafile, TextInARectangleIsStoredClipped)
{
    MetafileDC dc("", "Zelvox");
    dc.DrawText("Item 12", Rect{0, 4, 129, 26}, TextFormat::kCenter);
    const EmfFile f = Closed(dc);
    const EmfRecord& text = *f.OfType(kEmrExtTextOutW).at(0);
    // The same option bit that has to be clear for TextOut in the test above; the clipping
    // rectangle itself follows at offsets 56 to 68.
    EXPECT_EQ(text.U32(52) & 4u, 4u) << "clipped";
    EXPECT_EQ((Rect{text.I32(56), text.I32(60), text.I32(64), text.I32(68)}), (Rect{0, 4, 129, 26}));
}

// The clipboard copy of the x-y plot: a page of 2000 x 1290 logical units on a
// viewport of 600 x 600.
TEST(DrawMetafile, BoundsAndFrameFollowTheMappingAndTheScreen)
{
    MetafileDC dc("", "Zelvox");
    dc.SetMapMode(MapMode::Anisotropic);
    dc.SetWindowExt(Size{2000, 1290});
    dc.SetViewportExt(Size{600, 600});
    dc.SelectPen(Pen{PenStyle::Solid, 2, Color(255, 255, 255)});
    // The two axes scale independently: x by 600/2000 = 0.3 and y by 600/1290, about 0.465. The
    // rectangle is taller than the window's 1290 units, so the bounds pass the viewport's 600.
    dc.Rectangle(0, 0, 1910, 1310);
    const EmfFile f = Closed(dc);
    EXPECT_EQ(f.OfType(kEmrSetMapMode).at(0)->I32(8), 8);
    EXPECT_EQ(f.OfType(kEmrSetWindowExtEx).at(0)->I32(8), 2000);
    EXPECT_EQ(f.OfType(kEmrSetWindowExtEx).at(0)->I32(12), 1290);
    EXPECT_EQ(f.OfType(kEmrSetViewportExtEx).at(0)->I32(8), 600);
    EXPECT_EQ(f.OfType(kEmrSetViewportExtEx).at(0)->I32(12), 600);
    EXPECT_NEAR(f.bounds.right, 573, 1) << "1910 * 600 / 2000";
    EXPECT_NEAR(f.bounds.bottom, 609, 1) << "1310 * 600 / 1290";
    EXPECT_LE(f.bounds.left, 0);
    const ReferenceDevice screen = ScreenReferenceDevice();
    // Derived from the bounds read back, not from 573, so this checks just the conversion from
    // pixels to hundredths of a millimetre; the factor 100 comes from that unit.
    EXPECT_NEAR(f.frame.right, f.bounds.right * 100.0 * screen.millimeters.cx / screen.pixels.cx, 1.0);
    EXPECT_NEAR(f.frame.bottom, f.bounds.bottom * 100.0 * screen.millimeters.cy / screen.pixels.cy, 1.0);
}

TEST(DrawMetafile, FilesAreWrittenWholeOrNotAtAll)
{
    const std::string folder = testsupport::MakeTempFolder("draw_emf_files");
    {
        // The folder "missing" is never made, so the file cannot be written. Close has to return
        // false and name the file, while Bytes still gives the recorded picture.
        MetafileDC dc(folder + "/missing/1.emf", "Zelvox");
        dc.Rectangle(0, 0, 10, 10);
        std::string error;
        EXPECT_FALSE(dc.Close(&error));
        EXPECT_NE(error.find("1.emf"), std::string::npos) << error;
        EXPECT_FALSE(dc.Bytes().empty()) << "the picture itself was recorded";
    }
    const std::string path = folder + "/-1.emf";
    for (int round = 0; round < 2; ++round) {  // an existing file is replaced
        MetafileDC dc(path, "Zelvox");
        DrawScene(dc);
        ASSERT_TRUE(dc.Close());
        EXPECT_EQ(ReadBytes(path), dc.Bytes());
        dc.LineTo(5, 5);  // after closing nothing more is recorded or written
        EXPECT_TRUE(dc.Close());
        EXPECT_EQ(ReadBytes(path), dc.Bytes());
    }
    EXPECT_EQ(ReadEmf(ReadBytes(path)).error, "");
    // No file with the added ".part" may be left beside the finished one.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path + ".part")));
}

// Names beginning "zelvox-emf-" in a folder.
std::vector<std::string> RecordingFiles(const std::string& folder)
{
    std::vector<std::string> names;
    // rfind with position 0 can match just at the start of the name, which makes it a prefix test.
    // The iterator throws when the folder does not exist, and it gives the names in no set order.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("zelvox-emf-", 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

// TMPDIR set for the life of the object, then as it was.
class TemporaryFolderSetting {
public:
    // Changes the environment of the whole process, so nothing else may depend on TMPDIR while an
    // object lives. The old value is copied because setenv may invalidate the pointer from getenv.
    explicit TemporaryFolderSetting(const std::string& folder)
    {
        if (const char* old = std::getenv("TMPDIR"))
            saved_ = old;
        // Tells an unset TMPDIR from one set to an empty text; saved_ is empty in both cases, but
        // the destructor must unset the variable in the first and set it again in the second.
        had_ = std::getenv("TMPDIR") != nullptr;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolderSetting()
    {
        if (had_)
            setenv("TMPDIR", saved_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

private:
    std::string saved_;
    bool had_ = false;
};

// The picture is recorded in a file of the temporary folder that TMPDIR
// names, and that file goes when the picture is closed; a TMPDIR without a
// folder behind it leaves the system's own temporary folder.
TEST(DrawMetafile, RecordsInTheTemporaryFolderTmpdirNames)
{
    const std::string folder = testsupport::MakeTempFolder("draw_emf_tmpdir");
    {
        TemporaryFolderSetting tmpdir(folder);
        // Declared after tmpdir, so it is destroyed first, while TMPDIR still names this folder.
        MetafileDC dc("", "Zelvox");
        ASSERT_TRUE(dc.IsValid());
        // Has to be looked at before Closed, since the recording file exists only while the
        // picture is open.
        EXPECT_EQ(RecordingFiles(folder).size(), 1u);
        DrawScene(dc);
        EXPECT_FALSE(Closed(dc).records.empty());
        EXPECT_TRUE(RecordingFiles(folder).empty());
    }
    {
        // Without a slash this names a sibling of the temporary folder that was never created; the
        // last check makes sure that recording did not create it either.
        TemporaryFolderSetting tmpdir(folder + "missing");
        MetafileDC dc("", "Zelvox");
        ASSERT_TRUE(dc.IsValid());
        DrawScene(dc);
        EXPECT_FALSE(Closed(dc).records.empty());
        EXPECT_FALSE(std::filesystem::exists(folder + "missing"));
    }
}

TEST(DrawClipboard, PictureGoesAsBitmapWithTheEmfBytesBeside)
{
    BitmapDC bmp(kSceneWidth, kSceneHeight);
    DrawScene(bmp);
    MetafileDC emf("", "Zelvox");
    DrawScene(emf);
    ASSERT_TRUE(emf.Close());
    std::string error;
    ASSERT_TRUE(CopyPictureToClipboard(bmp, emf.Bytes(), &error)) << error;

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasImage());
    const QImage image = qvariant_cast<QImage>(data->imageData());
    ASSERT_EQ(image.size(), QSize(kSceneWidth, kSceneHeight));
    // (150,40) is the centre of the ellipse (120,20)-(180,60). The mask drops the alpha byte,
    // leaving red as 0xRRGGBB.
    EXPECT_EQ(image.pixel(150, 40) & 0xFFFFFF, 0xFF0000u) << "the red ellipse";
    const QByteArray bytes = data->data(kEmfMimeType);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), emf.Bytes());

    // A bitmap alone replaces the whole clipboard content.
    BitmapDC plot(8, 8);
    ASSERT_TRUE(CopyPictureToClipboard(plot, {}));
    // Fetched again because the earlier pointer belongs to content that the second copy has
    // replaced.
    data = QGuiApplication::clipboard()->mimeData();
    EXPECT_FALSE(data->hasFormat(kEmfMimeType));
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), QSize(8, 8));
}

}  // namespace
