// Option echo, corrections, problem size and the engine's file failures.
#include <unistd.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "scaling/alscal/alscal.h"
#include "scaling/alscal/f2c_io.h"
#include "tests/scaling/alscal_fixture.h"
#include "support/fifo_watch.h"

using namespace alscal_test;

namespace {

std::vector<float> SomeDissimilarities(int n)
{
    std::vector<float> m(static_cast<std::size_t>(n) * n + 1, 0.0f);
    for (int j = 1; j <= n; ++j)
        for (int k = j + 1; k <= n; ++k)
            m[static_cast<std::size_t>(j) * n + k] = static_cast<float>((j * 7 + k * 3) % 11 + 1);
    return m;
}

int RequiredSize(const std::string& report)
{
    const auto at = report.find(" REQUIRED PROBLEM SIZE:");
    return at == std::string::npos ? -1 : std::stoi(report.substr(at + 23, 8));
}

}  // namespace

TEST_F(AlscalRun, AllZeroRecordEchoesTheDefaults)
{
    AlscalParams p{};
    p.NROW = 20;
    ASSERT_EQ(Run(SomeDissimilarities(20), p), 0);
    const std::string expected =
        " JOB TITLE: " + std::string(80, ' ') +
        "\n"
        "\n"
        " DATA SPECIFICATIONS-\n"
        "\n"
        "  NROW - NUMBER OF ROW STIMULI                      20   ROW STIMULI\n"
        "  NCOL - NUMBER OF COLUMN STIMULI                   20   COLUMN STIMULI\n"
        "  NS   - NUMBER OF MATRICES                          1   MATRIX  \n"
        "  NDTYP- MEASUREMENT LEVEL                           3 = ORDINAL \n"
        "  NSIM - DATA TYPE                                   0 = SYMMETRIC-DISSIMILARITY  \n"
        "  NPS  - MEASUREMENT PROCESS                         1 = DISCRETE (TIE)      \n"
        "  NWC  - MEASUREMENT CONDITIONALITY                  1 = MATRIX-CONDITIONAL  \n"
        "  CUT  - DATA CUTOFF                                  .0000000\n"
        "  NWE  - MODEL TYPE                                  0   SIMPLE EUCLIDIAN MODEL (DEFAULT)        \n"
        "  NDIM - NUMBER OF DIMENSIONS (MAXIMUM)              2   DIMENSIONS (MAXIMUM)\n"
        "  NDMN - NUMBER OF DIMENSIONS (MINIMUM)              2   DIMENSIONS (MINIMUM)\n"
        "  NNC  - NEGATIVE WEIGHTS PERMITTED                  0 = NEGATIVE WEIGHTS NOT PERMITTED\n"
        "\n"
        " I/O OPTIONS-\n"
        "\n"
        "  NDT  - PRINT DATA, DISTANCES AND DISPARITIES       0 = DO NOT PRINT   \n"
        "  NPT  - PLOT RESULTS                                0 = DO NOT PLOT    \n"
        "  NPH  - PUNCH RESULTS                               0 = DO NOT PUNCH                            \n"
        " INDATA- DATA INPUT UNIT NUMBER                      1 = READ DATA FROM CARDS          \n"
        " INITX - INITIAL STIMULUS COORDINATES                0 = COMPUTE             \n"
        " INITXC- INITIAL COLUMN STIMULUS COORDINATES         0 = COMPUTE             \n"
        " INITW - INITIAL SUBJECT WEIGHTS                     0 = COMPUTE             \n"
        " INITWS- INITIAL STIMULUS WEIGHTS                    0 = COMPUTE             \n"
        "\n"
        "\n"
        "\n"
        "\n"
        " ALGORITHMIC OPTIONS-\n"
        "\n"
        "  MAXIT- MAXIMUM NUMBER OF ITERATIONS               30   ITERATIONS (MAXIMUM)\n"
        "  EPSI - CONVERGENCE CRITERION                .0010000 = MINIMUM SSTRESS IMPROVEMENT\n"
        "  STMIN- MINIMUM SSTRESS                      .0050000 = MINIMUM SSTRESS CUTOFF\n"
        "  NOULB- INITIAL MISSING DATA ESTIMATES              0 = ULBOUNDS\n"
        "  NDMX - NUMBER OF CELLS FOR TIED OBSERVATIONS     190   CELLS\n"
        "\n"
        " MAXIMUM PROBLEM SIZE :120000000 WORDS\n"
        " REQUIRED PROBLEM SIZE:    4853\n";
    const auto at = report_.find(" JOB TITLE:");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(report_.substr(at, expected.size()), expected);
    // The banner opens the report after an empty record.
    EXPECT_EQ(report_.rfind("\n" + std::string(98, ' ') + "ZELVOX\n A L S C A L  PC", 0), 0u);
}

