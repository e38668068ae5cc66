// A scaling run whose poll says stop, as the progress dialog's Stop makes it
// say: it stops iterating as at its largest number of iterations and still
// writes the configuration reached; the next run is not affected.

#include <random>
#include <regex>
#include <string>

#include "alscal_fixture.h"
#include "numeric/cpu_time.h"
#include "support/reference_pace.h"

namespace alscal_test {
namespace {

// Ordinal distances of random planar points with noise: many iterations.
std::vector<float> NoisyMatrix(int n)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(0.0, 10.0);
    std::normal_distribution<double> noise(0.0, 0.5);
    std::vector<double> xy(2 * static_cast<std::size_t>(n));
    for (double& v : xy)
        v = uniform(random);
    std::vector<double> d = PlanarDistances(xy);
    for (double& v : d)
        v = std::round(std::max(v + noise(random), 0.0) * 10) / 10;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j)
            d[static_cast<std::size_t>(j) * n + i] = d[static_cast<std::size_t>(i) * n + j];
    return LowerMatrix(n, d);
}

// Ordinal data with stopping rules a run never meets (0 would mean the
// defaults): it iterates up to its largest number.
AlscalParams EndlessOrdinalRecord(int n)
{
    AlscalParams p = TemplateRecord(n);
    p.NDTYP = 3;
    p.EPSI = 1e-9f;
    p.STMIN = 1e-9f;
    return p;
}

// Runs whose poll says stop from a share on (41 %: as the tenth iteration
// starts, after nine).
class AlscalStopRun : public AlscalRun {
protected:
    int RunStoppedAt(const std::vector<float>& matrix, const AlscalParams& p, int percent)
    {
        return Run(matrix, p, [percent](int reached) { return reached >= percent; });
    }
};

TEST_F(AlscalStopRun, StopEndsTheIterationsAndKeepsTheConfigurationReached)
{
    const int n = 40;
    const std::vector<float> matrix = NoisyMatrix(n);
    const AlscalParams p = EndlessOrdinalRecord(n);

    ASSERT_EQ(Run(matrix, p), 0);
    EXPECT_FALSE(AlscalLastEarlyEnd().stopped);
    EXPECT_FALSE(Contains("THE USER STOPPED THE RUN"));
    ASSERT_TRUE(Contains("STIMULUS COORDINATES"));
    const std::string whole = report_;

    // Asked as soon as the iterations have moved the bar on.
    const int rc = RunStoppedAt(matrix, p, 41);
    ASSERT_EQ(rc, 0);
    const AlscalEarlyEnd end = AlscalLastEarlyEnd();
    ASSERT_TRUE(end.stopped);
    EXPECT_EQ(end.limit, 500);
    // 41 % is reached as iteration 10 starts: nine were completed.
    EXPECT_EQ(end.iterations, 9);
    EXPECT_TRUE(Contains("THE USER STOPPED THE RUN AT ITERATION" + std::string(end.iterations < 10 ? "   " : end.iterations < 100 ? "  " : " ") +
                         std::to_string(end.iterations)))
        << report_;
    EXPECT_TRUE(Contains("STIMULUS COORDINATES"));
    EXPECT_NE(report_, whole);

    // The request ends with its run.
    ASSERT_EQ(Run(matrix, p), 0);
    EXPECT_FALSE(AlscalLastEarlyEnd().stopped);
    EXPECT_EQ(report_, whole);
}

// The tables of a run stopped between iterations are those of the
// configuration reached: the coordinates of the run whose last iteration
// ends there, and a stress that measures their distances against the
// disparities of the last scaling, close to that run's.
TEST_F(AlscalStopRun, AStoppedRunReportsTheFitOfTheConfigurationReached)
{
    const int n = 40;
    const std::vector<float> matrix = NoisyMatrix(n);
    AlscalParams p = EndlessOrdinalRecord(n);
    const auto stress = [this] {
        std::smatch found;
        return std::regex_search(report_, found, std::regex("STRESS = +([0-9.]+)")) ? std::stod(found[1]) : -1.0;
    };
    const auto coordinates = [this] { return report_.substr(report_.find("CONFIGURATION DERIVED IN")); };

    // Ten iterations: the last one scales the configuration of nine.
    p.MAXIT = 10;
    ASSERT_EQ(Run(matrix, p), 0);
    const double lastStress = stress();
    const std::string lastCoordinates = coordinates();
    ASSERT_GT(lastStress, 0);

    // Stopped as the tenth starts, after nine.
    p.MAXIT = 500;
    const int rc = RunStoppedAt(matrix, p, 41);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(AlscalLastEarlyEnd().iterations, 9);
    EXPECT_EQ(coordinates(), lastCoordinates);
    EXPECT_NEAR(stress(), lastStress, 0.01) << report_;
}

