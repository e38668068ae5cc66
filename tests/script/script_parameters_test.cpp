// Reading parameter lines, and the header's file-name patterns.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <string>
#include <vector>

#include "numeric/typed_number.h"
#include "script/script_file_search.h"
#include "script/script_parameters.h"

namespace {

// Every row fixes both the status and the value, so a refused line must also leave integer at 0.
// TypedInteger is compared only on rows that yield a number.
TEST(ScriptParameters, IntegerLinesTakeTheLeadingNumberWithItsExponentAndRefuseWhatIntCannotHold)
{
    struct Case {
        const char* line;
        ScriptNumberStatus status;
        long value;
    };
    // A fraction written with a point is dropped, so "4.9" gives 4, but a fraction made by an
    // exponent is refused: "5e-1" is not whole, while "50e-1" comes to exactly 5. An exponent mark
    // without digits ends the number before it, as in "1e" and "2e-x". A zero stays 0 however
    // large its exponent.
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
        // An exponent is part of the number; what it makes is then judged
        // like any integer.
        {"1e9", ScriptNumberStatus::kNumber, 1000000000},
        {"3E2 Werte", ScriptNumberStatus::kNumber, 300},
        {"7e+1", ScriptNumberStatus::kNumber, 70},
        {"-2e3", ScriptNumberStatus::kNumber, -2000},
        {"50e-1", ScriptNumberStatus::kNumber, 5},
        {"1e-0", ScriptNumberStatus::kNumber, 1},
        {"0e999999999999", ScriptNumberStatus::kNumber, 0},
        {"1e", ScriptNumberStatus::kNumber, 1},
        {"2e-x", ScriptNumberStatus::kNumber, 2},
        {"-2147483648e0", ScriptNumberStatus::kNumber, INT_MIN},
        {"5e-1", ScriptNumberStatus::kNotWhole, 0},
        {"1e-99999999999", ScriptNumberStatus::kNotWhole, 0},
        {"2e9", ScriptNumberStatus::kNumber, 2000000000},
        {"3e9", ScriptNumberStatus::kTooLarge, 0},
        {"1e400", ScriptNumberStatus::kTooLarge, 0},
        {"1e99999999999999999999", ScriptNumberStatus::kTooLarge, 0},
    };
    for (const Case& c : cases) {
        const ScriptNumber n = ReadScriptInteger(c.line);
        EXPECT_EQ(n.status, c.status) << c.line;
        EXPECT_EQ(n.integer, c.value) << c.line;
        // A dialog's integer field reads the same number.
        if (c.status == ScriptNumberStatus::kNumber)
            EXPECT_EQ(TypedInteger(c.line), c.value) << c.line;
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
    // commaFollows is expected only where a digit comes straight after the comma: "2,75" gives 2
    // with the flag, "4, dann" gives 4 without it. Overflow and underflow part ways here: "1e999"
    // is too large, while "1e-400" is accepted as 0.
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
    // The extra value stands apart from the range and does not widen it: with 1..5 and the extra
    // -1, the 0 between them is still refused.
    IntRange sets = IntBetween(1, 5);
    sets.hasExtra = true;
    sets.extra = -1;
    EXPECT_TRUE(sets.Accepts(-1));
    EXPECT_TRUE(sets.Accepts(5));
    EXPECT_FALSE(sets.Accepts(0));
    EXPECT_FALSE(sets.Accepts(6));
    // A lower bound above the upper one makes an empty range, which is worded as "none".
    EXPECT_EQ(IntBetween(1, 0).text, "none");
    // "ä" is two bytes but one character.
    std::string line;
    for (int i = 0; i < 499; ++i)
        line += "ä";
    // The line holds 998 bytes, so a count of bytes would give twice the expected 499. The cut
    // below must likewise keep all 499 characters and drop only the "x".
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
        {"", "", true},                {"", "a", false},                   {"*", "", true},
        {"a*", "a", true},             {"a**b", "ab", true},               {"**a**", "bab", true},
        {"?", "", false},              {"??", "ä", false},                 {"*?", "ä", true},
        {"ä*", "Ä.dat", false},        {"*ab", "aab", true},               {"*ab*ab", "abxab", true},
        {"*ab*ab", "abab", true},      {"*ab*ab", "aba", false},           {"a?c", "abbc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// The matcher as it was first written: a star tries every character start
// of the rest of the name in turn. Exponential, but it is the meaning the
// fast matcher must keep.
std::size_t ReferenceCharLength(const std::string& s, std::size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xC3 shifted by 5 is 0x6, so two bytes, and 0xE0 shifted by
    // 4 is 0xE, so three. A stray 0xA9 fits no pattern and counts as one.
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // The length is capped at the bytes left, so a lone 0xE0 at the end counts as one byte and the
    // index cannot run past the end.
    return std::min(n, s.size() - i);
}

bool ReferenceMatch(const std::string& p, std::size_t pi, const std::string& n, std::size_t ni)
{
    // Both indices are byte offsets, and the call answers whether the rest of the pattern covers
    // the whole rest of the name.
    while (pi < p.size()) {
        if (p[pi] == '*') {
            while (pi < p.size() && p[pi] == '*')
                ++pi;
            if (pi == p.size())
                return true;
            // The end of the name is tried too, as the star may swallow everything. There the step
            // must be 1: ReferenceCharLength would return 0 at the end and the loop would never
            // finish.
            for (std::size_t k = ni; k <= n.size(); k += (k < n.size() ? ReferenceCharLength(n, k) : 1))
                if (ReferenceMatch(p, pi, n, k))
                    return true;
            return false;
        }
        if (ni >= n.size())
            return false;
        if (p[pi] == '?') {
            ++pi;
            ni += ReferenceCharLength(n, ni);
            continue;
        }
        // The casts are needed because std::tolower is undefined for negative char values, which
        // bytes above 0x7F can be. Characters of several bytes are compared one byte at a time.
        if (std::tolower(static_cast<unsigned char>(p[pi])) != std::tolower(static_cast<unsigned char>(n[ni])))
            return false;
        ++pi;
        ++ni;
    }
    return ni == n.size();
}

// Every string of up to `length` pieces.
std::vector<std::string> AllStrings(const std::vector<std::string>& pieces, int length)
{
    // "last" holds the strings made of exactly l - 1 pieces. Each pass extends only those, so
    // shorter strings are not built a second time.
    std::vector<std::string> all{""}, last{""};
    for (int l = 1; l <= length; ++l) {
        std::vector<std::string> next;
        for (const std::string& s : last)
            for (const std::string& piece : pieces)
                next.push_back(s + piece);
        all.insert(all.end(), next.begin(), next.end());
        last = std::move(next);
    }
    return all;
}

TEST(ScriptFileSearch, EveryShortPatternMatchesTheSameNamesAsTheCharacterByCharacterSearch)
{
    // Names as a folder can hold them: letters of both cases, a two-byte
    // character, and bytes that are no valid UTF-8 (a three-byte lead
    // followed by too few continuation bytes, a stray continuation byte).
    const std::vector<std::string> patterns = AllStrings({"a", "B", "*", "?", "é"}, 5);
    // This makes 3906 patterns and 1555 names, about six million pairs. Pieces can also join into
    // a valid character, as "\xE0\xA9\xA9" does.
    const std::vector<std::string> names = AllStrings({"a", "b", "A", "é", "\xE0", "\xA9"}, 4);
    long matches = 0, differences = 0;
    for (const std::string& p : patterns)
        for (const std::string& n : names) {
            const bool expected = ReferenceMatch(p, 0, n, 0);
            matches += expected;
            // The counter rises only on a mismatch, and just the first five are printed; the total
            // is checked after the loops.
            if (WildcardMatch(p, n) != expected && ++differences <= 5)
                ADD_FAILURE() << "pattern \"" << p << "\" name \"" << n << "\" should give " << expected;
        }
    EXPECT_EQ(differences, 0);
    // Agreement alone would also hold if both matchers refused everything, so some pairs have to
    // match.
    EXPECT_GT(matches, 0);
}

TEST(ScriptFileSearch, ManyStarsAgainstALongNameThatNearlyMatches)
{
    // Without a "b" in the name every way of placing the stars fails. Ten "*a" over 200 letters
    // can be placed in about 2 x 10^16 ways, so a matcher that tries them all would not come to an
    // end here.
    const std::string nearly(200, 'a');
    EXPECT_FALSE(WildcardMatch("*a*a*a*a*b", nearly));
    EXPECT_FALSE(WildcardMatch("*a*a*a*a*a*a*a*a*a*a*b", nearly));
    EXPECT_FALSE(WildcardMatch("*?*?*?*?*?*?*?*?*?*?*b", nearly));
    EXPECT_TRUE(WildcardMatch("*a*a*a*a*a*a*a*a*a*a*b", nearly + "b"));
    EXPECT_TRUE(WildcardMatch("*A*?*a*a*a*a*a*a*a*a*B", nearly + "b"));
}

}  // namespace