TEST_F(AlscalRun, CorrectionsEchoTheCodeThenWarn)
{
    const std::string warning = "\n ALSCAL WARNING:  INCONSISTENT CONTROL PARAMETERS.\n";
    struct Case {
        const char* name;
        int n, nwc, nwe, ndim;
        std::vector<std::string> inOrder;
    };
    const Case cases[] = {
        {"NWC 3",
         8,
         3,
         0,
         2,
         {"  NWC  - MEASUREMENT CONDITIONALITY                  0 = UNCONDITIONAL       \n", warning,
          "        PROGRAM WILL CONTINUE TREATING THE DATA AS MATRIX CONDITIONAL (NWC=1)\n"}},
        {"NWE 4",
         6,
         1,
         4,
         2,
         {"  NWE  - MODEL TYPE                                  4   GENERALIZED EUCLIDEAN (GEMSCAL) MODEL   \n", warning,
          "        THE INDIVIDUAL DIFFERENCES OR GENERALIZED EUCLIDEAN MODEL        CAN NOT BE USED WITH ONLY ONE "
          "MATRIX.\n        ANALYSIS CONTINUES WITH EUCLIDEAN MODEL (NWE=0)\n",
          "  NDIR - NUMBER OF GEMSCAL DIRECTIONS                0\n"}},
        {"NDIM 9 with n = 6",
         6,
         1,
         0,
         9,
         {warning, "        THE MAXIMUM DIMENSIONALITY MAY NOT EXCEED 4\n",
          "  NDIM - NUMBER OF DIMENSIONS (MAXIMUM)              4   DIMENSIONS (MAXIMUM)\n",
          "  NDMN - NUMBER OF DIMENSIONS (MINIMUM)              4   DIMENSIONS (MINIMUM)\n",
          // 4 x 6 parameters, 15 observations: no solution can run.
          "\n\n ALSCAL FATAL ERROR:  COMPUTATIONS TERMINATED\n        THE NUMBER OF PARAMETERS (   24) EXCEEDS THE "
          "NUMBER OF OBSERVATIONS(   15).\n"}},
    };
    for (const Case& c : cases) {
        AlscalParams p{};
        p.NROW = c.n;
        p.NWC = c.nwc;
        p.NWE = c.nwe;
        p.NDIM = c.ndim;
        ASSERT_EQ(Run(SomeDissimilarities(c.n), p), 0) << c.name;
        std::size_t from = 0;
        for (const std::string& piece : c.inOrder) {
            const auto at = report_.find(piece, from);
            EXPECT_NE(at, std::string::npos) << c.name << ": " << piece;
            if (at != std::string::npos)
                from = at + piece.size();
        }
        EXPECT_EQ(report_.find(" ALSCAL FATAL") == std::string::npos, c.ndim != 9) << c.name;
    }
}

TEST_F(AlscalRun, ProblemSizeCountsThePartition)
{
    AlscalParams p = TemplateRecord(20);
    p.NDIM = 3;
    p.NDMN = 3;
    ASSERT_EQ(Run(SomeDissimilarities(20), p), 0);
    EXPECT_EQ(RequiredSize(report_), 4754);

    // The GEMSCAL model adds two S x S matrices and a 6 S vector.
    AlscalParams plain{};
    plain.NROW = 6;
    ASSERT_EQ(Run(SomeDissimilarities(6), plain), 0);
    const int without = RequiredSize(report_);
    plain.NWE = 4;
    ASSERT_EQ(Run(SomeDissimilarities(6), plain), 0);
    EXPECT_EQ(RequiredSize(report_) - without, 2 * 36 + 6 * 6);
}

TEST_F(AlscalRun, ShortTitleIsRightAligned)
{
    AlscalParams p = TemplateRecord(6);
    std::strcpy(p.title, "SIX CH");
    ASSERT_EQ(Run(SomeDissimilarities(6), p), 0);
    EXPECT_TRUE(Contains("\n JOB TITLE: " + std::string(74, ' ') + "SIX CH\n"));
    // Section headings carry the title blank-padded.
    EXPECT_TRUE(Contains("\nSIX CH" + std::string(74, ' ') + "\n\n ITERATION HISTORY FOR THE 2  DIMENSIONAL SOLUTION\n"));
}

