// The phase-space viewer opened through command 11217: how marked columns
// become its series, and what each control does to the settings the
// drawing window receives.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Phasenraum.h"
#include "app/graph_commands.h"
#include "graphs/PRaumWindow.h"
#include "numeric/missing_value.h"
#include "platform/draw/recording_dc.h"
#include "platform/messages.h"
#include "platform/window_grab.h"
#include "support/test_support.h"
#include "shell_fixture.h"

namespace shelltest {

namespace {

class PhaseViewerTest : public ShellTest {
protected:
    // Marks the columns (0-based) and runs 11217; the viewer that opened, or null.
    Phasenraum* Open(std::initializer_list<long> columns)
    {
        ColumnStore& store = main->Sheet()->Store();
        store.ClearColumnMarks();
        for (long c : columns)
            store.SetMarked(c + 1, true);
        const std::size_t before = main->Children().size();
        EXPECT_TRUE(frame->ChooseMenuItem(kCmPhaseSpaceEmbedding));
        platform::harness::ProcessEvents();
        // The new viewer is the main window's newest child.
        Phasenraum* opened = nullptr;
        if (main->Children().size() > before)
            opened = dynamic_cast<Phasenraum*>(main->Children().back());
        return opened;
    }
    void Fill(long column, int rows, double (*f)(int))
    {
        for (int r = 0; r < rows; ++r)
            main->Sheet()->Store().SetCell(r, column, f(r));
    }
    const PhaseViewSettings& Drawn(Phasenraum* v) { return v->DrawingWindow()->Settings(); }
    bool Click(Phasenraum* v, int id) { return platform::harness::ClickControl(*v, id); }
    std::string Text(Phasenraum* v, int id) { return platform::harness::ControlText(*v, id); }
    bool Enabled(Phasenraum* v, int id) { return platform::harness::IsControlEnabled(*v, id); }
};

double Ramp(int r) { return r; }
double Wave(int r) { return std::sin(0.3 * r) + 0.01 * r; }
double Tenth(int r) { return 0.2 + 0.7 * (r % 2); }

}  // namespace

TEST_F(PhaseViewerTest, MarkedColumnsBecomeTheSeries)
{
    Start("-");
    Fill(0, 100, Ramp);
    Fill(1, 80, Wave);
    Fill(2, 2, Ramp);
    Fill(3, 100, Wave);
    // One column: the column itself, spacing 1, the initial view settings.
    Phasenraum* v = Open({0});
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(gPhaseSeries.size(), 100u);
    EXPECT_EQ(Text(v, Phasenraum::kSpacingLabel), "1");
    const PhaseViewSettings& s = Drawn(v);
    EXPECT_EQ(s.threeD, 1);
    EXPECT_EQ(s.line, 1);
    EXPECT_EQ(s.noFrontLine + s.dottedBackLine + s.boldAxes + s.boldFrame + s.noAxisCross, 5);
    EXPECT_EQ(s.box + s.pixel + s.greyscale + s.noFrame + s.axisCrossBW + s.potential, 0);
    EXPECT_EQ(s.rotateAroundCenter, 1);
    EXPECT_EQ(s.lag, 1u);
    EXPECT_EQ(s.grid, 4u);
    EXPECT_EQ(s.boxSize, 5u);
    EXPECT_EQ(Text(v, Phasenraum::kAngleEdits[0]), "0.0");
    // The drawing window fills frame 50069 from (5, 4), so the lag and spacing
    // controls below the frame stay in sight; about the 556 pixels the 3-D
    // layout is made for.
    const platform::Rect frameRect = platform::harness::ControlRect(*v, Phasenraum::kDrawingFrame);
    EXPECT_EQ(v->DrawingWindow()->GetWindowRect(), (platform::Rect{5, 4, frameRect.Width(), frameRect.Height()}));
    EXPECT_NEAR(v->DrawingWindow()->DrawingWidth(), 556, 40);
    const std::string folder = testsupport::MakeTempFolder("phase_viewer");
    ASSERT_TRUE(platform::GrabWindowToPng(*v, folder + "/viewer.png"));
    std::printf("phase-space viewer in %s\n", folder.c_str());
    // Two columns of 100 and 80 values: 80 pairs.
    v = Open({0, 1});
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(gPhaseSeries.size(), 160u);
    EXPECT_EQ(gPhaseSeries[2 * 79], 79.0);
    EXPECT_EQ(gPhaseSeries[2 * 79 + 1], Wave(79));
    EXPECT_EQ(Drawn(v).spacing, 2u);
    // Three columns of which the third holds 2 values: pairs of the first two.
    v = Open({0, 3, 2});
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(gPhaseSeries.size(), 200u);
    EXPECT_EQ(Drawn(v).spacing, 2u);
    // Three counting columns: triples.
    v = Open({0, 1, 3});
    EXPECT_EQ(gPhaseSeries.size(), 240u);
    EXPECT_EQ(Drawn(v).spacing, 3u);
    // Four marked columns: the warning and no viewer.
    platform::harness::ScriptedAsker asker;
    asker.AnswerButton(platform::IDOK);
    EXPECT_EQ(Open({0, 1, 2, 3}), nullptr);
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Please select three variables only!");
    EXPECT_EQ(asker.Asked()[0].caption, "Warning");
    // A second viewer replaces the series every viewer draws.
    Phasenraum* first = Open({0});
    Open({3});
    EXPECT_EQ(gPhaseSeries[1], Wave(1));
    EXPECT_EQ(first->DrawingWindow()->Settings().spacing, 1u);
}

TEST(PhaseColumns, InterleavingCountsColumnsOfThreeValues)
{
    const double S = kSeriesSeparator;
    struct Case {
        Series joined;
        bool shown;
        int dim;
        Series want;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, S, 5, 6, 7}, true, 2, {1, 5, 2, 6, 3, 7}},
        {{1, 2, S, 5, 6, 7, S, 8, 9, 10, 11}, true, 2, {5, 8, 6, 9, 7, 10}},  // second and third count
        {{1, 2, 3, S, 4, 5, 6, S, 7, 8, 9}, true, 3, {1, 4, 7, 2, 5, 8, 3, 6, 9}},
        {{1, 2, 3, S, 4}, true, 2, {1, 0, 2, 0, 3, 0}},                     // one of two counts
        {{1, 2, S, 4, S, 5, 6}, false, 0, {}},                               // none counts: nothing shown
        {{1, kMissingValue, 3, S, 4, 5, 6}, true, 2, {1, 4, kMissingValue, 5, 3, 6}},
    };
    for (const Case& c : cases) {
        Series out{99};
        int dim = 0;
        EXPECT_EQ(InterleaveMarkedColumns(c.joined, out, dim), c.shown);
        EXPECT_EQ(out, c.want);
        if (c.shown)
            EXPECT_EQ(dim, c.dim);
    }
    // 600,000 rows each: 500,000 points.
    Series big(600000, 1.0);
    big.push_back(S);
    big.insert(big.end(), 600000, 2.0);
    Series out;
    int dim = 0;
    ASSERT_TRUE(InterleaveMarkedColumns(big, out, dim));
    EXPECT_EQ(out.size(), 1000000u);
    EXPECT_EQ(out.back(), 2.0);
}

