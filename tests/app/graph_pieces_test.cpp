// The graph windows at the largest inputs their commands take: showing 200
// marked columns of 100,000 values as one time series, the phase-space
// viewer's first paint of two marked columns of 10^6 values, and the view
// options' OK with a mark variable on the time series of 200 columns of
// 100,000 values (a circle on each of 2 x 10^7 values). Every piece of CPU
// time between two services of the event queue, the paints among them,
// stays under half a second.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Phasenraum.h"
#include "app/TKq7Window.h"
#include "graphs/Grafik.h"
#include "graphs/PRaumWindow.h"
#include "numeric/TDataVerwaltenNew.h"
#include "platform/kept_picture.h"
#include "platform/test_harness.h"
#include "pump_cpu_watch.h"
#include "shell_fixture.h"

namespace {

namespace h = platform::harness;

constexpr double kPieceLimit = 0.5;

// Noise: every segment of a line crosses much of the plot, the most a
// drawing can cost per value.
Series Noise(std::size_t n, std::uint32_t seed)
{
    Series x(n);
    std::uint32_t state = seed;
    for (double& v : x) {
        state = state * 1664525u + 1013904223u;
        v = static_cast<double>(state >> 8) / 16777216.0;
    }
    return x;
}

class GraphPiecesTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Show Time Series shows what an earlier command left.
        gMainInput.clear();
        Start("-");
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        gMainInput.clear();
    }
    // Columns 1 .. count of n noise values each, all marked.
    void PutMarked(long count, std::size_t n)
    {
        for (long c = 1; c <= count; ++c) {
            Store().AddColumn(Noise(n, 7 + static_cast<std::uint32_t>(c)), ("x" + std::to_string(c)).c_str(), 0);
            Store().SetMarked(c, true);
        }
        main->Sheet()->RefreshGrid();
    }
    // Runs work and the queue after it until the window has drawn its
    // picture; the longest piece.
    double LongestPiece(const char* name, const std::function<platform::Window*()>& work)
    {
        apptest::PumpCpuWatch watch;
        watch.Start();
        platform::Window* shown = work();
        EXPECT_NE(shown, nullptr);
        if (shown)
            EXPECT_TRUE(h::WaitFor([&] { return platform::PictureDrawn(*shown); }, 600000));
        watch.Stop();
        std::printf("[ measured ] %s: %.3f s CPU, longest piece %.3f s\n", name, watch.Total(),
                    watch.LargestPiece());
        return watch.LargestPiece();
    }
    Grafik* TimeSeriesGraph() { return main->Workspace().timeSeriesGraph; }
    Phasenraum* Viewer()
    {
        for (platform::Window* w : main->Children())
            if (auto* v = dynamic_cast<Phasenraum*>(w))
                return v;
        return nullptr;
    }
};

TEST_F(GraphPiecesTest, ShowTimeSeriesOfTwoHundredColumns)
{
    PutMarked(200, 100000);
    const double piece = LongestPiece("Show Time Series, 200 x 10^5", [&] {
        EXPECT_TRUE(main->SendCommand(11166));
        h::ProcessEvents();
        return TimeSeriesGraph();
    });
    EXPECT_LT(piece, kPieceLimit);
}

TEST_F(GraphPiecesTest, PhaseSpaceFirstPaintOfTwoMillionValues)
{
    PutMarked(2, 1000000);
    const double piece = LongestPiece("Phase space, 2 x 10^6", [&] {
        EXPECT_TRUE(main->SendCommand(11217));
        h::ProcessEvents();
        return Viewer() ? Viewer()->DrawingWindow() : nullptr;
    });
    EXPECT_LT(piece, kPieceLimit);
}

TEST_F(GraphPiecesTest, PhaseSpaceFirstPaintOfOneColumn)
{
    PutMarked(1, 1000000);
    const double piece = LongestPiece("Phase space, 1 x 10^6", [&] {
        EXPECT_TRUE(main->SendCommand(11217));
        h::ProcessEvents();
        return Viewer() ? Viewer()->DrawingWindow() : nullptr;
    });
    EXPECT_LT(piece, kPieceLimit);
}

TEST_F(GraphPiecesTest, ViewOptionsOkWithAMarkVariable)
{
    PutMarked(200, 100000);
    ASSERT_TRUE(main->SendCommand(11166));
    h::ProcessEvents(50);
    Grafik* graph = TimeSeriesGraph();
    ASSERT_NE(graph, nullptr);
    h::WindowPixel(*graph, platform::Point{10, 10});
    const double piece = LongestPiece("View Options OK, 200 x 10^5 with marks", [&] {
        h::DialogScript answer([](platform::Dialog& d) {
            EXPECT_TRUE(h::PickListItem(d, 50177, 1));
            EXPECT_TRUE(h::ClickControl(d, platform::IDOK));
        });
        EXPECT_TRUE(graph->SendCommand(11281));
        h::ProcessEvents();
        return graph;
    });
    EXPECT_LT(piece, kPieceLimit);
}

}  // namespace

// The viewer's view changes redraw the figure: with boxes on and a class
// column, a segment and two boxes for each of 10^6 points, with a class
// column of 10^6 values.
TEST_F(GraphPiecesTest, PhaseSpaceViewChangesWithBoxesAndClasses)
{
    Store().AddColumn(Noise(1000000, 3), "x", 0);
    Series classes = Noise(1000000, 5);
    for (double& c : classes)
        c = std::floor(c * 7);
    Store().AddColumn(classes, "class", 0);
    Store().SetMarked(1, true);
    main->Sheet()->RefreshGrid();
    ASSERT_TRUE(main->SendCommand(11217));
    h::ProcessEvents();
    Phasenraum* v = Viewer();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(h::ClickControl(*v, Phasenraum::kBox));
    ASSERT_TRUE(h::PickListItem(*v, Phasenraum::kClassList, 1));
    ASSERT_TRUE(h::WaitFor([&] { return platform::PictureDrawn(*v->DrawingWindow()); }, 600000));
    struct Change {
        const char* name;
        int control;
    };
    for (const Change c : {Change{"lag +", Phasenraum::kLagUp}, Change{"3-D", Phasenraum::kThreeD},
                           Change{"swap top and bottom", Phasenraum::kSwapTopBottom}, Change{"lag -", Phasenraum::kLagDown},
                           Change{"mutual-information lag", Phasenraum::kMutual}}) {
        const double piece = LongestPiece((std::string("Phase space view change, ") + c.name).c_str(), [&] {
            EXPECT_TRUE(h::ClickControl(*v, c.control));
            return v->DrawingWindow();
        });
        EXPECT_LT(piece, kPieceLimit) << c.name;
        // Boxes in their class colours were drawn.
        EXPECT_NE(v->DrawingWindow()->Settings().classCount, 0) << c.name;
        EXPECT_EQ(v->DrawingWindow()->Settings().box, 1) << c.name;
    }
}
