// The phase-space drawing window: geometry against the reference fixture,
// what Draw puts on a recording context at scale 1 and 10, the pictures
// rendered to PNG, and the three kinds of export file.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>

#include "graphs/PRaumWindow.h"
#include "graphs/phase_space_geometry.h"
#include "numeric/missing_value.h"
#include "numeric/palettes.h"
#include "numeric/projection3d.h"
#include "platform/draw/bitmap_dc.h"
#include "platform/draw/picture_list.h"
#include "platform/draw/recording_dc.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "platform/test_harness.h"
#include "resources/register_all.h"
#include "support/test_support.h"
#include "kept_picture_dcs.h"

using platform::RecordedPrimitive;
using Kind = platform::RecordedPrimitive::Kind;

namespace {

// One "point" line of the fixture: what projecting index i must give. x and y are in drawing
// units, twice the screen pixels sx and sy. shade and nearFlag are compared for 3-D cases alone,
// and nothing beyond the missing flag is compared for a missing point.
struct FixturePoint {
    long i;
    int missing;
    double x, y;
    int sx, sy, shade, nearFlag;
};

struct FixtureCell {
    int cx, cy;
    long count;
    int grey;
};

// A "case" line opens one of these and the tagged lines after it fill in the rest. A grid of 0,
// the default, means that the case carries no potential grid, and the test skips that part.
struct FixtureCase {
    std::string name;
    int threeD = 0, width = 556, height = 558, lag = 1;
    Point3D angles;
    std::string pivot;
    int swapTB = 0, swapLR = 0, swapXY = 0;
    Series series;
    double lo = 0, hi = 0, scaleF = 0;
    int A = 0, B = 0, C = 0, d = 0;
    std::vector<FixturePoint> points;
    int grid = 0;
    long max = 0;
    std::vector<FixtureCell> cells;
};

// Reads the fixture line by line, the first word of each line saying what the rest holds. Every
// tag but "case" writes into cases.back(), so a "case" line has to come before them; a line with
// an unknown tag is passed over. If the file cannot be opened the result is empty, which the
// caller's check for 12 cases catches.
std::vector<FixtureCase> ReadFixture()
{
    std::ifstream in(std::string(ZELVOX_TEST_DATA) + "/phase_space_reference.txt");
    std::vector<FixtureCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string tag;
        s >> tag;
        if (tag == "case") {
            FixtureCase c;
            s >> c.name >> c.threeD >> c.width >> c.height >> c.lag >> c.angles.x >> c.angles.y >> c.angles.z >> c.pivot >>
                c.swapTB >> c.swapLR >> c.swapXY;
            cases.push_back(c);
        } else if (tag == "series") {
            double v;
            while (s >> v)
                cases.back().series.push_back(v);
        } else if (tag == "bounds") {
            FixtureCase& c = cases.back();
            s >> c.lo >> c.hi >> c.scaleF >> c.A >> c.B >> c.C >> c.d;
        } else if (tag == "point") {
            FixturePoint p;
            s >> p.i >> p.missing >> p.x >> p.y >> p.sx >> p.sy >> p.shade >> p.nearFlag;
            cases.back().points.push_back(p);
        } else if (tag == "grid") {
            s >> cases.back().grid >> cases.back().max;
        } else if (tag == "cell") {
            FixtureCell cell;
            s >> cell.cx >> cell.cy >> cell.count >> cell.grey;
            cases.back().cells.push_back(cell);
        }
    }
    return cases;
}

// Turns a fixture case into view settings. The pivot word sets one of the three rotateAround
// flags, as each comparison yields 0 or 1; a word other than origin, mean or center would leave
// all three at 0.
PhaseViewSettings SettingsOf(const FixtureCase& c)
{
    PhaseViewSettings s;
    s.threeD = c.threeD;
    s.lag = static_cast<std::uint32_t>(c.lag);
    s.rotation = c.angles;
    s.rotateAroundOrigin = c.pivot == "origin";
    s.rotateAroundMean = c.pivot == "mean";
    s.rotateAroundCenter = c.pivot == "center";
    s.swapTopBottom = c.swapTB;
    s.swapLeftRight = c.swapLR;
    s.swapXY = c.swapXY;
    s.pixel = 1;  // the shade is computed
    return s;
}

}  // namespace