TEST_F(PhaseViewerTest, CountersAndMarkFollowTheirBounds)
{
    Start("-");
    Fill(0, 30, Ramp);
    Fill(1, 30, Wave);
    Fill(2, 30, Wave);
    Phasenraum* v = Open({0, 1, 2});  // spacing 3
    ASSERT_NE(v, nullptr);
    struct Press {
        int button;
        std::uint32_t PhaseViewSettings::*field;
        int label;
        std::uint32_t want;
    };
    const Press presses[] = {
        {Phasenraum::kLagUp, &PhaseViewSettings::lag, Phasenraum::kLagLabel, 2},
        {Phasenraum::kLagUp, &PhaseViewSettings::lag, Phasenraum::kLagLabel, 3},
        {Phasenraum::kLagOne, &PhaseViewSettings::lag, Phasenraum::kLagLabel, 1},
        {Phasenraum::kLagDown, &PhaseViewSettings::lag, Phasenraum::kLagLabel, 1},
        {Phasenraum::kSpacingDown, &PhaseViewSettings::spacing, Phasenraum::kSpacingLabel, 2},
        {Phasenraum::kSpacingUp, &PhaseViewSettings::spacing, Phasenraum::kSpacingLabel, 3},
        {Phasenraum::kGridDown, &PhaseViewSettings::grid, Phasenraum::kGridLabel, 3},
        {Phasenraum::kGridDown, &PhaseViewSettings::grid, Phasenraum::kGridLabel, 3},
        {Phasenraum::kGridUp, &PhaseViewSettings::grid, Phasenraum::kGridLabel, 4},
        {Phasenraum::kBoxDown, &PhaseViewSettings::boxSize, Phasenraum::kBoxLabel, 4},
        {Phasenraum::kBoxDown, &PhaseViewSettings::boxSize, Phasenraum::kBoxLabel, 3},
        {Phasenraum::kBoxDown, &PhaseViewSettings::boxSize, Phasenraum::kBoxLabel, 2},
        {Phasenraum::kBoxDown, &PhaseViewSettings::boxSize, Phasenraum::kBoxLabel, 2},
    };
    // Grid and box buttons wait for their modes.
    EXPECT_FALSE(Enabled(v, Phasenraum::kGridUp));
    EXPECT_FALSE(Enabled(v, Phasenraum::kBoxUp));
    ASSERT_TRUE(Click(v, Phasenraum::kThreeD));      // off
    ASSERT_TRUE(Click(v, Phasenraum::kPotential));   // on
    ASSERT_TRUE(Click(v, Phasenraum::kBox));         // on
    for (const Press& p : presses) {
        ASSERT_TRUE(Click(v, p.button)) << p.button;
        EXPECT_EQ(Drawn(v).*p.field, p.want) << p.button;
        EXPECT_EQ(Text(v, p.label), std::to_string(p.want));
    }
    // Mark with spacing 3: 0 -> 1 -> 4 -> 7 (point 3) -> 4; "-" at 0 stays 0.
    const std::pair<int, std::int32_t> marks[] = {{Phasenraum::kMarkDown, 0}, {Phasenraum::kMarkUp, 1},
                                                  {Phasenraum::kMarkUp, 4},   {Phasenraum::kMarkUp, 7},
                                                  {Phasenraum::kMarkDown, 4}, {Phasenraum::kMarkUp, 7}};
    for (auto [button, want] : marks) {
        ASSERT_TRUE(Click(v, button));
        EXPECT_EQ(Drawn(v).markIndex, want);
    }
    EXPECT_EQ(Text(v, Phasenraum::kMarkLabel), "3");
    // The mark slider runs 0 .. N - spacing + 1 with N = 90 valid values.
    ASSERT_TRUE(platform::harness::ScrollControl(*v, Phasenraum::kMarkSlider, platform::SB_THUMBTRACK, 1000));
    EXPECT_EQ(Drawn(v).markIndex, 88);
    EXPECT_EQ(Text(v, Phasenraum::kMarkLabel), "30");
    // "Mutual" on fewer than 20 values... here 90: a lag of at least 1.
    ASSERT_TRUE(Click(v, Phasenraum::kMutual));
    EXPECT_GE(Drawn(v).lag, 1u);
    EXPECT_EQ(Text(v, Phasenraum::kLagLabel), std::to_string(Drawn(v).lag));
}

