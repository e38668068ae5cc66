// Whole runs: iterations and their endings, stress tables, normalised
// results, punch file and the GEMSCAL analysis, against R.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "numeric/missing_value.h"
#include "scaling/alscal/alscal.h"
#include "scaling/alscal/alscal_numerics.h"
#include "support/fifo_watch.h"
#include "tests/scaling/alscal_fixture.h"

using namespace alscal_test;

namespace {

// Root mean square distance of the configuration `a` from `b` (both S x 2,
// row by row) after the best rotation or reflection of `a`; `b` is centred
// and scaled to a sum of squares of 2 S first, as the engine scales its own.
double ProcrustesRms(const std::vector<double>& a, std::vector<double> b)
{
    // The number of points comes from `b`, so `a` must hold at least as many rows. `a` itself is
    // neither centred nor scaled, which makes the result meaningful only for coordinates the
    // engine has already normalised.
    const std::size_t S = b.size() / 2;
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < S; ++i) {
        mx += b[2 * i] / S;
        my += b[2 * i + 1] / S;
    }
    double ss = 0;
    for (std::size_t i = 0; i < S; ++i) {
        b[2 * i] -= mx;
        b[2 * i + 1] -= my;
        ss += b[2 * i] * b[2 * i] + b[2 * i + 1] * b[2 * i + 1];
    }
    // After this the points lie at a root mean square distance of sqrt(2), about 1.414, from the
    // origin. The bounds the tests put on the result are to be read against that size.
    for (double& v : b)
        v *= std::sqrt(2.0 * S / ss);
    double best = 1e9;
    // A rotation cannot turn a figure into its mirror image, and the sign of an axis is arbitrary
    // in a scaling solution, so the fit is tried with the second axis as it is and again with it
    // flipped.
    for (int reflect : {1, -1}) {
        // `c` sums the dot products of the paired points and `s` their cross products. Turning `a`
        // by t makes its product with `b` equal to c cos t + s sin t, which is largest, and the
        // squared distance smallest, at t = atan2(s, c). With a = (1, 0) and b = (0, 1), c is 0
        // and s is 1, giving a quarter turn.
        double c = 0, s = 0;
        for (std::size_t i = 0; i < S; ++i) {
            const double ax = a[2 * i], ay = reflect * a[2 * i + 1];
            c += ax * b[2 * i] + ay * b[2 * i + 1];
            s += ax * b[2 * i + 1] - ay * b[2 * i];
        }
        const double t = std::atan2(s, c);
        double sum = 0;
        for (std::size_t i = 0; i < S; ++i) {
            const double ax = a[2 * i], ay = reflect * a[2 * i + 1];
            const double rx = ax * std::cos(t) - ay * std::sin(t), ry = ax * std::sin(t) + ay * std::cos(t);
            sum += (rx - b[2 * i]) * (rx - b[2 * i]) + (ry - b[2 * i + 1]) * (ry - b[2 * i + 1]);
        }
        // The mean is taken over the S points, not over the 2 S coordinates, so the result is a
        // typical distance between a point and its partner.
        best = std::min(best, std::sqrt(sum / S));
    }
    return best;
}

// Spreads the 14 * 13 / 2 = 91 reference classes over a full symmetric matrix with a zero
// diagonal. They are stored down the columns of the lower triangle: (2,1), (3,1) to (14,1), then
// (3,2). The disparity check in the ordinal test walks its references in the same order.
std::vector<double> OrdinalFourteen()
{
    const auto& classes = Ref("ordinal14.classes");
    std::vector<double> d(14 * 14, 0.0);
    std::size_t next = 0;
    for (int j = 0; j < 14; ++j)
        for (int i = j + 1; i < 14; ++i)
            d[static_cast<std::size_t>(i * 14 + j)] = d[static_cast<std::size_t>(j * 14 + i)] = classes[next++];
    return d;
}