TEST(PhaseSpaceGeometry, LayoutProjectionAndGridMatchTheReference)
{
    const std::vector<FixtureCase> cases = ReadFixture();
    ASSERT_EQ(cases.size(), 12u);
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PhaseViewSettings s = SettingsOf(c);
        const PhaseLayout l = PhaseSpaceLayout(c.threeD, c.width, c.height);
        EXPECT_EQ(l.A, c.A);
        EXPECT_EQ(l.B, c.B);
        EXPECT_EQ(l.C, c.C);
        EXPECT_EQ(l.d, c.d);
        const PhaseBounds b = PhaseSpaceBounds(c.series, 0, 0, l.d);
        ASSERT_TRUE(b.drawable);
        EXPECT_EQ(b.lo, c.lo);
        EXPECT_EQ(b.hi, c.hi);
        EXPECT_DOUBLE_EQ(b.scaleF, c.scaleF);
        // Project takes the pivot as a number while the settings carry it as flags, so both have
        // to be derived from the same word: 0, the mean or the centre of the bounds.
        const double pivot = c.pivot == "origin" ? 0.0 : c.pivot == "mean" ? b.mean : b.centre;
        const PhaseProjector projector(c.series, s, l, b);
        ASSERT_FALSE(c.points.empty());
        for (const FixturePoint& want : c.points) {
            SCOPED_TRACE(want.i);
            const ProjectedPoint got = projector.Project(want.i, !c.threeD, pivot);
            ASSERT_EQ(got.missing, want.missing);
            if (got.missing)
                continue;
            EXPECT_NEAR(got.x, want.x, 1e-9);
            EXPECT_NEAR(got.y, want.y, 1e-9);
            // Drawing units are twice as fine as pixels. Halving and cutting off the fraction
            // gives the screen place, so 301.9 lands on pixel 150.
            EXPECT_EQ(static_cast<int>(got.x * 0.5), want.sx);
            EXPECT_EQ(static_cast<int>(got.y * 0.5), want.sy);
            if (c.threeD) {
                EXPECT_EQ(got.shade, want.shade);
                EXPECT_EQ(got.nearFlag, want.nearFlag);
            }
        }
        if (!c.grid)
            continue;
        PotentialGridCounter counter(c.grid, l.A, l.C, (b.hi - b.lo) / c.grid, b.scaleF);
        // The grid is counted on the plane projection even for a 3-D case, so threeD is cleared in
        // a copy while layout and bounds stay those of the case. The pivot is the centre here,
        // whatever the case names.
        PhaseViewSettings plane = s;
        plane.threeD = 0;
        const PhaseProjector planeProjector(c.series, plane, l, b);
        const long step = c.name == "grid_bounds_lag2" ? 2 : 1;
        // The size is made signed before the lag and 2 are taken off, so a series that is too
        // short gives a negative bound and no pass, not a huge unsigned one. With 20 values and
        // lag 1 the loop covers i = 0 to 16.
        for (long i = 0; i < long(c.series.size()) - c.lag - 2; i += step) {
            const ProjectedPoint p = planeProjector.Project(i, true, b.centre);
            if (!p.missing)
                counter.Add(p.x, p.y);
        }
        EXPECT_EQ(counter.Max(), c.max);
        ASSERT_EQ(c.cells.size(), std::size_t(c.grid * c.grid));
        for (const FixtureCell& cell : c.cells) {
            EXPECT_EQ(counter.Count(cell.cx, cell.cy), cell.count) << cell.cx << "," << cell.cy;
            EXPECT_EQ(PotentialGrey(counter.Count(cell.cx, cell.cy), counter.Max()), cell.grey);
        }
    }
}

// Bounds of data that lie wholly beyond +-999,999,999 are their own.
TEST(PhaseSpaceGeometry, BoundsOfDataBeyondABillion)
{
    // The expected bounds are the floor and ceiling of the data: 2000000001.5 and 2000000004.5
    // give 2000000001 and 2000000005. Over that range of 4, 858 drawing units make a scale of
    // 214.5.
    const struct {
        Series series;
        double lo, hi;
    } cases[] = {
        {{2000000001.5, 2000000004.5, 2000000003}, 2000000001, 2000000005},
        {{-2000000004.5, -2000000001.5}, -2000000005, -2000000001},
    };
    for (const auto& c : cases) {
        const PhaseBounds b = PhaseSpaceBounds(c.series, 0, 0, 858);
        EXPECT_EQ(b.lo, c.lo);
        EXPECT_EQ(b.hi, c.hi);
        EXPECT_DOUBLE_EQ(b.scaleF, 858 / (c.hi - c.lo));
    }
}

// Compares with EXPECT_EQ and no tolerance, so both ways have to round alike at each step;
// regrouping a sum in one of them can be enough to fail this. The seed is fixed so that a failure
// can be repeated.
TEST(PhaseSpaceGeometry, TurnEqualsRotatePoint3DExactly)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> angle(0, 6.28), coordinate(-1e3, 1e3);
    for (int k = 0; k < 200; ++k) {
        const Point3D a{angle(random), angle(random), angle(random)};
        const Point3D p{coordinate(random), coordinate(random), coordinate(random)};
        const Point3D want = RotatePoint3D(p, a);
        const Point3D got = PhaseRotation(a).Turn(p.x, p.y, p.z);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.z, want.z);
    }
}

TEST(PhaseSpaceGeometry, GridBinningEqualsTestingEveryCell)
{
    // Points on, beside and outside the cell bounds, including the corners.
    const int G = 7;
    // Ten data units in seven cells: w * scaleF is about 122.57, and seven of those span the 858
    // units from A = 150 to 1008. That is also C, the bottom edge of the grid, as y grows
    // downwards.
    const double A = 150, C = 1008, w = 10.0 / G, scaleF = 85.8;
    PotentialGridCounter counter(G, A, C, w, scaleF);
    // j from -1 to 8 puts x one cell left of the grid, on each of its eight vertical bounds and
    // one cell to the right. j * 3 % 8 takes y over the row bounds in another order (0, 3, 6, 1,
    // 4, 7, 2, 5), so that the points do not follow one diagonal. For j = -1 the remainder is -3,
    // which puts y below the grid.
    std::vector<std::pair<double, double>> points;
    for (int j = -1; j <= G + 1; ++j)
        for (double nudge : {-1e-9, 0.0, 1e-9, 0.37})
            points.push_back({A + j * w * scaleF + nudge, C - ((j * 3) % (G + 1)) * w * scaleF - nudge});
    for (auto [x, y] : points)
        counter.Add(x, y);
    for (int cx = 1; cx <= G; ++cx)
        for (int cy = 1; cy <= G; ++cy) {
            // Both ends of each range are inclusive, so a point exactly on the line between two
            // cells counts in both, and one on an inner crossing counts in four. A change to
            // half-open cells in the counter would show up here.
            long want = 0;
            for (auto [x, y] : points)
                want += A + (cx - 1) * w * scaleF <= x && x <= A + cx * w * scaleF && C - cy * w * scaleF <= y &&
                        y <= C - (cy - 1) * w * scaleF;
            EXPECT_EQ(counter.Count(cx, cy), want) << cx << "," << cy;
        }
    // Thresholds by sixths of the densest count; every cell black when empty.
    const std::pair<long, int> greys[] = {{12, 0},  {11, 35},  {10, 35},  {9, 70},  {8, 70},  {7, 105}, {6, 105},
                                          {5, 140}, {4, 140}, {3, 175}, {2, 175}, {1, 210}, {0, 240}};
    // With a maximum of 12 each step is 2 wide: 11 and 10 share grey 35, 9 and 8 share 70. A count
    // of 1 still gets 210, which keeps it apart from the 240 of an empty cell.
    for (auto [count, grey] : greys)
        EXPECT_EQ(PotentialGrey(count, 12), grey) << count;
    EXPECT_EQ(PotentialGrey(0, 0), 0);
}

