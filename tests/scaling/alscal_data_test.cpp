// Data section, missing cells and the initial configuration against R.
#include "numeric/missing_value.h"
#include "scaling/alscal/alscal.h"
#include "tests/scaling/alscal_fixture.h"

using namespace alscal_test;

// Runs the engine on small matrices whose geometry is known and checks the text of the report it
// leaves. The tests take a record from TemplateRecord, change a few fields and pass it to Run,
// which replaces report_, so a check sees only the latest run. Run can return 0 even when the
// report ends in a fatal message, so the outcome is judged by the text. Numeric tables are
// compared with R's values, fetched by key through Ref.
TEST_F(AlscalRun, DataSectionPrintsTheLowerTriangle)
{
    // Distances of four points; the 3-4-5 triangle plus a fourth point.
    const std::vector<double> d = {0, 3, 4, 5, 3, 0, 5, 4, 4, 5, 0, 3, 5, 4, 3, 0};
    AlscalParams p = TemplateRecord(4);
    // Four points in one dimension need 4 parameters against 6 observations; two dimensions would
    // need 8, and the engine stops with a fatal error when parameters outnumber observations.
    p.NDIM = 1;
    p.NDMN = 1;
    // The data section is printed only on request; the template leaves NDT at 0.
    p.NDT = 1;
    ASSERT_EQ(Run(LowerMatrix(4, d), p), 0);
    const std::string expected =
        "\n"
        " INPUT DATA FORMAT-\n"
        "\n"
        "     (9F5.0)" + std::string(73, ' ') + "\n"
        "\n"
        "\n"
        " INPUT DATA\n"
        "\n"
        " MATRIX   1\n"
        "\n"
        "\n"
        "                      1         2         3         4\n"
        "               1      .000\n"
        "               2     3.000      .000\n"
        "               3     4.000     5.000      .000\n"
        "               4     5.000     4.000     3.000      .000\n";
    // The search text starts with the same newline as the expected block, so the substring lines
    // up with it from its first character.
    const auto at = report_.find("\n INPUT DATA FORMAT-");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(report_.substr(at, expected.size()), expected);
}

TEST_F(AlscalRun, MissingCellsAreCountedAndReported)
{
    const auto& xy = Ref("planar8.points");
    auto d = PlanarDistances(xy);
    const std::string message = "\n ALSCAL MESSAGE:  MATRIX   1 HAS    1 MISSING OBSERVATIONS.\n";
    // A negative datum and the sheet's empty cell are both missing.
    for (double code : {-1.0, kMissingValue}) {
        // A fresh matrix for each code keeps the count in the message at one.
        auto m = LowerMatrix(8, d);
        // Cells are numbered from 1 as column * n + row, so this is index 21, in the lower
        // triangle that LowerMatrix fills.
        m[2 * 8 + 5] = static_cast<float>(code);  // row 5, column 2
        ASSERT_EQ(Run(m, TemplateRecord(8)), 0);
        EXPECT_TRUE(Contains(message)) << code;
        // The bound estimate makes the initial configuration R's.
        EXPECT_LT(ConfigurationDifference(TableValues(" INITIAL STIMULUS SPACE", 2, 8, 2), Ref("missing8.inicon"), 8, 2),
                  1e-3)
            << code;
    }

    std::vector<float> none(8 * 8 + 1, -2.0f);
    ASSERT_EQ(Run(none, TemplateRecord(8)), 0);
    EXPECT_TRUE(Contains("\n ALSCAL FATAL ERROR:  COMPUTATIONS TERMINATED.\n"
                         "         ALL DATA MISSING FOR MATRIX   1\n"
                         "\n ALSCAL WARNING: ALL DATA MISSING FOR MATRIX   1STIMULUS   9\n"));
    EXPECT_FALSE(Contains("ITERATION HISTORY"));
}

TEST_F(AlscalRun, AsymmetricTypeWithoutItsCellsFallsBackToSymmetric)
{
    const auto m = LowerMatrix(8, PlanarDistances(Ref("planar8.points")));
    AlscalParams p = TemplateRecord(8);
    p.NSIM = 3;
    ASSERT_EQ(Run(m, p), 0);
    EXPECT_TRUE(Contains("  NSIM - DATA TYPE                                   3 = ASYMMETRIC-SIMILARITY    \n"
                         "\n ALSCAL WARNING:  INCONSISTENT CONTROL PARAMETERS.\n"
                         "        THE DATA MATRIX HOLDS NO CELLS FOR THIS DATA TYPE.\n"
                         "        THE DATA WILL BE TREATED AS SYMMETRIC (NSIM=1)\n"));
    // With a matrix long enough the type stays.
    std::vector<float> full(8 * 8 + 9, 1.0f);
    // Column 8, row 8 sits at index 8 * 8 + 8 = 72, so all cells need 73 values; the lower matrix
    // above has only 65.
    ASSERT_EQ(Run(full, p), 0);
    EXPECT_FALSE(Contains("TREATED AS SYMMETRIC"));
}