TEST_F(AlscalRun, TooLargeProblemStopsBeforeTheData)
{
    const int n = 5000;
    std::vector<float> m(static_cast<std::size_t>(n) * n + 1, 1.0f);
    AlscalParams p = TemplateRecord(n);
    ASSERT_EQ(Run(m, p), 0);
    EXPECT_TRUE(Contains("\n ALSCAL FATAL ERROR:  NOT ENOUGH MEMORY AVAILABLE.\n"));
    // 1 + T + S^2 + 2 S^2 (array 3) + S^2 + S^2 + T + 1 + the small arrays.
    EXPECT_TRUE(Contains("\n          DIMENSION AREA( 150060044)\n          DATA MAXSIZ/ 150060044/\n\n *****RUN ABORTED."));
    EXPECT_FALSE(Contains("INPUT DATA FORMAT"));
}

TEST_F(AlscalRun, FailedFilesEndTheRunWithOne)
{
    const auto m = SomeDissimilarities(6);
    const AlscalParams p = TemplateRecord(6);
    // No such folder: the report cannot be opened.
    SetAlscalReportFolder(folder_ + "missing/deeper");
    EXPECT_EQ(Alscal(m.data(), m.size(), &p), 1);
    EXPECT_FALSE(std::filesystem::exists(folder_ + "missing"));

    // A report whose writes fail part-way, as on a full disk.
    SetAlscalReportFolder(folder_);
    alscal_io::FailWritesForTesting(alscal_io::kReportUnit, 3);
    EXPECT_EQ(Alscal(m.data(), m.size(), &p), 1);
    alscal_io::FailWritesForTesting(-1, 0);
    EXPECT_FALSE(testsupport::ReadFileText(folder_ + "/ALSCAL.OUT").empty());

    // The engine still runs afterwards.
    SetAlscalReportFolder(folder_);
    EXPECT_EQ(Run(m, p), 0);
    EXPECT_TRUE(Contains(" STRESS = "));
}

class AlscalCards : public AlscalRun {
protected:
    void SetUp() override
    {
        AlscalRun::SetUp();
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
    }
    void TearDown() override
    {
        std::filesystem::current_path(old_);
        AlscalRun::TearDown();
    }
    std::filesystem::path old_;
};

TEST_F(AlscalCards, ConfigurationReadFromFortOne)
{
    const auto& xy = Ref("planar8.points");
    const auto m = LowerMatrix(8, PlanarDistances(xy));
    AlscalParams p = TemplateRecord(8);
    p.INITX = 2;
    // Missing card file: the run ends, nothing named fort.1 is left behind.
    EXPECT_EQ(Run(m, p), 1);
    EXPECT_TRUE(Contains(" ALSCAL FATAL ERROR:  FILE CARD INPUT (fort.1)"));
    EXPECT_FALSE(std::filesystem::exists("fort.1"));

    {
        std::ofstream cards("fort.1");
        cards << "(2F10.4)\n";
        for (int i = 0; i < 8; ++i) {
            char line[32];
            std::snprintf(line, sizeof line, "%10.4f%10.4f\n", xy[2 * i], xy[2 * i + 1]);
            cards << line;
        }
    }
    ASSERT_EQ(Run(m, p), 0);
    EXPECT_TRUE(Contains(" INITIAL CONFIGURATION\n\n\n INITIAL STIMULUS SPACE\n"));
    const auto read = TableValues(" INITIAL STIMULUS SPACE", 2, 8, 2);
    for (std::size_t k = 0; k < xy.size(); ++k)
        EXPECT_NEAR(read[k], xy[k], 1e-4) << k;

    // A record that does not fit its format ends the run.
    {
        std::ofstream cards("fort.1");
        cards << "(2F10.4)\n    1.0000 x\n";
    }
    EXPECT_EQ(Run(m, p), 1);
}

