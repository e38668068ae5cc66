/*
 * Keeps drawing calls as a list of items that can be drawn later on another target, in one go or
 * in stretches. An item names its state by index and holds its coordinates itself or points into a
 * side array of points, texts, brushes or figures. Draw walks the items in the order they came and
 * turns them back into calls. Where a spill target is set and the list grows too long, what was
 * kept is drawn there and later calls go straight to it, so the recording methods ask Spilled
 * before they keep anything.
 */
#include "platform/draw/picture_list.h"

#include <algorithm>

namespace platform {

namespace {

// The same state for drawing: the current position is no part of it, as
// every primitive carries its own points.
bool SameDrawing(const DrawState& a, const DrawState& b)
{
    return a.pen == b.pen && a.brush == b.brush && a.font == b.font && a.textColor == b.textColor &&
           a.bkColor == b.bkColor && a.bkMode == b.bkMode && a.textAlign == b.textAlign &&
           a.mapMode == b.mapMode && a.windowOrg == b.windowOrg && a.windowExt == b.windowExt &&
           a.viewportOrg == b.viewportOrg && a.viewportExt == b.viewportExt;
}

// Mixes in only what SameDrawing compares, so that equal states hash alike. A field added here but
// not there would let the same state be kept twice; one missing here merely costs more
// comparisons.
std::size_t DrawingHash(const DrawState& s)
{
    std::size_t h = std::hash<std::string>()(s.font.face);
    auto mix = [&h](std::int64_t v) { h = (h ^ static_cast<std::size_t>(v)) * 0x100000001b3ULL + 0x9e3779b97f4a7c15ULL; };
    mix(static_cast<int>(s.pen.style));
    mix(s.pen.width);
    mix(s.pen.color.value);
    mix(static_cast<int>(s.brush.style));
    mix(s.brush.color.value);
    mix(s.font.height);
    mix(s.font.weight);
    mix(s.font.italic * 2 + s.font.underline);
    mix(s.font.escapement);
    mix(s.textColor.value);
    mix(s.bkColor.value);
    mix(static_cast<int>(s.bkMode));
    mix(s.textAlign);
    mix(static_cast<int>(s.mapMode));
    for (int v : {s.windowOrg.x, s.windowOrg.y, s.windowExt.cx, s.windowExt.cy, s.viewportOrg.x, s.viewportOrg.y,
                  s.viewportExt.cx, s.viewportExt.cy})
        mix(v);
    return h;
}

}  // namespace

// Drawings switch between a few states (two pens, a brush per class) or
// go through many (a grey per cell): each is kept once.
std::uint32_t PictureList::StateIndex(const DrawState& s)
{
    if (!states_.empty() && SameDrawing(states_[lastState_], s))
        return lastState_;
    const std::size_t hash = DrawingHash(s);
    // Different states may share a hash, so each candidate is still compared in full.
    const auto [first, last] = stateIndex_.equal_range(hash);
    for (auto it = first; it != last; ++it)
        if (SameDrawing(states_[it->second], s))
            return lastState_ = it->second;
    // The last state used names a kept one only once it is kept whole.
    const auto index = static_cast<std::uint32_t>(states_.size());
    states_.push_back(s);
    // The kept state serves calls made at many positions, so none is stored; a figure, which needs
    // one, carries it in its item.
    states_.back().currentPosition = Point{};
    try {
        stateIndex_.emplace(hash, index);
    } catch (...) {
        states_.pop_back();
        throw;
    }
    return lastState_ = index;
}

PictureList::Item& PictureList::Add(Kind kind, const DrawState& s)
{
    // Found before the item is added: if keeping the state throws, the list has no item without a
    // state.
    const std::uint32_t state = StateIndex(s);
    Item& item = items_.emplace_back();
    item.kind = kind;
    item.state = state;
    // A count of 0 also tells Draw that a text has no clip.
    item.index = item.count = 0;
    return item;
}

// The payload goes into its side array first and the item last: where
// either cannot be had, the payload is taken out again, so that no item
// ever names a payload that is missing (a drawing whose memory ran out is
// drawn without it).
template <class Side, class Fill>
PictureList::Item& PictureList::Record(Kind kind, const DrawState& s, Side& side, Fill&& fill)
{
    // The payload's index is the array's size before it: with 10 points kept, a new line gets
    // index 10 and its points lie at 10 and 11.
    const std::size_t before = side.size();
    try {
        fill();
        Item& item = Add(kind, s);
        item.index = static_cast<std::uint32_t>(before);
        return item;
    } catch (...) {
        // Also takes out half a payload, such as the first point of a line whose second could not
        // be added.
        side.erase(side.begin() + static_cast<std::ptrdiff_t>(before), side.end());
        throw;
    }
}

// True when the caller must pass its call on to the spill target. The argument is the number of
// points the call may add; without a spill target the list grows without these limits.
bool PictureList::Spilled(std::size_t points)
{
    if (spilled_)
        return true;
    if (!spill_ || (items_.size() < kMostItems && points_.size() + points < kMostPoints))
        return false;
    // Drawn in full before the arrays are emptied and before the new call is passed on, so the
    // target gets everything in the order it was recorded.
    Draw(*spill_, Place{}, nullptr);
    items_ = {};
    points_ = {};
    texts_ = {};
    brushes_ = {};
    figures_ = {};
    spilled_ = true;
    return true;
}

void PictureList::MoveTo(const DrawState& s, Point to)
{
    if (Spilled(0))
        return spill_->MoveTo(s, to);
    // As the last item, the move also keeps a following line from lengthening the path before it.
    Add(Kind::MoveTo, s).a = to;
}

void PictureList::LineTo(const DrawState& s, Point from, Point to)
{
    if (Spilled(2))
        return spill_->LineTo(s, from, to);
    // A line that goes on from the end of the path before, in its state,
    // lengthens that path.
    if (!items_.empty()) {
        Item& last = items_.back();
        // While a path is the last item its points end the array, so the back of the array is the
        // path's end. Lines A-B and B-C become one item with three points, drawn again as two
        // LineTo calls.
        if (last.kind == Kind::Path && points_.back() == from && SameDrawing(states_[last.state], s)) {
            // The point goes in before the count is raised: if it cannot be added, the path stays
            // as it was.
            points_.push_back(to);
            ++last.count;
            return;
        }
    }
    Item& item = Record(Kind::Path, s, points_, [&] {
        points_.push_back(from);
        points_.push_back(to);
    });
    item.count = 2;
}

void PictureList::LineSegments(const DrawState& s, const Point* points, std::size_t count)
{
    if (Spilled(count))
        return spill_->LineSegments(s, points, count);
    const std::size_t items = items_.size();
    // Reads the first point, so count must be at least 1; a single point records only the move.
    MoveTo(s, points[0]);
    if (count < 2)
        return;
    try {
        Item& item = Record(Kind::Path, s, points_, [&] { points_.insert(points_.end(), points, points + count); });
        item.count = static_cast<std::uint32_t>(count);
    } catch (...) {
        items_.resize(items);  // the move too: the segments are kept whole or not at all
        throw;
    }
}

void PictureList::Polyline(const DrawState& s, const Point* points, std::size_t count)
{
    if (Spilled(count))
        return spill_->Polyline(s, points, count);
    Item& item = Record(Kind::Polyline, s, points_, [&] { points_.insert(points_.end(), points, points + count); });
    item.count = static_cast<std::uint32_t>(count);
}

void PictureList::Rectangle(const DrawState& s, const Rect& r)
{
    if (Spilled(0))
        return spill_->Rectangle(s, r);
    Item& item = Add(Kind::Rectangle, s);
    item.a = Point{r.left, r.top};
    item.b = Point{r.right, r.bottom};
}

void PictureList::Ellipse(const DrawState& s, const Rect& r)
{
    if (Spilled(0))
        return spill_->Ellipse(s, r);
    Item& item = Add(Kind::Ellipse, s);
    item.a = Point{r.left, r.top};
    item.b = Point{r.right, r.bottom};
}

void PictureList::SetPixel(const DrawState& s, Point p, Color c)
{
    if (Spilled(0))
        return spill_->SetPixel(s, p, c);
    Item& item = Add(Kind::Pixel, s);
    item.a = p;
    // The colour fits in the index field, so a pixel needs no side array.
    item.index = c.value;
}

void PictureList::TextOut(const DrawState& s, Point p, std::string_view utf8, const Rect* clip)
{
    if (Spilled(0))
        return spill_->TextOut(s, p, utf8, clip);
    // The text is copied, as the caller's view need not outlive the call.
    Item& item = Record(Kind::Text, s, texts_, [&] { texts_.push_back(TextItem{std::string(utf8), p}); });
    if (clip) {
        item.count = 1;
        item.a = Point{clip->left, clip->top};
        item.b = Point{clip->right, clip->bottom};
    }
}

void PictureList::FillRect(const DrawState& s, const Rect& r, const Brush& b)
{
    if (Spilled(0))
        return spill_->FillRect(s, r, b);
    // The brush is an argument of its own, apart from the one in the state, and is kept
    // separately.
    Item& item = Record(Kind::FillRect, s, brushes_, [&] { brushes_.push_back(b); });
    item.a = Point{r.left, r.top};
    item.b = Point{r.right, r.bottom};
}

void PictureList::Figure(const DrawState& s, const std::shared_ptr<const FigureInParts>& figure)
{
    if (Spilled(0))
        return spill_->Figure(s, figure);
    Item& item = Record(Kind::Figure, s, figures_, [&] { figures_.push_back(figure); });
    item.a = s.currentPosition;
}

// Draws from the given place and returns where to go on; the drawing is complete when the returned
// item equals the number of items.
PictureList::Place PictureList::Draw(DrawTarget& target, Place next, const std::function<bool()>& enough) const
{
    constexpr std::size_t kAskEvery = 64;
    std::size_t drawn = 0;
    auto stop = [&] { return ++drawn % kAskEvery == 0 && enough && enough(); };
    for (; next.item < items_.size(); ++next.item, next.line = 0) {
        const Item& item = items_[next.item];
        const DrawState& s = states_[item.state];
        const Rect r{item.a.x, item.a.y, item.b.x, item.b.y};
        switch (item.kind) {
        case Kind::MoveTo: target.MoveTo(s, item.a); break;
        case Kind::Path: {
            const Point* p = points_.data() + item.index;
            for (std::size_t i = next.line + 1; i < item.count; ++i) {
                target.LineTo(s, p[i - 1], p[i]);
                // Not asked after the last segment, so a returned place never names a path already
                // finished; the check below the switch covers that step.
                if (i + 1 < item.count && stop())
                    return Place{next.item, i};
            }
            break;
        }
        case Kind::Polyline: target.Polyline(s, points_.data() + item.index, item.count); break;
        case Kind::Rectangle: target.Rectangle(s, r); break;
        case Kind::Ellipse: target.Ellipse(s, r); break;
        case Kind::Pixel: {
            Color c;
            c.value = item.index;
            target.SetPixel(s, item.a, c);
            break;
        }
        case Kind::Text: {
            const TextItem& t = texts_[item.index];
            target.TextOut(s, t.at, t.text, item.count ? &r : nullptr);
            break;
        }
        case Kind::FillRect: target.FillRect(s, r, brushes_[item.index]); break;
        case Kind::Figure: {
            const FigureInParts& figure = *figures_[item.index];
            // Works on a copy, since the kept state is shared by other items and has no position.
            DrawState at = s;
            at.currentPosition = item.a;
            // A figure that makes its parts as it is drawn knows their
            // number only once it has drawn.
            if (next.line < figure.Parts()) {
                const std::size_t reached = figure.Draw(target, at, next.line, stop);
                if (reached < figure.Parts())
                    return Place{next.item, reached};
            }
            break;
        }
        }
        // After the last item nothing is asked, so a finished drawing always leaves through the
        // return below.
        if (next.item + 1 < items_.size() && stop())
            return Place{next.item + 1, 0};
    }
    return next;
}

}  // namespace platform