// The search goes on one character after the start of the last match, so overlapping matches count
// separately: "aa" is found twice in "aaa".
int Count(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(AlscalQuartic, GlobalMinimiserMatchesPolyroot)
{
    const auto& cases = Ref("quartic.cases");
    const auto& minimum = Ref("quartic.minimum");
    // Each expected minimum belongs to three consecutive coefficients. A mismatch must end the
    // test here, since the loop would otherwise index past the end of `cases`.
    ASSERT_EQ(cases.size(), 3 * minimum.size());
    for (std::size_t k = 0; k < minimum.size(); ++k)
        EXPECT_NEAR(QuarticMinimum(static_cast<float>(cases[3 * k]), static_cast<float>(cases[3 * k + 1]),
                                   static_cast<float>(cases[3 * k + 2])),
                    minimum[k], 2e-3)
            << "case " << k;
    // disc just below 0: the arccos argument is kept within [-1, 1].
    EXPECT_TRUE(std::isfinite(QuarticMinimum(-3.0f, 3.0f, -1.0000001f)));
}

TEST_F(AlscalRun, ExactDistancesStopSilentlyWithTheClassicalSolution)
{
    const auto m = LowerMatrix(8, PlanarDistances(Ref("planar8.points")));
    ASSERT_EQ(Run(m, TemplateRecord(8)), 0);
    // The match runs without a gap from the iteration heading to the stress table, so a second
    // iteration or an ending message between them would fail it.
    EXPECT_TRUE(Contains("      ITERATION      SSTRESS      IMPROVEMENT\n\n          1           .00000\n\n\n\n\n"
                         " STRESS AND SQUARED CORRELATION (RSQ) IN DISTANCES\n"));
    EXPECT_TRUE(Contains("\n                             \n STRESS =  .000      RSQ = 1.000\n"));
    EXPECT_FALSE(Contains("ALSCAL MESSAGE"));
    const auto x = TableValues(" STIMULUS COORDINATES", 4, 8, 2);
    EXPECT_LT(ConfigurationDifference(x, Ref("planar8.final"), 8, 2), 1e-3);

    // The generalized Euclidean model finds the identity weight matrix.
    AlscalParams p = TemplateRecord(8);
    // The same matrix is run again with only the model changed. An exact fit needs no stretching
    // or turning of the axes, hence ones on the diagonal and zeros beside it.
    p.NWE = 4;
    ASSERT_EQ(Run(m, p), 0);
    EXPECT_TRUE(Contains(" KRUSKAL'S STRESS (1) =  .000\n SQUARED CORRELATION  = 1.000\n"));
    EXPECT_TRUE(Contains(" GENERALIZED WEIGHT MATRIX FOR SUBJECT  1\n DIMENSION        DIMENSION\n"
                         "            1         2\n     1    1.0000     .0000\n     2     .0000    1.0000\n"));
}

TEST_F(AlscalRun, OrdinalDataMatchTheirRecomputation)
{
    AlscalParams p = TemplateRecord(14);
    p.NDTYP = 3;
    p.NDT = 1;
    ASSERT_EQ(Run(LowerMatrix(14, OrdinalFourteen()), p), 0);
    const auto x = TableValues(" STIMULUS COORDINATES", 4, 14, 2);
    // The printed coordinates are the ones the R recomputation started from.
    const auto& printed = Ref("ordinal14.printed");
    // The reference stress and disparities hold only for these coordinates. If this loop fails,
    // later mismatches may follow from another configuration and not from a wrong stress or
    // disparity.
    for (std::size_t k = 0; k < printed.size(); ++k)
        EXPECT_NEAR(x[k], printed[k], 1e-4) << k;
    char line[64];
    std::snprintf(line, sizeof line, " STRESS = %5.3f      RSQ = %5.3f\n", Ref("ordinal14.stress")[0],
                  Ref("ordinal14.rsq")[0]);
    std::string expected(line);
    // Three characters replace three, so the field keeps its width: "STRESS = 0.123" becomes
    // "STRESS =  .123". The loop ends because the replacement no longer contains the text searched
    // for.
    for (std::size_t at; (at = expected.find(" 0.")) != std::string::npos;)
        expected.replace(at, 3, "  .");  // libf2c writes no leading zero
    EXPECT_TRUE(Contains(expected)) << expected;

    // Disparities: the lower triangle printed in blocks of ten columns.
    std::vector<double> disparity(14 * 14, -1.0);
    const auto lines = LinesFrom("   MATRIX    1", 60);
    int first = 1;
    for (const std::string& l : lines) {
        std::istringstream s(l);
        std::vector<double> v;
        double t;
        while (s >> t)
            v.push_back(t);
        // Lines that do not begin with a number leave `v` empty and are passed over, as is the
        // title of the matrix.
        if (v.empty() || l.rfind("   MATRIX", 0) == 0)
            continue;
        // A line of numbers without a decimal point is the heading of a block, and its first
        // number is the column the block starts at. It has to be kept, because the rows below
        // carry only their own number.
        if (l.find('.') == std::string::npos) {
            first = static_cast<int>(v[0]);
            continue;
        }
        const int row = static_cast<int>(v[0]);
        // Row and column are printed from 1 and stored from 0, and v[0] is the row number. In the
        // block starting at column 11, the first value of row 13 goes to 12 * 14 + 11 + 1 - 2 =
        // 178, which is 12 * 14 + 10.
        for (std::size_t c = 1; c < v.size(); ++c)
            disparity[static_cast<std::size_t>((row - 1) * 14 + first + static_cast<int>(c) - 2)] = v[c];
    }
    const auto& reference = Ref("ordinal14.disparities");
    const auto& classes = Ref("ordinal14.classes");
    std::size_t next = 0;
    // Holds the disparity last seen for each class of the data. The comparison below is exact
    // because both values come from the printed table, already rounded alike.
    std::map<double, double> byClass;
    for (int j = 1; j <= 14; ++j)
        for (int i = j + 1; i <= 14; ++i, ++next) {
            const double printedValue = disparity[static_cast<std::size_t>((i - 1) * 14 + j - 1)];
            EXPECT_NEAR(printedValue, reference[next], 2e-3) << i << "," << j;
            // Tied data get equal disparities.
            if (byClass.count(classes[next]))
                EXPECT_EQ(printedValue, byClass[classes[next]]);
            byClass[classes[next]] = printedValue;
        }
    // Ordinal data fix the points only through the order of their distances, so the bound is much
    // wider than the 0.05 used for exact distances with one pair missing.
    EXPECT_LT(ProcrustesRms(x, Ref("ordinal14.points")), 0.25);
}

TEST_F(AlscalRun, OneMissingPairStillGivesTheTrueConfiguration)
{
    const auto& xy = Ref("planar8.points");
    // Both the missing value code and a plain negative number must be taken as missing, with the
    // same message and the same configuration.
    for (double code : {kMissingValue, -1.0}) {
        auto m = LowerMatrix(8, PlanarDistances(xy));
        m[2 * 8 + 5] = static_cast<float>(code);
        ASSERT_EQ(Run(m, TemplateRecord(8)), 0);
        EXPECT_TRUE(Contains(" ALSCAL MESSAGE:  MATRIX   1 HAS    1 MISSING OBSERVATIONS.")) << code;
        EXPECT_LT(ProcrustesRms(TableValues(" STIMULUS COORDINATES", 4, 8, 2), xy), 0.05) << code;
    }
}

TEST_F(AlscalRun, CoordinateRowsAndSymbols)
{
    // Five stimuli in two dimensions: fields separated by "#", the record
    // ending after the "#" that follows the last value.
    const auto d = PlanarDistances({0, 0, 3, 0, 0, 4, 3, 4, 1, 2});
    ASSERT_EQ(Run(LowerMatrix(5, d), TemplateRecord(5)), 0);
    const auto lines = LinesFrom(" STIMULUS COORDINATES", 6);
    // The lines are indexed up to 5 below, so a short table must end the test here.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "                           DIMENSION");
    EXPECT_EQ(lines[2], "     STIMULUS  PLOT     1           2");
    EXPECT_EQ(lines[3], "      NUMBER  SYMBOL");
    EXPECT_EQ(lines[4], " ");
    // The 45 characters are a number of 10, a symbol of 9, and coordinates of 10 and 12, each
    // followed by "#". That puts the separators at 10, 20, 31 and 44.
    ASSERT_EQ(lines[5].size(), 45u) << lines[5];
    EXPECT_EQ(lines[5].substr(0, 21), "         1#        A#");
    EXPECT_EQ(lines[5][31], '#');
    EXPECT_EQ(lines[5][44], '#');

    // Stimulus 27 is "a", stimulus 53 "A" again.
    std::vector<double> line53(53 * 53);
    for (int i = 0; i < 53; ++i)
        for (int j = 0; j < 53; ++j)
            line53[static_cast<std::size_t>(i * 53 + j)] = std::abs(i - j);
    AlscalParams p = TemplateRecord(53);
    p.NDIM = 1;
    p.NDMN = 1;
    ASSERT_EQ(Run(LowerMatrix(53, line53), p), 0);
    // The symbols run through 26 capitals and then 26 small letters. Stimulus 52 is therefore the
    // last to get a new one, and 53 starts over.
    EXPECT_TRUE(Contains("\n        27#        a#"));
    EXPECT_TRUE(Contains("\n        52#        z#"));
    EXPECT_TRUE(Contains("\n        53#        A#"));
}

TEST_F(AlscalRun, RowConditionalTableFillsFourCellsALine)
{
    AlscalParams p = TemplateRecord(6);
    p.NDTYP = 3;
    p.NSIM = 2;
    p.NWC = 2;
    ASSERT_EQ(Run(AsymmetricMatrix(6), p), 0);
    const auto lines = LinesFrom(" MATRIX   1", 8);
    ASSERT_EQ(lines.size(), 8u) << report_;
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "  STIMULUS    STRESS      RSQ   STIMULUS    STRESS      RSQ   STIMULUS    STRESS      RSQ "
                        "  STIMULUS    STRESS      RSQ ");
    // A cell takes 30 characters, so four fill 120 and the fourth starts at 90. Six stimuli leave
    // two for the next line, which is 59 long and not 60 because its last cell ends without the
    // trailing blank; the overall line is 29 for the same reason.
    EXPECT_EQ(lines[3].size(), 120u);
    EXPECT_EQ(lines[3].substr(0, 7), "      1");
    EXPECT_EQ(lines[3].substr(90, 7), "      4");
    EXPECT_EQ(lines[4].size(), 59u);
    EXPECT_EQ(lines[4].substr(30, 7), "      6");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6].substr(0, 10), "   OVERALL");
    EXPECT_EQ(lines[6].size(), 29u);
}

