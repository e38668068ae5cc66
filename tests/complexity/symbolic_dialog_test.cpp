// The symbolic-dynamics dialog opened by command 11367: entropies of the
// symbols against R's table() (data/make_information_reference.R), the word
// limits, bootstrap and surrogate tables, moving windows and refused settings.

#include "complexity_dialog_fixture.h"

#include <cstdio>

#include "complexity/Symbolic.h"

namespace {

// Runs the dialog as a user would and checks what it leaves in the report and in the sheet. The
// tests put a series into column 1 and open the dialog through OpenWith, fill fields with Type,
// start a run with Press, then read the report's HTML rows or the sheet columns from 2 on. The
// report keeps growing while a test runs, so a test with several runs notes its length first and
// looks only at what was added. Expected numbers come from the reference fixture, or from series
// simple enough to work out by hand.
class SymbolicDialogTest : public ComplexityDialogTest {
protected:
    void OpenWith(const Series& values)
    {
        Put(1, "x", values);
        Open(11367);
        Pick(0);
    }
    // Formats with six decimals so that a number can be compared as text with a table cell; zero
    // becomes "0.000000". A reference value must therefore agree with the report only to the
    // digits printed.
    static std::string F(double v)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%f", v);
        return text;
    }
};

TEST_F(SymbolicDialogTest, ShannonOfTheRawSymbolsMatchesTheReference)
{
    OpenWith(ref.at("lorenzSeries"));
    EXPECT_EQ(dialog->GetWindowText(), "Symbolic Dynamics");
    Press(Symbolic::kShannon);
    // The reference line holds the entropy first and its maximum second. The ratio and difference
    // rows are worked out from these two below, so they also check how the report combines them.
    const double h = ref.at("shannon")[0], maximum = ref.at("shannon")[1];
    const ReportRows rows = ReadReportRows(Html());
    EXPECT_EQ(FindReportRow(rows, "Shannon-Entropy").at(1), F(h));
    EXPECT_EQ(FindReportRow(rows, "Maximum Shannon-Entropy").at(1), F(maximum));
    EXPECT_EQ(FindReportRow(rows, "Shannon/Maximum").at(1), F(h / maximum));
    EXPECT_EQ(FindReportRow(rows, "Difference").at(1), F(maximum - h));
    EXPECT_EQ(FindReportRow(rows, "Difference/Maximum").at(1), F((maximum - h) / maximum));
    // With no transformation chosen there are no words, and the row is expected to hold -1 instead
    // of a length.
    EXPECT_EQ(FindReportRow(rows, "Word Length").at(1), "-1");
    EXPECT_NE(Html().find("No Transformation (Shannon, Symbolic Dynamics)"), std::string::npos);
}

TEST_F(SymbolicDialogTest, PointwiseWindowsMatchTheReference)
{
    OpenWith(ref.at("lorenzSeries"));
    Type(Symbolic::kSteps, "5");
    Press(Symbolic::kPointwise);
    ExpectSeries(Column(2), ref.at("pointwiseEntropy"), 1e-12);
    ExpectSeries(Column(3), ref.at("pointwiseMaximum"), 1e-12);
    EXPECT_STREQ(Store().GetColumnName(2), "Entropy");
    EXPECT_STREQ(Store().GetColumnName(3), "Maximum");
    EXPECT_STREQ(Store().GetColumnName(4), "M-E");
    EXPECT_STREQ(Store().GetColumnName(5), "(M-E)/M");
    // The two derived columns have no reference curve of their own; the last one is checked only
    // for having one value per window, like the entropy column.
    EXPECT_EQ(Column(5).size(), ref.at("pointwiseEntropy").size());
}

