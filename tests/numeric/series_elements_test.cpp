/*
 * Checks the element-wise operations on series: reading and writing, inserting, trimming, copying
 * ranges, selecting, filling gaps, arithmetic and conditional replacement. One rule runs through
 * them: a value that is not finite, whether passed in or computed, ends up as the missing code.
 * Several functions report 1 or 0, but the meaning differs between success, a yes or no answer and
 * whether gaps were found. Most work in place or replace the result series they are given.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "numeric/TDataVerwaltenNew.h"

namespace {
constexpr double M = kMissingValue;
const double kInf = std::numeric_limits<double>::infinity();
using W = TDataVerwaltenNew;
}  // namespace

TEST(Workspace, NameDefaultsAndIsCutTo90Characters)
{
    TDataVerwaltenNew unnamed(nullptr, nullptr);
    EXPECT_EQ(unnamed.Name(), "Time Series");
    const std::string longName(120, 'a');
    TDataVerwaltenNew named(nullptr, longName.c_str());
    EXPECT_EQ(named.Name(), std::string(90, 'a'));
    EXPECT_EQ(longName.size(), 120u);
    EXPECT_EQ(named.timeSeriesGraph, nullptr);
    EXPECT_EQ(named.seriesFrame, nullptr);
    // Kernels are reachable through an object and through the class.
    Series s{3, 1, 2};
    EXPECT_EQ(named.Median(s, 0, 0, -1, -1), TDataVerwaltenNew::Median(s, 0, 0, -1, -1));
}

TEST(SeriesElements, GetAndSetFollowTheStoringAndReadingRules)
{
    Series s{1, std::nan(""), 3};
    EXPECT_EQ(W::GetValue(s, 0), 1);
    // The NaN was put in directly, past SetValue, so it is the reading that turns it into the
    // missing code. Index 3 is one past the end and reads as missing too.
    EXPECT_EQ(W::GetValue(s, 1), M);
    EXPECT_EQ(W::GetValue(s, 3), M);
    EXPECT_EQ(W::GetValue(s, -1), M);
    EXPECT_EQ(W::SetValue(s, kInf, 2), 1);
    EXPECT_EQ(s[2], M);
    EXPECT_EQ(W::SetValue(s, 5, 3), 0);
    EXPECT_EQ(s.size(), 3u);
}

TEST(SeriesElements, InsertAppendsAtZeroAndInsertsAfterFirstK)
{
    Series a{1, 2};
    EXPECT_EQ(W::Insert(a, 9, 0), 1);
    EXPECT_EQ(a, (Series{1, 2, 9}));
    Series b{1, 2};
    W::Insert(b, 9, 1);
    EXPECT_EQ(b, (Series{1, 9, 2}));
    Series c{1, 2};
    W::Insert(c, kInf, 2);
    EXPECT_EQ(c, (Series{1, 2, M}));
    // Position 7 lies beyond the three values: the call returns 0 and inserts nothing.
    EXPECT_EQ(W::Insert(c, 4, 7), 0);
    EXPECT_EQ(c.size(), 3u);
}

TEST(SeriesElements, FillRemoveTrimAndIntegerTest)
{
    Series s{7};
    // Fill discards the old content and sets the length as well, so one value becomes three.
    W::Fill(s, 3, std::nan(""));
    EXPECT_EQ(s, (Series{M, M, M}));
    W::Fill(s, 2, 4.5);
    EXPECT_EQ(s, (Series{4.5, 4.5}));
    EXPECT_EQ(W::RemoveAt(s, 2), 0);
    EXPECT_EQ(W::RemoveAt(s, 0), 1);
    EXPECT_EQ(s.size(), 1u);

    Series t{M, M, 1, M, 2, M};
    Series lead = t;
    W::TrimMissing(lead, 1);
    EXPECT_EQ(lead, (Series{1, M, 2, M}));
    // Mode 2 trims both ends where mode 1 trims only the front; the gap between 1 and 2 stays in
    // either case.
    W::TrimMissing(t, 2);
    EXPECT_EQ(t, (Series{1, M, 2}));
    W::TrimMissing(t, 5);
    EXPECT_EQ(t.size(), 3u);

    EXPECT_EQ(W::IsIntegerSeries({}), 1);
    EXPECT_EQ(W::IsIntegerSeries({1, M, -3}), 1);
    EXPECT_EQ(W::IsIntegerSeries({1, 2.5}), 0);
}

TEST(SeriesElements, CopyRangeIsOneBasedInclusive)
{
    const Series src{1, 2, M, 4, 5};
    Series d;
    W::CopyRange(d, src, 0, 3, 0, 0, 0, 0);
    EXPECT_EQ(d, (Series{1, 2, M}));
    W::CopyRange(d, src, 3, 3, 0, 0, 1, 0);
    EXPECT_EQ(d, (Series{4, 5}));
    // An end of -1 runs to the last value. The 5 already in d stays, as the exclusion applies only
    // to what is being copied.
    W::CopyRange(d, src, 1, -1, 1, 5, 1, 1);  // append, leave out missing and 5
    EXPECT_EQ(d, (Series{4, 5, 1, 2, 4}));

    // Only a filter value of 1 selects, so 0.5 does not. Positions 1, 3 and 4 are chosen, and the
    // missing third value is then left out.
    const Series filter{1, 0, 1, 1, 0.5};
    W::CopyWhereSelected(d, src, filter, 1, 5, 0, 0, 1, 0);
    EXPECT_EQ(d, (Series{1, 4}));
}

TEST(SeriesElements, SelectByCodeAndDropIncompletePairs)
{
    Series r;
    // The fourth value has no code and is left out.
    W::SelectByCode(r, {10, 20, 30, 40}, {1, 2, 1}, 1);
    EXPECT_EQ(r, (Series{10, 30}));

    Series x{1, M, 3, 0, 5, 6}, y{1, 2, 3, 4, 0, 6};
    // Index 1 goes for its missing x, index 3 for x == 0 and index 5 for lying outside the range.
    // Index 4 stays although y is 0, as the zero rule is set for x alone.
    W::DropIncompletePairs(x, y, 0, 5, 1, 0, 0);  // skip x == 0, range 0..4
    EXPECT_EQ(x, (Series{1, 3, 5}));
    EXPECT_EQ(y, (Series{1, 3, 0}));
}

TEST(SeriesElements, FillMissingWithLastValue)
{
    Series s{M, 2, M, 4};
    EXPECT_EQ(W::FillMissingWithLast(s), 1);
    // A leading gap has no value before it and takes the first one present.
    EXPECT_EQ(s, (Series{2, 2, 2, 4}));
    Series clean{1, 2};
    EXPECT_EQ(W::FillMissingWithLast(clean), 0);
    Series none{M, M};
    // The 1 says that gaps were found, not that they were filled: with no value present the series
    // stays missing.
    EXPECT_EQ(W::FillMissingWithLast(none), 1);
    EXPECT_EQ(none, (Series{M, M}));
    Series empty;
    EXPECT_EQ(W::FillMissingWithLast(empty), 0);
}

TEST(SeriesElements, ElementWiseArithmetic)
{
    Series r;
    W::Add({1, 2, M, 4, 5}, {10, 20, 30}, r);
    EXPECT_EQ(r, (Series{11, 22, M}));
    Series x{1, 2, 3};
    W::Add(x, x, x);  // result may be an input
    EXPECT_EQ(x, (Series{2, 4, 6}));
    // 1e200 times 1e200 exceeds the range of a double and is stored as missing.
    W::Multiply({2, 1e200}, {3, 1e200}, r);
    EXPECT_EQ(r, (Series{6, M}));
    W::Divide({1, 1, M}, {2, 0, 1}, r);
    EXPECT_EQ(r, (Series{0.5, M, M}));
    W::AddShifted({0, 1}, {2, 3}, r, -1, -1, 1, 0, 0, 0);
    EXPECT_EQ(r, (Series{M, 4}));
    // With a shift of 1 the first series runs ahead: 2 + 10, 3 + 20, 4 + 30. The last value of the
    // second series has no partner, so three results remain.
    W::AddShifted({1, 2, 3, 4}, {10, 20, 30, 40}, r, -1, -1, 0, 0, 1, 0);
    EXPECT_EQ(r, (Series{12, 23, 34}));
    W::SquaredDifference({1, 5, 3}, {2, 2, M}, r, -1, -1, 0, 0, 0, 0);
    EXPECT_EQ(r, (Series{1, 9, M}));
}

TEST(SeriesElements, AbsAndConditionalReplacement)
{
    Series s{-1, M, 2, -3};
    W::Abs(s);
    EXPECT_EQ(s, (Series{1, M, 2, 3}));

    struct Case { int op; Series expected; };
    // Operator 1 replaces values below the threshold, 2 those above it, 3 equal ones, and 4
    // changes nothing. The missing code is replaced under operator 2 but not under 1.
    const Case cases[] = {{1, {0, 5, 0, M}}, {2, {1, 0, 3, 0}}, {3, {1, 0, 3, M}}, {4, {1, 5, 3, M}}};
    for (const Case& c : cases) {
        Series t{1, 5, 3, M};
        W::ReplaceIf(t, c.op, c.op == 3 ? 5 : (c.op == 1 ? 4 : 3.5), 0);
        EXPECT_EQ(t, c.expected) << "operator " << c.op;
    }
    Series target{1, 1, 1, 1};
    // The condition reads the first series and the replacement goes into target: 5, the missing
    // code and 2 pass operator 2 with threshold 1, and infinity is stored as missing.
    W::ReplaceWhere({0, 5, M, 2}, target, 2, 1, kInf);
    EXPECT_EQ(target, (Series{1, M, M, M}));
}
