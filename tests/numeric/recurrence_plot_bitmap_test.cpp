/*
 * Checks that a recurrence plot reaches the disk as a one-bit BMP and that a failed write is
 * reported to the user. The first test writes a small hand-made image and reads its pixels back
 * from the raw bytes. The second runs the whole quantification with the bitmap argument set to 1,
 * while a ScriptedAsker supplies the dialog answers and records the questions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "numeric/recurrence_plot_bitmap.h"
#include "platform/messages.h"
#include "platform/test_harness.h"
#include "support/test_support.h"

TEST(RecurrencePlotBitmap, WritesATwoColourBmp)
{
    RecurrencePlotImage image;
    image.side = 5;
    // Pixels are held row by row from the top, so row r, column c is at r * side + c, and 1 means
    // black.
    image.black.assign(25, 0);
    image.black[0] = 1;              // top left
    image.black[4 * 5 + 3] = 1;      // bottom row, fourth column
    const std::string folder = testsupport::MakeTempFolder("recplot");
    const std::string path = folder + "/plot.bmp";
    std::string error;
    ASSERT_TRUE(DeliverRecurrencePlot(image, path, &error)) << error;
    const std::string bytes = testsupport::ReadFileText(path);
    // 54 bytes are the 14-byte file header plus the 40-byte info header; beyond that size the
    // header bytes read below are in range.
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 1);  // bits per pixel
    // Rows are stored bottom-up, 4 bytes each for 5 one-bit pixels; palette
    // entry 0 is black.
    const size_t data = static_cast<unsigned char>(bytes[10]) | (static_cast<unsigned char>(bytes[11]) << 8);
    // The leftmost pixel is the highest bit. White, white, white, black, white is 11101, hence
    // 0xE8; the mask 0xF8 drops the three padding bits.
    const unsigned char bottom = static_cast<unsigned char>(bytes[data]);
    const unsigned char top = static_cast<unsigned char>(bytes[data + 4 * 4]);
    EXPECT_EQ(bottom & 0xF8, 0xE8);  // pixels 0..4 of the bottom row: white, white, white, black, white
    EXPECT_EQ(top & 0xF8, 0x78);     // top row: black, then white

    EXPECT_FALSE(DeliverRecurrencePlot(image, folder + "/missing/dir/plot.bmp", &error));
    EXPECT_FALSE(error.empty());
}

TEST(RecurrencePlotBitmap, ProgramOutputAsksForTheFileAndReportsAFailedWrite)
{
    Series x;
    for (int k = 0; k < 40; ++k)
        x.push_back(std::sin(0.5 * k));
    const std::string folder = testsupport::MakeTempFolder("recplot2");
    double rr, det, lam, ratio, l, lmax, tt, vmax, entr, radius = -1;
    {
        platform::harness::ScriptedAsker asker;
        asker.AnswerFile(folder + "/rp.bmp");
        // The kernel z-transforms its argument in place, so each run gets its own copy of x.
        Series z = x;
        RecurrenceKernels::RecurrenceQuantification(z, rr, det, lam, ratio, l, lmax, tt, vmax, entr, radius, 1, 1,
                                                    2, 0.3, 2, 1, nullptr);
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].kind, platform::Question::Kind::SaveFile);
        EXPECT_EQ(asker.Asked()[0].caption, "Save Recurrence Plot");
        EXPECT_EQ(asker.Asked()[0].filter, "Bitmap (*.bmp)|*.bmp|");
        EXPECT_EQ(testsupport::ReadFileText(folder + "/rp.bmp").substr(0, 2), "BM");
        EXPECT_GT(rr, 0);
    }
    {
        platform::harness::ScriptedAsker asker;
        asker.AnswerFile(folder + "/no/such/folder/rp.bmp");
        // The failed write brings up a second dialog, a message box, which needs an answer of its
        // own.
        asker.AnswerButton(platform::IDOK);
        Series z = x;
        RecurrenceKernels::RecurrenceQuantification(z, rr, det, lam, ratio, l, lmax, tt, vmax, entr, radius, 1, 1,
                                                    2, 0.3, 2, 1, nullptr);
        ASSERT_EQ(asker.Asked().size(), 2u);
        EXPECT_EQ(asker.Asked()[1].text, "Disk error saving bitmap!");
        EXPECT_EQ(asker.Asked()[1].caption, "Sorry!");
        EXPECT_GT(rr, 0);  // the measures are computed all the same
    }
}
