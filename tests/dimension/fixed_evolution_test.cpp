#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "dimension/lyapunov_estimators.h"
#include "dimension/lyapunov_fixed_evolution.h"
#include "dimension_series.h"
#include "numeric/TOutput.h"
#include "numeric/cpu_time.h"

namespace {

struct ReferenceCase {
    FixedEvolutionSettings settings;
    double estimate = 0;
};

std::map<std::string, ReferenceCase> ReadReference(int& overflowAt)
{
    std::ifstream f(std::string(ZELVOX_TEST_DATA) + "/fixed_evolution_reference.txt");
    std::map<std::string, ReferenceCase> cases;
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string name;
        in >> name;
        if (name == "overflow") {
            in >> overflowAt;
            continue;
        }
        ReferenceCase c;
        FixedEvolutionSettings& s = c.settings;
        in >> s.dimension >> s.delay >> s.resolution >> s.minimumSeparation >> s.maximumSeparation >>
            s.maximumOrientation >> s.evolution >> c.estimate;
        cases[name] = c;
    }
    return cases;
}

Series Logistic(int n)
{
    double v = 0.3;
    Series out;
    for (int i = 0; i < 1000 + n; ++i) {
        v = 4.0 * v * (1.0 - v);
        if (i >= 1000)
            out.push_back(v);
    }
    return out;
}

}  // namespace

// Estimates against a plain run that enumerates every cell of every ring.
TEST(FixedEvolution, MatchesStepByStepReference)
{
    int overflowAt = 0;
    const auto cases = ReadReference(overflowAt);
    const std::pair<const char*, Series> series[] = {
        {"henon-m2", dimtest::Henon(2000)},
        {"henon-m3", dimtest::Henon(1500)},
        {"logistic-m1", Logistic(1000)},
    };
    ASSERT_EQ(cases.size(), std::size(series));
    for (const auto& [name, x] : series) {
        const ReferenceCase& c = cases.at(name);
        EXPECT_NEAR(LleFixedEvolution(x, c.settings, nullptr), c.estimate, 1e-9) << name;
    }
}

// A grid of more box records than the database holds ends the run; the
// warning names the vector being filed and is left out without a report.
TEST(FixedEvolution, GridOverflowWarnsAndFails)
{
    int overflowAt = 0;
    ReadReference(overflowAt);
    ASSERT_GT(overflowAt, 0);
    const Series x = dimtest::Henon(20000);
    FixedEvolutionSettings s;
    s.dimension = 3;
    s.resolution = 1000;
    s.minimumSeparation = 0.001;
    s.maximumSeparation = 0.05;
    TOutput out;
    EXPECT_EQ(LleFixedEvolution(x, s, &out), kLleStopped);
    EXPECT_NE(out.Text().find("Grid overflow at i = " + std::to_string(overflowAt) + "<br>"), std::string::npos);
    EXPECT_EQ(LleFixedEvolution(x, s, nullptr), kLleStopped);
}

// Without any admissible neighbour the widening search gives up once it has
// covered the whole grid instead of doubling forever; before the first step
// there is no estimate.
TEST(FixedEvolution, NoAdmissibleNeighbourEnds)
{
    FixedEvolutionSettings s;
    s.dimension = 2;
    s.resolution = 10;
    s.minimumSeparation = 0.001;
    s.maximumSeparation = 0.01;
    s.evolution = 5;
    const struct {
        const char* what;
        Series x;
        double minimumSeparation;
    } rows[] = {
        {"too short for the exclusions", dimtest::Henon(14), 0.001},
        {"constant series", Series(200, 1.5), 0.001},
        {"minimum separation beyond every distance", dimtest::Henon(300), 100},
    };
    for (const auto& row : rows) {
        FixedEvolutionSettings t = s;
        t.minimumSeparation = row.minimumSeparation;
        EXPECT_EQ(LleFixedEvolution(row.x, t, nullptr), kLleStopped) << row.what;
    }
}

// The grid files a vector by one record per level: a grid of more levels
// than it holds records overflows at the first vector, before it has made
// records of that many values each (19,999 of them: gigabytes). It ends
// sooner than a reference, the grid of a million values in two dimensions,
// timed alongside.
TEST(FixedEvolution, AGridDeeperThanItsRecordsOverflowsAtTheFirstVector)
{
    std::vector<double> reference(1, 0.0), deep(1, 0.0);
    for (double v : dimtest::Henon(1000000))
        reference.push_back(v);
    for (double v : dimtest::Henon(3 * lyapunov_detail::kMostBoxRecords))
        deep.push_back(v);
    const double referenceFrom = ProcessCpuSeconds();
    lyapunov_detail::BoxDatabase flat;
    ASSERT_TRUE(flat.Build(reference, 2, 1, 20));
    const double referenceCpu = ProcessCpuSeconds() - referenceFrom;

    const double from = ProcessCpuSeconds();
    lyapunov_detail::BoxDatabase db;
    EXPECT_FALSE(db.Build(deep, lyapunov_detail::kMostBoxRecords, 1, 20));
    const double cpu = ProcessCpuSeconds() - from;
    EXPECT_EQ(db.OverflowAt(), 1);
    EXPECT_LT(cpu, referenceCpu) << "reference " << referenceCpu << " s";
}