namespace {

// Gives each drawing test a PRaumWindow of fixed size under an owner window. The drawing takes its
// series and classes from the globals gPhaseSeries and gPhaseClasses, so a test fills those first
// and then draws, through Record or on the window itself.
class PhaseDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resources::RegisterAll();
        owner = std::make_unique<platform::Window>(nullptr, "Owner");
        owner->MoveWindow(0, 0, 700, 700);
        ASSERT_TRUE(owner->Create());
        window = new PRaumWindow(owner.get());
        ASSERT_TRUE(window->Create());
        window->MoveWindow(0, 0, 556, 558);
        // The coordinates expected below are worked out for a drawing 556 wide, so another client
        // size stops the test here and not in a long list of mismatches.
        ASSERT_EQ(window->DrawingWidth(), 556);
        gPhaseClasses.clear();
    }
    void TearDown() override
    {
        // Destroying the owner takes the child window with it, and the raw pointer window must not
        // be used after this. The globals are emptied last, when the window that draws from them
        // is gone, so that the next test does not inherit them.
        owner.reset();
        platform::harness::ProcessEvents();
        gPhaseSeries.clear();
        gPhaseClasses.clear();
    }
    static PhaseViewSettings TwoD()
    {
        PhaseViewSettings s;
        s.rotateAroundCenter = 1;
        return s;
    }
    // Applies s to the window, where it stays in force for later calls, and returns what Draw puts
    // on a fresh context. A count of -1 sets no limit; a count of 1 stops after segments 0 and 1.
    std::vector<RecordedPrimitive> Record(const PhaseViewSettings& s, double scale = 1, int count = -1)
    {
        window->ApplySettings(s);
        platform::RecordingDC dc;
        window->Draw(dc, scale, count);
        return dc.Primitives();
    }
    static std::vector<RecordedPrimitive> Only(const std::vector<RecordedPrimitive>& all, Kind kind)
    {
        std::vector<RecordedPrimitive> out;
        for (const auto& p : all)
            if (p.kind == kind)
                out.push_back(p);
        return out;
    }
    // Every line segment drawn, by LineTo or as part of a polyline, in order.
    struct Segment {
        platform::Point from, to;
        platform::Pen pen;
    };
    static std::vector<Segment> Segments(const std::vector<RecordedPrimitive>& all)
    {
        std::vector<Segment> out;
        // Both kinds carry their start as points[0], so n points make n - 1 segments whichever way
        // they were drawn. Tests that compare lines through this do not depend on how Draw groups
        // them.
        for (const auto& p : all)
            if (p.kind == Kind::LineTo || p.kind == Kind::Polyline)
                for (std::size_t k = 1; k < p.points.size(); ++k)
                    out.push_back({p.points[k - 1], p.points[k], p.state.pen});
        return out;
    }
    static std::vector<std::pair<std::string, platform::Point>> Texts(const std::vector<RecordedPrimitive>& all)
    {
        std::vector<std::pair<std::string, platform::Point>> out;
        for (const auto& p : Only(all, Kind::Text))
            out.push_back({p.text, p.points[0]});
        return out;
    }
    std::unique_ptr<platform::Window> owner;
    PRaumWindow* window = nullptr;  // child of owner
};

using TextAt = std::pair<std::string, platform::Point>;
const platform::Color kRed{255, 0, 0}, kBlack{0, 0, 0}, kLightGrey{200, 200, 200};

}  // namespace

TEST_F(PhaseDrawingTest, TwoDimensionalFrameAtScaleOneAndTen)
{
    gPhaseSeries = {0, 10, 2.5, 7.5, 5};
    for (double scale : {1.0, 10.0}) {
        SCOPED_TRACE(scale);
        const auto all = Record(TwoD(), scale);
        // Expected places are multiplied by f before they are cut to int, not after: 531.5 gives
        // 531 at scale 1 but 5315 at scale 10. Scaling the cut value would give 5310 and miss.
        const int f = static_cast<int>(scale);
        const auto boxes = Only(all, Kind::Rectangle);
        ASSERT_EQ(boxes.size(), 1u);  // the frame; no point mode is on
        // The frame stands 20 pixels outside the data range on each side: 75 - 20 = 55 and 504 +
        // 20 = 524.
        EXPECT_EQ(boxes[0].rect, (platform::Rect{55 * f, 55 * f, 524 * f, 524 * f}));
        // Value labels: hi and lo under the x axis and left of the y axis.
        EXPECT_EQ(Texts(all), (std::vector<TextAt>{{"10.0", {489 * f, int(531.5 * f)}},
                                                   {"0.0", {60 * f, int(531.5 * f)}},
                                                   {"10.0", {int(27.5 * f), int(68.5 * f)}},
                                                   {"0.0", {int(27.5 * f), int(497.5 * f)}}}));
        const auto text = Only(all, Kind::Text)[0];
        EXPECT_EQ(text.state.font.face, "Times New Roman");
        // The font height is not a plain multiple of the scale: 13 at scale 1, 121 at scale 10.
        EXPECT_EQ(text.state.font.height, scale == 1 ? -13 : -121);
        // Ticks at lo (screen 75) and hi (504) on both axes.
        const auto lines = Only(all, Kind::LineTo);
        ASSERT_EQ(lines.size(), 4u);
        // lo lies at 150 * 0.5 = 75 and hi at (150 + 858) * 0.5 = 504 on the x axis. On the y axis
        // the two places swap, as screen y grows downwards. Each tick reaches 7.5 pixels out from
        // the frame.
        EXPECT_EQ(lines[0].points, (std::vector<platform::Point>{{75 * f, 524 * f}, {75 * f, int(531.5 * f)}}));
        EXPECT_EQ(lines[1].points, (std::vector<platform::Point>{{504 * f, 524 * f}, {504 * f, int(531.5 * f)}}));
        EXPECT_EQ(lines[2].points, (std::vector<platform::Point>{{55 * f, 504 * f}, {int(47.5 * f), 504 * f}}));
        EXPECT_EQ(lines[3].points, (std::vector<platform::Point>{{55 * f, 75 * f}, {int(47.5 * f), 75 * f}}));
    }
}

