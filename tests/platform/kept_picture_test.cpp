// A window that keeps its picture: drawn in slices with the event queue
// served between them, it shows pixel for pixel what the same drawing
// shows painted at once; it is drawn anew only after an invalidation or a
// change of size, and a grab shows it whole. Its drawing is told as it goes
// and can be ended where it is, keeping what was drawn.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "draw_scene.h"
#include "platform/kept_picture.h"
#include "platform/test_harness.h"
#include "platform/window.h"
#include "platform/window_grab.h"

namespace {

using namespace platform;

// The drawing scene, then many wide lines crossing each other and one-pixel
// lines and boxes over them: more than one slice of drawing, with
// primitives that cover one another in their order.
class BusyPicture : public Window {
public:
    explicit BusyPicture(bool keep, Color background) : Window(nullptr)
    {
        SetBkgndColor(background);
        if (keep)
            KeepPicture(*this);
    }
    void Paint(DC& dc, bool, const Rect&) override
    {
        ++paints;
        drawtest::DrawScene(dc);
        for (int i = 0; i < lines; ++i) {
            dc.SelectPen(Pen{PenStyle::Solid, 2 + i % 5, Color(static_cast<std::uint8_t>(i * 37), 90, 40)});
            dc.MoveTo(5 + i % 300, 5 + (i * 7) % 230);
            dc.LineTo(315 - (i * 13) % 300, 235 - (i * 3) % 230);
            dc.SelectPen(Pen{});
            dc.Rectangle(i % 310, (i * 11) % 230, i % 310 + 6, (i * 11) % 230 + 6);
            dc.Ellipse((i * 5) % 300, (i * 17) % 220, (i * 5) % 300 + 9, (i * 17) % 220 + 7);
        }
    }
    int paints = 0;
    int lines = 20000;
};

// Ellipses of many sizes, pens and brushes, at many places, some partly
// outside the window, drawn over each other.
class Ellipses : public Window {
public:
    explicit Ellipses(bool keep) : Window(nullptr)
    {
        SetBkgndColor(Color(255, 255, 255));
        if (keep)
            KeepPicture(*this);
    }
    void Paint(DC& dc, bool, const Rect&) override
    {
        std::uint32_t seed = 5;
        auto next = [&](int n) {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
        };
        for (int i = 0; i < 6000; ++i) {
            const int width = next(9);  // 0 and 1: one pixel
            dc.SelectPen(Pen{i % 11 == 0 ? PenStyle::Null : i % 13 == 0 ? PenStyle::Dash : PenStyle::Solid, width,
                             Color(static_cast<std::uint8_t>(next(256)), 40, static_cast<std::uint8_t>(next(256)))});
            dc.SelectBrush(i % 3 == 0 ? Brush::Hollow() : Brush::SolidColor(Color(200, static_cast<std::uint8_t>(next(256)), 90)));
            const int x = next(340) - 10, y = next(260) - 10, w = 2 + next(i % 50 == 0 ? 90 : 14), h = 2 + next(14);
            dc.Ellipse(x, y, x + w, y + (i % 2 ? w : h));
        }
    }
};

std::string Grab(Window& w, const std::string& name)
{
    const std::string path = "/tmp/zelvox_kept_" + std::to_string(getpid()) + "_" + name + ".png";
    EXPECT_TRUE(GrabWindowToPng(w, path));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

TEST(KeptPicture, DrawnInSlicesItShowsWhatOnePaintShows)
{
    for (const Color background : {Color(255, 255, 255), Color(212, 208, 200)}) {
        BusyPicture kept(true, background), once(false, background);
        for (Window* w : {static_cast<Window*>(&kept), static_cast<Window*>(&once)}) {
            ASSERT_TRUE(w->Create());
            w->MoveWindow(0, 0, drawtest::kSceneWidth, drawtest::kSceneHeight);
            w->ShowWindow(SW_SHOW);
        }
        // The first paint records the drawing and draws a slice of it; the
        // rest comes while the queue is served.
        kept.UpdateWindow();
        EXPECT_FALSE(PictureDrawn(kept));
        int turns = 0;
        while (!PictureDrawn(kept) && turns < 100000) {
            harness::ProcessEvents();
            ++turns;
        }
        EXPECT_GT(turns, 1);
        EXPECT_TRUE(PictureDrawn(kept));
        EXPECT_EQ(kept.paints, 1);
        const std::string keptPng = Grab(kept, "kept"), oncePng = Grab(once, "once");
        ASSERT_FALSE(oncePng.empty());
        EXPECT_TRUE(keptPng == oncePng) << "the picture drawn in slices differs from the one painted at once";
    }
}

TEST(KeptPicture, DrawnAnewAfterInvalidationOrResizeOnly)
{
    BusyPicture w(true, Color(255, 255, 255));
    w.lines = 10;
    ASSERT_TRUE(w.Create());
    w.MoveWindow(0, 0, 200, 150);
    w.ShowWindow(SW_SHOW);
    // A grab shows the picture whole, drawn now if it was not yet.
    EXPECT_EQ(harness::WindowPixel(w, Point{30, 10}), Color(0, 0, 0));
    EXPECT_TRUE(PictureDrawn(w));
    const int drawn = w.paints;
    EXPECT_EQ(drawn, 1);
    w.UpdateWindow();
    harness::WindowPixel(w, Point{0, 0});
    EXPECT_EQ(w.paints, drawn) << "a repaint without a change shows the kept picture";
    w.Invalidate();
    EXPECT_FALSE(PictureDrawn(w));
    harness::WindowPixel(w, Point{0, 0});
    EXPECT_EQ(w.paints, drawn + 1);
    w.MoveWindow(0, 0, 220, 150);
    harness::WindowPixel(w, Point{0, 0});
    EXPECT_EQ(w.paints, drawn + 2);
}

TEST(KeptPicture, EllipsesShowWhatOnePaintShows)
{
    Ellipses kept(true), once(false);
    for (Window* w : {static_cast<Window*>(&kept), static_cast<Window*>(&once)}) {
        ASSERT_TRUE(w->Create());
        w->MoveWindow(0, 0, 320, 240);
        w->ShowWindow(SW_SHOW);
    }
    EXPECT_TRUE(Grab(kept, "kept") == Grab(once, "once")) << "ellipses drawn into the kept picture differ";
}

// The watch hears of the drawing after its slices, with growing CPU time
// and part drawn; stopped, the window shows what was drawn (more than the
// background, less than the whole picture) and keeps it over repaints; an
// invalidation draws it whole again.
TEST(KeptPicture, StoppedItKeepsWhatWasDrawnUntilDrawnAnew)
{
    BusyPicture w(true, Color(255, 255, 255)), once(false, Color(255, 255, 255));
    w.lines = 200000;
    for (BusyPicture* b : {&w, &once}) {
        ASSERT_TRUE(b->Create());
        b->MoveWindow(0, 0, drawtest::kSceneWidth, drawtest::kSceneHeight);
        b->ShowWindow(SW_SHOW);
    }
    once.lines = 0;  // the background and the scene alone
    std::vector<PictureDrawing> told;
    WatchPictureDrawing(w, [&](const PictureDrawing& d) { told.push_back(d); });
    w.UpdateWindow();
    ASSERT_TRUE(harness::WaitFor([&] { return told.size() >= 3; }, 60000));
    ASSERT_FALSE(PictureDrawn(w)) << "drawn before it could be stopped";
    for (std::size_t i = 0; i < told.size(); ++i) {
        EXPECT_TRUE(told[i].drawing);
        EXPECT_LT(told[i].drawn, 1.0);
        if (i > 0) {
            EXPECT_GE(told[i].cpuSeconds, told[i - 1].cpuSeconds);
            EXPECT_GE(told[i].drawn, told[i - 1].drawn);
        }
    }
    StopPictureDrawing(w);
    EXPECT_TRUE(PictureDrawn(w));
    harness::ProcessEvents(50);
    ASSERT_FALSE(told.back().drawing) << "the end of the drawing was not told";
    const std::size_t toldAtStop = told.size();
    const std::string stopped = Grab(w, "stopped");
    harness::ProcessEvents(50);
    w.UpdateWindow();
    EXPECT_EQ(Grab(w, "again"), stopped) << "the stopped picture changed";
    EXPECT_EQ(told.size(), toldAtStop);
    EXPECT_EQ(w.paints, 1);
    EXPECT_NE(stopped, Grab(once, "scene")) << "what was drawn before the Stop is gone";

    w.Invalidate();
    EXPECT_FALSE(PictureDrawn(w));
    const std::string whole = Grab(w, "whole");
    EXPECT_EQ(w.paints, 2);
    EXPECT_NE(whole, stopped) << "the drawing after the Stop ended where the stopped one did";
    WatchPictureDrawing(w, nullptr);
}

}  // namespace