TEST_F(AlscalRun, PlotTitlesWithoutPlots)
{
    AlscalParams p = TemplateRecord(8);
    p.NDTYP = 3;
    p.NDIM = 3;
    p.NDMN = 3;
    p.NPT = 1;
    ASSERT_EQ(Run(LowerMatrix(8, OrdinalFourteen()), p), 0);
    // Three dimensions give 3 * 2 / 2 = 3 pairs, and each pair has a title of its own. The fit and
    // transformation plots belong to the whole solution and are titled once.
    EXPECT_EQ(Count(report_, "      DERIVED STIMULUS CONFIGURATION\n"), 3);
    EXPECT_TRUE(Contains("      DIMENSION  1 (HORIZONTAL)  VS  DIMENSION  2 (VERTICAL)\n"));
    EXPECT_TRUE(Contains("      DIMENSION  1 (HORIZONTAL)  VS  DIMENSION  3 (VERTICAL)\n"));
    EXPECT_TRUE(Contains("      DIMENSION  2 (HORIZONTAL)  VS  DIMENSION  3 (VERTICAL)\n"));
    EXPECT_EQ(Count(report_, "      SCATTERGRAM (PLOT OF LINEAR FIT)\n"), 1);
    EXPECT_EQ(Count(report_, "      PLOT OF NONLINEAR FIT\n"), 1);
    EXPECT_EQ(Count(report_, "      PLOT OF TRANSFORMATION\n"), 1);
}

