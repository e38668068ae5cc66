#include "graphs/marked_line.h"

#include <algorithm>
#include <limits>
#include <optional>

using platform::DrawState;
using platform::Point;
using platform::Rect;

namespace {

bool FitsOffset(long long v)
{
    return v >= std::numeric_limits<std::int8_t>::min() && v <= std::numeric_limits<std::int8_t>::max();
}

// The pixels of a figure depend on its points and on these, not on colours.
bool SameCoverage(const DrawState& a, const DrawState& b)
{
    return a.pen.EffectiveStyle() == b.pen.EffectiveStyle() && a.pen.IsCosmetic() == b.pen.IsCosmetic() &&
           (a.pen.IsCosmetic() || a.pen.width == b.pen.width) && a.brush.style == b.brush.style &&
           a.bkMode == b.bkMode && a.mapMode == b.mapMode && a.windowOrg == b.windowOrg &&
           a.windowExt == b.windowExt && a.viewportOrg == b.viewportOrg && a.viewportExt == b.viewportExt;
}

// A circle by its corners and the coverage class of its line's state.
struct FigureKey {
    std::int32_t a, b, c, d;
    std::uint32_t coverage;
    bool operator==(const FigureKey&) const = default;
};

std::uint64_t Mixed(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

std::uint64_t KeyHash(const FigureKey& k)
{
    const std::uint64_t first = (std::uint64_t(std::uint32_t(k.a)) << 32) | std::uint32_t(k.b);
    const std::uint64_t second = (std::uint64_t(std::uint32_t(k.c)) << 32) | std::uint32_t(k.d);
    return Mixed(first ^ Mixed(second ^ Mixed(k.coverage)));
}

}  // namespace

void MarkedLine::Reserve(std::size_t values)
{
    points_.reserve(values);
    flags_.reserve(values);
    circles_.reserve(values);
}

void MarkedLine::Add(Point p, bool startsRun, const Rect* square, const Rect* ellipse)
{
    std::uint8_t flags = 0;
    std::array<std::int8_t, 4> circle{};
    if (ellipse) {
        flags |= kMarked;
        const long long offsets[4] = {static_cast<long long>(ellipse->left) - p.x,
                                      static_cast<long long>(ellipse->top) - p.y,
                                      static_cast<long long>(ellipse->right) - p.x,
                                      static_cast<long long>(ellipse->bottom) - p.y};
        if (std::all_of(std::begin(offsets), std::end(offsets), FitsOffset)) {
            for (int k = 0; k < 4; ++k)
                circle[k] = static_cast<std::int8_t>(offsets[k]);
        } else {
            flags |= kFarCircle;
            farCircles_.push_back({points_.size(), *ellipse});
        }
    }
    if (startsRun)
        flags |= kRunStart;
    if (startsRun && square) {
        flags |= kSquare;
        squares_.push_back({points_.size(), *square});
    }
    points_.push_back(p);
    flags_.push_back(flags);
    circles_.push_back(circle);
}

Rect MarkedLine::Circle(std::size_t i) const
{
    if (flags_[i] & kFarCircle)
        return std::lower_bound(farCircles_.begin(), farCircles_.end(), i,
                                [](const std::pair<std::size_t, Rect>& c, std::size_t step) { return c.first < step; })
            ->second;
    const Point p = points_[i];
    const std::array<std::int8_t, 4>& c = circles_[i];
    return Rect{p.x + c[0], p.y + c[1], p.x + c[2], p.y + c[3]};
}

std::size_t MarkedLine::Draw(platform::DrawTarget& target, const DrawState& s, std::size_t from,
                             const std::function<bool()>& enough) const
{
    DrawState at = s;
    if (from > 0)
        at.currentPosition = points_[from - 1];
    auto square = std::lower_bound(squares_.begin(), squares_.end(), from,
                                   [](const std::pair<std::size_t, Rect>& q, std::size_t step) { return q.first < step; });
    const std::size_t n = points_.size();
    bool moveFirst = from > 0;
    for (std::size_t i = from; i < n; ++i) {
        const Point p = points_[i];
        const std::uint8_t flags = flags_[i];
        if (flags & kRunStart) {
            if (flags & kSquare)
                target.Rectangle(at, (square++)->second);
            at.currentPosition = p;
            target.MoveTo(at, p);
        } else {
            const Point before = at.currentPosition;
            at.currentPosition = p;
            if (flags & kSegmentHidden) {
                moveFirst = true;
            } else {
                // A context that draws from its own position is moved past
                // the segments left out.
                if (moveFirst)
                    target.MoveTo(at, before);
                moveFirst = false;
                target.LineTo(at, before, p);
            }
        }
        if (flags & kMarked) {
            if (!(flags & kCircleHidden))
                target.Ellipse(at, Circle(i));
            target.MoveTo(at, p);
            moveFirst = false;
        }
        if (enough && i + 1 < n && enough())
            return i + 1;
    }
    return n;
}

// The keys met so far, in open addressing: inserting says whether the key
// was there already. The keys are spread over many tables by their hash, so
// a table that grows moves a small part of them at a time: millions of
// circles are met in steps of a few thousand.
class MarkedLines::KeySet {
public:
    bool Insert(const FigureKey& key)
    {
        const std::uint64_t hash = KeyHash(key);
        return tables_[hash >> (64 - kTableBits)].Insert(key, hash);
    }

private:
    static constexpr int kTableBits = 8;
    class Table {
    public:
        bool Insert(const FigureKey& key, std::uint64_t hash)
        {
            if (2 * (count_ + 1) > slots_.size())
                Grow();
            std::size_t i = hash & (slots_.size() - 1);
            while (used_[i]) {
                if (slots_[i] == key)
                    return false;
                i = (i + 1) & (slots_.size() - 1);
            }
            used_[i] = 1;
            slots_[i] = key;
            ++count_;
            return true;
        }