// The card file is read as far as the run's cards can fill it: a format
// card and a row of values for every stimulus, each value at most on a
// line of 1 KB of its own. Lines past the cards the run reads change
// nothing; cards that lie beyond that much of the file end the run with a
// message that names the file and the limit.
TEST_F(AlscalCards, TheCardFileIsReadAsFarAsTheRunsCardsFill)
{
    const auto& xy = Ref("planar8.points");
    const auto m = LowerMatrix(8, PlanarDistances(xy));
    AlscalParams p = TemplateRecord(8);
    p.INITX = 2;
    const auto cards = [&](std::size_t lineBytes, std::size_t extraLines) {
        std::ofstream out("fort.1", std::ios::binary);
        const auto line = [&](std::string text) { out << text.append(lineBytes - 1 - text.size(), ' ') << "\n"; };
        line("(2F10.4)");
        for (int i = 0; i < 8; ++i) {
            char values[32];
            std::snprintf(values, sizeof values, "%10.4f%10.4f", xy[2 * i], xy[2 * i + 1]);
            line(values);
        }
        for (std::size_t k = 0; k < extraLines; ++k)
            line("    9.0000    9.0000");
    };
    // 9 cards of 1 KB: 9 KB of the 17 KB that a format card and 8 rows of
    // 2 values may fill; 100 KB of further lines are never read.
    cards(1024, 100);
    ASSERT_EQ(Run(m, p), 0);
    const auto read = TableValues(" INITIAL STIMULUS SPACE", 2, 8, 2);
    for (std::size_t k = 0; k < xy.size(); ++k)
        EXPECT_NEAR(read[k], xy[k], 1e-4) << k;

    // Lines of 2 KB: the eighth row lies past the first 17 KB.
    cards(2048, 0);
    EXPECT_EQ(Run(m, p), 1);
    EXPECT_TRUE(Contains(" ALSCAL FATAL ERROR:  FILE CARD INPUT (fort.1): fort.1 holds more than 17 KB")) << report_;
    EXPECT_FALSE(Contains(" INITIAL STIMULUS SPACE"));
}

// Reading the cards hears Stop: while the file is taken in, and between
// rows once its cards are read, so that a run whose configuration has a
// row for each of thousands of stimuli ends there, before its first
// iteration, and prints no configuration.
TEST_F(AlscalCards, ReadingTheCardsHearsStop)
{
    const int n = 2000;
    std::vector<float> m(static_cast<std::size_t>(n) * n + 1, 0.0f);
    for (int j = 1; j <= n; ++j)
        for (int k = j + 1; k <= n; ++k)
            m[static_cast<std::size_t>(j) * n + k] = static_cast<float>(k - j);
    AlscalParams p = TemplateRecord(n);
    p.INITX = 2;
    {
        std::ofstream out("fort.1", std::ios::binary);
        out << "(2F10.4)\n";
        for (int i = 0; i < n; ++i) {
            char line[32];
            std::snprintf(line, sizeof line, "%10.4f%10.4f\n", 0.01 * i, 0.0);
            out << line;
        }
    }
    // Whether this process holds the card file open: while it is taken in.
    const auto cardFileOpen = [] {
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
            if (!ec && target.size() >= 7 && target.compare(target.size() - 7, 7, "/fort.1") == 0)
                return true;
        }
        return false;
    };
    const struct {
        const char* when;
        std::function<bool()> stop;  // asked at each poll
    } cases[] = {
        {"while the file is taken in", cardFileOpen},
        {"once rows are read", [] { return alscal_io::IsOpen(alscal_io::kCardUnit); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        int asks = 0;
        EXPECT_EQ(Run(m, p, [&](int) { return ++asks, c.stop(); }), 1);
        EXPECT_TRUE(Contains(" ALSCAL MESSAGE:  RUN STOPPED BY THE USER BEFORE THE FIRST ITERATION.")) << report_;
        EXPECT_FALSE(Contains(" INITIAL STIMULUS SPACE"));
        EXPECT_FALSE(Contains("ITERATIONS STOPPED BECAUSE"));
    }
}

// The report in the current folder (where it goes when no private folder
// can be made) is made anew like every file of the program's own: a link
// at its name is replaced, never written through, and a FIFO there ends
// the run at once instead of blocking it.
TEST_F(AlscalCards, AReportInTheCurrentFolderIsMadeAnew)
{
    const auto m = SomeDissimilarities(6);
    const AlscalParams p = TemplateRecord(6);
    SetAlscalReportFolder(".");
    std::ofstream("victim.txt") << "mine";
    std::filesystem::create_symlink("victim.txt", "ALSCAL.OUT");
    EXPECT_EQ(Alscal(m.data(), m.size(), &p), 0);
    EXPECT_EQ(testsupport::ReadFileText("victim.txt"), "mine");
    EXPECT_FALSE(std::filesystem::is_symlink("ALSCAL.OUT"));
    EXPECT_NE(testsupport::ReadFileText("ALSCAL.OUT").find(" STRESS = "), std::string::npos);

    std::filesystem::remove("ALSCAL.OUT");
    ASSERT_EQ(mkfifo("ALSCAL.OUT", 0600), 0);
    int rc;
    bool blocked;
    {
        testsupport::FifoWatch watch("ALSCAL.OUT");
        rc = Alscal(m.data(), m.size(), &p);
        blocked = watch.Blocked();
    }
    EXPECT_FALSE(blocked) << "the run waited on the FIFO";
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(std::filesystem::is_fifo("ALSCAL.OUT"));
}
