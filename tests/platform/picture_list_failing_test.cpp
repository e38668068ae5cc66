// A picture whose memory runs out while it is recorded draws what was
// recorded whole and nothing else: an entry never names a text, a point or
// a brush that could not be kept.

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "platform/draw/picture_list.h"
#include "support/failing_allocations.h"

namespace {

using platform::Point;
using testsupport::FailingAllocations;

// Writes what it is given to draw as text.
class Transcript : public platform::DrawTarget {
public:
    void MoveTo(const platform::DrawState&, Point to) override { out << "move " << Text(to) << "\n"; }
    void LineTo(const platform::DrawState&, Point from, Point to) override
    {
        out << "line " << Text(from) << Text(to) << "\n";
    }
    void Polyline(const platform::DrawState&, const Point* points, std::size_t count) override
    {
        out << "polyline";
        for (std::size_t i = 0; i < count; ++i)
            out << Text(points[i]);
        out << "\n";
    }
    void Rectangle(const platform::DrawState&, const platform::Rect& r) override { out << "rect " << Text(r) << "\n"; }
    void Ellipse(const platform::DrawState&, const platform::Rect& r) override { out << "ellipse " << Text(r) << "\n"; }
    void SetPixel(const platform::DrawState&, Point p, platform::Color c) override
    {
        out << "pixel " << Text(p) << c.value << "\n";
    }
    void TextOut(const platform::DrawState& s, Point p, std::string_view utf8, const platform::Rect*) override
    {
        out << "text " << Text(p) << std::string(utf8) << " " << s.textColor.value << "\n";
    }
    void FillRect(const platform::DrawState&, const platform::Rect& r, const platform::Brush& b) override
    {
        out << "fill " << Text(r) << b.color.value << "\n";
    }
    std::ostringstream out;

private:
    static std::string Text(Point p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }
    static std::string Text(const platform::Rect& r)
    {
        return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom) + "]";
    }
};

// The primitives of a small drawing, each in a state of its own now and
// then, so that states are kept as they come too.
void Record(platform::DrawTarget& target, int step)
{
    platform::DrawState s;
    s.textColor = platform::Color(10, 20, static_cast<std::uint8_t>(step));
    const Point line[] = {{1, 1}, {5, 2}, {9, 7}};
    const platform::Rect r{2, 3, 40, 50};
    switch (step % 6) {
    case 0: target.TextOut(s, Point{3, 4}, "a label long enough to be kept on the heap " + std::to_string(step), nullptr); break;
    case 1: target.LineTo(s, Point{0, 0}, Point{step, 2}); break;
    case 2: target.Polyline(s, line, 3); break;
    case 3: target.FillRect(s, r, platform::Brush::SolidColor(platform::Color(1, 2, static_cast<std::uint8_t>(step)))); break;
    case 4: target.LineSegments(s, line, 3); break;
    case 5: target.Rectangle(s, r); break;
    }
}

constexpr int kSteps = 60;

TEST(PictureListFailing, DrawsWhatWasRecordedWholeAtEveryFailedAllocation)
{
    for (long k = 1;; ++k) {
        platform::PictureList list;
        std::vector<int> kept;
        kept.reserve(kSteps);
        {
            testsupport::FailingAllocationScope failing(k, FailingAllocations::Threads::kThisThreadOnly);
            for (int step = 0; step < kSteps; ++step) {
                try {
                    Record(list, step);
                    kept.push_back(step);
                } catch (const std::bad_alloc&) {
                }
            }
        }
        const bool failed = FailingAllocations::Failed();
        // The same drawing without the primitive that failed, recorded in full.
        platform::PictureList whole;
        for (int step : kept)
            Record(whole, step);
        Transcript drawn, expected;
        list.Draw(drawn, {}, nullptr);
        whole.Draw(expected, {}, nullptr);
        ASSERT_EQ(drawn.out.str(), expected.out.str()) << "allocation " << k << " failed";
        if (!failed)
            break;
    }
}

}  // namespace
