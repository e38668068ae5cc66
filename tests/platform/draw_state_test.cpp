// Objects, text settings, mapping and saved states of a device context.

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

#include "draw_scene.h"
#include "platform/draw/bitmap_dc.h"
#include "platform/draw/font_face.h"
#include "platform/draw/info_dc.h"
#include "platform/draw/recording_dc.h"

namespace {

using namespace platform;
using drawtest::InkBox;

// A new BitmapDC also starts out in this colour, so the tests below pass it to InkBox as the blank
// colour to look past.
const Color kWhite{255, 255, 255};

TEST(DrawState, NewContextHasThePlatformDefaults)
{
    RecordingDC dc;
    EXPECT_EQ(dc.GetPen(), (Pen{PenStyle::Solid, 1, Color(0, 0, 0)}));
    EXPECT_EQ(dc.GetBrush(), (Brush{BrushStyle::Solid, kWhite}));
    EXPECT_EQ(dc.GetTextColor(), Color(0, 0, 0));
    EXPECT_EQ(dc.GetBkColor(), kWhite);
    EXPECT_EQ(dc.GetBkMode(), BkMode::Opaque);
    EXPECT_EQ(dc.GetTextAlign(), TextAlign::kLeft | TextAlign::kTop);
    EXPECT_EQ(dc.GetMapMode(), MapMode::Text);
    // The mapping starts as the identity, negative coordinates included.
    EXPECT_EQ(dc.LogicalToDevice(Point{17, -4}), (Point{17, -4}));
}

TEST(DrawState, SelectReturnsTheOldObjectAndRestorePutsBackTheFirst)
{
    RecordingDC dc;
    const Pen red{PenStyle::Dash, 1, Color(255, 0, 0)};
    const Pen wide{PenStyle::Solid, 5, Color(0, 0, 0)};
    EXPECT_EQ(dc.SelectPen(red), Pen{});
    EXPECT_EQ(dc.SelectPen(wide), red);
    // Two pens have been selected by now. A restore that only undid the last selection would leave
    // the red one here instead of the default.
    dc.RestorePen();
    EXPECT_EQ(dc.GetPen(), Pen{});

    const Font times{"Times New Roman", 11};
    EXPECT_EQ(dc.SelectFont(times), Font{});
    dc.SelectBrush(Brush::Hollow());
    dc.RestoreFont();
    dc.RestoreBrush();
    EXPECT_EQ(dc.GetFont(), Font{});
    EXPECT_EQ(dc.GetBrush(), Brush{});
}

TEST(DrawState, SavedStatesComeBackByLevel)
{
    RecordingDC dc;
    // Selected before the first save, so this pen belongs to every state saved below and must
    // outlast both restores.
    dc.SelectPen(Pen{PenStyle::Dot, 1, Color(1, 2, 3)});
    const int first = dc.SaveDC();
    dc.SetTextColor(Color(9, 9, 9));
    dc.SetMapMode(MapMode::Anisotropic);
    dc.SetWindowExt(Size{10, 10});
    const int second = dc.SaveDC();
    dc.SetBkMode(BkMode::Transparent);
    EXPECT_EQ(second, first + 1);

    // -1 takes the newest level, the one saved as second. The background mode was changed after
    // that save and goes back, while the mapping mode was set before it and stays.
    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.GetBkMode(), BkMode::Opaque);
    EXPECT_EQ(dc.GetMapMode(), MapMode::Anisotropic);
    // Puts a second level back on the stack, so that the restore to first has a newer one to drop.
    dc.SaveDC();
    EXPECT_TRUE(dc.RestoreDC(first)) << "restoring an older level drops the newer ones";
    EXPECT_EQ(dc.GetTextColor(), Color(0, 0, 0));
    EXPECT_EQ(dc.GetMapMode(), MapMode::Text);
    EXPECT_EQ(dc.GetPen().style, PenStyle::Dot);
    EXPECT_FALSE(dc.RestoreDC(-1)) << "nothing saved any more";
    // An absolute level that was never reached is refused as well, with a result of false.
    EXPECT_FALSE(dc.RestoreDC(5));
}

