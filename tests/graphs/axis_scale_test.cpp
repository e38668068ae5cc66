// Axis limits, steps, ticks and labels against the R fixture, and the
// ranges that must end: constant data, huge offsets, far-off coordinates.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "graphs/axis_scale.h"

namespace {

// Splits each row at '|', with the kind of row in field 0. Blanks are kept, because the expected
// labels are padded with them. An empty field at the end of a line is dropped.
std::vector<std::vector<std::string>> ReadFixture()
{
    std::ifstream in(std::string(ZELVOX_TEST_DATA) + "/axis_reference.txt");
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream s(line);
        std::string f;
        while (std::getline(s, f, '|'))
            fields.push_back(f);
        rows.push_back(fields);
    }
    return rows;
}

// std::stod throws on text that does not begin with a number, so a damaged field fails the test
// instead of passing as 0.
double D(const std::string& s) { return std::stod(s); }

// Gathers the fixture rows that share one name. ticks and ends keep whole rows, so their own data
// starts at field 2; ends is keyed by "top" and "bottom".
struct SeriesCase {
    double lo = 0, hi = 0, ext = 1;
    bool fixed = false;
    AxisLimits limits;
    double step = 0;
    std::vector<std::vector<std::string>> ticks;
    std::map<std::string, std::vector<std::string>> ends;
};

}  // namespace

TEST(AxisScale, TimeSeriesLimitsStepsAndLabelsEqualTheReference)
{
    // operator[] creates a case on first mention, so the kinds of row may come in any order. Only
    // the ytick rows must stand in tick order, since they are compared by position.
    std::map<std::string, SeriesCase> cases;
    for (const auto& r : ReadFixture()) {
        if (r[0] == "series") {
            SeriesCase& c = cases[r[1]];
            c.lo = D(r[2]);
            c.hi = D(r[3]);
            c.ext = D(r[4]);
            c.fixed = r[5] == "1";
        } else if (r[0] == "limits") {
            cases[r[1]].limits = {D(r[2]), D(r[3])};
        } else if (r[0] == "step") {
            cases[r[1]].step = D(r[2]);
        } else if (r[0] == "ytick") {
            cases[r[1]].ticks.push_back(r);
        } else if (r[0] == "yend") {
            cases[r[1]].ends[r[2]] = r;
        }
    }
    ASSERT_EQ(cases.size(), 6u);
    for (const auto& [name, c] : cases) {
        SCOPED_TRACE(name);
        AxisLimits limits = c.limits;
        // A fixed case takes its limits from the fixture; otherwise they are computed from the
        // data and checked first. NiceLimits takes the high value before the low one.
        if (!c.fixed) {
            limits = NiceLimits(c.hi, c.lo);
            EXPECT_DOUBLE_EQ(limits.upper, c.limits.upper);
            EXPECT_DOUBLE_EQ(limits.lower, c.limits.lower);
        }
        const double step = NiceTickStep(limits.upper - limits.lower);
        EXPECT_NEAR(step, c.step, c.step * 1e-12);

        TickRhythm rhythm;
        // Set for the time-series axis only; the XY test leaves it at its default.
        rhythm.inclusiveEnds = true;
        const std::vector<AxisTick> ticks = EnumerateTicks(limits.lower, limits.upper, step, rhythm);
        ASSERT_EQ(ticks.size(), c.ticks.size());
        int lastDecimals = 0;
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_NEAR(ticks[i].value, D(c.ticks[i][2]), step * 1e-6);
            int decimals = 0;
            // Fields 3 and 4 hold the same label with a decimal point and with a decimal comma;
            // the bool argument picks the comma.
            EXPECT_EQ(YTickLabel(ticks[i].value, step, c.ext, false, &decimals), c.ticks[i][3]);
            EXPECT_EQ(YTickLabel(ticks[i].value, step, c.ext, true), c.ticks[i][4]);
            // Remembers the decimals of the last tick with a positive number that had any. Other
            // ticks leave the value alone, and the label of the upper end is then written with it.
            if (ticks[i].number > 0 && decimals > 0)
                lastDecimals = decimals;
        }
        EXPECT_EQ(YEndLabel(limits.upper, c.ext, lastDecimals, false), c.ends.at("top")[3]);
        EXPECT_EQ(YEndLabel(limits.upper, c.ext, lastDecimals, true), c.ends.at("top")[4]);
        // The lower end is labelled like an ordinary tick, without lastDecimals.
        EXPECT_EQ(YTickLabel(limits.lower, step, c.ext, false), c.ends.at("bottom")[3]);
    }
}