TEST_F(PhaseDrawingTest, ThreeDimensionalFrameEdgesFollowTheirFlags)
{
    gPhaseSeries = {0, 10, 2.5, 7.5, 5};
    PhaseViewSettings s = TwoD();
    s.threeD = 1;
    s.noAxisCross = 1;
    // d = 508, A = 160, B = 404, C = 912: xL 120, xR 708, yT 364, yB 952, J 294.
    struct Variant {
        // The first four fields are settings, the last three the counts they must lead to at both
        // scales. With noFrontLine three lines drop out, which takes the total from 18 to 15.
        int boldAxes, boldFrame, dotted, noFront;
        std::size_t lines;
        int bold, dots;
    };
    for (const Variant v : {Variant{0, 0, 0, 0, 12 + 6, 0, 0}, Variant{1, 1, 1, 1, 9 + 6, 6, 3}}) {
        s.boldAxes = v.boldAxes;
        s.boldFrame = v.boldFrame;
        s.dottedBackLine = v.dotted;
        s.noFrontLine = v.noFront;
        for (double scale : {1.0, 10.0}) {
            const auto lines = Only(Record(s, scale), Kind::LineTo);
            ASSERT_EQ(lines.size(), v.lines);
            int bold = 0, dots = 0;
            for (const auto& l : lines) {
                bold += l.state.pen.width == (scale == 1 ? 2 : 20);
                dots += l.state.pen.style == platform::PenStyle::Dot;
                // Dotted pens are 1 wide at scale 1 and 8 at scale 10, so the width test above
                // does not take them for bold ones, which are 2 and 20 wide.
                if (l.state.pen.style == platform::PenStyle::Dot)
                    EXPECT_EQ(l.state.pen.width, scale == 1 ? 1 : 8);
            }
            EXPECT_EQ(bold, v.bold);
            EXPECT_EQ(dots, v.dots);
        }
    }
    // The first edge, the vertical axis, from (xL, yT) to (xL, yB).
    const auto lines = Only(Record(s), Kind::LineTo);
    // Layout units halved: xL 120, yT 364 and yB 952 become 60, 182 and 476. s still carries the
    // flags of the second variant, so this edge is drawn first even with the front lines off.
    EXPECT_EQ(lines[0].points, (std::vector<platform::Point>{{60, 182}, {60, 476}}));
}

