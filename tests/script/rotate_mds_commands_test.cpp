// "Rotate" and "MDS" run from scripts over the sheet: the rotated loadings
// and listings against varimax in R, the scaling report against the
// distances of known points, and the notes of every refusal.

#include <algorithm>
#include <cmath>
#include <sstream>

#include "numeric/TOutput.h"
#include "numeric/stopped_run_note.h"
#include "scaling/alscal/alscal.h"
#include "script_run_fixture.h"
#include "support/progress_watch.h"

namespace shelltest {
namespace {

class RotateMdsTest : public ScriptRunTest {};

std::vector<Series> Columns(const Series& values, std::size_t rows)
{
    std::vector<Series> columns;
    for (std::size_t at = 0; at < values.size(); at += rows)
        columns.emplace_back(values.begin() + at, values.begin() + at + rows);
    return columns;
}

// The variable numbers of listing rows ("%i:\t" then a loading per factor)
// and their loadings.
void ReadListing(const std::string& text, std::vector<int>& variables, std::vector<Series>& rows)
{
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::size_t colon = line.find(":\t");
        if (colon == std::string::npos)
            continue;
        variables.push_back(std::stoi(line.substr(0, colon)));
        std::istringstream values(line.substr(colon + 2));
        Series row;
        for (double v; values >> v;)
            row.push_back(v);
        rows.push_back(row);
    }
}

TEST_F(RotateMdsTest, RotatedLoadingsAndListingsAgreeWithVarimaxOfR)
{
    const auto ref = ReadReference("rotate_mds_reference.txt");
    FillSheet(Columns(ReferenceSeries(ref.at("rotate_unrotated")), 10));
    const std::string text = RunScript("Rotate\r\n");
    ASSERT_EQ(Store().GetNumColumns(), 12);
    for (long c = 4; c <= 12; ++c)
        EXPECT_EQ(Name(c), "fak" + std::to_string((c - 4) % 3 + 1));
    // The rotation comes out in the simple structure's order and sign.
    const char* sets[] = {"rotate_varimax", "rotate_scaled", "rotate_cut"};
    for (int set = 0; set < 3; ++set) {
        const std::vector<Series> expected = Columns(ReferenceSeries(ref.at(sets[set])), 10);
        for (int j = 0; j < 3; ++j) {
            const Series got = Column(4 + 3 * set + j);
            ASSERT_EQ(got.size(), 10u);
            for (int i = 0; i < 10; ++i)
                EXPECT_NEAR(got[i], expected[j][i], 2e-4) << sets[set] << " factor " << j + 1 << " row " << i + 1;
        }
    }
    const std::size_t split = text.find("\r\nMit Doppelzuordnungn\r\n");
    ASSERT_NE(split, std::string::npos) << text;
    const std::vector<Series> cut = Columns(ReferenceSeries(ref.at("rotate_cut")), 10);
    const std::pair<std::string, const char*> listings[] = {{text.substr(0, split), "rotate_alone"},
                                                            {text.substr(split), "rotate_margin"}};
    for (const auto& [part, key] : listings) {
        std::vector<int> variables;
        std::vector<Series> rows;
        ReadListing(part, variables, rows);
        std::vector<int> expected;
        for (double v : ReferenceSeries(ref.at(key)))
            expected.push_back(static_cast<int>(v));
        EXPECT_EQ(variables, expected) << key;
        for (std::size_t r = 0; r < rows.size() && r < variables.size(); ++r) {
            ASSERT_EQ(rows[r].size(), 3u);
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(rows[r][j], cut[j][variables[r] - 1], 2e-4) << key << " variable " << variables[r];
        }
    }
}

TEST_F(RotateMdsTest, RotateRefusesWhatItCannotRotate)
{
    Series loadings(10, 0.5);
    const struct {
        const char* what;
        std::vector<Series> sheet;
        const char* note;
    } cases[] = {
        {"unequal lengths", {loadings, Series(9, 0.4)}, "column 2 holds 9 values, column 1 10; nothing rotated"},
        {"a missing loading", {loadings, {0.1, 0.2, M, 0.4}}, "column 2 holds 4 values"},
        {"a missing loading inside", {loadings, {0.1, 0.2, M, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}},
         "column 2 row 3 holds no loading; nothing rotated"},
        {"76 factors", std::vector<Series>(76, loadings), "76 factor columns is out of range (1..75)"},
    };
    for (const auto& c : cases) {
        Store().Clear();
        FillSheet(c.sheet);
        const long before = Store().GetNumColumns();
        const std::string text = RunScript("Rotate\r\n");
        EXPECT_NE(text.find(std::string("Line 1: Rotate: ") + c.note), std::string::npos) << c.what << "\n" << text;
        EXPECT_EQ(Store().GetNumColumns(), before) << c.what;
    }
}

TEST_F(RotateMdsTest, OneFactorStaysAsItIsAndAFactorOfZerosIsMissing)
{
    FillSheet({{0.9, 0.2, -0.6, 0.1}});
    std::string text = RunScript("Rotate\r\n");
    ASSERT_EQ(Store().GetNumColumns(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(Column(2)[i], (Series{0.9, 0.2, -0.6, 0.1})[i], 1e-7);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(Column(4)[i], (Series{1.0, 0.0, -0.6 / 0.9, 0.0})[i], 1e-6);
    EXPECT_NE(text.find("1:\t1.000000\t\r\n3:\t-0.666667\t\r\n\r\nMit Doppelzuordnungn\r\n1:\t1.000000\t\r\n"
                        "3:\t-0.666667\t\r\n"),
              std::string::npos)
        << text;

    // A factor of zeros cannot be scaled: missing cells, and no part in the
    // listings, where the other factor's variables stand alone.
    Store().Clear();
    FillSheet({{0.8, 0.1, 0.7}, {0, 0, 0}});
    text = RunScript("Rotate\r\n");
    // Sets start at columns 3, 5 and 7; the second factor's scaled columns
    // hold nothing (and the last of them does not count as a column).
    ASSERT_EQ(Store().GetNumColumns(), 7);
    EXPECT_EQ(Name(5) + Name(7), "fak1fak1");
    EXPECT_NEAR(Column(7)[2], 0.7 / 0.8, 1e-6);
    for (long c : {6L, 8L})
        EXPECT_EQ(Store().GetColumnLength(c), 0) << c;
    std::vector<int> variables;
    std::vector<Series> rows;
    ReadListing(text, variables, rows);
    EXPECT_EQ(variables, (std::vector<int>{1, 3, 1, 3}));
}

// Pairwise distances of rows of (x, y) coordinates, lower triangle by columns.
Series Distances(const std::vector<std::pair<double, double>>& points)
{
    Series d;
    for (std::size_t j = 0; j < points.size(); ++j)
        for (std::size_t i = j + 1; i < points.size(); ++i)
            d.push_back(std::hypot(points[i].first - points[j].first, points[i].second - points[j].second));
    return d;
}

const char* const kDefaults =
    "MDS\r\n1\r\n0\r\n1\r\n1\r\n0\r\n2\r\n2\r\n1\r\n500\r\n0\r\n0\r\n0\r\n0\r\n1\r\n0.0001\r\n0.005\r\n";

TEST_F(RotateMdsTest, ScalingReportReproducesTheDistancesOfThePoints)
{
    const auto ref = ReadReference("rotate_mds_reference.txt");
    FillSheet(Columns(ReferenceSeries(ref.at("mds_sheet")), 6));
    const std::string text = RunScript(kDefaults);
    ASSERT_EQ(text.rfind(kStart + "MDS------------\r\n", 0), 0u) << text.substr(0, 200);
    EXPECT_EQ(text.find('#'), std::string::npos);
    EXPECT_EQ(Store().GetNumColumns(), 6);  // no columns added
    // The final configuration: rows "number TAB symbol TAB x TAB y TAB" under
    // the last heading of the stimulus coordinates.
    const std::size_t at = text.rfind("STIMULUS COORDINATES");
    ASSERT_NE(at, std::string::npos) << text;
    std::istringstream in(text.substr(at));
    std::vector<std::pair<double, double>> points;
    for (std::string line; std::getline(in, line) && points.size() < 6;) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        if (fields.size() >= 4 && std::stoi(fields[0]) == static_cast<int>(points.size()) + 1)
            points.push_back({std::stod(fields[2]), std::stod(fields[3])});
    }
    ASSERT_EQ(points.size(), 6u) << text.substr(at, 1500);
    const Series got = Distances(points);
    const Series expected = ReferenceSeries(ref.at("mds_distances"));
    ASSERT_EQ(got.size(), expected.size());
    double gx = 0, xx = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        gx += got[i] * expected[i];
        xx += expected[i] * expected[i];
    }
    const double scale = gx / xx;
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i] / scale, expected[i], 2e-3) << "pair " << i;
    EXPECT_FALSE(std::ifstream(AlscalReportPath()).good());  // deleted after the copy

    // Over a file quietly: the report without the echo line.
    std::vector<Series> rows(6);
    const std::vector<Series> sheet = Columns(ReferenceSeries(ref.at("mds_sheet")), 6);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            rows[i].push_back(sheet[j][i]);
    WriteSheet(folder + "/m.dat", {"a", "b", "c", "d", "e", "f"}, rows);
    const std::string quiet = RunScript("DoForAll\r\n" + folder + "/*.dat\r\nQuite\r\n" + kDefaults);
    EXPECT_EQ(quiet.find("MDS------------"), std::string::npos);
    EXPECT_NE(quiet.find("STIMULUS COORDINATES"), std::string::npos) << quiet;
}

