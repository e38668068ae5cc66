/*
 * Checks colour lookup by 1-based class and signed class count: positive counts give the
 * yellow-to-red scale, negative ones the qualitative set, and a refused lookup leaves the colour
 * untouched but drops a brush.
 */
#include <gtest/gtest.h>

#include "numeric/palettes.h"

using platform::Color;

TEST(Palettes, SequentialYellowToRed)
{
    Color c;
    ASSERT_TRUE(PaletteColor(1, 3, c));
    EXPECT_EQ(c, Color(0xFF, 0xED, 0xA0));
    ASSERT_TRUE(PaletteColor(3, 3, c));
    EXPECT_EQ(c, Color(0xF0, 0x3B, 0x20));
    ASSERT_TRUE(PaletteColor(9, 9, c));
    EXPECT_EQ(c, Color(0x80, 0x00, 0x26));
    // Keeps the last good colour to show that a class above the count, a fractional class and a
    // count of 10 write nothing.
    const Color before = c;
    EXPECT_FALSE(PaletteColor(4, 3, c));
    EXPECT_FALSE(PaletteColor(2.5, 3, c));
    EXPECT_FALSE(PaletteColor(1, 10, c));
    EXPECT_EQ(c, before);
}

TEST(Palettes, QualitativeSetIsReversed)
{
    Color c;
    // Class x of n reads Set1's entry n - x + 1: 1 of 2 is the second, 1 of 9 the ninth.
    ASSERT_TRUE(PaletteColor(1, -2, c));
    EXPECT_EQ(c, Color(0x37, 0x7E, 0xB8));  // blue
    ASSERT_TRUE(PaletteColor(2, -2, c));
    EXPECT_EQ(c, Color(0xE4, 0x1A, 0x1C));  // red
    ASSERT_TRUE(PaletteColor(1, -9, c));
    EXPECT_EQ(c, Color(0x99, 0x99, 0x99));  // grey, Set1's ninth
    for (int n : {2, -1, 0, 1, -10})
        for (double x : {1.0, 2.0})
            EXPECT_FALSE(PaletteColor(x, n, c)) << n << " " << x;
}

TEST(Palettes, BrushIsReplacedOrDropped)
{
    auto brush = std::make_unique<platform::Brush>(platform::Brush::SolidColor(Color(1, 2, 3)));
    SetPaletteBrush(brush, 2, -2);
    ASSERT_TRUE(brush);
    EXPECT_EQ(brush->color, Color(0xE4, 0x1A, 0x1C));
    EXPECT_EQ(brush->style, platform::BrushStyle::Solid);
    SetPaletteBrush(brush, 2.5, 3);
    EXPECT_FALSE(brush);
    EXPECT_GT(GetPrinterDC().pixels.cx, 0);
}
