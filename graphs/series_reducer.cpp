#include "graphs/series_reducer.h"

#include <algorithm>

using platform::Point;

void LineReducer::Clear()
{
    points_.clear();
    starts_.clear();
    runStart_ = 0;
    inRun_ = false;
    columnOpen_ = false;
    finished_ = false;
    added_ = 0;
    pendingCount_ = 0;
}

void LineReducer::FoldPending()
{
    const int n = pendingCount_;
    if (n == 0)
        return;
    pendingCount_ = 0;
    const int x = first_.x;
    // Extremes: the first point reaching a new lowest or highest y counts.
    long long added = added_;
    int low = low_.y, high = high_.y;
    long long lowAt = lowAt_, highAt = highAt_;
    bool lowBeforeHigh = lowBeforeHigh_;
    for (int k = 0; k < n; ++k) {
        ++added;
        const int y = pending_[k];
        if (y < low) {
            low = y;
            lowAt = added;
            lowBeforeHigh = false;
        }
        if (y > high) {
            high = y;
            highAt = added;
            lowBeforeHigh = true;
        }
    }
    // The point before the trailing repeats of the last one: pending_[k - 1]
    // is added as number added_ + k.
    const int lastY = pending_[n - 1];
    int k = n - 1;
    while (k > 0 && pending_[k - 1] == lastY)
        --k;
    if (k > 0) {
        beforeLast_ = {x, pending_[k - 1]};
        beforeLastAt_ = added_ + k;
    } else if (last_.y != lastY) {
        beforeLast_ = last_;
        beforeLastAt_ = added_;
    }
    last_ = {x, lastY};
    low_ = {x, low};
    high_ = {x, high};
    lowAt_ = lowAt;
    highAt_ = highAt;
    lowBeforeHigh_ = lowBeforeHigh;
    added_ = added;
}

void LineReducer::FlushColumn(bool endOfRun)
{
    FoldPending();
    if (!columnOpen_)
        return;
    auto push = [this](Point p) {
        if (points_.size() > runStart_ && points_.back() == p)
            return;
        points_.push_back(p);
    };
    push(first_);
    if (lowBeforeHigh_) {
        push(low_);
        push(high_);
    } else {
        push(high_);
        push(low_);
    }
    // The last point of a run is not drawn; when it repeats an extreme that
    // the column left and came back to, the original path drew it on the way
    // out. Going out to the point before it and back draws the same pixels.
    if (endOfRun && points_.back() == last_ && beforeLastAt_ >= 0) {
        const long long extremeAt = last_ == high_ ? highAt_ : lowAt_;
        if (beforeLastAt_ > extremeAt && (last_ == high_ || last_ == low_))
            points_.push_back(beforeLast_);
    }
    push(last_);
    columnOpen_ = false;
}

void LineReducer::EndRun()
{
    if (!inRun_)
        return;
    FlushColumn(true);
    if (points_.size() - runStart_ >= 2)
        starts_.push_back(runStart_);
    else
        points_.resize(runStart_);
    inRun_ = false;
}

void LineReducer::Break() { EndRun(); }

void LineReducer::AddOutsideColumn(Point p)
{
    FoldPending();
    if (!inRun_) {
        inRun_ = true;
        runStart_ = points_.size();
    }
    ++added_;
    if (columnOpen_ && p.x == first_.x) {
        // y grows downwards: "low" is the smallest y here, only a name for one end.
        if (p.y < low_.y) {
            low_ = p;
            lowAt_ = added_;
            lowBeforeHigh_ = false;
        }
        if (p.y > high_.y) {
            high_ = p;
            highAt_ = added_;
            lowBeforeHigh_ = true;
        }
        if (!(p == last_)) {
            beforeLast_ = last_;
            beforeLastAt_ = added_ - 1;
        }
        last_ = p;
        return;
    }
    FlushColumn(false);
    first_ = low_ = high_ = last_ = p;
    lowAt_ = highAt_ = added_;
    beforeLastAt_ = -1;
    lowBeforeHigh_ = true;
    columnOpen_ = true;
}

void LineReducer::Draw(platform::DC& dc) const
{
    for (std::size_t r = 0; r + 1 < starts_.size(); ++r) {
        const Point* run = points_.data() + starts_[r];
        const std::size_t n = starts_[r + 1] - starts_[r];
        if (dc.GetPen().IsCosmetic()) {
            dc.Polyline(run, n);
            continue;
        }
        // Wide pens: separate segments with round ends, as the original
        // segment-by-segment drawing makes them (a polyline's joins differ
        // by a few pixels).
        dc.LineSegments(run, n);
    }
}

void LineReducer::Finish()
{
    if (finished_)
        return;
    EndRun();
    if (!starts_.empty())
        starts_.push_back(points_.size());
    finished_ = true;
}

const std::vector<Point>& FigureReducer::Reduce()
{
    kept_.clear();
    const std::size_t n = positions_.size();
    if (n == 0)
        return kept_;
    int minX = positions_[0].x, maxX = minX, minY = positions_[0].y, maxY = minY;
    for (const Point& p : positions_) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const long long width = static_cast<long long>(maxX) - minX + 1;
    const long long height = static_cast<long long>(maxY) - minY + 1;
    // Walk backwards: the first time a position is met is its last drawing.
    // The kept positions come out last first and are turned round at the end.
    if (width * height <= 64LL * 1024 * 1024) {
        seenBits_.assign(static_cast<std::size_t>((width * height + 63) / 64), 0);
        for (std::size_t i = n; i-- > 0;) {
            const Point p = positions_[i];
            const std::size_t cell = static_cast<std::size_t>((p.y - minY) * width + (p.x - minX));
            const std::uint64_t bit = std::uint64_t{1} << (cell & 63);
            if (!(seenBits_[cell >> 6] & bit)) {
                seenBits_[cell >> 6] |= bit;
                kept_.push_back(p);
            }
        }
    } else {
        std::unordered_set<std::uint64_t> seen;
        for (std::size_t i = n; i-- > 0;) {
            const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(positions_[i].x)) << 32) |
                                      static_cast<std::uint32_t>(positions_[i].y);
            if (seen.insert(key).second)
                kept_.push_back(positions_[i]);
        }
    }
    std::reverse(kept_.begin(), kept_.end());
    return kept_;
}