TEST_F(PhaseDrawingTest, LineRunsOnOverMissingPointsAndCountLimitsSegments)
{
    gPhaseSeries = {0, 10, 2.5, kMissingValue, 5, 0.25, 9.75, 3};
    PhaseViewSettings s = TwoD();
    s.line = 1;
    s.noFrame = 1;
    // Points (0,10), (10,2.5), (2.5,M), (M,5), (5,0.25), (0.25,9.75), (9.75,3).
    const auto all = Record(s);
    // Maps a point to its pixel for lo 0 and hi 10: 858 / 10 = 85.8 units for each data unit,
    // counted rightwards from 150 and upwards from 1008, then halved. (0, 10) comes out at (75,
    // 75).
    auto screen = [](double u, double v) {
        return platform::Point{int((150 + u * 85.8) * 0.5), int((1008 - v * 85.8) * 0.5)};
    };
    // The segments into and out of the two missing points: the line runs on
    // from (10, 2.5) to (5, 0.25).
    const auto lines = Segments(all);
    ASSERT_EQ(lines.size(), 4u);
    const platform::Point want[][2] = {{screen(0, 10), screen(10, 2.5)},
                                       {screen(10, 2.5), screen(5, 0.25)},
                                       {screen(5, 0.25), screen(0.25, 9.75)},
                                       {screen(0.25, 9.75), screen(9.75, 3)}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(lines[k].from, want[k][0]) << k;
        EXPECT_EQ(lines[k].to, want[k][1]) << k;
    }
    // One run of one pen: a single polyline.
    EXPECT_EQ(Only(all, Kind::Polyline).size(), 1u);
    // count 1: segments 0 and 1 only (segment 1 ends at a missing point).
    EXPECT_EQ(Segments(Record(s, 1, 1)).size(), 1u);
    // A count of 3 takes in segments 0 to 3. Segment 0 is drawn, 1 and 2 end at missing points,
    // and 3 draws the joined line to (5, 0.25), which makes two.
    EXPECT_EQ(Segments(Record(s, 1, 3)).size(), 2u);
    // With boxes on, every segment goes out on its own, in the same places.
    s.box = 1;
    const auto boxed = Segments(Record(s));
    ASSERT_EQ(boxed.size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(boxed[k].to, want[k][1]) << k;
    s.box = 0;
    // A lag or spacing that leaves no point draws nothing but the frame.
    s.noFrame = 0;
    // With eight values a lag of 7 leaves one pair, value 0 with value 7, and a single point has
    // no segment to draw.
    s.lag = 7;
    EXPECT_EQ(Segments(Record(s)).size(), 4u);  // the frame's ticks
    s.lag = 1;
    s.spacing = 7;
    EXPECT_EQ(Segments(Record(s)).size(), 4u);
}

TEST_F(PhaseDrawingTest, MarkBoxIsRedAndDoubleSized)
{
    gPhaseSeries = {0, 10, 2.5, 7.5, 5, 0.25, 9.75, 3, 1, 2};
    PhaseViewSettings s = TwoD();
    s.box = 1;
    s.noFrame = 1;
    s.boxSize = 6;  // half side 3 at scale 1, 6 for the mark
    // Tells mark boxes from ordinary ones by their pen colour and keeps the drawing order, so a
    // box drawn twice is listed twice.
    auto reds = [](const std::vector<RecordedPrimitive>& all) {
        std::vector<platform::Rect> out;
        for (const auto& p : all)
            if (p.kind == Kind::Rectangle && p.state.pen.color == kRed)
                out.push_back(p.rect);
        return out;
    };
    const platform::Rect first{75 - 6, 75 - 6, 75 + 6, 75 + 6};  // point (0, 10) at screen (75, 75)
    struct Case {
        std::uint32_t spacing;
        // Counts from 1, and 0 stands for no mark: mark 1 is the point at position 0, mark 2 the
        // one at position 1.
        std::int32_t mark;
        std::vector<platform::Rect> want;
    };
    const Case cases[] = {
        {1, 1, {first, first}},  // drawn in place, then once more on top
        {3, 2, {first}},         // no point at position 1: the start point stands in
        {1, 0, {}},
    };
    for (const Case& c : cases) {
        s.spacing = c.spacing;
        s.markIndex = c.mark;
        const auto all = Record(s);
        EXPECT_EQ(reds(all), c.want) << c.spacing << " " << c.mark;
        // Ordinary boxes have half side 3.
        for (const auto& p : Only(all, Kind::Rectangle))
            if (p.state.pen.color != kRed)
                EXPECT_EQ(p.rect.Width(), 6);
    }
    // At scale 10 every box is ten times larger.
    s.spacing = 1;
    s.markIndex = 1;
    // The centre 75 becomes 750 and the half side 6 becomes 60, hence 690 to 810.
    EXPECT_EQ(reds(Record(s, 10)).front(), (platform::Rect{690, 690, 810, 810}));
}

TEST_F(PhaseDrawingTest, GreyscalePensAndPixels)
{
    gPhaseSeries.clear();
    for (int k = 0; k < 40; ++k)
        gPhaseSeries.push_back(5 + 4 * std::sin(0.45 * k));
    PhaseViewSettings s = TwoD();
    s.threeD = 1;
    s.line = 1;
    s.greyscale = 1;
    s.noAxisCross = 1;
    s.noFrame = 1;
    s.rotation = Point3D{0.3, 0.2, 0.1};
    window->ApplySettings(s);
    const PhaseLayout l = PhaseSpaceLayout(true, 556, 558);
    const PhaseBounds b = PhaseSpaceBounds(gPhaseSeries, 0, 0, l.d);
    const PhaseProjector projector(gPhaseSeries, window->Settings(), l, b);
    const auto lines = Segments(Record(s));
    // A 3-D view has three segments fewer than values, 40 giving 37, where the plane has two
    // fewer. The assertion also keeps the loop below within the expected number of segments.
    ASSERT_EQ(lines.size(), 37u);
    int grey = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // Segment k runs to point k + 1, and the nearFlag of that end point picks the pen: light
        // grey when set, black when not. Testing the start point k in its place would shift the
        // colours by one segment.
        const ProjectedPoint end = projector.Project(std::int64_t(k) + 1, false, b.centre);
        EXPECT_EQ(lines[k].pen.color, end.nearFlag ? kLightGrey : kBlack) << k;
        EXPECT_EQ(lines[k].to, (platform::Point{int(end.x * 0.5), int(end.y * 0.5)})) << k;
        grey += end.nearFlag;
    }
    // Makes sure that this rotation yields both colours. If all segments had one colour, the
    // comparison in the loop could not tell a pen that follows the flag from one that is fixed.
    EXPECT_GT(grey, 0);
    EXPECT_LT(grey, 37);
    // Pixels take P2's shade as their grey; at scale 10 a 9 x 9 block.
    s.line = 0;
    s.pixel = 1;
    const auto pixels = Only(Record(s), Kind::Pixel);
    ASSERT_EQ(pixels.size(), 37u);
    for (std::size_t k = 0; k < pixels.size(); ++k) {
        const ProjectedPoint at = projector.Project(std::int64_t(k), false, b.centre);
        // The pixel sits at point k but takes its grey from point k + 1, just as a segment takes
        // its pen from its end. Masking with 255 keeps the low byte, the range of a colour
        // component.
        const int g = projector.Project(std::int64_t(k) + 1, false, b.centre).shade & 255;
        EXPECT_EQ(pixels[k].points[0], (platform::Point{int(at.x * 0.5), int(at.y * 0.5)}));
        EXPECT_EQ(pixels[k].color, (platform::Color(g, g, g)));
    }
    const auto blocks = Only(Record(s, 10), Kind::FillRect);
    ASSERT_EQ(blocks.size(), 37u);
    const ProjectedPoint first = projector.Project(0, false, b.centre);
    // The factor 5 is the half for screen pixels times the scale of 10. From x - 4 to x + 5 with
    // the right edge left out, the block is 9 pixels wide and x is its middle.
    const int x = int(first.x * 5), y = int(first.y * 5);
    EXPECT_EQ(blocks[0].rect, (platform::Rect{x - 4, y - 4, x + 5, y + 5}));
}