TEST_F(PhaseViewerTest, ModeBoxesExcludeAndEnableEachOther)
{
    Start("-");
    Fill(0, 40, Wave);
    Phasenraum* v = Open({0});
    ASSERT_NE(v, nullptr);
    const int twoDOnly[] = {Phasenraum::kSwapXY, Phasenraum::kSwapTopBottom, Phasenraum::kSwapLeftRight,
                            Phasenraum::kPotential};
    const int threeDOnly[] = {Phasenraum::kAxisCrossBW, Phasenraum::kNoAxisCross, Phasenraum::kNoFrame,
                              Phasenraum::kGreyscale,   Phasenraum::kNoFrontLine, Phasenraum::kDottedBackLine,
                              Phasenraum::kBoldAxes,    Phasenraum::kBoldFrame};
    for (bool threeD : {true, false}) {
        for (int id : twoDOnly)
            EXPECT_EQ(Enabled(v, id), !threeD) << id;
        for (int id : threeDOnly)
            EXPECT_EQ(Enabled(v, id), threeD) << id;
        EXPECT_EQ(Drawn(v).threeD, threeD ? 1 : 0);
        if (threeD)
            ASSERT_TRUE(Click(v, Phasenraum::kThreeD));
    }
    // "No Frame" set in 3-D still reaches the 2-D view.
    ASSERT_TRUE(Click(v, Phasenraum::kThreeD));
    ASSERT_TRUE(Click(v, Phasenraum::kNoFrame));
    ASSERT_TRUE(Click(v, Phasenraum::kThreeD));
    EXPECT_EQ(Drawn(v).noFrame, 1);
    // Pixel turns Line and Box off; Line or Box turn Pixel off; Line and Box go together.
    ASSERT_TRUE(Click(v, Phasenraum::kBox));
    EXPECT_TRUE(Enabled(v, Phasenraum::kMarkSlider));
    ASSERT_TRUE(Click(v, Phasenraum::kPixel));
    EXPECT_EQ(Drawn(v).pixel, 1);
    EXPECT_EQ(Drawn(v).line + Drawn(v).box, 0);
    ASSERT_TRUE(Click(v, Phasenraum::kBox));
    EXPECT_EQ(Drawn(v).pixel, 0);
    ASSERT_TRUE(Click(v, Phasenraum::kLine));
    EXPECT_EQ(Drawn(v).line + Drawn(v).box, 2);
    ASSERT_TRUE(Click(v, Phasenraum::kBox));  // off
    EXPECT_FALSE(Enabled(v, Phasenraum::kMarkSlider));
    EXPECT_FALSE(Enabled(v, Phasenraum::kBoxUp));
    // Rotation radio buttons.
    ASSERT_TRUE(Click(v, Phasenraum::kAroundMean));
    EXPECT_EQ(Drawn(v).rotateAroundMean, 1);
    EXPECT_EQ(Drawn(v).rotateAroundCenter, 0);
}

