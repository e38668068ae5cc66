#pragma once
// A series' line with a circle on each marked value, kept as the steps the
// graph draws value by value: a move to the first value of a run (after the
// run's square, where it has one) or a line to each next value, and on a
// marked value its circle and a move back onto the value. Handed to the
// context as one figure, so a kept picture draws a million circles in
// slices instead of recording them first.
//
// A circle drawn again later with the same rectangle, by a pen of the same
// width and style and the same brush style, sets the same pixels whatever
// the colours (every pen and brush is opaque, nothing is smoothed), so the
// earlier circle leaves no trace there: such circles are not drawn.
// MarkedLines finds them over all the lines of a drawing. Circles
// repeat as soon as a series has more values than the plot has pixels, so
// the circles drawn are at most a few per pixel whatever the input's size.
//
// A segment inside one pixel column (its ends at the same x) sets the
// pixels of its stretch of that column's axis, by the pen's width, style
// and caps; a later segment of a pen that sets the same pixels, whose
// stretches of the same column's axis join up to cover it, sets all of
// them again, so the earlier segment leaves no trace either. Such segments
// are not drawn: in a column crossed by many values only the few that
// widen what the later ones cover are, so the segments drawn are bounded by
// the pixel columns rather than by the values. Only solid pens are thinned
// so (a styled pen's pattern runs on from one segment to the next).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/draw/device_context.h"
#include "platform/draw/figure_in_parts.h"

class MarkedLine {
public:
    void Reserve(std::size_t values);
    // Adds the next drawn value at p: a run starts there (a move) or goes on
    // (a line from the value before); square, when given, is drawn before
    // the move; ellipse, when given, is the circle of a marked value.
    void Add(platform::Point p, bool startsRun, const platform::Rect* square, const platform::Rect* ellipse);

    std::size_t Parts() const { return points_.size(); }
    // Draws the steps from `from` on, in state s, until all are drawn or
    // `enough` (asked after each step when given) says so; the first step
    // not drawn.
    std::size_t Draw(platform::DrawTarget& target, const platform::DrawState& s, std::size_t from,
                     const std::function<bool()>& enough) const;

private:
    friend class MarkedLines;
    enum : std::uint8_t {
        kRunStart = 1,
        kSquare = 2,
        kMarked = 4,
        kCircleHidden = 8,
        kFarCircle = 16,
        kSegmentHidden = 32,  // the segment ending at this value
    };
    platform::Rect Circle(std::size_t i) const;

    std::vector<platform::Point> points_;
    std::vector<std::uint8_t> flags_;
    // The circle's corners less its value's point; circles of some hundred
    // pixels are kept whole instead, by step.
    std::vector<std::array<std::int8_t, 4>> circles_;
    std::vector<std::pair<std::size_t, platform::Rect>> farCircles_;
    // Step and rectangle of each run's square, in drawing order.
    std::vector<std::pair<std::size_t, platform::Rect>> squares_;
};

// Adds a line's values to it a few at a time: true when all are added,
// false when `enough` (asked every few values when given) said stop first.
using MarkedLineSource = std::function<bool(MarkedLine& line, const std::function<bool()>& enough)>;

// The marked lines of one drawing in drawing order, line k drawn in
// states[k] (the states differ in the pen only). The lines are made from
// their sources, and the circles a later one covers found by a walk back
// from the last line drawn, in steps as the first figure is drawn: a
// picture drawn in slices serves the windows meanwhile; any other context
// does all at once.
class MarkedLines : public std::enable_shared_from_this<MarkedLines> {
public:
    // ends[k]: where line k leaves the current position (none: where it was).
    MarkedLines(std::vector<MarkedLineSource> sources, std::vector<std::optional<platform::Point>> ends,
                std::vector<platform::DrawState> states);
    ~MarkedLines();

    // The figure of line k, to hand to the context where the line is drawn.
    std::shared_ptr<const platform::FigureInParts> Figure(std::size_t k);
    // Goes on making the lines and walking over them until both are done
    // (true) or `enough`, asked every few values when given, says so.
    bool Prepare(const std::function<bool()>& enough);
    // Circles left out, for tests.
    std::size_t HiddenCount() const;
    // Segments left out, for tests.
    std::size_t HiddenSegmentCount() const;

private:
    class LineFigure;
    class KeySet;
    class PlaceGrid;
    class ColumnCover;
    std::vector<MarkedLine> lines_;
    std::vector<MarkedLineSource> sources_;
    std::vector<std::optional<platform::Point>> ends_;
    std::vector<platform::DrawState> states_;
    // Lines whose states set the same pixels share a class.
    std::vector<std::uint32_t> classes_;
    std::size_t made_ = 0;
    std::unique_ptr<KeySet> seen_;
    std::unique_ptr<PlaceGrid> seenNear_;
    std::unique_ptr<ColumnCover> covered_;
    // The walk: lines before line_ and, in line line_ - 1, the values
    // before point_ are still to be looked at.
    std::size_t line_ = 0;
    std::size_t point_ = 0;
};
