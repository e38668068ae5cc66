/*
 * Checks the exact bytes that the series and column writers produce and the questions they put
 * before replacing a file. The steps share one folder and build on each other's files, so their
 * order matters: the refused overwrite relies on the last range case, and the final save on the
 * column file written before it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "scripted_questions.h"
#include "sheet/SeriesTextWriter.h"
#include "support/test_support.h"

TEST(SeriesTextWriter, RangesRowsAndQuestions)
{
    const std::string folder = testsupport::MakeTempFolder("writer");
    const std::vector<double> s = {1, -2.5, 3, 4, 5};
    ScriptedQuestions script;
    const auto read = [](const std::string& p) { return testsupport::ReadFileText(p); };

    struct Case {
        long first, last, perRow;
        const char* text;
    };
    // Positions count from 1, and bounds outside the series are pulled in: 0 to 99 covers the five
    // values, which at two per row make two rows. A first position after the last gives an empty
    // file and still returns 1.
    const Case cases[] = {
        {-1, -1, 0, "1.000000\r\n-2.500000\r\n3.000000\r\n4.000000\r\n5.000000\r\n"},
        {2, 3, 0, "-2.500000\r\n3.000000\r\n"},
        {0, 99, 2, "1.000000\t-2.500000\r\n3.000000\t4.000000\r\n"},  // the incomplete row is dropped
        {4, 2, 0, ""},
    };
    for (const Case& c : cases) {
        const std::string path = folder + "w.txt";
        ASSERT_EQ(WriteSeriesText(s, path, c.first, c.last, 0, c.perRow, &script.questions), 1);
        EXPECT_EQ(read(path), c.text) << c.first << " " << c.last << " " << c.perRow;
    }
    EXPECT_TRUE(script.asked.empty());

    // The fifth argument is now 1, so the existing file brings up a question. After the no, w.txt
    // is still empty, as the {4, 2} case left it.
    script.answers = {false};
    EXPECT_EQ(WriteSeriesText({7}, folder + "w.txt", 1, 1, 1, 0, &script.questions), 0);
    EXPECT_EQ(read(folder + "w.txt"), "");
    EXPECT_EQ(WriteSeriesText({7}, folder + "no/such/folder.txt", 1, 1, 0, 0, &script.questions), 0);
    EXPECT_EQ(script.asked.back(), "Sorry: File could not be saved. Maybe the temp directory is missing. Sorry.");

    script.files = {std::nullopt, folder + "col.dat"};
    EXPECT_EQ(SaveColumnText(s, 3, script.questions), 0);
    EXPECT_EQ(SaveColumnText(s, 3, script.questions), 1);
    // Here the incomplete last row is kept, ending in a tab without a line end, unlike in
    // WriteSeriesText.
    EXPECT_EQ(read(folder + "col.dat"), "1.000000\t-2.500000\t3.000000\r\n4.000000\t5.000000\t");
    EXPECT_EQ(script.dialogs[0].title, "Save Column");
    EXPECT_EQ(script.dialogs[0].filter, "Data (*.dat)|*.dat|Text Files (*.txt)|*.txt|All Data (*.*)|*.*|");

    script.files = {folder + "col.dat"};
    // The file exists from the save above, so a yes is needed; the range 5, -1 then writes from
    // the fifth value to the end.
    script.answers = {true};
    EXPECT_EQ(SaveSeriesAsText(s, 5, -1, script.questions), 1);
    EXPECT_EQ(read(folder + "col.dat"), "5.000000\r\n");
    EXPECT_EQ(script.dialogs.back().title, "Save Time Series");
    EXPECT_EQ(script.asked.back(), "Warning? Overwriting existing file?");
}