TEST(DrawState, AnisotropicMappingUsesWindowAndViewportExtents)
{
    RecordingDC dc;
    dc.SetWindowExt(Size{2000, 1290});
    EXPECT_EQ(dc.LogicalToDevice(Point{2000, 1290}), (Point{2000, 1290})) << "extents do not count in the text mode";
    dc.SetMapMode(MapMode::Anisotropic);
    dc.SetWindowExt(Size{2000, 1290});
    dc.SetViewportExt(Size{600, 600});
    EXPECT_EQ(dc.LogicalToDevice(Point{2000, 1290}), (Point{600, 600}));
    // Each axis has its own factor, viewport over window extent: 1000 * 600 / 2000 = 300 and 645 *
    // 600 / 1290 = 300.
    EXPECT_EQ(dc.LogicalToDevice(Point{1000, 645}), (Point{300, 300}));
    EXPECT_EQ(dc.DeviceToLogical(Point{300, 300}), (Point{1000, 645}));
    // The call returns the extents in force and refuses the pair as a whole. Had the valid 5 been
    // taken up, y 1290 would no longer map to 600 on the next line.
    EXPECT_EQ(dc.SetWindowExt(Size{0, 5}), (Size{2000, 1290})) << "a zero extent is refused";
    EXPECT_EQ(dc.LogicalToDevice(Point{2000, 1290}), (Point{600, 600}));

    // Negative viewport extent turns the y axis upwards; origins shift.
    dc.SetViewportExt(Size{600, -600});
    // With the y factor at -600 / 1290, the origin has to move down by the height of the picture
    // to keep it at positive device coordinates: y 0 maps to 600, and y 1290 to 600 - 600 = 0.
    dc.SetViewportOrg(Point{0, 600});
    dc.SetWindowOrg(Point{0, 0});
    EXPECT_EQ(dc.LogicalToDevice(Point{0, 1290}), (Point{0, 0}));
    EXPECT_EQ(dc.LogicalToDevice(Point{0, 0}), (Point{0, 600}));

    dc.SetMapMode(MapMode::Text);
    // Only the viewport origin still acts: y is 7 + 600 = 607, growing downwards again because the
    // negative extent no longer counts.
    EXPECT_EQ(dc.LogicalToDevice(Point{7, 7}), (Point{7, 607})) << "origins stay, extents go back to 1:1";
}

// Widths 0 and 1 keep their dash style, and from width 2 on it becomes solid. The null style is
// left alone at any width tried here, as a wide null pen must not start to draw.
TEST(DrawState, WideStyledPensDrawSolid)
{
    struct Case {
        Pen pen;
        PenStyle drawn;
    } cases[] = {
        {{PenStyle::Dash, 1, {}}, PenStyle::Dash},   {{PenStyle::Dot, 0, {}}, PenStyle::Dot},
        {{PenStyle::DashDot, 1, {}}, PenStyle::DashDot}, {{PenStyle::Dash, 2, {}}, PenStyle::Solid},
        {{PenStyle::Dot, 8, {}}, PenStyle::Solid},   {{PenStyle::Null, 5, {}}, PenStyle::Null},
    };
    for (const Case& c : cases) EXPECT_EQ(c.pen.EffectiveStyle(), c.drawn) << "width " << c.pen.width;
}

TEST(DrawState, StyledOnePixelPensFollowTheirPatternAlongAPolyline)
{
    BitmapDC bmp(120, 10);
    bmp.SelectPen(Pen{PenStyle::Dash, 1, Color(0, 0, 0)});
    const Point path[] = {{0, 5}, {10, 5}, {40, 5}};
    bmp.Polyline(path, 3);
    // Dashes of 18 pixels and gaps of 6, running on across the corner at x 10.
    for (int x = 0; x < 18; ++x) EXPECT_EQ(bmp.GetPixel(x, 5), Color(0, 0, 0)) << x;
    // A pattern started afresh at the corner would lay its first dash from x 10 to 27 and paint
    // over this gap.
    for (int x = 18; x < 24; ++x) EXPECT_EQ(bmp.GetPixel(x, 5), kWhite) << x;
    for (int x = 24; x < 40; ++x) EXPECT_EQ(bmp.GetPixel(x, 5), Color(0, 0, 0)) << x;
    // The second dash would run from 24 to 41, so this pixel is white because it is the end point,
    // not because it falls in a gap.
    EXPECT_EQ(bmp.GetPixel(40, 5), kWhite) << "last point left out";

    // A null pen draws nothing; a zero-length line draws nothing either.
    bmp.SelectPen(Pen{PenStyle::Null, 1, {}});
    bmp.MoveTo(0, 8);
    bmp.LineTo(100, 8);
    bmp.SelectPen(Pen{});
    // Start and end are the same pixel, and since the end pixel is left out nothing remains to
    // draw, even with the solid default pen.
    bmp.MoveTo(60, 2);
    bmp.LineTo(60, 2);
    EXPECT_EQ(bmp.GetPixel(50, 8), kWhite);
    EXPECT_EQ(bmp.GetPixel(60, 2), kWhite);
}