    private:
        void Grow()
        {
            std::vector<FigureKey> old = std::move(slots_);
            std::vector<std::uint8_t> oldUsed = std::move(used_);
            const std::size_t size = std::max<std::size_t>(64, old.size() * 2);
            slots_.assign(size, FigureKey{});
            used_.assign(size, 0);
            count_ = 0;
            for (std::size_t i = 0; i < old.size(); ++i)
                if (oldUsed[i])
                    Insert(old[i], KeyHash(old[i]));
        }
        std::vector<FigureKey> slots_;
        std::vector<std::uint8_t> used_;
        std::size_t count_ = 0;
    };
    std::array<Table, std::size_t{1} << kTableBits> tables_;
};

// The circles met so far that lie near their value (corners kept as
// offsets), by kind (coverage class and offsets) and place: one bit for
// each place the values of the drawing reach. A kind of circle whose bits
// would not fit goes to the key set.
class MarkedLines::PlaceGrid {
public:
    explicit PlaceGrid(const std::vector<MarkedLine>& lines)
    {
        bool any = false;
        for (const MarkedLine& line : lines)
            for (const Point& p : line.points_) {
                if (!any) {
                    left_ = right_ = p.x;
                    top_ = bottom_ = p.y;
                    any = true;
                }
                left_ = std::min<long long>(left_, p.x);
                right_ = std::max<long long>(right_, p.x);
                top_ = std::min<long long>(top_, p.y);
                bottom_ = std::max<long long>(bottom_, p.y);
            }
        width_ = any ? right_ - left_ + 1 : 0;
        places_ = any ? width_ * (bottom_ - top_ + 1) : 0;
    }

