// The rule every dialog field reads a typed number by: the leading number
// as strtod reads it in the C locale, but never NaN nor an infinity.

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

#include "numeric/typed_number.h"

namespace {

TEST(TypedNumber, LeadingNumberWithoutNaNOrInfinity)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {" 2.5", 2.5},
        {"2.5x", 2.5},
        {"1,5", 1},  // the point is the decimal mark
        {"-1e3", -1000},
        {"1e-400", 0},
        {"nan", 0},
        {"-nan", 0},
        {"NAN(123)", 0},
        {"inf", DBL_MAX},
        {"Infinity", DBL_MAX},
        {"-inf", -DBL_MAX},
        {"1e400", DBL_MAX},
        {"-1e400", -DBL_MAX},
        {"1e308", 1e308},
    };
    for (const auto& c : cases) {
        const double v = TypedNumber(c.text);
        EXPECT_TRUE(std::isfinite(v)) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

// Fields that take a decimal number only: what strtod reads besides is a
// word, and the non-finite rule holds as above.
TEST(TypedNumber, DecimalFieldsReadDecimalNumbersOnly)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"", 0},          {" -2.5e1x", -25},   {"0x10", 0},        {"0x1p3", 0},
        {"inf", 0},       {"-Infinity", 0},    {"nan", 0},         {".5", 0.5},
        {"5.", 5},        {"1e", 1},           {"1e+", 1},         {"-.", 0},
        {"1e400", DBL_MAX}, {"-1e400", -DBL_MAX}, {"1e-400", 0},
    };
    for (const auto& c : cases) {
        const double v = TypedDecimalNumber(c.text);
        EXPECT_TRUE(std::isfinite(v)) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(TypedNumber, IntegersStayWithinInt)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"", 0},         {"nan", 0},          {"inf", 0},
        {"12abc", 12},   {" -7", -7},         {"4.9", 4},
        {"2147483647", INT_MAX},              {"2147483648", INT_MAX},
        {"4294967297", INT_MAX},              {"-2147483649", INT_MIN},
        {"99999999999999999999999", INT_MAX},
        // An exponent belongs to the number: "1e9" is no 1.
        {"1e9", 1000000000},  {"3E2 x", 300},   {"-2e+3", -2000},
        {"1e", 1},            {"2e-x", 2},      {"50e-1", 5},
        {"15e-1", 1},         {"-15e-1", -1},   {"5e-1", 0},
        {"3e9", INT_MAX},     {"-3e9", INT_MIN}, {"1e400", INT_MAX},
        {"0e999999999999", 0}, {"1e-99999999999", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypedInteger(c.text), c.value) << c.text;
}

}  // namespace