TEST_F(PhaseViewerTest, AnglesAndAdjustments)
{
    Start("-");
    Fill(0, 40, Tenth);  // 0.2 and 0.9: data range 1
    Phasenraum* v = Open({0});
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->DataRange(), 1.0);
    using platform::harness::ScrollControl;
    ASSERT_TRUE(ScrollControl(*v, Phasenraum::kAngleSliders[1], platform::SB_THUMBTRACK, 157));
    EXPECT_DOUBLE_EQ(Drawn(v).rotation.y, 1.57);
    EXPECT_EQ(Text(v, Phasenraum::kAngleEdits[1]), "1.570");
    ASSERT_TRUE(Click(v, Phasenraum::kAngleZero[1]));
    EXPECT_EQ(Drawn(v).rotation.y, 0);
    EXPECT_EQ(Text(v, Phasenraum::kAngleEdits[1]), "0.000");
    // Typed angles: clamped by the slider to 0 .. 6.28 and cut to hundredths.
    struct Typed {
        const char* text;
        double angle;
        const char* shown;
    };
    for (const Typed t : {Typed{"2.345", 2.34, "2.340"}, Typed{"7.5", 6.28, "6.280"}, Typed{"abc", 0, "0.000"},
                          Typed{"-3", 0, "0.000"}, Typed{"1e300", 6.28, "6.280"}}) {
        v->SetDlgItemText(Phasenraum::kAngleEdits[2], t.text);
        ASSERT_TRUE(Click(v, Phasenraum::kAngleTake[2]));
        EXPECT_DOUBLE_EQ(Drawn(v).rotation.z, t.angle) << t.text;
        EXPECT_EQ(Text(v, Phasenraum::kAngleEdits[2]), t.shown);
    }
    // "Adjust max" at +100 adds the data range; its "0" takes it back.
    ASSERT_TRUE(ScrollControl(*v, Phasenraum::kAdjustMaxSlider, platform::SB_THUMBTRACK, 100));
    EXPECT_DOUBLE_EQ(Drawn(v).adjustMax, 1.0);
    ASSERT_TRUE(ScrollControl(*v, Phasenraum::kAdjustMinSlider, platform::SB_THUMBTRACK, -50));
    EXPECT_DOUBLE_EQ(Drawn(v).adjustMin, -0.5);
    ASSERT_TRUE(Click(v, Phasenraum::kAdjustMaxZero));
    EXPECT_EQ(Drawn(v).adjustMax, 0);
}