namespace {

// An asymmetric model of 8 stimuli whose derived configuration and weights
// are punched.
AlscalParams PunchedAsymmetricRun()
{
    AlscalParams p = TemplateRecord(8);
    p.NDTYP = 3;
    p.NSIM = 2;
    p.NWE = 2;
    // With 0 the engine may not give negative weights, which the first test below checks on the
    // printed table.
    p.NNC = 0;
    p.NPH = 1;
    return p;
}

}  // namespace

TEST_F(AlscalRun, AsymmetricModelWeightsAndPunchBlocks)
{
    // The engine opens its punch file by a bare name, so the run has to take place inside the
    // test's folder. The file is read before going back, and the old directory is restored ahead
    // of the assertions, since a failing ASSERT leaves the function at once and later tests would
    // start in the wrong place.
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    const AlscalParams p = PunchedAsymmetricRun();
    const int rc = Run(AsymmetricMatrix(8), p);
    const std::string punch = testsupport::ReadFileText("NPLT");
    std::filesystem::current_path(old);
    ASSERT_EQ(rc, 0);
    EXPECT_TRUE(Contains("  NWE  - MODEL TYPE                                  2   ASYMMETRIC EUCLIDIAN (ASYMSCAL) MODEL   \n"));
    EXPECT_TRUE(Contains("\n\n\n STIMULUS WEIGHTS\n                           DIMENSION\n"));
    const auto weights = TableValues(" STIMULUS WEIGHTS", 4, 8, 2);
    for (double w : weights)
        EXPECT_GE(w, 0.0);  // negative weights not permitted
    // Two blocks: the coordinates and the weights, each a format record and 8 rows.
    EXPECT_EQ(Count(punch, "(6F13.9)\n"), 2);
    // Two blocks of one format record and eight rows make 2 * (1 + 8) = 18 lines.
    EXPECT_EQ(Count(punch, "\n"), 18);
    EXPECT_FALSE(Contains("nan"));
}