TEST(DrawState, GapsOfStyledLinesTakeTheBackgroundWhenOpaque)
{
    const Color grey(170, 170, 170), yellow(250, 250, 100);
    BitmapDC bmp(40, 10);
    // Grey differs from the pen, from the yellow background colour and from the white of a new
    // bitmap, so a pixel read below tells which of them put it there.
    bmp.FillRect(Rect{0, 0, 40, 10}, Brush::SolidColor(grey));
    bmp.SelectPen(Pen{PenStyle::Dot, 1, Color(0, 0, 0)});
    bmp.SetBkColor(yellow);
    bmp.MoveTo(0, 2);
    bmp.LineTo(30, 2);
    // The background colour stays yellow, so the mode alone decides whether the second line fills
    // its gaps.
    bmp.SetBkMode(BkMode::Transparent);
    bmp.MoveTo(0, 6);
    bmp.LineTo(30, 6);
    EXPECT_EQ(bmp.GetPixel(0, 2), Color(0, 0, 0));
    EXPECT_EQ(bmp.GetPixel(4, 2), yellow) << "opaque: the gap is filled";
    EXPECT_EQ(bmp.GetPixel(30, 2), grey) << "the end pixel stays out, gap or not";
    EXPECT_EQ(bmp.GetPixel(0, 6), Color(0, 0, 0));
    EXPECT_EQ(bmp.GetPixel(4, 6), grey) << "transparent: the gap shows what lies below";
}

// The line runs up and to the left, which shows that the pixel left out is the last in drawing
// order and not the one with the larger coordinates.
TEST(DrawState, DiagonalAndBackwardLinesLeaveOutTheirLastPixel)
{
    BitmapDC bmp(20, 20);
    bmp.MoveTo(15, 15);
    bmp.LineTo(5, 5);
    EXPECT_EQ(bmp.GetPixel(15, 15), Color(0, 0, 0));
    EXPECT_EQ(bmp.GetPixel(6, 6), Color(0, 0, 0));
    EXPECT_EQ(bmp.GetPixel(5, 5), kWhite);
    // The position moves to the end point although that pixel was not painted, so a line continued
    // from here begins with it.
    EXPECT_EQ(bmp.GetCurrentPosition(), (Point{5, 5}));
}

TEST(DrawState, NullPenFiguresFillUpToOneBeforeRightAndBottom)
{
    BitmapDC bmp(20, 20);
    // The default brush is white and would leave no trace on a new bitmap, hence the black ground
    // and black as the blank colour for InkBox.
    bmp.FillRect(Rect{0, 0, 20, 20}, Brush::SolidColor(Color(0, 0, 0)));
    bmp.SelectPen(Pen{PenStyle::Null, 1, {}});
    bmp.Rectangle(2, 2, 10, 10);
    // The box InkBox returns excludes its right and bottom edges: the last pixel filled is 8, two
    // before the 10 passed in.
    EXPECT_EQ(InkBox(bmp, Color(0, 0, 0)), (Rect{2, 2, 9, 9}));

    // Ellipses keep to the same box: with a pen up to right - 1, without up to right - 2.
    BitmapDC withPen(60, 40), withoutPen(60, 40);
    withoutPen.SelectPen(Pen{PenStyle::Null, 1, {}});
    for (BitmapDC* dc : {&withPen, &withoutPen}) {
        dc->SelectBrush(Brush::SolidColor(Color(255, 0, 0)));
        dc->Ellipse(10, 10, 30, 20);
    }
    EXPECT_EQ(InkBox(withPen, kWhite), (Rect{10, 10, 30, 20}));
    EXPECT_EQ(InkBox(withoutPen, kWhite), (Rect{10, 10, 29, 19}));
}

