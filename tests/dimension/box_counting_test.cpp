#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "dimension/box_counting.h"
#include "dimension/boxcount.h"
#include "dimension/d2_text.h"
#include "dimension_series.h"
#include "lyapunov_dialog_fixture.h"
#include "support/progress_watch.h"
#include "support/test_support.h"

namespace {

namespace h = platform::harness;

// Lines of box_counting_reference.txt: key, then numbers.
const std::map<std::string, std::vector<double>>& Reference()
{
    static const std::map<std::string, std::vector<double>> ref = [] {
        std::map<std::string, std::vector<double>> r;
        std::ifstream f(std::string(ZELVOX_TEST_DATA) + "/box_counting_reference.txt");
        std::string line;
        while (std::getline(f, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream in(line);
            std::string key;
            in >> key;
            double d;
            while (in >> d)
                r[key].push_back(d);
        }
        return r;
    }();
    return ref;
}

std::vector<int> Counts(const Series& x, int m, int delay, int spacing, double offset)
{
    BoxCountSettings s;
    s.dimension = m;
    s.delay = delay;
    s.spacing = spacing;
    double r[kBoxSizes];
    int n[kBoxSizes];
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    BoxCountRun(x, s, *hi, *lo, offset, r, n);
    for (int k = 0; k < kBoxSizes; ++k)
        EXPECT_DOUBLE_EQ(r[k], offset * std::ldexp(1.0, k));
    return std::vector<int>(n, n + kBoxSizes);
}

std::vector<int> AsInts(const std::vector<double>& v) { return std::vector<int>(v.begin(), v.end()); }

}  // namespace

// Exact box counts against the brute-force script's sets of shifted
// coordinate tuples: the ramp 0 .. 999, Henon N 20,000 at m 2 on three
// shifted grids, and m 3 with delay 2 and spacing 3.
TEST(BoxCountRun, CountsEqualTheBruteForceSets)
{
    const auto& ref = Reference();
    Series ramp;
    for (int i = 0; i < 1000; ++i)
        ramp.push_back(i);
    EXPECT_EQ(Counts(ramp, 1, 1, 1, 1.0), AsInts(ref.at("ramp")));
    const Series x = dimtest::Henon(20000);
    EXPECT_EQ(Counts(x, 2, 1, 1, 1.0), AsInts(ref.at("henon")));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Counts(x, 2, 1, 1, std::pow(2.0, i / 3.0)), AsInts(ref.at("henon-offset" + std::to_string(i)))) << i;
    const Series head(x.begin(), x.begin() + 5000);
    EXPECT_EQ(Counts(head, 3, 2, 3, 1.0), AsInts(ref.at("henon-m3")));

    BoxCountSettings s;
    EXPECT_EQ(BoxVectorCount(1000, s), 1000);
    s.dimension = 3;
    s.delay = 2;
    s.spacing = 3;
    EXPECT_EQ(BoxVectorCount(5000, s), 1666);
    EXPECT_EQ(BoxVectorCount(4, s), 0);
    s.spacing = 0;
    EXPECT_EQ(BoxVectorCount(5000, s), 0);
}

// A long phase (the sort of a million codes) hears a Stop passed on while it
// runs: the run ends early without counts. A stop that never comes leaves
// the counts those of the run without one.
TEST(BoxCountRun, AStopWantedWhileAPhaseRunsEndsTheRun)
{
    const Series x = dimtest::Henon(1000000);
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    BoxCountSettings s;
    s.dimension = 2;
    double r[kBoxSizes];
    int n[kBoxSizes];
    int asked = 0;
    EXPECT_FALSE(BoxCountRun(x, s, *hi, *lo, 1.0, r, n, [&asked] { return ++asked > 0; }));
    EXPECT_GT(asked, 0);
    EXPECT_TRUE(BoxCountRun(x, s, *hi, *lo, 1.0, r, n, [] { return false; }));
    EXPECT_EQ(std::vector<int>(n, n + kBoxSizes), Counts(x, 2, 1, 1, 1.0));
}

namespace {

class BoxCountDialog : public LyapunovDialogTest {
protected:
    void SetUp() override
    {
        LyapunovDialogTest::SetUp();
        folder = testsupport::MakeTempFolder("boxcount");
    }

    std::string WriteSeries(const std::string& name, const Series& x)
    {
        const std::string path = folder + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "w");
        for (double v : x)
            std::fprintf(f, "%.17g\n", v);
        std::fclose(f);
        return path;
    }

    // Opens the modal dialog, runs the script in it and closes it.
    void Run(const std::function<void()>& script)
    {
        h::DialogScript run([&](platform::Dialog& d) {
            if (d.GetResourceId() != boxcount::kResourceId)
                return;
            dialog = &d;
            script();
            d.CmOk();
        });
        main->SendCommand(11144);
    }

    void StartRun(const std::string& path, const char* m, const char* delay, const char* spacing, const char* iterations)
    {
        dialog->SetDlgItemText(50381, path);
        dialog->SetDlgItemText(50391, m);
        dialog->SetDlgItemText(50393, delay);
        dialog->SetDlgItemText(50394, spacing);
        dialog->SetDlgItemText(50398, iterations);
        Press(50378);
    }

