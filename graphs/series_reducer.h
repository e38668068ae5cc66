#pragma once
// Thins out what a graph draws without changing a pixel of it.
//
// Lines: inside one run of joined points, consecutive points in the same
// pixel column are replaced by the first, the lowest, the highest and the
// last of them. The path through them covers the same column span and
// enters and leaves the column at the same points, so every pen draws the
// same pixels; a million values shrink to a few points per pixel column.
//
// Dots and boxes: a figure drawn again at the same device position hides
// the earlier drawing there, so only the last drawing of each position is
// kept, in the order of those last drawings.

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/draw/device_context.h"
#include "platform/geometry.h"

class LineReducer {
public:
    // Starts a new run: the next point is not joined to the previous one.
    void Break();
    // Adds the next point of the current run (pixel coordinates). Inline:
    // a graph adds every value, and most land in the open column, where
    // only their y is noted and later folded in as a block.
    void Add(platform::Point p)
    {
        if (columnOpen_ && p.x == first_.x && pendingCount_ < kPending) {
            pending_[pendingCount_++] = p.y;
            return;
        }
        AddOutsideColumn(p);
    }
    // Ends the input; afterwards Runs() holds every run with two or more
    // points (a run of one point draws no line).
    void Finish();

    // The reduced runs: run i is points[starts[i]] .. points[starts[i + 1] - 1].
    const std::vector<platform::Point>& Points() const { return points_; }
    const std::vector<std::size_t>& Starts() const { return starts_; }
    std::size_t RunCount() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    // Draws the runs with the context's pen as segments joined end to start,
    // which is how drawing every value draws them.
    void Draw(platform::DC& dc) const;
    // Drops everything, keeping the memory for the next drawing.
    void Clear();

private:
    void FlushColumn(bool endOfRun);
    void EndRun();
    void AddOutsideColumn(platform::Point p);
    // Takes the noted points of the open column in, as adding them one by
    // one would.
    void FoldPending();

    std::vector<platform::Point> points_;
    std::vector<std::size_t> starts_;
    std::size_t runStart_ = 0;
    bool inRun_ = false;
    bool columnOpen_ = false;
    platform::Point first_, low_, high_, last_;
    // The point before the trailing repeats of last_, and where each was added.
    platform::Point beforeLast_;
    long long added_ = 0, lowAt_ = 0, highAt_ = 0, beforeLastAt_ = -1;
    bool lowBeforeHigh_ = true;
    bool finished_ = false;
    static constexpr int kPending = 1024;
    int pendingCount_ = 0;
    std::array<int, kPending> pending_;
};

class FigureReducer {
public:
    // Adds the position of the next figure.
    void Add(platform::Point p) { positions_.push_back(p); }
    // The positions whose figure is not drawn over later at the same place,
    // in drawing order. Valid until the next Reduce; the memory is kept.
    const std::vector<platform::Point>& Reduce();
    void Clear() { positions_.clear(); }
    std::size_t Size() const { return positions_.size(); }

private:
    std::vector<platform::Point> positions_;
    std::vector<platform::Point> kept_;
    std::vector<std::uint64_t> seenBits_;
};
