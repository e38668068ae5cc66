// Reading parameter lines, and the header's file-name patterns.

#include <gtest/gtest.h>

#include <climits>

#include "script/script_file_search.h"
#include "script/script_parameters.h"

namespace {

TEST(ScriptParameters, IntegerLinesTakeTheLeadingNumberAndRefuseWhatIntCannotHold)
{
    struct Case {
        const char* line;
        ScriptNumberStatus status;
        long value;
    };
    const Case cases[] = {
        {"12  Datensatznummer", ScriptNumberStatus::kNumber, 12},
        {"  -3", ScriptNumberStatus::kNumber, -3},
        {"+7x", ScriptNumberStatus::kNumber, 7},
        {"4.9", ScriptNumberStatus::kNumber, 4},
        {"??  Spalte", ScriptNumberStatus::kNone, 0},
        {"", ScriptNumberStatus::kNone, 0},
        {"Wort 5", ScriptNumberStatus::kNone, 0},
        {"-", ScriptNumberStatus::kNone, 0},
        {"2147483647", ScriptNumberStatus::kNumber, INT_MAX},
        {"-2147483648", ScriptNumberStatus::kNumber, INT_MIN},
        {"2147483648", ScriptNumberStatus::kTooLarge, 0},
        {"-2147483649", ScriptNumberStatus::kTooLarge, 0},
        {"99999999999999999999999999", ScriptNumberStatus::kTooLarge, 0},
    };
    for (const Case& c : cases) {
        const ScriptNumber n = ReadScriptInteger(c.line);
        EXPECT_EQ(n.status, c.status) << c.line;
        EXPECT_EQ(n.integer, c.value) << c.line;
    }
}

TEST(ScriptParameters, RealLinesAreReadInTheCLocaleAndACommaEndsTheNumber)
{
    struct Case {
        const char* line;
        ScriptNumberStatus status;
        double value;
        bool commaFollows;
    };
    const Case cases[] = {
        {"1.5  Wert", ScriptNumberStatus::kNumber, 1.5, false},
        {"-2e3", ScriptNumberStatus::kNumber, -2000, false},
        {".25", ScriptNumberStatus::kNumber, 0.25, false},
        {"3.", ScriptNumberStatus::kNumber, 3, false},
        {"1e", ScriptNumberStatus::kNumber, 1, false},
        {"0,5", ScriptNumberStatus::kNumber, 0, true},
        {"2,75 Meßwert", ScriptNumberStatus::kNumber, 2, true},
        {"4, dann", ScriptNumberStatus::kNumber, 4, false},
        {"??", ScriptNumberStatus::kNone, 0, false},
        {"inf", ScriptNumberStatus::kNone, 0, false},
        {"nan", ScriptNumberStatus::kNone, 0, false},
        {"1e999", ScriptNumberStatus::kTooLarge, 0, false},
        {"-1e400", ScriptNumberStatus::kTooLarge, 0, false},
        {"1e-400", ScriptNumberStatus::kNumber, 0, false},
    };
    for (const Case& c : cases) {
        const ScriptNumber n = ReadScriptReal(c.line);
        EXPECT_EQ(n.status, c.status) << c.line;
        EXPECT_DOUBLE_EQ(n.real, c.value) << c.line;
        EXPECT_EQ(n.commaFollows, c.commaFollows) << c.line;
    }
}

TEST(ScriptParameters, RangesAndLineLengthsCountCharacters)
{
    IntRange sets = IntBetween(1, 5);
    sets.hasExtra = true;
    sets.extra = -1;
    EXPECT_TRUE(sets.Accepts(-1));
    EXPECT_TRUE(sets.Accepts(5));
    EXPECT_FALSE(sets.Accepts(0));
    EXPECT_FALSE(sets.Accepts(6));
    EXPECT_EQ(IntBetween(1, 0).text, "none");
    // "ä" is two bytes but one character.
    std::string line;
    for (int i = 0; i < 499; ++i)
        line += "ä";
    EXPECT_EQ(ScriptLineLength(line), 499u);
    EXPECT_EQ(CutScriptLine(line + "x", 499), line);
}

TEST(ScriptFileSearch, WildcardsMatchWithoutRegardToCase)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.dat", "Reihe1.DAT", true}, {"*.dat", "Reihe1.dat.bak", false}, {"r?ihe*", "REIHE", true},
        {"r?ihe*", "rihe", false},     {"*", "x", true},                   {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbY", false},      {"?.txt", "ä.txt", true},           {"Open*", "openData", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

}  // namespace
