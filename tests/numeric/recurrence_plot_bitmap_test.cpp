#include <gtest/gtest.h>

#include "numeric/recurrence_plot_bitmap.h"
#include "support/test_support.h"

TEST(RecurrencePlotBitmap, WritesATwoColourBmp)
{
    RecurrencePlotImage image;
    image.side = 5;
    image.black.assign(25, 0);
    image.black[0] = 1;              // top left
    image.black[4 * 5 + 3] = 1;      // bottom row, fourth column
    const std::string folder = testsupport::MakeTempFolder("recplot");
    const std::string path = folder + "/plot.bmp";
    std::string error;
    ASSERT_TRUE(DeliverRecurrencePlot(image, path, &error)) << error;
    const std::string bytes = testsupport::ReadFileText(path);
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 1);  // bits per pixel
    // Rows are stored bottom-up, 4 bytes each for 5 one-bit pixels; palette
    // entry 0 is black.
    const size_t data = static_cast<unsigned char>(bytes[10]) | (static_cast<unsigned char>(bytes[11]) << 8);
    const unsigned char bottom = static_cast<unsigned char>(bytes[data]);
    const unsigned char top = static_cast<unsigned char>(bytes[data + 4 * 4]);
    EXPECT_EQ(bottom & 0xF8, 0xE8);  // pixels 0..4 of the bottom row: white, white, white, black, white
    EXPECT_EQ(top & 0xF8, 0x78);     // top row: black, then white

    EXPECT_FALSE(DeliverRecurrencePlot(image, folder + "/missing/dir/plot.bmp", &error));
    EXPECT_FALSE(error.empty());
}
