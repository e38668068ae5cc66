// Formulas of computed variables and the case filter of a condition.

#include <gtest/gtest.h>

#include <string>

#include "numeric/missing_value.h"
#include "stats/case_selection.h"
#include "stats/formula.h"

namespace {

// Checks that a formula text is parsed, reports the columns it needs and evaluates to one value
// per row, and that a condition turns a column into a 0/1 row filter with a count. Evaluation
// cases go through EvaluateText, which builds the column list a Formula asks for, and
// ExpectSeries, which compares the rows. M marks a missing cell in both inputs and expected
// results.
constexpr double M = kMissingValue;

// Evaluates text over columns 1 and 2 (#0, #1); other references read empty columns.
Series EvaluateText(const std::string& text, const Series& c1, const Series& c2)
{
    const Formula f(text);
    EXPECT_EQ(f.error(), "") << text;
    const Series empty;
    // The pointers follow the order of ReferencedColumns(), ascending and without repeats, and
    // refer to series that must outlive Evaluate().
    std::vector<const Series*> columns;
    for (int c : f.ReferencedColumns())
        columns.push_back(c == 0 ? &c1 : c == 1 ? &c2 : &empty);
    return f.Evaluate(columns);
}

// Missing rows are matched through IsMissing, the others within rounding. A size mismatch leaves
// only this helper, before the loop could index past the end, so the caller's remaining cases
// still run.
void ExpectSeries(const Series& actual, const Series& expected, const std::string& text)
{
    ASSERT_EQ(actual.size(), expected.size()) << text;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (IsMissing(expected[i]))
            EXPECT_TRUE(IsMissing(actual[i])) << text << " row " << i;
        else
            EXPECT_DOUBLE_EQ(actual[i], expected[i]) << text << " row " << i;
    }
}

TEST(Formula, EvaluatesRowByRowWithPrecedenceAndNegation)
{
    const Series a = {1, 2, 3, 4, 6}, b = {2, -4, 0.5};
    // Operators of equal rank go left to right: row 1 of #0/#1*2 is 1/2*2 = 1, not 1/4. In 1.2.3
    // the number read is 1.2, so row 1 gives 1*2+1.2 = 3.2.
    const struct {
        const char* text;
        Series expected;
    } cases[] = {
        // Rows beyond the shorter column are missing.
        {"#0+#1", {3, -2, 3.5, M, M}},
        {"#0*#1*2", {4, -16, 3, M, M}},
        {"#0/#1*2", {1, -1, 12, M, M}},
        {"#0*-#1", {-2, 8, -1.5, M, M}},
        {"#0/-#1", {-0.5, 0.5, -6, M, M}},
        {"-#0", {-1, -2, -3, -4, -6}},
        {"#0-#1*3-1", {-6, 13, 0.5, M, M}},
        {"#0 * 2 + 1.2.3", {3.2, 5.2, 7.2, 9.2, 13.2}},
        // No column: two rows of the value.
        {"2*3", {6, 6}},
        // A reference to an empty column inside the store: missing rows.
        {"#0+#5", {M, M, M, M, M}},
        {"1/-.5", {-2, -2}},
    };
    for (const auto& c : cases)
        ExpectSeries(EvaluateText(c.text, a, b), c.expected, c.text);
}

TEST(Formula, DivisionByZeroAndMissingOperandsGiveMissingRows)
{
    // A missing quotient stays missing after +100; only row 3 has a value, 3/2+100 = 101.5.
    ExpectSeries(EvaluateText("#0/#1+100", {1, 2, 3}, {0, M, 2}), {M, M, 101.5}, "#0/#1+100");
    // Overflow is no number either.
    ExpectSeries(EvaluateText("#0*#0", {1e200, 3}, {}), {M, 9}, "#0*#0");
}

TEST(Formula, RefusesWhatCannotBeRead)
{
    // A leading minus must be the very first character: " -#0" is refused, while "-#0" evaluates.
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"#0 #1", "Operator after variable missing."},
        {"#0+", "Why is there an operator at the end."},
        {"#0+*#1", "Missing variable after operator."},
        {" -#0", "Can not start with an operator."},
        {"+", "Can not start with an operator."},
        {"", "Missing variable after operator."},
        {"(#0+#1)*2", "Parentheses are not possible in a formula."},
        {"#9999+1", "Column #9999 is beyond the last column (#9998)."},
        {"#123456789012", "Column #123456789012 is beyond the last column (#9998)."},
        {std::string(490, '1'), "The formula is too long (at most 489 characters)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Formula(c.text).error(), c.error) << c.text;
    // The last accepted column and length, one below the refused #9999 and 490 characters.
    EXPECT_EQ(Formula("#9998*2").error(), "");
    EXPECT_EQ(Formula(std::string(489, '1')).error(), "");
}

TEST(Formula, ReferencedColumnsAreDistinct)
{
    EXPECT_EQ(Formula("#3*#0+#3/#1-#0").ReferencedColumns(), (std::vector<int>{0, 1, 3}));
}

TEST(CaseSelection, MissingCellsMeetNoCondition)
{
    // Each call overwrites count instead of adding to it.
    long count = 0;
    // The comparison is strict: 3 is not below 3.
    EXPECT_EQ(CaseSelection::ConditionFilter({1, 2, 3, 4}, SelectionCondition::kBelow, 3, count),
              (Series{1, 1, 0, 0}));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(CaseSelection::ConditionFilter({1, M, 3}, SelectionCondition::kAbove, 2, count), (Series{0, 0, 1}));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(CaseSelection::ConditionFilter({1, 2}, SelectionCondition::kNone, 2, count), (Series{0, 0}));
    EXPECT_EQ(count, 0);
}

// Filter values are dealt out in turn to the selected rows; row 7, past the end of the old
// selection, gets 0.
TEST(CaseSelection, FilterUnderAnActiveSelectionCoversTheSheetRows)
{
    // Rows 2, 3 and 5 were selected; of their values the first and the last meet the new condition.
    EXPECT_EQ(CaseSelection::ToSheetRows({1, 0, 1}, {0, 1, 1, 0, 1, 0}, 7), (Series{0, 1, 0, 0, 1, 0, 0}));
}

}  // namespace
