/*
 * Loads the reference text once per process and checks computed series against it. Reference finds
 * a case by name in the map that ReferenceCases builds on first use, and a test hands one of its
 * columns to ExpectSeriesMatches together with the series it computed. An unknown name is a test
 * failure and gives an empty case, so callers check the number of columns before they index.
 */
#pragma once
// Reads generators_reference.txt: per case the reference columns with their
// length and sampled values (the first 200, then every 97th, and the last).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "numeric/missing_value.h"
#include "numeric/series.h"

namespace gentest {

struct ReferenceColumn {
    std::string name;
    std::size_t length = 0;
    std::vector<std::pair<std::size_t, double>> samples;
};

using ReferenceCase = std::vector<ReferenceColumn>;

inline const std::map<std::string, ReferenceCase>& ReferenceCases()
{
    static const std::map<std::string, ReferenceCase> cases = [] {
        std::map<std::string, ReferenceCase> all;
        std::ifstream in(std::string(ZELVOX_TEST_DATA) + "/generators_reference.txt");
        std::string line;
        ReferenceCase* current = nullptr;
        while (std::getline(in, line)) {
            if (line.rfind("case ", 0) == 0) {
                // Map nodes do not move, so the pointer stays good while later cases are added. A
                // "case" line has to come before its "column" lines, and those before their
                // samples.
                current = &all[line.substr(5)];
            } else if (line.rfind("column ", 0) == 0) {
                // Split at the last space, because names may hold spaces: "column GEntro 0 51"
                // gives "GEntro 0" and 51.
                const std::size_t space = line.rfind(' ');
                current->push_back({line.substr(7, space - 7), std::stoul(line.substr(space + 1)), {}});
            } else if (!line.empty()) {
                char* end = nullptr;
                // strtoul leaves end behind the index, where strtod goes on to read the value.
                const std::size_t index = std::strtoul(line.c_str(), &end, 10);
                current->back().samples.emplace_back(index, std::strtod(end, nullptr));
            }
        }
        return all;
    }();
    return cases;
}

inline const ReferenceCase& Reference(const std::string& name)
{
    const auto it = ReferenceCases().find(name);
    if (it == ReferenceCases().end())
        ADD_FAILURE() << "no reference case " << name;
    static const ReferenceCase none;
    return it == ReferenceCases().end() ? none : it->second;
}

// As the sheet stores it: NaN and infinities become the missing value.
inline double Stored(double v) { return StorableValue(v); }

// The first 200 values must be the reference's bit for bit, the rest within 1e-9.
inline void ExpectSeriesMatches(const ReferenceColumn& ref, const Series& got, bool asStored,
                                const std::string& where)
{
    // Equal lengths also keep got[i] below within bounds.
    ASSERT_EQ(got.size(), ref.length) << where << " " << ref.name;
    for (const auto& [i, v] : ref.samples) {
        const double want = asStored ? Stored(v) : v;
        if (i < 200) {
            // NaN compares unequal even to itself, so it needs its own check.
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(got[i])) << where << " " << ref.name << "[" << i << "]";
            else
                EXPECT_EQ(got[i], want) << where << " " << ref.name << "[" << i << "]";
        } else {
            EXPECT_NEAR(got[i], want, 1e-9) << where << " " << ref.name << "[" << i << "]";
        }
    }
}

}  // namespace gentest