// The punch file's name is the engine's own: a link at it is replaced and
// the file it names left alone; a FIFO there ends the run at once, saying
// which file failed, instead of waiting on it.
TEST_F(AlscalRun, ALinkAtThePunchFileIsReplacedNotWrittenThrough)
{
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    const AlscalParams p = PunchedAsymmetricRun();
    std::ofstream("victim.txt") << "victim";
    std::filesystem::create_symlink(folder_ + "victim.txt", "NPLT");
    const int linked = Run(AsymmetricMatrix(8), p);
    // Link, punch file and victim are examined now because the second half of the test puts a FIFO
    // under the same name.
    const bool stillLink = std::filesystem::is_symlink("NPLT");
    const std::string punch = testsupport::ReadFileText("NPLT");
    const std::string victim = testsupport::ReadFileText("victim.txt");
    // mkfifo fails on a name that exists, so the punch file of the first run has to go first.
    std::filesystem::remove("NPLT");
    ASSERT_EQ(mkfifo("NPLT", 0600), 0);
    int fifo;
    bool blocked;
    {
        // Opening a FIFO can wait until its other end is opened. The watch covers just this run
        // and is asked for its finding before the scope ends it.
        testsupport::FifoWatch watch(folder_ + "NPLT");
        fifo = Run(AsymmetricMatrix(8), p);
        blocked = watch.Blocked();
    }
    // lstat looks at the name itself without opening it, so the check cannot wait on the FIFO. It
    // shows that the engine left the FIFO in place, unlike the link.
    struct stat atPunch;
    const bool fifoStays = lstat("NPLT", &atPunch) == 0 && S_ISFIFO(atPunch.st_mode);
    std::filesystem::current_path(old);
    EXPECT_EQ(linked, 0);
    EXPECT_FALSE(stillLink);
    EXPECT_EQ(Count(punch, "(6F13.9)\n"), 2);
    EXPECT_EQ(victim, "victim");
    EXPECT_FALSE(blocked) << "the run waited on a FIFO at the punch file";
    EXPECT_EQ(fifo, 1);
    EXPECT_TRUE(Contains(" ALSCAL FATAL ERROR:  FILE NPLT: cannot open NPLT."));
    EXPECT_TRUE(fifoStays);
}

