/*
 * Runs the two file-opening calls of SeriesFileHelper on real files in a temporary folder, with
 * scripted answers in place of the dialogs and callbacks that log the progress display. The calls
 * use up script.files from the front, so the order of that list and the order of the calls must
 * stay in step. What is compared afterwards is the return value, the caller's container, the
 * questions asked and the progress log.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "scripted_questions.h"
#include "sheet/SeriesFileHelper.h"
#include "sheet/sheet_limits.h"
#include "support/test_support.h"

TEST(SeriesFileHelper, DialogsCancelAndFailedOpens)
{
    const std::string folder = testsupport::MakeTempFolder("helper");
    const std::string series = folder + "s.dat";
    std::ofstream(series) << "1\n2,5\n";
    const std::string labels = folder + "l.txt";
    std::ofstream(labels) << "0\tMon\n1\tTue\n";

    ScriptedQuestions script;
    std::vector<std::string> progress;
    SheetProgress shown;
    shown.open = [&](const std::string& m) { progress.push_back("open " + m); };
    shown.close = [&] { progress.push_back("close"); };
    SeriesFileHelper helper(&script.questions, &shown);

    std::vector<double> values = {9};
    // One answer for each of the three calls below: a cancelled dialog, a readable file, and a
    // path that was never created.
    script.files = {std::nullopt, series, folder + "gone.dat"};
    EXPECT_EQ(helper.OpenTimeSeriesFile(values), 0);
    EXPECT_EQ(helper.OpenTimeSeriesFile(values), 1);
    EXPECT_EQ(helper.OpenTimeSeriesFile(values), 0);
    // The 9 was there before. The good file appends 1 and 2.5 (its "2,5" has a decimal comma),
    // while the cancelled and the failed call add nothing.
    EXPECT_EQ(values, (std::vector<double>{9, 1, 2.5}));
    EXPECT_EQ(script.dialogs[0].title, "Open Time Series");
    EXPECT_EQ(script.dialogs[0].filter, "Data (*.dat)|*.dat|Textfiles (*.txt)|*.txt|All Files (*.*)|*.*|");
    EXPECT_EQ(script.asked.back(), "Warning: File could not be opened. Sorry.\n" + folder + "gone.dat");
    // Three calls give two pairs: a cancelled dialog shows no progress, and a failed open still
    // closes what it opened.
    EXPECT_EQ(progress, (std::vector<std::string>{"open Open Data", "close", "open Open Data", "close"}));

    LabelTable table = {"old"};
    script.files = {std::nullopt, folder + "gone.txt", labels};
    EXPECT_EQ(helper.OpenIndexedTextFile(table), 0);
    EXPECT_EQ(helper.OpenIndexedTextFile(table), 0);
    // Has to stand before the successful call, which replaces the table instead of appending to it
    // as the series reader does.
    EXPECT_EQ(table, LabelTable{"old"});
    EXPECT_EQ(helper.OpenIndexedTextFile(table), 1);
    EXPECT_EQ(table, (LabelTable{"Mon", "Tue"}));
    EXPECT_EQ(script.dialogs.back().filter, "Data (*.dat)|*.dat|Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");
}

// The "Open Data" progress offers Stop: a read of a huge file ends there,
// keeping the series and saying nothing. A file of more values than a
// column holds is refused with the reason, the series kept.
TEST(SeriesFileHelper, OpenDataOffersStopAndRefusesMoreThanAColumnHolds)
{
    const std::string folder = testsupport::MakeTempFolder("helper");
    const std::string huge = folder + "huge.dat";
    std::ofstream(huge) << "1\n";
    ASSERT_EQ(truncate(huge.c_str(), off_t(8) << 30), 0);  // sparse: NUL bytes to the end
    std::string longer;
    // Counting from 0 with <= writes kMaxRows + 1 lines, one value more than fits.
    for (long k = 0; k <= kMaxRows; ++k)
        longer += "1\n";
    const std::string tooLong = folder + "long.dat";
    std::ofstream(tooLong) << longer;

    ScriptedQuestions script;
    std::vector<std::string> progress;
    int asks = 0;
    SheetProgress shown;
    shown.openStoppable = [&](const std::string& m) { progress.push_back("with Stop: " + m); };
    shown.close = [&] { progress.push_back("close"); };
    // True at the fifth poll alone. The counter runs on into the second file, whose polls
    // therefore get false and cannot end that read early.
    shown.stopPressed = [&] { return ++asks == 5; };
    SeriesFileHelper helper(&script.questions, &shown);

    std::vector<double> values = {9};
    script.files = {huge, tooLong};
    EXPECT_EQ(helper.OpenTimeSeriesFile(values), 0);
    EXPECT_EQ(asks, 5);
    EXPECT_EQ(script.asked, std::vector<std::string>{"dialog: Open Time Series"});
    EXPECT_EQ(helper.OpenTimeSeriesFile(values), 0);
    EXPECT_EQ(values, std::vector<double>{9});
    EXPECT_EQ(script.asked.back(), "Warning: Too many rows.\n" + tooLong);
    EXPECT_EQ(progress, (std::vector<std::string>{"with Stop: Open Data", "close", "with Stop: Open Data", "close"}));
}