    // Whether the circle of this kind at p was not met before (it is
    // counted in as met); none when the kind has no grid.
    std::optional<bool> Insert(std::uint32_t coverage, Point p, const std::array<std::int8_t, 4>& offsets)
    {
        const Kind kind{coverage, offsets};
        if (last_ >= kinds_.size() || !(kinds_[last_].kind == kind)) {
            last_ = 0;
            while (last_ < kinds_.size() && !(kinds_[last_].kind == kind))
                ++last_;
            if (last_ == kinds_.size()) {
                if (places_ == 0 || places_ > kMostBits - bits_)
                    return std::nullopt;
                bits_ += places_;
                kinds_.push_back(Grid{kind, std::vector<std::uint64_t>(static_cast<std::size_t>((places_ + 63) / 64), 0)});
            }
        }
        const std::size_t place = static_cast<std::size_t>((p.y - top_) * width_ + (p.x - left_));
        std::uint64_t& word = kinds_[last_].bits[place >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (place & 63);
        const bool fresh = (word & bit) == 0;
        word |= bit;
        return fresh;
    }

private:
    // At most 32 MB of bits for all kinds.
    static constexpr long long kMostBits = 1LL << 28;
    struct Kind {
        std::uint32_t coverage;
        std::array<std::int8_t, 4> offsets;
        bool operator==(const Kind&) const = default;
    };
    struct Grid {
        Kind kind;
        std::vector<std::uint64_t> bits;
    };
    long long left_ = 0, right_ = -1, top_ = 0, bottom_ = -1, width_ = 0, places_ = 0, bits_ = 0;
    std::vector<Grid> kinds_;
    std::size_t last_ = 0;
};

// What later segments inside pixel columns cover, for each coverage class
// whose pen is solid and drawn at scale 1: in each column one stretch of
// the axis, in half pixels (a wide pen's segment sets the pixels around its
// axis from end to end, so two segments join when their axes share a
// point), or in whole pixel rows for a one-pixel pen (whose segment sets
// the rows from its start up to, not including, its end). Only one stretch
// a column is kept, the longest met, so what it says is covered is.
class MarkedLines::ColumnCover {
public:
    ColumnCover(const std::vector<MarkedLine>& lines, const std::vector<std::uint32_t>& classes,
                const std::vector<DrawState>& states)
    {
        long long lowest = 0, highest = -1;
        for (const MarkedLine& line : lines)
            for (const Point& p : line.points_) {
                if (highest < lowest) {
                    lowest = highest = p.x;
                } else {
                    lowest = std::min<long long>(lowest, p.x);
                    highest = std::max<long long>(highest, p.x);
                }
            }
        // Columns far outside any window: the segments there are all drawn.
        if (highest < lowest || highest - lowest >= kMostColumns)
            return;
        firstColumn_ = lowest;
        columns_ = static_cast<std::size_t>(highest - lowest + 1);
        for (std::size_t l = 0; l < lines.size(); ++l) {
            const DrawState& s = states[l];
            const bool solid = s.pen.EffectiveStyle() == platform::PenStyle::Solid;
            const bool unscaled = s.ScaleX() == 1.0 && s.ScaleY() == 1.0;
            if (classes[l] >= kinds_.size())
                kinds_.resize(classes[l] + 1, Kind::None);
            kinds_[classes[l]] = !solid || !unscaled ? Kind::None : s.pen.IsCosmetic() ? Kind::Rows : Kind::Axis;
        }
        stretches_.resize(kinds_.size());
    }