TEST(DrawFonts, FacesMapToMetricCompatibleSubstitutes)
{
    EXPECT_EQ(SubstituteFace("Arial"), "Liberation Sans");
    EXPECT_EQ(SubstituteFace("MS Sans Serif"), "Liberation Sans");
    EXPECT_EQ(SubstituteFace("Times New Roman"), "Liberation Serif");
    EXPECT_EQ(SubstituteFace("Courier New"), "Liberation Mono");
    for (const char* face : {"Arial", "Times New Roman"}) {
        // QFontInfo reports the font Qt really matched rather than the one asked for, so a
        // substitute that is not installed shows up as another family.
        QFontInfo info(MakeQFont(Font{face, -13}));
        EXPECT_EQ(info.family(), SubstituteFace(face)) << face << ": the substitute is installed";
    }
}

TEST(DrawFonts, HeightsWeightAndItalicReachTheFont)
{
    const QFont character = MakeQFont(Font{"Arial", -13});
    EXPECT_EQ(character.pixelSize(), 13) << "a negative height is the character height";
    const QFont cell = MakeQFont(Font{"Arial", 40});
    QFontMetrics fm(cell);
    EXPECT_NEAR(fm.ascent() + fm.descent(), 40, 1) << "a positive height is the cell height";
    // The cell holds ascent and descent together, so the character size that fits into 40 pixels
    // must be smaller than 40.
    EXPECT_LT(cell.pixelSize(), 40);
    // The scale multiplies the height: 34 * 10.0 = 340 pixels.
    EXPECT_EQ(MakeQFont(Font{"Arial", -34}, 10.0).pixelSize(), 340) << "device scale";

    const QFont bold = MakeQFont(Font{"Arial", -13, kFontWeightBold, true});
    EXPECT_TRUE(bold.bold());
    EXPECT_TRUE(bold.italic());
    EXPECT_FALSE(MakeQFont(Font{"Arial", -13, 0}).bold()) << "weight 0 is normal";

    const Size sans = MeasureText(Font{"Arial", -20}, "Measured text");
    const Size serif = MeasureText(Font{"Times New Roman", -20}, "Measured text");
    EXPECT_GT(sans.cx, serif.cx) << "Arial runs wider than Times New Roman";
    EXPECT_EQ(MeasureText(Font{"Arial", -20}, "").cx, 0);
}

TEST(DrawText, AlignmentPicksTheReferencePointOfTheTextBox)
{
    struct Case {
        unsigned align;
        bool leftOfX, aboveY;
    } cases[] = {
        {TextAlign::kLeft | TextAlign::kTop, false, false},
        {TextAlign::kRight | TextAlign::kTop, true, false},
        {TextAlign::kRight | TextAlign::kBottom, true, true},
        {TextAlign::kLeft | TextAlign::kBottom, false, true},
    };
    for (const Case& c : cases) {
        BitmapDC bmp(200, 100);
        bmp.SelectFont(Font{"Arial", -20});
        bmp.SetTextAlign(c.align);
        // The background mode is opaque by default, so this colour fills the whole text box and
        // InkBox measures the box instead of the letter shapes.
        bmp.SetBkColor(Color(0, 0, 255));
        bmp.TextOut(100, 50, "Text");
        const Rect ink = InkBox(bmp, kWhite);
        const Size ext = bmp.GetTextExtent("Text");
        EXPECT_EQ(ink.Width(), ext.cx) << "align " << c.align << ": the opaque box is the text extent";
        EXPECT_EQ(ink.Height(), ext.cy) << "align " << c.align;
        // With right alignment the box ends at x 100 and so begins a text width before it; bottom
        // alignment does the same with y 50.
        EXPECT_EQ(ink.left, c.leftOfX ? 100 - ext.cx : 100) << "align " << c.align;
        EXPECT_EQ(ink.top, c.aboveY ? 50 - ext.cy : 50) << "align " << c.align;
    }

    BitmapDC centred(200, 100);
    centred.SetTextAlign(TextAlign::kCenter | TextAlign::kBaseline);
    // Without a background only the letters leave ink, which the base line check needs. H has no
    // descender, so its lowest pixels lie on the line.
    centred.SetBkMode(BkMode::Transparent);
    centred.SelectFont(Font{"Arial", -20});
    centred.TextOut(100, 50, "HHHH");
    const Rect ink = InkBox(centred, kWhite);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 100.0, 2.0);
    EXPECT_LE(ink.bottom, 51) << "capital letters stand on the base line";
    EXPECT_GE(ink.bottom, 49);
}