TEST_F(RotateMdsTest, MdsNotesWhatItCannotScale)
{
    std::string asymmetric = kDefaults;
    asymmetric.replace(asymmetric.find("\r\n0\r\n"), 5, "\r\n2\r\n");
    FillSheet({{0, 1, 2}, {1, 0, 3}, {2, 3, 0}, {1, 1, 1}});
    std::string text = RunScript(kDefaults);
    EXPECT_NE(text.find("Line 17: MDS: column 1 holds 3 values; 4 columns need 4 values each"), std::string::npos)
        << text;
    text = RunScript(asymmetric);
    EXPECT_NE(text.find("Line 3: MDS: 2 is out of range (0..1)"), std::string::npos) << text;
    // Iterations beyond what the listing counts.
    std::string endless = kDefaults;
    endless.replace(endless.find("\r\n500\r\n"), 7, "\r\n100000\r\n");
    text = RunScript(endless);
    EXPECT_NE(text.find("Line 10: MDS: 100000 is out of range (at most 99999)"), std::string::npos) << text;
    Store().Clear();
    FillSheet({{0, 1, 2}, {1, 0, 3}, {2, 3, 0}});
    text = RunScript(kDefaults);
    EXPECT_NE(text.find("Line 17: MDS: the sheet holds 3 columns; a matrix of at least 4 x 4 is needed"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("ALSCAL"), std::string::npos);
}

// A rotation stopped while its loadings are read or while it sweeps leaves
// the sheet as it was (its columns would take long to write at a million
// variables) and says how many sweeps were done.
TEST_F(RotateMdsTest, StoppedRotationLeavesTheSheetAsItWas)
{
    // 10 factors of 200,000 variables: large enough to show the progress at once.
    constexpr long factors = 10, variables = 200000;
    std::vector<Series> columns(factors, Series(variables));
    for (long j = 0; j < factors; ++j)
        for (long i = 0; i < variables; ++i)
            columns[j][i] = 0.8 * std::sin(0.37 * static_cast<double>((i + 1) * (j + 1)));
    FillSheet(columns);
    for (const int stopAt : {-1, 1}) {
        SCOPED_TRACE(stopAt);
        const std::size_t from = main->Report()->Text().size();
        {
            ProgressWatch watch(stopAt < 0);
            if (stopAt >= 0)
                watch.PressStopAt(stopAt);
            RunScript("Rotate\r\n");
            EXPECT_EQ(watch.Seen().text, "Rotation...");
        }
        EXPECT_EQ(Store().GetNumColumns(), factors);
        const std::string added = main->Report()->Text().substr(from);
        EXPECT_NE(added.find(StoppedRunText(0, 200, "sweeps")), std::string::npos) << added;
    }
}

}  // namespace
}  // namespace shelltest
