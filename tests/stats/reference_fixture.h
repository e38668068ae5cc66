#pragma once
// The R reference values of data/inference_reference.txt by key, and
// comparisons at the tolerances they are held to.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>

#include "numeric/fixture_reader.h"
#include "numeric/missing_value.h"

inline const std::map<std::string, Series>& Reference()
{
    static const std::map<std::string, Series> ref = [] {
        std::map<std::string, Series> m;
        ForEachFixtureLine("inference_reference.txt",
                           [&m](const std::string& key, std::istream& in, std::istream&) { m[key] = ReadNumbers(in); });
        return m;
    }();
    return ref;
}

inline const Series& Ref(const std::string& key)
{
    static const Series none;
    const auto it = Reference().find(key);
    if (it == Reference().end()) {
        ADD_FAILURE() << "no reference " << key;
        return none;
    }
    return it->second;
}

inline double Ref(const std::string& key, std::size_t i)
{
    const Series& v = Ref(key);
    return i < v.size() ? v[i] : std::nan("");
}

// Statistics to 1e-9 relative; values below 1 to 1e-9 absolute.
inline ::testing::AssertionResult Close(double actual, double expected, double tolerance = 1e-9)
{
    if (std::fabs(actual - expected) <= tolerance * std::max(1.0, std::fabs(expected)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " differs from " << expected << " by "
                                         << actual - expected;
}

// The valid values of a column, leaving out a user missing code.
inline Series ValidValues(const Series& column, std::optional<double> code = std::nullopt)
{
    Series v;
    for (double x : column)
        if (!IsMissing(x) && !(code && x == *code))
            v.push_back(x);
    return v;
}