TEST_F(AlscalRun, SecondSolutionStartsFromTheInputDataAgain)
{
    const auto m = LowerMatrix(14, OrdinalFourteen());
    AlscalParams p = TemplateRecord(14);
    p.NDTYP = 3;
    p.NDIM = 2;
    ASSERT_EQ(Run(m, p), 0);
    // The block is copied now, as `report_` holds only the latest run after the next call.
    const auto alone = LinesFrom(" INITIAL STIMULUS SPACE", 17);
    p.NDIM = 3;
    ASSERT_EQ(Run(m, p), 0);
    EXPECT_TRUE(Contains("CONFIGURATION DERIVED IN  3  DIMENSIONS"));
    EXPECT_TRUE(Contains("CONFIGURATION DERIVED IN  2  DIMENSIONS"));
    const auto second = report_.find(" ITERATION HISTORY FOR THE 2");
    ASSERT_NE(second, std::string::npos);
    // The report of the second run has an initial space for each solution. Searching backwards
    // from the two-dimensional iteration history finds the one that belongs to it and not the
    // three-dimensional one before it.
    const auto start = report_.rfind(" INITIAL STIMULUS SPACE", second);
    std::string block;
    for (const auto& l : alone)
        block += l + "\n";
    // The text must agree to the last printed digit. Data left transformed by the
    // three-dimensional solution would give another starting space.
    EXPECT_EQ(report_.substr(start, block.size()), block);
}

TEST_F(AlscalRun, IterationLimitAndImprovementMessages)
{
    const auto m = LowerMatrix(14, OrdinalFourteen());
    AlscalParams p = TemplateRecord(14);
    p.NDTYP = 3;
    p.MAXIT = 1;
    ASSERT_EQ(Run(m, p), 0);
    EXPECT_TRUE(Contains("\n          1           .21385\n\n ALSCAL MESSAGE:  ITERATIONS STOPPED BECAUSE \n"
                         "                  THIS IS ITERATION   1\n\n\n"));
    // The limit is now high enough for the improvement rule to end the run first, so the other
    // ending message is reached with the same data.
    p.MAXIT = 500;
    ASSERT_EQ(Run(m, p), 0);
    EXPECT_TRUE(Contains("\n ALSCAL MESSAGE:  ITERATIONS STOPPED BECAUSE \n"
                         "                  SSTRESS IMPROVEMENT LESS THAN  .001000\n\n\n"));
}

TEST_F(AlscalRun, GemscalDirectionsPerSolution)
{
    const auto m = LowerMatrix(14, OrdinalFourteen());
    // The cases show how the number of directions follows from NDIR: 0 stands for as many as there
    // are dimensions, and a larger number is cut to the dimensions. So 9 gives 3 and then 2, while
    // 2 gives 2 in both solutions.
    struct Case {
        int ndir;
        const char* first;   // direction numbers of the 3-dimensional solution
        const char* second;  // of the 2-dimensional one
    };
    const Case cases[] = {{0, "            1         2         3\n", "            1         2\n"},
                          {2, "            1         2\n", "            1         2\n"},
                          {9, "            1         2         3\n", "            1         2\n"}};
    for (const Case& c : cases) {
        AlscalParams p = TemplateRecord(14);
        p.NDTYP = 3;
        p.NWE = 4;
        p.NDIM = 3;
        p.NDMN = 2;
        p.NDIR = c.ndir;
        ASSERT_EQ(Run(m, p), 0) << c.ndir;
        char echo[80];
        std::snprintf(echo, sizeof echo, "%-49s%5d\n", "  NDIR - NUMBER OF GEMSCAL DIRECTIONS ", c.ndir);
        EXPECT_TRUE(Contains(echo)) << c.ndir;
        const auto first = report_.find(" ORTHOGONAL PRINCIPAL DIRECTION COEFFICIENTS\n DIMENSION        DIRECTION\n");
        ASSERT_NE(first, std::string::npos) << c.ndir;
        // Solutions are written from the highest dimension down, so the first heading belongs to
        // three dimensions and the next one to two.
        const auto second = report_.find(" ORTHOGONAL PRINCIPAL DIRECTION COEFFICIENTS\n DIMENSION        DIRECTION\n",
                                         first + 1);
        ASSERT_NE(second, std::string::npos) << c.ndir;
        // The lines are 45 and 28 characters long, line ends included. The number must change with
        // the heading text searched for above.
        const std::size_t heading = 73;  // the two heading lines with their ends
        // The expected text includes its line end, so a direction too many fails as surely as one
        // too few.
        EXPECT_EQ(report_.substr(first + heading, std::strlen(c.first)), c.first) << c.ndir;
        EXPECT_EQ(report_.substr(second + heading, std::strlen(c.second)), c.second) << c.ndir;
        EXPECT_EQ(Count(report_, " FIT MEASURES (OF DISTANCES TO DISPARITIES)"), 2) << c.ndir;
        EXPECT_FALSE(Contains("nan")) << c.ndir;
    }
}