TEST_F(PhaseViewerTest, BoxClassesFromTheListedColumns)
{
    Start("-");
    Fill(0, 30, Wave);
    Fill(1, 30, [](int r) { return double(1 + r % 3); });
    Fill(2, 30, [](int r) { return double(r); });
    Fill(3, 30, [](int r) { return 0.5 * r; });
    Phasenraum* v = Open({0});
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(Click(v, Phasenraum::kBox));
    struct Case {
        int item;
        std::int32_t classCount;
        double highest;
    };
    // Three codes; thirty codes become nine classes; non-whole values too.
    for (const Case c : {Case{1, -3, 3}, Case{2, -9, 9}, Case{3, 9, 9}}) {
        ASSERT_TRUE(platform::harness::PickListItem(*v, Phasenraum::kClassList, c.item));
        ASSERT_TRUE(Click(v, Phasenraum::kLagUp));  // the list takes effect with the next control
        EXPECT_EQ(Drawn(v).classCount, c.classCount) << c.item;
        ASSERT_EQ(gPhaseClasses.size(), 30u);
        EXPECT_EQ(*std::max_element(gPhaseClasses.begin(), gPhaseClasses.end()), c.highest);
        EXPECT_EQ(*std::min_element(gPhaseClasses.begin(), gPhaseClasses.end()), 1.0);
        ASSERT_TRUE(platform::harness::PickListItem(*v, Phasenraum::kClassList, c.item));  // picked off again
    }
    // Box off: no classes.
    ASSERT_TRUE(Click(v, Phasenraum::kBox));
    EXPECT_EQ(Drawn(v).classCount, 0);
    EXPECT_TRUE(gPhaseClasses.empty());
}

// Columns too short for a point say so and open no viewer; what an open
// viewer shows stays (no 500,000 zeros either).
TEST_F(PhaseViewerTest, ColumnsWithoutAPointOpenNoViewer)
{
    Start("-");
    Fill(0, 2, Ramp);
    Fill(1, 1, Ramp);
    main->Sheet()->Store().SetColumnName(1, "a");
    main->Sheet()->Store().SetColumnName(2, "b");
    gPhaseSeries = {1, 2, 3};
    platform::harness::ScriptedAsker asker;
    EXPECT_EQ(Open({0, 1}), nullptr);
    ASSERT_EQ(asker.Asked().size(), 1u);
    EXPECT_EQ(asker.Asked()[0].text, "Invalid setting: marked columns a, b (at least 3 values). Sorry.");
    EXPECT_EQ(gPhaseSeries, (Series{1, 2, 3}));
}

namespace {

// The box that a recorded primitive covers; texts measured in their own font.
platform::Rect CoveredBy(const platform::RecordedPrimitive& p)
{
    using Kind = platform::RecordedPrimitive::Kind;
    if (p.kind == Kind::Rectangle || p.kind == Kind::Ellipse || p.kind == Kind::FillRect)
        return p.rect;
    platform::Rect r{p.points[0].x, p.points[0].y, p.points[0].x + 1, p.points[0].y + 1};
    if (p.kind == Kind::Text) {
        platform::RecordingDC measure;
        measure.SelectFont(p.state.font);
        const platform::Size size = measure.GetTextExtent(p.text);
        r.right = r.left + size.cx;
        r.bottom = r.top + size.cy;
        return r;
    }
    for (const platform::Point& q : p.points) {
        r.left = std::min(r.left, q.x);
        r.top = std::min(r.top, q.y);
        r.right = std::max(r.right, q.x + 1);
        r.bottom = std::max(r.bottom, q.y + 1);
    }
    return r;
}

}  // namespace