    std::string folder;
};

}  // namespace

// The ramp 0 .. 999: log2 n = log2 1000 up to log2 r = 22, then 9 .. 0; the
// list shows every pair, "Slope" over 23 .. 32 gives 1, and "Automatik"
// starts at the end of the flat part and fits the straight part.
TEST_F(BoxCountDialog, RampPairsSlopeAndAutomatic)
{
    Series ramp;
    for (int i = 0; i < 1000; ++i)
        ramp.push_back(i);
    const std::string path = WriteSeries("ramp.dat", ramp);
    std::string list, protocol, automatic, from, to;
    h::ScriptedAsker asker;
    asker.AnswerFile(path);
    Run([&] {
        Press(50382);  // "Datei"
        EXPECT_EQ(Text(50381), path);
        StartRun(Text(50381), "1", "1", "1", "1");
        list = Text(50031);
        Press(50035);  // "Grafik"
        dialog->SetDlgItemText(50049, "23");
        dialog->SetDlgItemText(50060, "32");
        Press(50042);
        EXPECT_EQ(Text(50075), "boxdim = 1.000000");
        Press(50083);
        protocol = Text(50115);
        automatic = Text(50075);
        from = Text(50049);
        to = Text(50060);
    });
    ASSERT_EQ(gBoxLogR.size(), 33u);
    const std::vector<double>& counts = Reference().at("ramp");
    for (int k = 0; k < 33; ++k) {
        EXPECT_DOUBLE_EQ(gBoxLogR[k], k);
        EXPECT_NEAR(gBoxLogN[k], std::log2(counts[k]), 1e-12) << k;
    }
    EXPECT_EQ(list.rfind(" log2(r)\tlog2(n(N,r))\r\n0:   0.0000\t  9.9658\r\n", 0), 0u) << list;
    EXPECT_NE(list.find("\r\n23:  23.0000\t  9.0000\r\n"), std::string::npos);
    EXPECT_EQ(protocol.rfind("22:   0.9658\r\n23:   1.0000\r\n", 0), 0u) << protocol;
    EXPECT_NE(protocol.find("bOben1 = "), std::string::npos);
    // The range handed to "Slope" is the log2 r of the chosen pairs, inside
    // the straight part, and the fit there is exact.
    EXPECT_GE(std::stod(from), 22.0);
    EXPECT_LE(std::stod(to), 32.0);
    EXPECT_EQ(automatic, "boxdim = 1.000000");
}

// Henon N 20,000, m 2: the fit over log2 r 24 .. 29 equals the reference
// dimension (1.2415, near the literature's 1.26); three iterations give 99
// pairs with log2 r k, k + 1/3, k + 2/3, each count from its own grid.
TEST_F(BoxCountDialog, HenonDimensionAndShiftedGrids)
{
    const auto& ref = Reference();
    const std::string path = WriteSeries("henon.dat", dimtest::Henon(20000));
    std::string status;
    Run([&] {
        StartRun(path, "2", "1", "1", "1");
        dialog->SetDlgItemText(50049, "24");
        dialog->SetDlgItemText(50060, "29");
        Press(50042);
        status = Text(50075);
    });
    EXPECT_EQ(status, Printf("boxdim = %f", ref.at("henon-dimension")[0]));
    Run([&] { StartRun(path, "2", "1", "1", "3"); });
    ASSERT_EQ(gBoxLogR.size(), 99u);
    for (int k = 0; k < 33; ++k)
        for (int i = 0; i < 3; ++i) {
            const std::size_t at = static_cast<std::size_t>(3 * k + i);
            const double offset = std::pow(2.0, i / 3.0);
            EXPECT_NEAR(gBoxLogR[at], std::log(offset * std::ldexp(1.0, k)) / std::log(2.0), 1e-12);
            EXPECT_NEAR(gBoxLogN[at], std::log2(ref.at("henon-offset" + std::to_string(i))[k]), 1e-12) << at;
        }
}

