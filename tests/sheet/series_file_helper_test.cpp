#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "scripted_questions.h"
#include "sheet/SeriesFileHelper.h"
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
    script.files = {std::nullopt, series, folder + "gone.dat"};
    EXPECT_EQ(helper.OpenTimeSeriesFile(values), 0);
    EXPECT_EQ(helper.OpenTimeSeriesFile(values), 1);
    EXPECT_EQ(helper.OpenTimeSeriesFile(values), 0);
    EXPECT_EQ(values, (std::vector<double>{9, 1, 2.5}));
    EXPECT_EQ(script.dialogs[0].title, "Open Time Series");
    EXPECT_EQ(script.dialogs[0].filter, "Data (*.dat)|*.dat|Textfiles (*.txt)|*.txt|All Files (*.*)|*.*|");
    EXPECT_EQ(script.asked.back(), "Warning: File could not be opened. Sorry.\n" + folder + "gone.dat");
    EXPECT_EQ(progress, (std::vector<std::string>{"open Open Data", "close", "open Open Data", "close"}));

    LabelTable table = {"old"};
    script.files = {std::nullopt, folder + "gone.txt", labels};
    EXPECT_EQ(helper.OpenIndexedTextFile(table), 0);
    EXPECT_EQ(helper.OpenIndexedTextFile(table), 0);
    EXPECT_EQ(table, LabelTable{"old"});
    EXPECT_EQ(helper.OpenIndexedTextFile(table), 1);
    EXPECT_EQ(table, (LabelTable{"Mon", "Tue"}));
    EXPECT_EQ(script.dialogs.back().filter, "Data (*.dat)|*.dat|Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");
}