// The drawing window takes the size of its frame in the dialog, lower than
// the 558 pixels it is first made with: every view keeps its frame and the
// value labels under it inside the window.
TEST_F(PhaseViewerTest, FigureAndItsLabelsFitTheDrawingWindow)
{
    Start("-");
    // Wide labels at both ends: "-1253.0" and "1253.0".
    Fill(0, 400, [](int r) { return 1252.4 * std::sin(0.37 * r); });
    Phasenraum* v = Open({0});
    ASSERT_NE(v, nullptr);
    PRaumWindow* drawing = v->DrawingWindow();
    const platform::Rect client = drawing->GetClientRect();
    ASSERT_LT(client.Height(), 558);
    const std::string folder = testsupport::MakeTempFolder("phase_fit");
    struct View {
        const char* name;
        std::vector<int> clicks;  // from the viewer's first state
        std::size_t labels;
    };
    // Without the line: the three-dimensional projection may carry points
    // of negative data below the frame, as it always did.
    const View views[] = {
        {"space", {Phasenraum::kLine}, 6},
        {"plane", {Phasenraum::kThreeD}, 4},
        {"potential", {Phasenraum::kPotential}, 4},
        {"boxes", {Phasenraum::kBox}, 4},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        for (int id : view.clicks)
            ASSERT_TRUE(Click(v, id));
        platform::RecordingDC dc;
        drawing->Draw(dc, 1, -1);
        std::size_t labels = 0;
        for (const auto& p : dc.Primitives()) {
            if (p.kind == platform::RecordedPrimitive::Kind::MoveTo)
                continue;
            labels += p.kind == platform::RecordedPrimitive::Kind::Text;
            const platform::Rect r = CoveredBy(p);
            EXPECT_GE(r.left, 0) << p.text;
            EXPECT_GE(r.top, 0) << p.text;
            EXPECT_LE(r.right, client.Width()) << p.text;
            EXPECT_LE(r.bottom, client.Height()) << p.text;
        }
        EXPECT_EQ(labels, view.labels);
        ASSERT_TRUE(platform::GrabWindowToPng(*v, folder + "/" + view.name + ".png"));
    }
    std::printf("phase-space views in %s\n", folder.c_str());
}

TEST_F(PhaseViewerTest, ClosingDuringASequenceWaitsForItsEnd)
{
    Start("-");
    Fill(0, 400, Wave);
    Phasenraum* v = Open({0});
    ASSERT_NE(v, nullptr);
    const std::string folder = testsupport::MakeTempFolder("phase_busy");
    platform::harness::ScriptedAsker asker;
    asker.AnswerFile(folder + "/walk.emfs");
    // The user closes the viewer while the sequence pumps messages (a timer
    // of another window fires then); the closing waits until the last
    // picture is written.
    platform::Window closer(nullptr, "Closer");
    int closes = 0;
    closer.Responses().OnTimer([&](unsigned) {
        closer.KillTimer(1);
        ++closes;
        platform::harness::CloseWindow(*v);
    });
    ASSERT_TRUE(closer.Create());
    closer.SetTimer(1, 20);
    ASSERT_TRUE(Click(v, Phasenraum::kSave));
    ASSERT_EQ(closes, 1);
    EXPECT_EQ(main->Children().back(), v);
    for (int i : {0, 199, 399})
        EXPECT_FALSE(testsupport::ReadFileText(folder + "/" + std::to_string(i) + ".emf").empty()) << i;
    EXPECT_TRUE(testsupport::ReadFileText(folder + "/400.emf").empty());
    EXPECT_TRUE(platform::harness::WaitFor([&] {
        const auto& c = main->Children();
        return std::find(c.begin(), c.end(), v) == c.end();
    }));
}

}  // namespace shelltest
