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

}  // namespace

PictureList::Item& PictureList::Add(Kind kind, const DrawState& s)
{
    // Drawings switch between a few states (two pens, a brush per class):
    // the last ones are looked at before a state is kept anew.
    constexpr std::size_t kRecent = 8;
    std::size_t found = states_.size();
    for (std::size_t back = 1; back <= std::min(kRecent, states_.size()); ++back)
        if (SameDrawing(states_[states_.size() - back], s)) {
            found = states_.size() - back;
            break;
        }
    if (found == states_.size()) {
        states_.push_back(s);
        states_.back().currentPosition = Point{};
    }
    Item& item = items_.emplace_back();
    item.kind = kind;
    item.state = static_cast<std::uint32_t>(found);
    item.index = item.count = 0;
    return item;
}

bool PictureList::Spilled(std::size_t points)
{
    if (spilled_)
        return true;
    if (!spill_ || (items_.size() < kMostItems && points_.size() + points < kMostPoints))
        return false;
    Draw(*spill_, Place{}, nullptr);
    items_ = {};
    points_ = {};
    texts_ = {};
    brushes_ = {};
    spilled_ = true;
    return true;
}

void PictureList::MoveTo(const DrawState& s, Point to)
{
    if (Spilled(0))
        return spill_->MoveTo(s, to);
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
        if (last.kind == Kind::Path && points_.back() == from && SameDrawing(states_[last.state], s)) {
            points_.push_back(to);
            ++last.count;
            return;
        }
    }
    Item& item = Add(Kind::Path, s);
    item.index = static_cast<std::uint32_t>(points_.size());
    item.count = 2;
    points_.push_back(from);
    points_.push_back(to);
}

void PictureList::LineSegments(const DrawState& s, const Point* points, std::size_t count)
{
    if (Spilled(count))
        return spill_->LineSegments(s, points, count);
    MoveTo(s, points[0]);
    if (count < 2)
        return;
    Item& item = Add(Kind::Path, s);
    item.index = static_cast<std::uint32_t>(points_.size());
    item.count = static_cast<std::uint32_t>(count);
    points_.insert(points_.end(), points, points + count);
}

void PictureList::Polyline(const DrawState& s, const Point* points, std::size_t count)
{
    if (Spilled(count))
        return spill_->Polyline(s, points, count);
    Item& item = Add(Kind::Polyline, s);
    item.index = static_cast<std::uint32_t>(points_.size());
    item.count = static_cast<std::uint32_t>(count);
    points_.insert(points_.end(), points, points + count);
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
    item.index = c.value;
}

void PictureList::TextOut(const DrawState& s, Point p, std::string_view utf8, const Rect* clip)
{
    if (Spilled(0))
        return spill_->TextOut(s, p, utf8, clip);
    Item& item = Add(Kind::Text, s);
    item.index = static_cast<std::uint32_t>(texts_.size());
    texts_.push_back(TextItem{std::string(utf8), p});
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
    Item& item = Add(Kind::FillRect, s);
    item.a = Point{r.left, r.top};
    item.b = Point{r.right, r.bottom};
    item.index = static_cast<std::uint32_t>(brushes_.size());
    brushes_.push_back(b);
}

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
        }
        if (next.item + 1 < items_.size() && stop())
            return Place{next.item + 1, 0};
    }
    return next;
}

}  // namespace platform