// A Stop that comes while the work of one pass over the stimuli runs is
// heard before the next stimulus: asked as the data's last row is read, it
// ends the additive constant (whose work grows with the cube of the
// stimuli) of ordinal data, and for ratio data, which have none, the passes
// over the matrix that follow the reading.
TEST_F(AlscalStopRun, StopIsHeardWithinAPassOverTheStimuli)
{
    const int n = 40;
    const std::vector<float> matrix = NoisyMatrix(n);
    struct Case {
        int type;
        int rc;
        const char* text;
    };
    const Case cases[] = {
        {3, 1, "RUN STOPPED BY THE USER WHILE READING THE DATA"},
        {1, 1, "RUN STOPPED BY THE USER WHILE READING THE DATA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        AlscalParams p = TemplateRecord(n);
        p.NDTYP = c.type;
        p.EPSI = 1e-9f;
        p.STMIN = 1e-9f;
        const int rc = RunStoppedAt(matrix, p, 40);
        EXPECT_EQ(rc, c.rc);
        const AlscalEarlyEnd end = AlscalLastEarlyEnd();
        EXPECT_TRUE(end.stopped);
        EXPECT_EQ(end.iterations, 0);
        EXPECT_TRUE(Contains(c.text)) << report_;
        if (c.rc == 0)
            EXPECT_TRUE(Contains("STIMULUS COORDINATES"));
    }
}

// A poll that says stop at its n-th ask is asked n times: the run ends at
// that ask, in the phase it fell in. Asks while the data are read end the
// run there; those of the initial configuration and its scaling end it
// before the first iteration, with a message of its own and no
// configuration; the asks after them stop the iterations. So it is with
// the weights of the stimuli too, whose initial configuration passes over
// the stimuli twice more and sweeps for their eigenvectors.
TEST_F(AlscalStopRun, APollThatSaysStopAtItsNthAskEndsTheRunInThatPhase)
{
    // Asymmetric data: the weights of the stimuli need them.
    const int n = 12;
    const std::vector<float> matrix = AsymmetricMatrix(n);
    enum Phase { kReading, kBeforeIterating, kIterating };
    for (const int weights : {0, 2}) {
        SCOPED_TRACE(weights);
        AlscalParams p = EndlessOrdinalRecord(n);
        p.NSIM = 2;
        p.NWE = weights;
        int inPhase[3] = {};
        Phase last = kReading;
        for (int stopAt = 1; last != kIterating; ++stopAt) {
            SCOPED_TRACE(stopAt);
            ASSERT_LT(stopAt, 100000);
            int asks = 0;
            const int rc = Run(matrix, p, [&](int) { return ++asks >= stopAt; });
            ASSERT_EQ(asks, stopAt) << "asked again after it said stop, or ended before";
            ASSERT_TRUE(AlscalLastEarlyEnd().stopped);
            const Phase phase = Contains("RUN STOPPED BY THE USER WHILE READING THE DATA.") ? kReading
                                : Contains("RUN STOPPED BY THE USER BEFORE THE FIRST ITERATION.")
                                    ? kBeforeIterating
                                    : kIterating;
            ASSERT_GE(phase, last) << report_;
            last = phase;
            ++inPhase[phase];
            if (phase == kBeforeIterating) {
                EXPECT_EQ(rc, 1);
                EXPECT_EQ(AlscalLastEarlyEnd().iterations, 0);
                EXPECT_FALSE(Contains("CONFIGURATION DERIVED IN")) << report_;
            } else if (phase == kIterating) {
                EXPECT_TRUE(Contains("THE USER STOPPED THE RUN AT ITERATION")) << report_;
            }
        }
        EXPECT_GT(inPhase[kReading], 0);
        EXPECT_GT(inPhase[kBeforeIterating], 0);
    }
}

// A large run asks its poll all through the work before its first
// iteration (the reading passes, the additive constant of ordinal data,
// the records of the whole matrix kept for later, the order of the cells,
// the initial configuration): a Stop at any of those asks ends the run
// there, and the next run is whole.
TEST_F(AlscalStopRun, AStopAnywhereBeforeTheFirstIterationOfALargeRunEndsIt)
{
    struct Case {
        int type;
        int n;
    };
    for (const Case c : {Case{1, 1500}, Case{3, 1000}}) {
        SCOPED_TRACE(c.type);
        const std::vector<float> matrix = NoisyMatrix(c.n);
        AlscalParams p = EndlessOrdinalRecord(c.n);
        p.NDTYP = c.type;
        // The asks until the iterations move the bar past the reading's
        // share (or the run ends sooner).
        long asks = 0;
        Run(matrix, p, [&](int percent) { return ++asks, percent > 40; });
        ASSERT_GT(asks, c.n);
        const std::string whole = report_;
        for (const long stopAt : {asks / 4, asks / 2, 3 * asks / 4, asks - 2}) {
            SCOPED_TRACE(stopAt);
            long asked = 0;
            Run(matrix, p, [&](int) { return ++asked >= stopAt; });
            EXPECT_EQ(asked, stopAt) << "asked again after it said stop, or ended before";
            EXPECT_TRUE(AlscalLastEarlyEnd().stopped);
        }
        asks = 0;
        Run(matrix, p, [&](int percent) { return ++asks, percent > 40; });
        EXPECT_EQ(report_, whole);
    }
}

// Nominal data number their categories in order of first appearance; data
// whose every cell is a category of its own (distances measured finely) are
// numbered in one pass, the poll asked along it, so that no stretch between
// two asks takes long however many categories there are.
TEST_F(AlscalStopRun, NominalDataOfManyCategoriesAreNumberedBetweenAsks)
{
    const int n = 1000;
    std::vector<double> d(static_cast<std::size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j)
            d[static_cast<std::size_t>(i) * n + j] = d[static_cast<std::size_t>(j) * n + i] = i + 1e-3 * j;
    const std::vector<float> matrix = LowerMatrix(n, d);
    AlscalParams p = TemplateRecord(n);
    p.NDTYP = 4;
    p.MAXIT = 1;
    const testsupport::PaceGauge pace;
    double last = ThreadCpuSeconds(), longest = 0;
    long asks = 0;
    Run(matrix, p, [&](int percent) {
        const double now = ThreadCpuSeconds();
        longest = std::max(longest, now - last);
        last = now;
        return ++asks, percent > 40;
    });
    EXPECT_GT(asks, 0);
    EXPECT_LE(longest / pace.Stretch(), 0.5) << "CPU seconds between two asks of the poll";
}

}  // namespace
}  // namespace alscal_test
