// The grammar-complexity engine against the brute-force Python reference
// (data/make_grammar_reference.py), and the dialog opened by command 11403:
// its table, its pointwise columns and the settings it refuses.

#include "complexity_dialog_fixture.h"

#include <cmath>
#include <functional>
#include <random>

#include "complexity/GrammDiag.h"
#include "complexity/grammar_generieren.h"

namespace {

std::map<std::string, Series> GrammarReference()
{
    std::map<std::string, Series> ref;
    // All that follows the key on a line is numbers, so keys such as "alternatingGC" carry the
    // series' name and the quantity in one word.
    ForEachFixtureLine("grammar_reference.txt",
                       [&ref](const std::string& key, std::istream& in, std::istream&) { ref[key] = ReadNumbers(in); });
    return ref;
}

TEST(GrammarEngineTest, ComplexitiesMatchTheBruteForce)
{
    const auto ref = GrammarReference();
    const char* names[] = {"alternating", "sortedAlternating", "eightEqual", "sixEqual", "fourEqual",
                           "countUp",     "single",            "twoDifferent", "threeEqual", "missing",
                           "negative",    "mixedWidths",       "arClasses"};
    // One engine serves all the series in turn, so a symbol or rule left over from the series
    // before would show as a wrong complexity.
    grammar_generieren engine;
    for (const char* name : names) {
        const std::string key = name;
        const Series& x = ref.at(key + "Series");
        // Compress takes no series: it works on the symbols encoded here, so this call has to come
        // first. SortedComplexity is given the series itself.
        engine.EncodeSymbols(x);
        EXPECT_EQ(engine.Compress(nullptr, 1, 3), ref.at(key + "GC")[0]) << key;
        EXPECT_EQ(engine.SortedComplexity(x, nullptr, 1, 3), ref.at(key + "Sorted")[0]) << key;
    }
}

TEST(GrammarEngineTest, SymbolsAndSurrogates)
{
    // Texts are filled with zeros to four characters, the minus sign included, and longer ones are
    // kept whole. A value that rounds to zero has no sign: -0.3 gives "0000".
    EXPECT_EQ(grammar_generieren::TerminalText(7), "0007");
    EXPECT_EQ(grammar_generieren::TerminalText(-5), "-005");
    EXPECT_EQ(grammar_generieren::TerminalText(12345), "12345");
    EXPECT_EQ(grammar_generieren::TerminalText(kMissingValue), "10000");
    EXPECT_EQ(grammar_generieren::TerminalText(-0.3), "0000");

    grammar_generieren engine;
    GrammarSurrogateResult r;
    // No surrogates: GC alone, SD 0 and z 0.
    EXPECT_EQ(engine.SurrogateComplexity({1, 2, 1, 2, 1, 2}, nullptr, 0, r, 1, 3), 0);
    EXPECT_EQ(r.complexity, 4);
    EXPECT_EQ(r.sd, 0);
    // Surrogates of equal values are the series itself.
    engine.SurrogateComplexity(Series(8, 3.0), nullptr, 5, r, 1, 3);
    // This 5 is the complexity of eight equal values; that it equals the number of surrogates is
    // chance. The dialog test gets the same 5 with four surrogates.
    EXPECT_EQ(r.mean, 5);
    EXPECT_EQ(engine.SurrogateStatistics().n, 5);

    // A value whose text fills the symbol space: -1 and the error line.
    std::string said;
    // Lines are joined without a separator, so the comparison below also fails if a second line is
    // written.
    const ReportLineWriter writer = [&said](const std::string& line, bool) { said += line; };
    engine.EncodeSymbols({1e150, 1e150, 2, 1e150, 1e150});
    // No complexity is negative, so -1 can stand for a compression that was given up.
    EXPECT_EQ(engine.Compress(writer, 1, 3), -1);
    EXPECT_EQ(said, "<br>Erorr!!!!! Cancelling because of a limited space for symbols.<br>");
}

// A poll that asks to stop ends a compression within it: the series' own
// compression cut short is no complexity, a surrogate cut short is not
// counted, and the sorted series is not compressed after the stop. The
// poll counts how often it is asked, so each case says where it stopped.
TEST(GrammarEngineTest, APollThatStopsEndsTheCompressionWithinIt)
{
    // v stays above 0 and at most 3.9 / 4 = 0.975, so the values are the digits 0 to 9; the first
    // is floor(0.819 * 10) = 8. The series is the same in every run, which keeps the number of
    // asks repeatable.
    Series x;
    double v = 0.3;
    for (int i = 0; i < 50000; ++i) {
        v = 3.9 * v * (1 - v);
        x.push_back(std::floor(v * 10));
    }
    grammar_generieren engine;
    GrammarSurrogateResult r;
    // The asks of the series' own compression (the same every time).
    int asked = 0;
    // The comma counts the ask and then answers false, so this poll never stops the run. With no
    // surrogates, every ask belongs to the series' own compression.
    engine.SurrogateComplexity(x, nullptr, 0, r, 1, 3, [&asked](int) { return ++asked, false; });
    const int seriesAsks = asked;
    const double complexity = r.complexity;
    // The first case stops at ask 2, which must still lie within this compression and not at its
    // end.
    ASSERT_GT(seriesAsks, 2);
    ASSERT_GT(complexity, 0);

    // Two surrogates: the first is asked at 0 %, the second at 50 %.
    struct Case {
        const char* what;
        // ask counts from 1 through the whole call, percent is what the engine passed, and
        // asksAt50 counts the asks made so far at 50 %.
        std::function<bool(int ask, int percent, int asksAt50)> stop;
        // Whether the series' own compression was finished before the stop, so that its complexity
        // is known.
        bool seriesKnown;
        int surrogates;
    };
    // If the series took 10 asks, ask 11 comes before the first surrogate and ask 12 within it.
    // The second surrogate is found by its percentage instead, since the asks a shuffled series
    // needs are not known beforehand.
    const Case cases[] = {
        {"within the series' compression", [](int ask, int, int) { return ask == 2; }, false, 0},
        {"before the first surrogate", [seriesAsks](int ask, int, int) { return ask == seriesAsks + 1; }, true, 0},
        {"within the first surrogate", [seriesAsks](int ask, int, int) { return ask == seriesAsks + 2; }, true, 0},
        {"within the second surrogate", [](int, int percent, int asksAt50) { return percent == 50 && asksAt50 == 2; },
         true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int ask = 0, asksAt50 = 0, askedAfterStop = 0;
        bool stopped = false;
        engine.SurrogateComplexity(x, nullptr, 2, r, 1, 3, [&](int percent) {
            // Adds one only if an earlier ask was already answered with stop, so it has to run
            // before the return line sets the flag.
            askedAfterStop += stopped;
            ++ask;
            asksAt50 += percent == 50;
            // Once true it stays true: a stop holds even if the engine asks again, and the case's
            // condition is not evaluated any more.
            return stopped = stopped || c.stop(ask, percent, asksAt50);
        });
        // Shows that the case's moment was reached; otherwise the checks below would describe a
        // run that was never stopped.
        EXPECT_TRUE(stopped);
        EXPECT_EQ(askedAfterStop, 0);
        // A negative complexity marks the series' own compression as cut short.
        EXPECT_EQ(r.complexity >= 0, c.seriesKnown);
        if (c.seriesKnown)
            EXPECT_EQ(r.complexity, complexity);
        // The result and the engine's statistics must agree, so a surrogate cut short may enter
        // neither.
        EXPECT_EQ(r.surrogates, c.surrogates);
        EXPECT_EQ(engine.SurrogateStatistics().n, c.surrogates);
    }
    // After a stop the sorted series is not compressed.
    EXPECT_EQ(engine.SortedComplexity(x, nullptr, 1, 3, [](int) { return true; }), -1);
    // A poll that never asks to stop must leave the result as it is without a poll.
    EXPECT_EQ(engine.SortedComplexity(x, nullptr, 1, 3, [](int) { return false; }),
              engine.SortedComplexity(x, nullptr, 1, 3));
}

class GrammarDialogTest : public ComplexityDialogTest {
protected:
    void SetUp() override
    {
        // Must run first: it starts the program and fills ref with the information reference. The
        // grammar values are kept apart in their own map.
        ComplexityDialogTest::SetUp();
        grammar = GrammarReference();
    }
    std::map<std::string, Series> grammar;
};

TEST_F(GrammarDialogTest, TableOfTheAlternatingSeries)
{
    Put(1, "alt", {1, 2, 1, 2, 1, 2});
    Open(11403);
    EXPECT_EQ(dialog->GetWindowText(), "Grammar Complexity");
    Pick(0);
    Press(GrammDiag::kGrammar);
    const ReportRows rows = ReadReportRows(Html());
    EXPECT_EQ(FindReportRow(rows, "N").at(1), "6");
    EXPECT_EQ(FindReportRow(rows, "GC").at(1), "4");
    // GC over length: 4 / 6 is 66.666667 %. The sorted series does not compress at all, so the
    // ratio to GC(sorted) is 4 / 6 as well.
    EXPECT_EQ(FindReportRow(rows, "Compression(1)").at(1), "66.666667%");
    EXPECT_EQ(FindReportRow(rows, "GC(sorted)").at(1), "6");
    EXPECT_EQ(FindReportRow(rows, "GC(original)/GC(sorted)").at(1), "0.666667");
    // A row that is not in the report is found as an empty row.
    EXPECT_TRUE(FindReportRow(rows, "Surrogates").empty());
    EXPECT_NE(Html().find("(1) 100% is original length."), std::string::npos);

    // Surrogates of a constant series all compress alike: SD 0, z missing.
    SheetColumnStore().Clear();
    // The dialog stays open and nothing is picked again: the pick still leads to column 1, which
    // now holds other data.
    Put(1, "flat", Series(8, 2.0));
    Type(GrammDiag::kSurrogates, "4");
    // The report grows with each press. Reading from this offset keeps the rows of the first table
    // out of the search.
    const std::size_t before = Html().size();
    Press(GrammDiag::kGrammar);
    const ReportRows flat = RowsSince(before);
    EXPECT_EQ(FindReportRow(flat, "AM(surro n = 4)").at(1), "5.000000");
    // An SD of 0 leaves nothing to divide by. The report says "Missing" here, as distinct from the
    // "not computable" of a failed compression.
    EXPECT_EQ(FindReportRow(flat, "Z(surro vs. original)").at(1), "Missing");
}

TEST_F(GrammarDialogTest, PointwiseColumnsMatchTheBruteForce)
{
    Put(1, "ar", grammar.at("arClassesSeries"));
    Open(11403);
    Pick(0);
    Type(GrammDiag::kWindowWidth, "40");
    Press(GrammDiag::kPointwise);
    const Series& gc = grammar.at("windowGC");
    // Column 1 is the input, and one press adds four: GC, the compression in percent, the sorted
    // complexity and their ratio.
    EXPECT_STREQ(Store().GetColumnName(2), "GC");
    EXPECT_STREQ(Store().GetColumnName(5), "GC/sort");
    ExpectSeries(Column(2), gc, 0);
    ExpectSeries(Column(4), grammar.at("windowSorted"), 0);
    Series compress;
    // GC as a percentage of the window's 40 values: a GC of 30 would give 75.
    for (double g : gc)
        compress.push_back(g / 40 * 100);
    ExpectSeries(Column(3), compress, 1e-12);

    // Delta Steps sets the window step.
    Type(GrammDiag::kSteps, "3");
    Press(GrammDiag::kPointwise);
    // The first press filled columns 2 to 5, so the second one's GC is column 6.
    ExpectSeries(Column(6), grammar.at("window3GC"), 0);
}

TEST_F(GrammarDialogTest, RefusedSettingsAndData)
{
    Put(1, "x", {1.5, 2, 3, 1.5});
    Open(11403);
    Pick(0);
    Press(GrammDiag::kGrammar);
    EXPECT_NE(Html().find("Calculation not performed. Data has to be integer."), std::string::npos);
    EXPECT_EQ(Html().find("Grammar Complexity</h1>"), std::string::npos);

    Type(GrammDiag::kDigits, "17");
    Press(GrammDiag::kGrammar);
    EXPECT_NE(Html().find("Transformation not performed. Number of Digits is limited to 16."), std::string::npos);

    // Takes back the 17, so that the width or the step is the setting refused below.
    Type(GrammDiag::kDigits, "-1");
    for (const auto& [id, text] : {std::pair<int, const char*>{GrammDiag::kWindowWidth, "0"}, {GrammDiag::kSteps, "0"}}) {
        Type(id, text);
        // Has to exist before the press, to answer the message box. A new one for each round keeps
        // the count of questions at one.
        platform::harness::ScriptedAsker asker;
        asker.AnswerButton(platform::IDOK);
        Press(GrammDiag::kPointwise);
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text.rfind("Invalid setting: ", 0), 0u);
        // A valid value again, so that the next round is refused for its own setting alone.
        Type(id, "4");
    }
    // Only the input is left: no refused press added a column.
    EXPECT_EQ(Store().GetNumColumns(), 1);
}

TEST_F(GrammarDialogTest, AFullSymbolSpaceIsNotComputable)
{
    // Values whose texts fill the symbol space: the engine gives -1.
    Put(1, "huge", {1e150, 1e150, 2, 1e150, 1e150});
    Open(11403);
    Pick(0);
    Type(GrammDiag::kSurrogates, "2");
    Press(GrammDiag::kGrammar);
    const ReportRows rows = ReadReportRows(Html());
    // The engine's -1 must not be printed as a number, nor must anything derived from it.
    EXPECT_EQ(FindReportRow(rows, "GC").at(1), "not computable");
    EXPECT_EQ(FindReportRow(rows, "Compression(1)").at(1), "not computable");
    EXPECT_EQ(FindReportRow(rows, "Z(surro vs. original)").at(1), "not computable");
    EXPECT_EQ(FindReportRow(rows, "GC(sorted)").at(1), "not computable");
    EXPECT_NE(Html().find("Cancelling because of a limited space for symbols."), std::string::npos);
}

}  // namespace