TEST(AxisScale, XYTicksOfACorrelationCurveEqualTheReference)
{
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    std::map<std::string, std::vector<std::string>> axes;
    std::map<std::string, std::vector<std::vector<std::string>>> ticks;
    for (const auto& r : ReadFixture()) {
        if (r[0] == "xydata") {
            xMin = D(r[1]);
            xMax = D(r[2]);
            yMin = D(r[3]);
            yMax = D(r[4]);
        } else if (r[0] == "xyaxis") {
            axes[r[1]] = r;
        } else if (r[0] == "xytick") {
            ticks[r[1]].push_back(r);
        }
    }
    // Both rows must be there, because axes[axis] below would quietly create an empty row for a
    // missing one.
    ASSERT_EQ(axes.size(), 2u);
    for (const std::string axis : {"x", "y"}) {
        SCOPED_TRACE(axis);
        const AxisLimits limits = axis == "x" ? NiceAxisRange(xMax, xMin) : NiceAxisRange(yMax, yMin);
        EXPECT_DOUBLE_EQ(limits.upper, D(axes[axis][2]));
        EXPECT_DOUBLE_EQ(limits.lower, D(axes[axis][3]));
        // The step is a whole number plus a half, so it cannot be 0: a range of 10 gives 0 + 0.5 =
        // 0.5, a range of 50 gives 2 + 0.5 = 2.5.
        const double step = std::floor((limits.upper - limits.lower) / 20) + 0.5;
        EXPECT_DOUBLE_EQ(step, D(axes[axis][4]));
        TickRhythm rhythm;
        rhythm.labelEvery = std::stoll(axes[axis][5]);
        // Only on the x axis does the label count run on from the positive to the negative ticks.
        rhythm.carryCountToNegative = axis == "x";
        const std::vector<AxisTick> got = EnumerateTicks(limits.lower, limits.upper, step, rhythm);
        ASSERT_EQ(got.size(), ticks[axis].size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i].value, D(ticks[axis][i][2]));
            EXPECT_EQ(got[i].labelled, ticks[axis][i][3] == "1") << got[i].value;
            EXPECT_EQ(XYAxisLabel(got[i].value, false), ticks[axis][i][4]);
            EXPECT_EQ(XYAxisLabel(got[i].value, true), ticks[axis][i][5]);
        }
    }
}

TEST(AxisScale, TickStepsOfTheDocumentedRanges)
{
    // The expected steps are 1, 2 or 5 times a power of ten and cut the range into 5 to 10 parts:
    // 37 / 5 = 7.4, 12 / 2 = 6, 250 / 50 = 5.
    const struct { double range, step; } cases[] = {
        {37, 5}, {0.08, 0.01}, {250, 50}, {10, 1}, {12, 2}, {4, 0.5}, {1e9, 1e8}, {0.004, 0.0005}};
    for (const auto& c : cases)
        EXPECT_NEAR(NiceTickStep(c.range), c.step, c.step * 1e-12) << c.range;
    // A step of 0 stands for "no ticks"; EnumerateTicks answers it with an empty list.
    for (double bad : {0.0, -3.0, double(NAN), double(INFINITY)})
        EXPECT_EQ(NiceTickStep(bad), 0.0) << bad;
}

TEST(AxisScale, RangesWithoutWidthEndAndGetWidth)
{
    const struct { double high, low, upper, lower; } cases[] = {
        {5, 5, 6, 4},            // a constant whole number looped for ever
        {0, 0, 1, -1},           // all zero: ten scalings without success
        {-3, -3, -2, -4},
        {7, -3, 7, -3},          // an ordinary range stays as it is
        {0.0047, 0.0012, 0.005, 0.001},
    };
    // Equal ends are moved apart by 1 each way, so 5 gives 4 to 6 and a later division by the
    // width has something to divide by.
    for (const auto& c : cases) {
        const AxisLimits r = NiceAxisRange(c.high, c.low);
        EXPECT_DOUBLE_EQ(r.upper, c.upper) << c.high << " " << c.low;
        EXPECT_DOUBLE_EQ(r.lower, c.lower) << c.high << " " << c.low;
    }
    // The time-series limits of a constant raise the first value by 1.
    const AxisLimits t = NiceLimits(5, 5);
    EXPECT_DOUBLE_EQ(t.upper, 6);
    EXPECT_DOUBLE_EQ(t.lower, 5);
    // Values this close to zero give exactly 0 for both limits. The range is then 0, for which
    // NiceTickStep returns 0.
    const AxisLimits none = NiceLimits(1e-12, 2e-12);
    EXPECT_EQ(none.upper, 0);
    EXPECT_EQ(none.lower, 0);
}