TEST_F(PhaseDrawingTest, DegenerateBoundsDrawTheFrameOnly)
{
    PhaseViewSettings s = TwoD();
    s.line = 1;
    gPhaseSeries = {0.2, 0.9, 0.5, 0.7};
    // The bounds are whole numbers around the data, so 0.2 to 0.9 gives lo 0 and hi 1. Four values
    // make three points and so two segments, on top of the four ticks.
    EXPECT_EQ(Segments(Record(s)).size(), 4u + 2u);  // ticks and two segments
    // "Adjust max" at +100 with a data range of 1 moves hi from 1 to 2.
    s.adjustMax = 1;
    EXPECT_EQ(Texts(Record(s))[0].first, "2.0");
    // hi at or below lo: no scale, no points.
    s.adjustMax = 0;
    // This raises lo from 0 until it meets hi at 1. A range of 0 gives nothing to divide by for
    // the scale, so the points are left out while the frame and its ticks stay.
    s.adjustMin = 1;
    auto all = Record(s);
    EXPECT_EQ(Only(all, Kind::LineTo).size(), 4u);
    EXPECT_EQ(Only(all, Kind::Rectangle).size(), 1u);
    // No valid value: frame and ticks without labels.
    gPhaseSeries = {kMissingValue, kMissingValue, kMissingValue};
    s.adjustMin = 0;
    all = Record(s);
    EXPECT_EQ(Only(all, Kind::Rectangle).size(), 1u);
    EXPECT_TRUE(Only(all, Kind::Text).empty());
    // An empty series: nothing at all.
    gPhaseSeries.clear();
    EXPECT_TRUE(Record(s).empty());
}

TEST_F(PhaseDrawingTest, BoxesTakeTheirClassColours)
{
    gPhaseSeries = {1, 2, 3, 4, 5, 6, 7};
    gPhaseClasses = {1, 2, 3, kMissingValue, 2, 7};
    PhaseViewSettings s = TwoD();
    s.box = 1;
    s.noFrame = 1;
    s.classCount = -3;
    const auto boxes = Only(Record(s), Kind::Rectangle);
    ASSERT_EQ(boxes.size(), 10u);  // 5 segments, two boxes each
    platform::Color c1, c2, c3;
    ASSERT_TRUE(PaletteColor(1, -3, c1) && PaletteColor(2, -3, c2) && PaletteColor(3, -3, c3));
    const platform::Color white{255, 255, 255};
    // Segment k colours its boxes by classes k and k + 1 when both are
    // valid; class 7 lies outside the palette and keeps the white brush.
    const platform::Color want[] = {c1, c2, c2, c3, white, white, white, white, c2, white};
    // Segments 2 and 3 touch the missing class at index 3, so both of their boxes are white, the
    // one with a valid class included. An inner point is drawn by two segments: point 2 gets c3
    // from segment 1 and is then covered in white by segment 2.
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(boxes[k].state.brush.color, want[k]) << k;
}

TEST_F(PhaseDrawingTest, PotentialGridDrawsEveryCellInGrey)
{
    gPhaseSeries = {0, 2, 4, 2, 6, 8, 4, 4, 1, 3, 5, 7, 8, 0, 2, 6, 6, 2, 4.5, 8};
    PhaseViewSettings s = TwoD();
    s.potential = 1;
    // Four cells over lo 0 to hi 8 are 2 data units each, which is 214.5 drawing units or 107.25
    // pixels. The first cell therefore runs from x 75 to 182 and from y 396 to 504 once the
    // fractions are cut off.
    s.grid = 4;
    s.noFrame = 1;
    const auto cells = Only(Record(s), Kind::Rectangle);
    ASSERT_EQ(cells.size(), 16u);
    // Column by column from the left, rows from the bottom; cell (2, 3) is
    // the densest (black), per the reference fixture.
    EXPECT_EQ(cells[0].rect, (platform::Rect{75, 396, 182, 504}));
    // Index 6 is column 2, row 3 in this order: (2 - 1) * 4 + (3 - 1). Reading the cells row by
    // row would put another cell here.
    EXPECT_EQ(cells[6].state.brush.color, kBlack);
    EXPECT_EQ(cells[6].state.pen.color, kBlack);
    EXPECT_EQ(cells[0].state.brush.color, (platform::Color{140, 140, 140}));
    EXPECT_EQ(Only(Record(s, 10), Kind::Rectangle)[0].state.pen.width, 10);
    // The 3-D view ignores the grid.
    s.threeD = 1;
    s.noAxisCross = 1;
    EXPECT_TRUE(Only(Record(s), Kind::Rectangle).empty());
}