TEST_F(AlscalRun, InitialConfigurationIsClassicalScaling)
{
    struct Case {
        const char* key;
        int n, r, level;
        std::vector<double> d;
    };
    const auto& ordinal = std::vector<double>{1, 2, 2, 3, 6, 1, 2, 3, 3, 2, 2, 4, 1, 3, 2};
    std::vector<double> d6(36, 0.0);
    std::size_t next = 0;
    // The 15 values run down the columns of the lower triangle: the sixth, 1, belongs to row 2,
    // column 1 (from 0) and lands at indexes 13 and 8.
    for (int j = 0; j < 6; ++j)
        for (int i = j + 1; i < 6; ++i)
            d6[static_cast<std::size_t>(i * 6 + j)] = d6[static_cast<std::size_t>(j * 6 + i)] = ordinal[next++];
    const Case cases[] = {
        {"planar8.inicon", 8, 2, 1, PlanarDistances(Ref("planar8.points"))},
        {"triangle.inicon", 3, 1, 1, PlanarDistances({0, 0, 3, 0, 0, 4})},
        {"ordinal6.inicon", 6, 2, 3, d6},
    };
    for (const Case& c : cases) {
        AlscalParams p = TemplateRecord(c.n);
        // Equal maximum and minimum leave a single dimensionality to solve.
        p.NDIM = c.r;
        p.NDMN = c.r;
        p.NDTYP = c.level;
        ASSERT_EQ(Run(LowerMatrix(c.n, c.d), p), 0) << c.key;
        // An eigenvector's sign is arbitrary, so each column may match R's with its sign turned; a
        // table of the wrong size yields 1e9 and fails.
        EXPECT_LT(ConfigurationDifference(TableValues(" INITIAL STIMULUS SPACE", 2, c.n, c.r), Ref(c.key), c.n, c.r),
                  1e-3)
            << c.key << "\n" << report_;
    }
    // The block as written: the right triangle in one dimension, its rows
    // R's coordinates in (I11, 5X, 6F12.4) with the engine's column sign.
    AlscalParams one = TemplateRecord(3);
    one.NDIM = 1;
    one.NDMN = 1;
    ASSERT_EQ(Run(LowerMatrix(3, PlanarDistances({0, 0, 3, 0, 0, 4})), one), 0);
    const auto& triangle = Ref("triangle.inicon");
    // The first stimulus decides whether the whole column is turned, which works because its
    // coordinate is not zero.
    const double sign = TableValues(" INITIAL STIMULUS SPACE", 2, 1, 1)[0] * triangle[0] < 0 ? -1.0 : 1.0;
    std::string block = " INITIAL CONFIGURATION\n\n\n INITIAL STIMULUS SPACE\n                            DIMENSION\n"
                        "     STIMULUS           1\n";
    for (int i = 0; i < 3; ++i) {
        char row[40];
        std::snprintf(row, sizeof row, "%11d     %12.4f\n", i + 1, sign * triangle[static_cast<std::size_t>(i)]);
        std::string text(row);
        // Three characters replace three, so the column width holds: " 0.5000" becomes "  .5000"
        // and "-0.5000" becomes " -.5000".
        for (const char* zero : {" 0.", "-0."})
            if (const auto at = text.find(zero); at != std::string::npos)
                text.replace(at, 3, zero[0] == '-' ? " -." : "  .");  // libf2c writes no leading zero
        block += text;
    }
    EXPECT_TRUE(Contains(block)) << block << "\n" << report_;

    // Without a print code there is no initial-configuration block.
    AlscalParams quiet = TemplateRecord(8);
    quiet.INITX = 0;
    ASSERT_EQ(Run(LowerMatrix(8, PlanarDistances(Ref("planar8.points"))), quiet), 0);
    EXPECT_FALSE(Contains("INITIAL CONFIGURATION"));
}