TEST(AxisScale, TicksFarFromZeroAreVisitedOnlyInsideTheRange)
{
    // x from 1000000 to 1000005 with a step of 0.5: two million ticks lie
    // before the range; only the eleven inside come back, labelled every
    // third as if counted from the first tick at 0.5.
    TickRhythm rhythm;
    rhythm.labelEvery = 3;
    rhythm.carryCountToNegative = true;
    const std::vector<AxisTick> ticks = EnumerateTicks(1000000, 1000005, 0.5, rhythm);
    ASSERT_EQ(ticks.size(), 10u);  // the upper end itself is not a tick
    EXPECT_DOUBLE_EQ(ticks.front().value, 1000000);
    EXPECT_DOUBLE_EQ(ticks.back().value, 1000004.5);
    // The number counts steps from zero, not from the start of the range: 1000000 is tick 2000000,
    // which 3 does not divide, so the first label falls on tick 2000001 at 1000000.5.
    for (const AxisTick& t : ticks)
        EXPECT_EQ(t.labelled, t.number % 3 == 0) << t.value;

    // Negative side after a positive one: the x count runs on.
    const std::vector<AxisTick> both = EnumerateTicks(-2, 1.6, 0.5, rhythm);
    std::vector<double> labelled;
    // The order of the result is part of the check: the positive side comes first, then the
    // negative one.
    for (const AxisTick& t : both)
        if (t.labelled)
            labelled.push_back(t.value);
    // Positive 0.5, 1, 1.5 (1.5 labelled); negative continue at count 0:
    // -0.5, -1, -1.5 (labelled).
    EXPECT_EQ(labelled, (std::vector<double>{1.5, -1.5}));
    // Without the carry each side counts for itself, so every second tick away from zero is
    // labelled: 1.0 above and -1.0 below. The lower end at -2 gets no label.
    rhythm.carryCountToNegative = false;
    rhythm.labelEvery = 2;
    labelled.clear();
    for (const AxisTick& t : EnumerateTicks(-2, 1.6, 0.5, rhythm))
        if (t.labelled)
            labelled.push_back(t.value);
    EXPECT_EQ(labelled, (std::vector<double>{1.0, -1.0}));

    // Three inputs that must return at once with nothing: a step of 0, a range that would need
    // 1e12 ticks, and a range without width.
    EXPECT_TRUE(EnumerateTicks(0, 1, 0, rhythm).empty());
    EXPECT_TRUE(EnumerateTicks(0, 1e12, 1, rhythm).empty());
    EXPECT_TRUE(EnumerateTicks(3, 3, 1, rhythm).empty());
}

TEST(AxisScale, LabelDecimalsFollowTheStep)
{
    // The step sets the number of decimals: 0.0005 needs four, 0.05 two, 10 none. The number is
    // right-aligned in six characters and followed by a blank; a longer one such as 0.00012 is not
    // cut but makes the label wider.
    EXPECT_EQ(YTickLabel(0.0015, 0.0005, 1, false), "0.0015 ");  // not "0.002"
    EXPECT_EQ(YTickLabel(0.00012, 0.00002, 1, false), "0.00012 ");
    EXPECT_EQ(YTickLabel(0.3, 0.1, 1, false), "   0.3 ");
    EXPECT_EQ(YTickLabel(0.35, 0.05, 1, false), "  0.35 ");
    EXPECT_EQ(YTickLabel(0.025, 0.025, 1, true), " 0,025 ");
    EXPECT_EQ(YTickLabel(40, 10, 1, true), "    40 ");
}

TEST(AxisScale, PixelsAreClampedBeforeConversion)
{
    // Fractions are cut towards zero on both sides. Converting a double that does not fit an int,
    // or NaN, is undefined in C++, so huge values must be held at kPixelLimit and NaN turned into
    // 0 before the cast.
    EXPECT_EQ(ToPixel(12.9), 12);
    EXPECT_EQ(ToPixel(-12.9), -12);
    EXPECT_EQ(ToPixel(1e300), static_cast<int>(kPixelLimit));
    EXPECT_EQ(ToPixel(-1e300), -static_cast<int>(kPixelLimit));
    EXPECT_EQ(ToPixel(NAN), 0);
}