namespace {

// Returns n values of the orbit, five times enlarged. The first 100 steps are run but not kept, so
// that the start at (0.1, 0.1) has died away and what is left lies on the attractor.
Series Attractor(int n)
{
    // A Henon orbit: a figure with structure in two and three dimensions.
    Series x;
    double a = 0.1, b = 0.1;
    for (int k = 0; k < n + 100; ++k) {
        const double next = 1 - 1.4 * a * a + b;
        // b is taken from the old a, so it has to be set before a is overwritten; the other order
        // would compute a different map.
        b = 0.3 * a;
        a = next;
        if (k >= 100)
            x.push_back(5 * a);
    }
    return x;
}

// Puts four bytes together with the lowest first, so the result does not depend on the machine's
// byte order. Each byte goes through unsigned char, as a signed char from 0x80 up would spread its
// sign over the higher bits. The caller has to make sure that at + 3 is inside the string.
std::uint32_t U32(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

// Header fields of an EMF file: record type, signature, description text.
void ExpectMetafile(const std::string& path)
{
    const std::string bytes = testsupport::ReadFileText(path);
    // The header fields read below end at byte 71, so a shorter file has to stop here. The
    // assertion leaves this helper alone; the calling test goes on.
    ASSERT_GT(bytes.size(), 100u) << path;
    EXPECT_EQ(U32(bytes, 0), 1u);
    EXPECT_EQ(U32(bytes, 40), 0x464D4520u);  // " EMF"
    EXPECT_EQ(U32(bytes, 48), bytes.size());
    // The description is stored as two-byte characters, its length at byte 64 and its offset at
    // 68. The loop keeps the first byte of each pair, which is enough for plain ASCII text, and
    // drops the zeros that separate and end the strings. It also stops at the end of the file if
    // the header claims more.
    const std::uint32_t chars = U32(bytes, 64), offset = U32(bytes, 68);
    std::string description;
    for (std::uint32_t k = 0; k < chars && offset + 2 * k < bytes.size(); ++k)
        if (bytes[offset + 2 * k])
            description += bytes[offset + 2 * k];
    EXPECT_NE(description.find("Phasenraumdarstellung"), std::string::npos);
}

// stat follows links, so a link whose target is gone counts as not existing, and so does a path
// that cannot be reached for another reason.
bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

TEST_F(PhaseDrawingTest, FiguresRenderedForViewing)
{
    gPhaseSeries = Attractor(3000);
    const std::string folder = testsupport::MakeTempFolder("phase_figures");
    struct Figure {
        const char* name;
        PhaseViewSettings s;
    };
    PhaseViewSettings plane = TwoD();
    plane.line = 1;
    PhaseViewSettings space = plane;
    space.threeD = 1;
    space.greyscale = 1;
    space.boldAxes = space.boldFrame = space.dottedBackLine = 1;
    space.rotation = Point3D{0.4, 0.3, 0.2};
    PhaseViewSettings potential = plane;
    potential.line = 0;
    potential.potential = 1;
    potential.grid = 25;
    PhaseViewSettings boxes = plane;
    boxes.box = 1;
    boxes.markIndex = 40;
    boxes.classCount = -3;
    PhaseViewSettings pixels = space;
    pixels.line = 0;
    pixels.pixel = 1;
    gPhaseClasses.clear();
    // Integer division gives runs of 100 points in classes 1, 2 and 3, then starts again: k = 250
    // gives 250 / 100 = 2 and so class 3.
    for (std::size_t k = 0; k < gPhaseSeries.size(); ++k)
        gPhaseClasses.push_back(1 + double(k % 300 / 100));
    for (const Figure& f : {Figure{"plane", plane}, Figure{"space", space}, Figure{"potential", potential},
                            Figure{"boxes", boxes}, Figure{"pixels", pixels}}) {
        window->ApplySettings(f.s);
        platform::BitmapDC screen(556, 558);
        window->Draw(screen, 1, -1);
        int dark = 0;
        for (int y = 0; y < 558; ++y)
            for (int x = 0; x < 556; ++x)
                dark += screen.GetPixel(x, y) != platform::Color{255, 255, 255};
        // A coarse check that something was drawn: 2000 of the 310,248 pixels must differ from
        // white. Whether the figure looks right is left to whoever opens the PNG files.
        EXPECT_GT(dark, 2000) << f.name;
        ASSERT_TRUE(screen.SavePng(folder + "/" + f.name + ".png"));
    }
    std::printf("phase-space figures in %s\n", folder.c_str());
}

TEST_F(PhaseDrawingTest, SaveWritesTheThreeKindsOfFile)
{
    gPhaseSeries = Attractor(200);
    PhaseViewSettings s = TwoD();
    s.threeD = 1;
    s.line = 1;
    s.greyscale = 1;
    s.pixel = 0;
    window->ApplySettings(s);
    const std::string folder = testsupport::MakeTempFolder("phase_save");
    // Stands in for the file dialog. Each name given is used up by the save that follows it, which
    // the check of Unanswered() confirms further down.
    platform::harness::ScriptedAsker asker;
    // Metafile, also with the ending in capitals.
    for (const char* name : {"/figure.emf", "/FIGURE2.EMF", "/picture.gif"}) {
        asker.AnswerFile(folder + name);
        window->SaveDiagram();
        // picture.gif has to hold a metafile too, under the name as chosen: this ending neither
        // changes the format nor is refused, unlike .txt below.
        ExpectMetafile(folder + name);
    }
    const platform::Question& asked = asker.Asked().front();
    EXPECT_EQ(asked.kind, platform::Question::Kind::SaveFile);
    EXPECT_EQ(asked.caption, "Save Phase Space Diagram");
    EXPECT_EQ(asked.filter, PRaumWindow::kSaveFilter);
    // A sequence: one picture per value, the chosen file itself not written.
    // A link planted at a picture's name is replaced, not written through.
    const std::string walk = testsupport::MakeTempFolder("phase_walk");
    std::ofstream(folder + "/victim.txt") << "victim";
    std::filesystem::create_symlink(folder + "/victim.txt", walk + "/7.emf");
    asker.AnswerFile(walk + "/walk.emfs");
    window->SaveDiagram();
    EXPECT_EQ(testsupport::ReadFileText(folder + "/victim.txt"), "victim");
    EXPECT_FALSE(std::filesystem::is_symlink(walk + "/7.emf"));
    // There is one picture for each of the 200 values, though the 3-D line has just 197 segments,
    // 0 to 196. Picture 194 is the first to reach segment 196, so those after it show the same
    // whole line.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(Exists(walk + "/" + std::to_string(i) + ".emf")) << i;
    EXPECT_FALSE(Exists(walk + "/200.emf"));
    EXPECT_FALSE(Exists(walk + "/walk.emfs"));
    ExpectMetafile(walk + "/199.emf");
    // Picture i draws segments 0 .. i + 2: the files grow along the line.
    EXPECT_LT(testsupport::ReadFileText(walk + "/0.emf").size(), testsupport::ReadFileText(walk + "/150.emf").size());
    // Bitmap: 5300 x 6000, 8 bits per pixel.
    asker.AnswerFile(folder + "/figure.bmp");
    window->SaveDiagram();
    const std::string bmp = testsupport::ReadFileText(folder + "/figure.bmp");
    // The file header of 14 bytes and the info header of 40 make 54, so the fields read below are
    // there. Width and height stand at bytes 18 and 22.
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(U32(bmp, 18), 5300u);
    EXPECT_EQ(U32(bmp, 22), 6000u);
    // The bit depth is a two-byte field, so the upper half of the four bytes read belongs to the
    // next field and is masked off.
    EXPECT_EQ(U32(bmp, 28) & 0xFFFF, 8u);
    EXPECT_EQ(asker.Unanswered(), 0);
    // A message box would be recorded as a question of another kind, so this shows that none of
    // the saves above raised one.
    for (const auto& q : asker.Asked())
        EXPECT_EQ(q.kind, platform::Question::Kind::SaveFile);

    // Failures: another ending, a folder that does not exist.
    struct Failure {
        std::string name, message, caption;
    };
    const Failure failures[] = {
        {folder + "/figure.txt", "Unknown file type. Nothing was saved. Sorry.", "Warning"},
        {folder + "/missing/figure.emf", "Disk error saving metafile!", "Zelvox"},
        {folder + "/missing/walk.emfs", "Disk error saving metafile!", "Zelvox"},
        {folder + "/missing/figure.bmp", "Disk error saving bitmap!", "Zelvox"},
    };
    for (const Failure& f : failures) {
        // Each failure gets an asker of its own, so the count below covers this save alone. It
        // needs two answers, a name for the file dialog and a button for the message box that
        // follows.
        platform::harness::ScriptedAsker failing;
        failing.AnswerFile(f.name);
        failing.AnswerButton(platform::IDOK);
        window->SaveDiagram();
        ASSERT_EQ(failing.Asked().size(), 2u) << f.name;
        EXPECT_EQ(failing.Asked()[1].text, f.message);
        EXPECT_FALSE(Exists(f.name));
    }
    // A failed save must not create the folder it was pointed at either.
    EXPECT_FALSE(Exists(folder + "/missing"));
    // Cancel writes nothing and asks nothing more.
    platform::harness::ScriptedAsker cancelling;
    cancelling.CancelFile();
    window->SaveDiagram();
    EXPECT_EQ(cancelling.Asked().size(), 1u);
}

// The points and the potential grid go to a kept picture as figures drawn
// in slices: each slice takes up the line where the one before left it,
// also after missing points, and the boxes in their class colours, the
// mark box and the grid's cells come out as drawn at once.
TEST_F(PhaseDrawingTest, PointsDrawnInSlicesEqualThePictureDrawnAtOnce)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(0, 10);
    Series x(3000), classes(3000);
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = i % 3 == 0 || i % 101 == 0 ? kMissingValue : value(random);
        // Values from 0 up to 10 are halved and rounded down, which gives classes 0 to 4. Every
        // 37th class is missing, so boxes with and without a class colour are mixed along the
        // line.
        classes[i] = i % 37 == 0 ? kMissingValue : std::floor(value(random) / 2);
    }
    gPhaseSeries = x;
    gPhaseClasses = classes;
    struct Case {
        // grid has a default so that the rows without a ninth value leave the potential grid off;
        // the last row turns it on with 40 cells a side.
        int threeD, line, box, pixel, greyscale, mark, spacing, count, grid = 0;
    };
    const Case cases[] = {
        {0, 1, 1, 0, 0, 500, 1, -1}, {0, 1, 1, 1, 0, 0, 2, -1}, {1, 1, 1, 0, 1, 1200, 1, -1},
        {1, 1, 0, 1, 1, 0, 1, -1},   {1, 1, 1, 0, 0, 7, 1, 800}, {1, 0, 1, 1, 1, 2999, 3, -1},
        {0, 0, 1, 0, 0, 9, 1, -1, 40},  // the potential grid's cells in their greys under the boxes
    };
    const int w = window->DrawingWidth(), h = window->DrawingHeight();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.threeD) + std::to_string(c.line) + std::to_string(c.box) +
                     std::to_string(c.pixel) + " mark " + std::to_string(c.mark) + " count " + std::to_string(c.count));
        PhaseViewSettings s = TwoD();
        s.threeD = c.threeD;
        s.line = c.line;
        s.box = c.box;
        s.pixel = c.pixel;
        s.greyscale = c.greyscale;
        s.markIndex = c.mark;
        s.spacing = c.spacing;
        s.lag = 2;
        s.boxSize = 6;
        s.classCount = 5;
        s.potential = c.grid > 0;
        s.grid = static_cast<std::uint32_t>(c.grid);
        s.rotation = Point3D{0.4, 0.3, 0.2};
        window->ApplySettings(s);
        platform::BitmapDC atOnce(w, h);
        window->Draw(atOnce, 1, c.count);
        // The same Draw call goes to a list that keeps the steps, where the bitmap above sets its
        // pixels at once. The list is played back once for each rhythm below, so drawing from it
        // must not use it up.
        ListDC kept;
        window->Draw(kept, 1, c.count);
        // The callback asks for a break at every call with rhythm 1 and at every third with rhythm
        // 3, so the breaks fall at different places in the figures. asked runs on from slice to
        // slice, so a slice may begin in the middle of a count.
        for (const int rhythm : {1, 3}) {
            OpenBitmapDC sliced(w, h);
            platform::PictureList::Place next;
            int asked = 0, slices = 0;
            // Draw returns the place where it stopped and the next slice starts there. The limit
            // on slices ends the loop if that place stops moving on, so such a mistake shows as a
            // failed comparison and not as a test that hangs.
            while (!kept.List().AtEnd(next) && slices < 1000000) {
                next = kept.List().Draw(sliced.Target(), next, [&] { return ++asked % rhythm == 0; });
                ++slices;
            }
            // Without this the comparison could pass on a picture that was never broken off and so
            // prove nothing about going on from a stored place.
            EXPECT_GT(slices, 4);
            EXPECT_EQ(std::memcmp(atOnce.Pixels(), sliced.Pixels(), sizeof(std::uint32_t) * w * h), 0)
                << "rhythm " << rhythm;
        }
    }
}
