// The graph windows at the largest inputs their commands take: showing 200
// marked columns of 100,000 values as one time series, the phase-space
// viewer's first paint of two marked columns of 10^6 values, and the view
// options' OK with a mark variable on the time series of 200 columns of
// 100,000 values (a circle on each of 2 x 10^7 values). Every piece of CPU
// time between two services of the event queue, the paints among them,
// stays under half a second. A drawing that takes long offers Stop, which
// ends it at once and keeps what it drew.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Phasenraum.h"
#include "app/TKq7Window.h"
#include "graphs/Grafik.h"
#include "graphs/PRaumWindow.h"
#include "graphs/drawing_progress.h"
#include "numeric/TFort.h"
#include "numeric/TDataVerwaltenNew.h"
#include "platform/kept_picture.h"
#include "platform/messages.h"
#include "platform/test_harness.h"
#include "platform/window_grab.h"
#include "sheet/TPlanEdit.h"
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
        lastTotal = watch.Total();
        return watch.LargestPiece();
    }
    double lastTotal = 0;  // the CPU time of the last LongestPiece, at the quiet pace
    Grafik* TimeSeriesGraph() { return main->Workspace().timeSeriesGraph; }
    // Show Time Series of 200 marked columns of 10^5 values, drawn whole.
    Grafik* ShownTwoHundredColumns()
    {
        PutMarked(200, 100000);
        EXPECT_TRUE(main->SendCommand(11166));
        h::ProcessEvents(50);
        Grafik* graph = TimeSeriesGraph();
        if (graph)
            h::WindowPixel(*graph, platform::Point{10, 10});
        return graph;
    }
    // View Options, the first column as the mark variable, OK.
    static void ChooseAMarkVariable(Grafik& graph)
    {
        h::DialogScript answer([](platform::Dialog& d) {
            EXPECT_TRUE(h::PickListItem(d, 50177, 1));
            EXPECT_TRUE(h::ClickControl(d, platform::IDOK));
        });
        EXPECT_TRUE(graph.SendCommand(11281));
    }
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
    Grafik* graph = ShownTwoHundredColumns();
    ASSERT_NE(graph, nullptr);
    const double piece = LongestPiece("View Options OK, 200 x 10^5 with marks", [&] {
        ChooseAMarkVariable(*graph);
        h::ProcessEvents();
        return graph;
    });
    EXPECT_LT(piece, kPieceLimit);
    // Segments and circles drawn over later by the same pen are left out,
    // and circles written from their kind drawn once: a few seconds, where
    // every segment and circle drawn took about 110.
    EXPECT_LT(lastTotal, 15.0);
}

// The graph window as it shows now, and how many of its pixels inside the
// plot are drawn (neither white nor the window's grey).
QImage Shown(platform::Window& w)
{
    const std::string path = "/tmp/zelvox_graph_pieces_" + std::to_string(getpid()) + ".png";
    EXPECT_TRUE(platform::GrabWindowToPng(w, path));
    const QImage image = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    std::remove(path.c_str());
    return image;
}

long DrawnPixels(const QImage& image)
{
    long drawn = 0;
    for (int y = image.height() / 10; y < image.height() * 8 / 10; ++y)
        for (int x = image.width() / 10; x < image.width() * 9 / 10; ++x) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) < 150 || qGreen(c) < 150 || qBlue(c) < 150)
                ++drawn;
        }
    return drawn;
}

