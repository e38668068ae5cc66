// Conversions of doubles to integer types at the edges of each type: the
// last value that truncates into it, the first that does not, NaN and the
// infinities.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "numeric/checked_integer.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(CheckedInteger, TruncationFitsExactlyUpToEachTypesBounds)
{
    // Each row gives the expected result per target type, an empty optional meaning that the
    // conversion must be refused. The fields are wider than the targets, so a bound such as
    // 4294967295 can be written without narrowing.
    struct Case {
        double v;
        std::optional<long long> asInt, asLong;
        std::optional<unsigned long long> asUnsigned;
    };
    const double nan = std::nan("");
    // The asLong column assumes a 64-bit long: 2147483648 must fit. Near 2^63 doubles lie 1024
    // apart on the lower side, so 9223372036854774784 = 2^63 - 1024 is the last double below the
    // bound.
    const Case cases[] = {
        {0.0, 0, 0, 0},
        {-0.9, 0, 0, 0},  // truncates to 0, which every type holds
        {-1.0, -1, -1, std::nullopt},
        {2.9, 2, 2, 2},
        {-2.9, -2, -2, std::nullopt},
        {2147483647.9, 2147483647, 2147483647, 2147483647},
        {2147483648.0, std::nullopt, 2147483648LL, 2147483648ULL},
        {-2147483648.9, -2147483648LL, -2147483648LL, std::nullopt},
        {-2147483649.0, std::nullopt, -2147483649LL, std::nullopt},
        {4294967295.5, std::nullopt, 4294967295LL, 4294967295ULL},
        {4294967296.0, std::nullopt, 4294967296LL, std::nullopt},
        {-9223372036854775808.0, std::nullopt, std::numeric_limits<long>::min(), std::nullopt},
        {9223372036854775808.0, std::nullopt, std::nullopt, std::nullopt},
        {9223372036854774784.0, std::nullopt, 9223372036854774784LL, std::nullopt},
        {1e308, std::nullopt, std::nullopt, std::nullopt},
        {-1e308, std::nullopt, std::nullopt, std::nullopt},
        {kInf, std::nullopt, std::nullopt, std::nullopt},
        {-kInf, std::nullopt, std::nullopt, std::nullopt},
        {nan, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        const std::optional<int> i = TruncatedTo<int>(c.v);
        const std::optional<long> l = TruncatedTo<long>(c.v);
        const std::optional<unsigned> u = TruncatedTo<unsigned>(c.v);
        // These must be assertions that end the test: the checks below dereference the expected
        // value as soon as the result has one.
        ASSERT_EQ(i.has_value(), c.asInt.has_value());
        ASSERT_EQ(l.has_value(), c.asLong.has_value());
        ASSERT_EQ(u.has_value(), c.asUnsigned.has_value() && *c.asUnsigned <= 4294967295ULL);
        if (i)
            EXPECT_EQ(*i, *c.asInt);
        if (l)
            EXPECT_EQ(*l, *c.asLong);
        if (u)
            EXPECT_EQ(*u, *c.asUnsigned);
    }
    // 2^64 is one past the largest 64-bit unsigned value.
    EXPECT_FALSE(TruncatedTo<std::uint64_t>(18446744073709551616.0));
    // This is 2^64 - 2048, the largest double below 2^64.
    EXPECT_EQ(TruncatedTo<std::uint64_t>(18446744073709549568.0), 18446744073709549568ULL);
}

TEST(CheckedInteger, SaturationAndRounding)
{
    EXPECT_EQ(SaturatedTo<int>(1e308), std::numeric_limits<int>::max());
    EXPECT_EQ(SaturatedTo<int>(-kInf), std::numeric_limits<int>::min());
    // NaN has no nearer bound and saturates to 0, unlike the infinities, which go to the end on
    // their side.
    EXPECT_EQ(SaturatedTo<int>(std::nan("")), 0);
    EXPECT_EQ(SaturatedTo<int>(-7.9), -7);
    EXPECT_EQ(SaturatedTo<unsigned char>(-3.0), 0);
    EXPECT_EQ(SaturatedTo<unsigned char>(300.0), 255);
    // Ties round away from zero, so 2.5 and -2.5 give 3 and -3.
    EXPECT_EQ(RoundedTo<int>(2.5), 3);
    EXPECT_EQ(RoundedTo<int>(-2.5), -3);
    // The range applies to the rounded value: 2147483647.4 rounds down to the maximum, while
    // 2147483647.5 rounds up to 2147483648 and is refused.
    EXPECT_EQ(RoundedTo<int>(2147483647.4), 2147483647);
    EXPECT_FALSE(RoundedTo<int>(2147483647.5));
}

}  // namespace
