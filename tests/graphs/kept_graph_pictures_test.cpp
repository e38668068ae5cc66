// The time-series graph and the phase-space figure keep their pictures and
// draw them in slices: what they show equals, pixel for pixel, their Paint
// drawn at once into a plain window of the same size, for the drawings
// that take long (many series with wide pens, mark circles on the line,
// lines and boxes of the phase space).

#include "graph_fixture.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "graphs/PRaumWindow.h"
#include "platform/kept_picture.h"
#include "platform/window_grab.h"

namespace {

// Draws another window's Paint at once, as every paint did before pictures
// were kept.
class PaintedAtOnce : public platform::Window {
public:
    explicit PaintedAtOnce(platform::Window& source) : platform::Window(nullptr), source_(source) {}
    void Paint(platform::DC& dc, bool erase, const platform::Rect& rect) override { source_.Paint(dc, erase, rect); }

private:
    platform::Window& source_;
};

// The window's grab, in opaque colour (a top-level window's grab has no
// alpha channel, a child's has).
QImage Grab(platform::Window& w, const std::string& name)
{
    const std::string path = "/tmp/zelvox_graph_kept_" + std::to_string(getpid()) + "_" + name + ".png";
    EXPECT_TRUE(platform::GrabWindowToPng(w, path));
    const QImage image = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    std::remove(path.c_str());
    return image;
}

// The kept picture, drawn to its end while the queue is served, against
// the same Paint in a plain window with the same size, background and
// scroll bars.
void ExpectSamePicture(platform::Window& kept, bool scrolled, platform::Color background, bool withBackground)
{
    platform::harness::ProcessEvents();
    EXPECT_TRUE(platform::harness::WaitFor([&] { return platform::PictureDrawn(kept); }, 60000));
    PaintedAtOnce once(kept);
    if (scrolled)
        once.SetScroller(20, 20, 100, 100);
    if (withBackground)
        once.SetBkgndColor(background);
    ASSERT_TRUE(once.Create());
    const platform::Rect r = kept.GetWindowRect();
    once.MoveWindow(0, 0, r.Width(), r.Height());
    once.ShowWindow(platform::SW_SHOW);
    const QImage a = Grab(kept, "kept"), b = Grab(once, "once");
    ASSERT_FALSE(b.isNull());
    EXPECT_TRUE(a == b) << "the kept picture differs from the paint drawn at once";
}

Series Noise(std::size_t n, std::uint32_t seed)
{
    Series x(n);
    for (double& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<double>(seed >> 8) / 16777216.0;
    }
    return x;
}

Series Joined(int series, std::size_t n)
{
    Series all;
    for (int k = 0; k < series; ++k) {
        if (k > 0)
            all.push_back(kSeriesSeparator);
        const Series s = Noise(n - static_cast<std::size_t>(k) * 7, 11 + static_cast<std::uint32_t>(k));
        all.insert(all.end(), s.begin(), s.end());
    }
    return all;
}

}  // namespace

TEST_F(GraphTest, SeriesWithWidePensAndCirclesShowWhatOnePaintDraws)
{
    // Twenty series take every pen; the mark circles sit on a line drawn
    // segment by segment.
    workspace->ShowSeries(Joined(20, 3000), 0, 0);
    Grafik& graph = *workspace->timeSeriesGraph;
    workspace->seriesFrame->MoveWindow(0, 0, 700, 500);
    {
        SCOPED_TRACE("twenty series");
        ExpectSamePicture(graph, true, {}, false);
    }
    workspace->ShowSeries(Joined(2, 4000), 0, 0);
    gGraphMarks = Noise(4000, 5);
    graph.MutableSettings().markChosen = 1;
    graph.Invalidate();
    {
        SCOPED_TRACE("mark circles");
        ExpectSamePicture(graph, true, {}, false);
    }
}

TEST_F(GraphTest, PhaseSpaceLinesAndBoxesShowWhatOnePaintDraws)
{
    owner->MoveWindow(0, 0, 600, 600);
    owner->ShowWindow(platform::SW_SHOW);
    auto* window = new PRaumWindow(owner.get());
    ASSERT_TRUE(window->Create());
    window->MoveWindow(0, 0, 556, 558);
    gPhaseSeries = Noise(60000, 3);
    PhaseViewSettings s;
    s.rotateAroundCenter = 1;
    s.line = 1;
    s.spacing = 1;
    s.lag = 1;
    for (const int threeD : {0, 1})
        for (const int box : {0, 1}) {
            SCOPED_TRACE(std::to_string(threeD) + " " + std::to_string(box));
            s.threeD = threeD;
            s.box = box;
            s.greyscale = threeD;
            s.boxSize = 4;
            window->ApplySettings(s);
            ExpectSamePicture(*window, false, platform::Color{255, 255, 255}, true);
        }
    gPhaseSeries.clear();
}