TEST(DrawText, TextInARectangleIsCutOffAtItsEdges)
{
    BitmapDC bmp(200, 60);
    bmp.SetBkColor(Color(250, 250, 100));
    bmp.SelectFont(Font{"Arial", -20});
    const Rect box{40, 10, 90, 40};
    // The caption is wider than the 50 pixels of the box and centred, so it would stick out on
    // both sides if it were not clipped.
    bmp.DrawText("A much longer caption", box, TextFormat::kCenter | TextFormat::kVCenter);
    const Rect ink = InkBox(bmp, kWhite);
    EXPECT_EQ(ink.left, box.left) << "opaque background reaches the edges and stops there";
    EXPECT_EQ(ink.right, box.right);
    // The text is lower than the box, so its background need not reach the top and bottom edges,
    // only stay within them.
    EXPECT_GE(ink.top, box.top);
    EXPECT_LE(ink.bottom, box.bottom);

    RecordingDC rec;
    rec.DrawText("Short", box, TextFormat::kRight);
    ASSERT_EQ(rec.Primitives().size(), 1u);
    const RecordedPrimitive& text = rec.Primitives()[0];
    EXPECT_TRUE(text.clipped);
    EXPECT_EQ(text.rect, box);
    // The right alignment is already worked out in the recorded point: the text's top left corner,
    // its width before the box's right edge. The recorded state therefore carries left and top.
    EXPECT_EQ(text.points[0], (Point{box.right - rec.GetTextExtent("Short").cx, box.top}));
    EXPECT_EQ(text.state.textAlign, TextAlign::kLeft | TextAlign::kTop);
}

TEST(DrawText, EveryContextMeasuresTextAlike)
{
    const Font font{"Times New Roman", -28, kFontWeightBold};
    InfoDC info;
    RecordingDC rec;
    BitmapDC bmp(10, 10);
    // The list type is spelled out because the three pointers have different types and none could
    // be deduced.
    for (DC* dc : std::initializer_list<DC*>{&info, &rec, &bmp}) dc->SelectFont(font);
    const Size size = info.GetTextExtent("Label 0.5");
    EXPECT_EQ(size, MeasureText(font, "Label 0.5"));
    EXPECT_EQ(rec.GetTextExtent("Label 0.5"), size);
    EXPECT_EQ(bmp.GetTextExtent("Label 0.5"), size);
    EXPECT_GT(size.cx, size.cy);
    // A negative height leaves out the cell's extra space, so the cell comes out taller than 28:
    // about 32, give or take 3.
    EXPECT_NEAR(size.cy, 28 * 1.15, 3) << "cell height of a 28-pixel font";
}

TEST(DrawText, MappedFontsScaleWithTheViewport)
{
    BitmapDC bmp(300, 200);
    bmp.SetMapMode(MapMode::Anisotropic);
    bmp.SetWindowExt(Size{1000, 1000});
    bmp.SetViewportExt(Size{100, 100});
    // 1000 window units cover 100 pixels, so the factor is 1 / 10 and this font is drawn 20 pixels
    // high.
    bmp.SelectFont(Font{"Arial", -200});
    bmp.SetBkColor(Color(0, 0, 0));
    bmp.TextOut(0, 0, "W");
    const Rect ink = InkBox(bmp, kWhite);
    const Size logical = bmp.GetTextExtent("W");
    // The extent is in logical units and the ink in pixels, hence the division by 10; the
    // tolerance takes up rounding to whole pixels.
    EXPECT_NEAR(ink.Height(), logical.cy / 10.0, 1.5) << "200 logical units are 20 pixels";
    EXPECT_NEAR(ink.Width(), logical.cx / 10.0, 1.5);
}

}  // namespace