TEST_F(SymbolicDialogTest, WordLimitsByTransformation)
{
    Series twoDigits;
    // Since 37 and 100 share no factor, each block of 100 steps runs through 0 to 99 once (0, 37,
    // 74, 11, ...). The series thus has values of at most two digits, with each of the 100 values
    // occurring three times.
    for (int i = 0; i < 300; ++i)
        twoDigits.push_back((i * 37) % 100);
    OpenWith(twoDigits);
    struct Case {
        int radio;
        const char* width;
        const char* refusal;  // null: accepted
    };
    // The first two transformations are tried one above their limit and then exactly at it, so a
    // limit that moves by one in either direction fails a case.
    const Case cases[] = {
        {50103, "9", "Word length for 2 digits is limited to 8."},
        {50103, "8", nullptr},
        {50093, "11", "Word length for Permutation Entropy is limited to 10."},
        {50093, "10", nullptr},
        {50199, "17", "Word length for GEntropies is limited to 16."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Press(c.radio);
        Type(Symbolic::kWordWidth, c.width);
        // An accepted case leaves its entropy row in the report. Searching from this offset keeps
        // that row from being taken for the output of a later, refused case.
        const std::size_t before = Html().size();
        Press(Symbolic::kShannon);
        const std::string added = Html().substr(before);
        // A refusal is written into the report itself, and no entropy row may follow it.
        if (c.refusal) {
            EXPECT_NE(added.find(std::string("Transformation not performed. ") + c.refusal), std::string::npos);
            EXPECT_EQ(added.find("Shannon-Entropy"), std::string::npos);
        } else {
            EXPECT_NE(added.find("Shannon-Entropy"), std::string::npos) << added;
        }
    }
}

TEST_F(SymbolicDialogTest, OneDistinctSymbolCountsItsMaximumAsOne)
{
    // Forty equal values have entropy 0 and, with one distinct symbol, a maximum of log 1 = 0. The
    // ratio would be 0/0; counting the maximum as one gives 0/1 = 0, while the row for the
    // relative difference is left out.
    OpenWith(Series(40, 3.0));
    Press(Symbolic::kShannon);
    const ReportRows rows = ReadReportRows(Html());
    EXPECT_EQ(FindReportRow(rows, "Shannon/Maximum").at(1), "0.000000");
    EXPECT_TRUE(FindReportRow(rows, "Difference/Maximum").empty());

    // Resampling a constant series can only return the same constant, so all 20 samples repeat the
    // 0 entropy and the averages are exactly zero.
    Type(Symbolic::kSamples, "20");
    const std::size_t before = Html().size();
    Press(Symbolic::kBootstraps);
    const ReportRows boot = RowsSince(before);
    EXPECT_EQ(FindReportRow(boot, "N(boot)").at(1), "20");
    EXPECT_EQ(FindReportRow(boot, "Shannon/Max").at(1), "0.000000");
    EXPECT_EQ(FindReportRow(boot, "Max-Shannon").at(1), "0.000000");
}

TEST_F(SymbolicDialogTest, BootstrapsSaveTheirColumnsAndSurrogatesTestTheEntropy)
{
    OpenWith(ref.at("lorenzSeries"));
    // Save is pressed before the bootstrap run because that run is the one that writes the
    // columns, one row per sample.
    Press(Symbolic::kSave);
    Type(Symbolic::kSamples, "30");
    Press(Symbolic::kBootstraps);
    const ReportRows rows = ReadReportRows(Html());
    EXPECT_EQ(FindReportRow(rows, "N").at(1), std::to_string(ref.at("lorenzSeries").size()));
    EXPECT_EQ(FindReportRow(rows, "Shannon").at(1), F(ref.at("shannon")[0]));
    EXPECT_STREQ(Store().GetColumnName(2), "boot(Shannon)");
    EXPECT_STREQ(Store().GetColumnName(4), "boot(Max-Shannon)");
    EXPECT_EQ(Column(2).size(), 30u);

    // Both runs write a row that begins with "Shannon", and FindReportRow returns the first match.
    // Without this offset the surrogate checks would read the bootstrap table.
    const std::size_t before = Html().size();
    Press(Symbolic::kSurrogates);
    const ReportRows surrogate = RowsSince(before);
    EXPECT_EQ(FindReportRow(surrogate, "N(x)").at(1), std::to_string(ref.at("lorenzSeries").size()));
    EXPECT_EQ(FindReportRow(surrogate, "N(surro)").at(1), "30");
    // Shuffling keeps the values, so the plain entropy never changes: SD 0, z not computable.
    EXPECT_EQ(FindReportRow(surrogate, "Shannon").at(3), "0.000000");
    EXPECT_EQ(FindReportRow(surrogate, "Shannon").at(4), "not computable");
    EXPECT_EQ(FindReportRow(surrogate, "Shannon").at(5), "not computable");
    // One source column plus the three bootstrap columns make four.
    EXPECT_EQ(Store().GetNumColumns(), 4);  // surrogates save nothing
}

TEST_F(SymbolicDialogTest, SettingsThatGiveNoSymbolsAreRefused)
{
    OpenWith(ref.at("lorenzSeries"));
    const struct {
        int id;
        const char* text;
        const char* said;  // the whole message, where the case fixes it
    } cases[] = {
        {Symbolic::kCategories, "0", nullptr},
        {Symbolic::kDigits, "-2", nullptr},
        {Symbolic::kDelay, "0", nullptr},
        {Symbolic::kSamples, "0", nullptr},
        {Symbolic::kWindowWidth, "0", nullptr},
        {Symbolic::kSteps, "0", nullptr},
        // The exponent belongs to the number, which the range then judges.
        {Symbolic::kSteps, "1e9", "Invalid setting: delta steps (1 to 1000000). Sorry."},
    };
    for (const auto& [id, text, said] : cases) {
        SCOPED_TRACE(id);
        const std::string old = platform::harness::ControlText(*dialog, id);
        Type(id, text);
        platform::harness::ScriptedAsker asker;
        asker.AnswerButton(platform::IDOK);
        const std::size_t before = Html().size();
        // Each setting is tried with a button whose run needs it: the sample count with the
        // bootstraps, window width and steps with the moving windows, the rest with the plain
        // entropy.
        const int button = id == Symbolic::kSamples ? Symbolic::kBootstraps
                           : id == Symbolic::kWindowWidth || id == Symbolic::kSteps ? Symbolic::kPointwise
                                                                                    : Symbolic::kShannon;
        Press(button);
        ASSERT_EQ(asker.Asked().size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with the prefix.
        EXPECT_EQ(asker.Asked()[0].text.rfind("Invalid setting: ", 0), 0u) << asker.Asked()[0].text;
        if (said)
            EXPECT_EQ(asker.Asked()[0].text, said);
        EXPECT_EQ(Html().find("Symbolic Dynamics", before), std::string::npos);
        // The old text goes back so that the next case has a single wrong setting and its one
        // message can be put down to that setting.
        Type(id, old);
    }
    EXPECT_EQ(Store().GetNumColumns(), 1);
}

}  // namespace