// Settings that would wrap the vector count are said; an unreadable file
// has its message; a file of equal values gives no pairs and no message,
// and the pairs of the last run stay.
TEST_F(BoxCountDialog, RefusalsAndUnreadableFiles)
{
    const std::string ramp = WriteSeries("short.dat", {1, 2, 3, 4, 5});
    const std::string equal = WriteSeries("equal.dat", {2, 2, 2, 2});
    Run([&] { StartRun(ramp, "1", "1", "1", "1"); });
    ASSERT_EQ(gBoxLogN.size(), 33u);
    struct Case {
        std::string path;
        const char* m;
        const char* delay;
        const char* spacing;
        std::string message;
    };
    const Case cases[] = {
        {ramp, "0", "1", "1", "Invalid setting: embedding dimension (at least 1). Sorry."},
        {ramp, "1", "-1", "1", "Invalid setting: time spacing delay (at least 1). Sorry."},
        {ramp, "1", "1", "0", "Invalid setting: vector spacing (at least 1). Sorry."},
        {ramp, "4", "2", "1", "Invalid setting: embedding (the file holds too few values for one vector). Sorry."},
        {folder + "/none.dat", "1", "1", "1", "Die Datei konnte nicht geladen werden. Sorry."},
        {equal, "1", "1", "1", "Invalid setting: the file's values are all equal. Sorry."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        h::ScriptedAsker asker;
        std::string list;
        Run([&] {
            StartRun(c.path, c.m, c.delay, c.spacing, "1");
            list = Text(50031);
        });
        EXPECT_EQ(list, "");
        EXPECT_EQ(gBoxLogN.size(), 33u);
        ASSERT_EQ(asker.Asked().size(), 1u);
        EXPECT_EQ(asker.Asked()[0].text, c.message);
    }
}

// With no drop of log2 n beyond the flat start there is no local slope:
// the protocol says the mean is not computable.
TEST_F(BoxCountDialog, AutomaticWithoutLocalSlope)
{
    gBoxLogR = {0, 1, 2};
    gBoxLogN = {5, 5, 5};
    std::string protocol;
    h::ScriptedAsker asker;
    Run([&] {
        Press(50083);
        protocol = Text(50115);
    });
    EXPECT_EQ(protocol.rfind("\r\nam: not computable\r\n", 0), 0u) << protocol;
}

// A run shows its grids' progress with Stop, keeps the dialog's buttons off
// meanwhile, and a stopped run lists only the stopped note and keeps the
// last pairs.
TEST_F(BoxCountDialog, ProgressPerGridAndStop)
{
    Series ramp;
    for (int i = 0; i < 1000; ++i)
        ramp.push_back(i);
    const std::string path = WriteSeries("ramp.dat", ramp);
    bool startEnabled = true;
    std::string list;
    {
        ProgressWatch watch(false, [&] { startEnabled = h::IsControlEnabled(*dialog, 50378); });
        Run([&] {
            StartRun(path, "1", "1", "1", "3");
            list = Text(50031);
        });
        EXPECT_EQ(watch.Seen().made, 1);
        EXPECT_EQ(watch.Seen().moves, (std::vector<int>{0, 33, 66, 100}));  // one step per grid offset
        EXPECT_EQ(watch.Seen().lastPosition, 100);
    }
    EXPECT_FALSE(startEnabled);
    EXPECT_EQ(gBoxLogR.size(), 99u);
    EXPECT_NE(list, "");

    ProgressWatch watch(true);
    Run([&] {
        StartRun(path, "1", "1", "1", "1");
        list = Text(50031);
    });
    EXPECT_EQ(watch.Seen().made, 1);
    EXPECT_EQ(list, "Run stopped by the user: 0 of 1 grid offset computed.");
    EXPECT_EQ(gBoxLogR.size(), 99u);  // the pairs of the run before
}

// A file of 64 GB (sparse) is read buffer by buffer, never into one buffer
// of its size: its reading shows progress with Stop once it has gone on a
// while, and Stop ends it with the stopped note, no message and the pairs
// of the run before.
TEST_F(BoxCountDialog, AHugeFileIsReadWithStopAndNeverHeldWhole)
{
    const std::string path = folder + "/huge.dat";
    std::ofstream(path) << "1\n2\n";
    ASSERT_EQ(truncate(path.c_str(), off_t(64) << 30), 0);
    gBoxLogR = {0, 1};
    gBoxLogN = {3, 2};
    h::ScriptedAsker asker;
    std::string list;
    ProgressWatch watch(true);
    Run([&] {
        StartRun(path, "1", "1", "1", "1");
        list = Text(50031);
    });
    EXPECT_EQ(watch.Seen().made, 1);
    EXPECT_EQ(watch.Seen().text, "Boxcount...");
    EXPECT_EQ(list, "Run stopped by the user: 0 of 1 grid offset computed.");
    EXPECT_TRUE(asker.Asked().empty());
    EXPECT_EQ(gBoxLogN, (Series{3, 2}));
}

// Numbers beyond 1e16 span their own range: the ramp 1 .. 1000 in steps of
// 2^12 from 2^60 (about 1.2e18; powers of two keep every step exact) gives
// the counts of the ramp itself.
TEST_F(BoxCountDialog, NumbersBeyondTenToTheSixteenCountAsTheirRamp)
{
    Series ramp, large;
    for (int i = 1; i <= 1000; ++i) {
        ramp.push_back(i);
        large.push_back(std::ldexp(1.0, 60) + std::ldexp(i, 12));
    }
    h::ScriptedAsker asker;
    Run([&] { StartRun(WriteSeries("ramp.dat", ramp), "1", "1", "1", "1"); });
    const Series counts = gBoxLogN;
    ASSERT_EQ(counts.size(), 33u);
    Run([&] { StartRun(WriteSeries("large.dat", large), "1", "1", "1", "1"); });
    EXPECT_EQ(gBoxLogN, counts);
}