// View Options OK with a mark variable, 200 x 10^5 values: the drawing
// offers Stop once it has taken about a second of CPU time. Space on Stop
// ends it within the piece limit; the graph keeps what was drawn, no
// drawing starts by itself, and neither Space nor a letter typed after it
// reaches the sheet. A later paint draws again and offers Stop again;
// closing the progress window ends that drawing too.
TEST_F(GraphPiecesTest, ViewOptionsOkWithAMarkVariableOffersStopThatKeepsWhatIsDrawn)
{
    Grafik* graph = ShownTwoHundredColumns();
    ASSERT_NE(graph, nullptr);
    const std::string title = frame->GetWindowText();
    const int modified = Store().Modified();
    const std::string editor = main->Sheet()->Editor().GetText();
    const double firstCell = Store().GetValue(1, 1);

    apptest::PumpCpuWatch watch;
    watch.Start();
    ChooseAMarkVariable(*graph);
    const double offeredWithin = DrawingProgress::kShownAfterCpuSeconds + kPieceLimit;
    TFort* progress = nullptr;
    h::WaitFor(
        [&] {
            progress = graph->Progress().Dialog();
            return (progress && h::IsActive(*progress)) || platform::PictureDrawn(*graph) ||
                   watch.Since(0) > 4 * offeredWithin;
        },
        600000);
    const double offeredAfter = watch.Since(0);
    std::printf("[ measured ] Stop offered after %.3f s CPU\n", offeredAfter);
    ASSERT_NE(progress, nullptr) << "no Stop offered; " << offeredAfter << " s CPU drawing";
    ASSERT_TRUE(h::IsActive(*progress));
    EXPECT_LT(offeredAfter, offeredWithin);
    EXPECT_EQ(progress->Message(), "Drawing the graph...");
    EXPECT_FALSE(platform::PictureDrawn(*graph)) << "the drawing is over: Stop came too late to test";
    // Stop once the series are being drawn, so that there is something to keep.
    ASSERT_TRUE(h::WaitFor([&] { return graph->Progress().Dialog() && progress->Position() >= 2; }, 600000))
        << "the drawing ended without moving its bar";
    ASSERT_TRUE(h::IsActive(*progress));

    const double mark = watch.Mark();
    h::QueueTypedKey(platform::VK_SPACE);
    h::QueueTypedKey('A');
    EXPECT_TRUE(h::WaitFor([&] { return platform::PictureDrawn(*graph) && !graph->Progress().Dialog(); }, 60000));
    const double toTheEnd = watch.Since(mark);
    h::ProcessEvents(600);
    watch.Stop();
    std::printf("[ measured ] Stop to the end %.3f s CPU, longest piece %.3f s\n", toTheEnd, watch.LargestPiece());
    EXPECT_LT(toTheEnd, kPieceLimit);
    EXPECT_LT(watch.LargestPiece(), kPieceLimit);

    // What was drawn stays shown, and no drawing starts by itself.
    EXPECT_TRUE(platform::PictureDrawn(*graph)) << "a drawing started anew, as a key meant for Stop would start it";
    const QImage kept = Shown(*graph);
    h::ProcessEvents(200);
    EXPECT_TRUE(platform::PictureDrawn(*graph));
    EXPECT_GT(DrawnPixels(kept), 10000) << "the stopped drawing left nothing";
    EXPECT_TRUE(kept == Shown(*graph));
    // Nothing reached the sheet.
    EXPECT_EQ(main->Sheet()->Editor().GetText(), editor);
    EXPECT_EQ(Store().Modified(), modified);
    EXPECT_EQ(Store().GetValue(1, 1), firstCell);
    EXPECT_EQ(frame->GetWindowText(), title);

    // A later paint draws again (as a resize does), and offers Stop again.
    graph->Invalidate();
    ASSERT_TRUE(h::WaitFor([&] { return graph->Progress().Dialog() != nullptr; }, 600000));
    EXPECT_FALSE(platform::PictureDrawn(*graph));
    h::CloseWindow(*graph->Progress().Dialog());
    EXPECT_TRUE(h::WaitFor([&] { return platform::PictureDrawn(*graph) && !graph->Progress().Dialog(); }, 60000));
    h::ProcessEvents(200);
    EXPECT_TRUE(platform::PictureDrawn(*graph));

    // Closing the graph while it draws takes its progress window with it.
    graph->Invalidate();
    ASSERT_TRUE(h::WaitFor([&] { return graph->Progress().Dialog() != nullptr; }, 600000));
    const TFort* shown = graph->Progress().Dialog();
    auto isOpen = [&] {
        const std::vector<platform::Window*> open = h::OpenWindows();
        return std::find(open.begin(), open.end(), shown) != open.end();
    };
    EXPECT_TRUE(isOpen());
    ASSERT_NE(main->Workspace().seriesFrame, nullptr);
    h::CloseWindow(*main->Workspace().seriesFrame);
    EXPECT_TRUE(h::WaitFor([&] { return main->Workspace().timeSeriesGraph == nullptr; }, 60000));
    h::ProcessEvents(200);
    EXPECT_FALSE(isOpen());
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