TEST_F(AlscalRun, DegenerateSolutionsEndWithMessagesNotNaN)
{
    // Planar data in three dimensions: the third has all coordinates equal.
    AlscalParams p = TemplateRecord(8);
    p.NWE = 4;
    p.NDIM = 3;
    p.NDMN = 3;
    ASSERT_EQ(Run(LowerMatrix(8, PlanarDistances(Ref("planar8.points"))), p), 0);
    EXPECT_TRUE(Contains("\n GEMSCAL ANALYSIS ENDED: THE STIMULUS COORDINATES ARE LINEARLY DEPENDENT.\n"));
    EXPECT_FALSE(Contains("nan"));

    // Fixed stimulus weights of zero on a dimension: no coordinate moves on
    // it, and nothing is divided by zero.
    const auto old = std::filesystem::current_path();
    // The weights are read from "fort.1" in the working directory, so the cards are written in the
    // test's folder and the run is made there.
    std::filesystem::current_path(folder_);
    {
        // The inner scope closes the stream, so the cards are on disk before the engine reads
        // them. Each row fills the two five-character fields of the format record: 1.0 for the
        // first dimension and 0.0 for the second.
        std::ofstream cards("fort.1");
        cards << "(2F5.1)\n";
        for (int i = 0; i < 8; ++i)
            cards << "  1.0  0.0\n";
    }
    AlscalParams q = TemplateRecord(8);
    q.NDTYP = 3;
    q.NSIM = 2;
    q.NWE = 2;
    q.INITWS = 3;
    const int rc = Run(AsymmetricMatrix(8), q);
    std::filesystem::current_path(old);
    ASSERT_EQ(rc, 0);
    EXPECT_TRUE(Contains(" STRESS = "));
    EXPECT_FALSE(Contains("nan"));

    // Squared distances of points on a line, asymmetric model without
    // negative weights: every weight of a dimension becomes 0 and the
    // solution is skipped, its tables not written.
    std::vector<float> line(8 * 8 + 8 + 1, 0.0f);
    for (int j = 1; j <= 8; ++j)
        for (int k = 1; k <= 8; ++k)
            line[static_cast<std::size_t>(j * 8 + k)] = static_cast<float>((j - k) * (j - k));
    AlscalParams w = TemplateRecord(8);
    w.NSIM = 2;
    w.NWE = 2;
    w.NNC = 0;
    // A skipped solution is not a failed run: the return code stays 0, and only the warning and
    // the absent tables tell of it.
    ASSERT_EQ(Run(line, w), 0);
    EXPECT_TRUE(Contains("\n ALSCAL WARNING:    COMPUTATIONS INTERRUPTED.\n"
                         "        A DIMENSION HAS ONLY ZERO WEIGHTS. SOLUTION SKIPPED\n"));
    EXPECT_FALSE(Contains("STRESS AND SQUARED CORRELATION"));
    EXPECT_FALSE(Contains("nan"));
}
