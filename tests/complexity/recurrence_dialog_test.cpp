// The recurrence-plot dialog opened by command 11169: the whole-series table
// and per-point column, moving windows against the brute-force reference
// (data/make_recurrence_window_reference.py), surrogate tables, the bitmap,
// and the settings it refuses.

#include "complexity_dialog_fixture.h"

#include <cstdio>
#include <filesystem>

#include "complexity/Recurrance.h"
#include "support/test_support.h"

namespace {

class RecurrenceDialogTest : public ComplexityDialogTest {
protected:
    void SetUp() override
    {
        ComplexityDialogTest::SetUp();
        ForEachFixtureLine("recurrence_window_reference.txt",
                           [this](const std::string& key, std::istream& in, std::istream&) { win[key] = ReadNumbers(in); });
        Put(1, "logistic", win.at("windowSeries"));
        Open(11169);
        EXPECT_EQ(dialog->GetWindowText(), "Recurrence Plots");
        Pick(0);
        // The standard-deviation radius: the distance typed is the radius.
        Press(Recurrance::kStandardDeviation);
        char radius[32];
        std::snprintf(radius, sizeof radius, "%.17g", win.at("windowRadius")[0]);
        Type(Recurrance::kDistance, radius);
        Type(Recurrance::kDimension, "2");
    }
    std::map<std::string, Series> win;
};

TEST_F(RecurrenceDialogTest, WindowsUseTheWholeSeriesRadius)
{
    Type(Recurrance::kWindowWidth, "40");
    Type(Recurrance::kSteps, "4");
    Press(Recurrance::kPointwise);
    const ReportRows rows = ReadReportRows(Html());
    char rr[32];
    std::snprintf(rr, sizeof rr, "%0.4g", win.at("windowWhole")[0]);
    EXPECT_EQ(FindReportRow(rows, "RR").at(1), rr);
    EXPECT_NE(Html().find("Characteristics for the whole time-series"), std::string::npos);
    const char* names[] = {"RR", "DET", "LAM", "RATIO", "L", "LMAX", "TT", "VMAX", "ENTR"};
    for (int j = 0; j < 9; ++j) {
        EXPECT_STREQ(Store().GetColumnName(2 + j), names[j]);
        ExpectSeries(Column(2 + j), win.at("windowMeasure" + std::to_string(j)), 1e-9);
    }
}

TEST_F(RecurrenceDialogTest, WholeSeriesWithBitmapAndRowCounts)
{
    const std::string folder = testsupport::MakeTempFolder("recurrence");
    const std::string path = folder + "plot.bmp";
    platform::harness::ScriptedAsker asker;
    asker.AnswerFile(path);
    Press(Recurrance::kCalculate);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_NE(Html().find("Recurrence-Plot Characteristics"), std::string::npos);
    EXPECT_STREQ(Store().GetColumnName(2), "RR");
    EXPECT_EQ(Column(2).size(), 59u);  // one count per delay vector
    std::filesystem::remove_all(folder);

    // A cancelled save dialog ends the run without a table or a column. The
    // first run's update of the view is made first: on a slow machine its
    // timer would otherwise fire during the second run and add its line end.
    main->Report()->EvTimer();
    asker.CancelFile();
    const std::size_t before = Html().size();
    Press(Recurrance::kCalculate);
    EXPECT_EQ(Html().size(), before);
    EXPECT_EQ(Store().GetNumColumns(), 2);
}

TEST_F(RecurrenceDialogTest, SurrogateTables)
{
    Type(Recurrance::kNumber, "3");
    Press(Recurrance::kRandomSurrogate);
    ReportRows rows = ReadReportRows(Html());
    EXPECT_EQ(FindReportRow(rows, "RR-Surrogates").at(3), "3");
    EXPECT_EQ(FindReportRow(rows, "ENTR-Surrogates").at(3), "3");
    EXPECT_NE(Html().find("Characteristics for the original time-series"), std::string::npos);
    const std::size_t before = Html().size();
    Press(Recurrance::kFtSurrogate);
    rows = RowsSince(before);
    EXPECT_EQ(FindReportRow(rows, "DET-Surrogates").at(3), "3");
    EXPECT_EQ(Store().GetNumColumns(), 1);
}

TEST_F(RecurrenceDialogTest, RefusedSettingsAndAnUnsettledRadius)
{
    struct Case {
        int id;
        const char* text;
        int button;
    };
    const Case cases[] = {
        {Recurrance::kDimension, "0", Recurrance::kCalculate},   {Recurrance::kDelay, "0", Recurrance::kCalculate},
        {Recurrance::kNumber, "0", Recurrance::kRandomSurrogate}, {Recurrance::kWindowWidth, "31", Recurrance::kPointwise},
        {Recurrance::kSteps, "0", Recurrance::kPointwise},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string old = platform::harness::ControlText(*dialog, c.id);
        Type(c.id, c.text);
        platform::harness::ScriptedAsker asker;
        asker.AnswerButton(platform::IDOK);
        Press(c.button);
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text.rfind("Invalid setting: ", 0), 0u);
        Type(c.id, old);
    }
    EXPECT_EQ(Html().find("Recurrence-Plot"), std::string::npos);

    // A constant series has no largest distance to take a share of.
    SheetColumnStore().Clear();
    Put(1, "flat", Series(40, 1.0));
    Press(Recurrance::kMaxDistance);
    Type(Recurrance::kNumber, "2");
    Press(Recurrance::kRandomSurrogate);
    EXPECT_NE(Html().find("not computable"), std::string::npos);
    EXPECT_EQ(Html().find("RR-Surrogates"), std::string::npos);

    // 31 values: refused, and said.
    SheetColumnStore().Clear();
    Put(1, "short", Series(win.at("windowSeries").begin(), win.at("windowSeries").begin() + 31));
    const std::size_t before = Html().size();
    platform::harness::ScriptedAsker asker;
    Press(Recurrance::kCalculate);
    EXPECT_EQ(Html().size(), before);
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Invalid setting: length of the series (at least 32 values). Sorry.");
}

}  // namespace
