#pragma once
// Fixtures of exact reference values (lines of a key and numbers, BEYOND for
// a value beyond the doubles, NONE for no value) and the checks of printed
// and stored cells against them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

#include "numeric/missing_value.h"
#include "numeric/series.h"
#include "tests/numeric/fixture_reader.h"

using ExactFixture = std::map<std::string, Series>;

// The fixture's numbers by key: BEYOND is +infinity, NONE is NaN. strtod
// reads subnormal numbers, which std::stod refuses.
inline ExactFixture ReadExactFixture(const std::string& name)
{
    ExactFixture m;
    ForEachFixtureLine(name, [&m](const std::string& key, std::istream& in, std::istream&) {
        Series v;
        std::string word;
        while (in >> word)
            v.push_back(word == "BEYOND" ? HUGE_VAL : word == "NONE" ? NAN : std::strtod(word.c_str(), nullptr));
        m[key] = v;
    });
    return m;
}

inline const Series& ExactNumbers(const ExactFixture& fixture, const std::string& key)
{
    const auto it = fixture.find(key);
    if (it == fixture.end())
        throw std::runtime_error("no reference " + key);
    return it->second;
}

// A printed number holds its exact value to the digits it shows: within half
// a unit of its last digit (unit 0: printed to more digits than a double
// holds), and what double arithmetic carries (1e-13 of the value). A value
// beyond the doubles is said "not computable"; slack: what the program's own
// function may be off by.
inline ::testing::AssertionResult PrintedAs(const std::string& text, double exact, long double unit, double slack = 0)
{
    if (std::isinf(exact)) {
        if (text == "not computable")
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "\"" << text << "\" for a value beyond the doubles";
    }
    char* end = nullptr;
    const long double printed = std::strtold(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(printed))
        return ::testing::AssertionFailure() << "\"" << text << "\" for " << exact;
    const long double off = std::fabs(printed - static_cast<long double>(exact));
    if (off <= unit / 2 + 1e-13L * std::fabs(static_cast<long double>(exact)) + slack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" for " << exact << ", off by "
                                         << static_cast<double>(off);
}

// A stored value holds its exact value to 1e-12 of it (and slack, what the
// program's own function may be off by); a value beyond the doubles, or
// none, is a missing cell.
inline ::testing::AssertionResult StoredAs(double got, double exact, double slack = 0)
{
    if (std::isinf(exact) || std::isnan(exact)) {
        if (IsMissing(got))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << got << " for a missing cell";
    }
    if (!IsMissing(got) && std::fabs(got - exact) <= 1e-12 * std::fabs(exact) + slack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " for " << exact;
}

// The distance from |v| to the next double away from 0.
inline double Ulp(double v)
{
    const double a = std::fabs(v);
    return std::nextafter(a, HUGE_VAL) - a;
}

// A printed number within half a unit of its last printed digit (unit) and
// ulps units in the last place of its exact value: for numbers that must
// keep the digits of the doubles, where PrintedAs's 1e-13 of the value is
// too loose (at 1e15 it passes a constant off by 100). A value beyond the
// doubles is left to PrintedAs.
inline ::testing::AssertionResult PrintedToItsLastPlace(const std::string& text, double exact, long double unit,
                                                        double ulps)
{
    if (!std::isfinite(exact))
        return ::testing::AssertionSuccess();
    char* end = nullptr;
    const long double printed = std::strtold(text.c_str(), &end);
    const long double off = std::fabs(printed - static_cast<long double>(exact));
    if (!text.empty() && *end == '\0' && off <= unit / 2 + ulps * static_cast<long double>(Ulp(exact)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" for " << exact << ", off by "
                                         << static_cast<double>(off / Ulp(exact)) << " units in the last place";
}

// A stored value within one unit in the last place of its exact value; a
// value beyond the doubles, or none, is left to StoredAs.
inline ::testing::AssertionResult StoredToItsLastPlace(double got, double exact)
{
    if (!std::isfinite(exact) || std::fabs(got - exact) <= Ulp(exact))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " for " << exact << ", off by "
                                         << std::fabs(got - exact) / Ulp(exact) << " units in the last place";
}