    // Whether a segment of class c from a to b (the same x) is covered by
    // the later ones met so far; it is counted in as met.
    bool Covered(std::uint32_t c, Point a, Point b)
    {
        if (c >= kinds_.size() || kinds_[c] == Kind::None)
            return false;
        long long low = std::min(a.y, b.y), high = std::max(a.y, b.y);
        long long reach = 0;  // how far apart two stretches may lie and still join
        if (kinds_[c] == Kind::Axis) {
            low *= 2;
            high *= 2;
        } else {
            if (a.y == b.y)
                return false;  // sets no pixel; left to the context
            // The rows from a on towards b, without b's.
            if (b.y > a.y)
                --high;
            else
                ++low;
            reach = 1;
        }
        std::vector<Stretch>& column = stretches_[c];
        if (column.empty())
            column.assign(columns_, Stretch{});
        Stretch& s = column[static_cast<std::size_t>(a.x - firstColumn_)];
        if (s.low <= low && high <= s.high)
            return true;
        if (s.high < s.low || (low <= s.high + reach && high + reach >= s.low)) {
            s.low = s.high < s.low ? low : std::min(s.low, low);
            s.high = std::max(s.high, high);
        } else if (high - low > s.high - s.low) {
            s = Stretch{low, high};
        }
        return false;
    }

private:
    static constexpr long long kMostColumns = 1 << 16;
    enum class Kind : std::uint8_t { None, Axis, Rows };
    struct Stretch {
        long long low = 0, high = -1;  // empty
    };
    long long firstColumn_ = 0;
    std::size_t columns_ = 0;
    std::vector<Kind> kinds_;
    std::vector<std::vector<Stretch>> stretches_;
};

// Line k of the lines as a figure: nothing of it is drawn before all lines
// are made and walked over, as the walk decides about its circles too.
class MarkedLines::LineFigure : public platform::FigureInParts {
public:
    LineFigure(std::shared_ptr<MarkedLines> all, std::size_t k) : all_(std::move(all)), k_(k) {}
    // One part more while the lines are made: the figure is not drawn yet.
    std::size_t Parts() const override
    {
        const std::size_t made = all_->lines_[k_].Parts();
        return all_->sources_.empty() && !all_->seen_ ? made : made + 1;
    }
    std::size_t Draw(platform::DrawTarget& target, const DrawState& s, std::size_t from,
                     const std::function<bool()>& enough) const override
    {
        if (!all_->Prepare(enough))
            return from;
        return all_->lines_[k_].Draw(target, s, from, enough);
    }
    Point EndPosition(const DrawState& s) const override { return all_->ends_[k_].value_or(s.currentPosition); }

private:
    std::shared_ptr<MarkedLines> all_;
    std::size_t k_;
};

MarkedLines::MarkedLines(std::vector<MarkedLineSource> sources, std::vector<std::optional<Point>> ends,
                         std::vector<DrawState> states)
    : lines_(sources.size()), sources_(std::move(sources)), ends_(std::move(ends)), states_(std::move(states)),
      seen_(std::make_unique<KeySet>())
{
    std::vector<std::size_t> firstOfClass;
    classes_.resize(lines_.size());
    for (std::size_t l = 0; l < lines_.size(); ++l) {
        std::size_t c = 0;
        while (c < firstOfClass.size() && !SameCoverage(states_[firstOfClass[c]], states_[l]))
            ++c;
        if (c == firstOfClass.size())
            firstOfClass.push_back(l);
        classes_[l] = static_cast<std::uint32_t>(c);
    }
}

MarkedLines::~MarkedLines() = default;

std::shared_ptr<const platform::FigureInParts> MarkedLines::Figure(std::size_t k)
{
    return std::make_shared<LineFigure>(shared_from_this(), k);
}

bool MarkedLines::Prepare(const std::function<bool()>& enough)
{
    while (made_ < sources_.size()) {
        if (!sources_[made_](lines_[made_], enough))
            return false;
        sources_[made_] = nullptr;  // lets go of the values it read
        if (++made_ == sources_.size()) {
            sources_.clear();
            line_ = lines_.size();
            point_ = lines_.empty() ? 0 : lines_.back().Parts();
            covered_ = std::make_unique<ColumnCover>(lines_, classes_, states_);
            seenNear_ = std::make_unique<PlaceGrid>(lines_);
        }
        if (enough && enough())
            return false;
    }
    // A circle met before on the walk back is drawn over later.
    constexpr std::size_t kStep = 64;
    while (line_ > 0) {
        MarkedLine& line = lines_[line_ - 1];
        const std::uint32_t coverage = classes_[line_ - 1];
        const std::size_t stop = point_ > kStep ? point_ - kStep : 0;
        for (std::size_t i = point_; i-- > stop;) {
            std::uint8_t& flags = line.flags_[i];
            if (i > 0 && !(flags & MarkedLine::kRunStart) && line.points_[i - 1].x == line.points_[i].x &&
                covered_->Covered(coverage, line.points_[i - 1], line.points_[i]))
                flags |= MarkedLine::kSegmentHidden;
            if (!(flags & MarkedLine::kMarked))
                continue;
            std::optional<bool> fresh;
            if (!(flags & MarkedLine::kFarCircle))
                fresh = seenNear_->Insert(coverage, line.points_[i], line.circles_[i]);
            if (!fresh) {
                const Rect r = line.Circle(i);
                fresh = seen_->Insert(FigureKey{r.left, r.top, r.right, r.bottom, coverage});
            }
            if (!*fresh)
                flags |= MarkedLine::kCircleHidden;
        }
        point_ = stop;
        if (point_ == 0) {
            --line_;
            point_ = line_ > 0 ? lines_[line_ - 1].Parts() : 0;
        }
        if (line_ > 0 && enough && enough())
            return false;
    }
    seen_.reset();
    seenNear_.reset();
    covered_.reset();
    return true;
}

namespace {

std::size_t Flagged(const std::vector<std::uint8_t>& flags, std::uint8_t flag)
{
    return static_cast<std::size_t>(
        std::count_if(flags.begin(), flags.end(), [flag](std::uint8_t f) { return (f & flag) != 0; }));
}

}  // namespace

std::size_t MarkedLines::HiddenCount() const
{
    std::size_t hidden = 0;
    for (const MarkedLine& line : lines_)
        hidden += Flagged(line.flags_, MarkedLine::kCircleHidden);
    return hidden;
}

std::size_t MarkedLines::HiddenSegmentCount() const
{
    std::size_t hidden = 0;
    for (const MarkedLine& line : lines_)
        hidden += Flagged(line.flags_, MarkedLine::kSegmentHidden);
    return hidden;
}
