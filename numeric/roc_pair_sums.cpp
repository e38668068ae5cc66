#include "numeric/roc_pair_sums.h"

#include <algorithm>
#include <cstddef>

namespace {

// psi(negative, positive) is at least 1 (a tie within 1e-5 or a larger
// positive) exactly where this holds. For one negative it holds from some
// positive value up, and for one positive up to some negative value: the
// rounded difference never falls as the difference grows. So walks along
// the sorted values find where it starts.
inline bool AtLeastTied(double negative, double positive) { return negative - positive <= 1e-5; }

struct Ranked {
    double value;
    std::uint32_t index;  // the case's place in the given values
};

std::vector<Ranked> Ascending(const std::vector<double>& values)
{
    std::vector<Ranked> sorted(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        sorted[i] = {values[i], static_cast<std::uint32_t>(i)};
    std::sort(sorted.begin(), sorted.end(), [](const Ranked& a, const Ranked& b) { return a.value < b.value; });
    return sorted;
}

// One predictor's counts of every case against the other state's sorted
// values, per case in the given order. Where a negative case's row of
// doubled psi reads 0 (below tiedFrom), 1 (from tiedFrom) and 2 (from
// above) along the sorted positives, its row sum is (n1 - tiedFrom) +
// (n1 - above); a positive case's column sum is the negatives below it plus
// those at least tied with it.
struct CaseCounts {
    std::vector<std::uint32_t> tiedFrom, above;  // per negative case, places among the sorted positives
    std::vector<std::uint32_t> place;            // per positive case, its place among them
    std::vector<std::int64_t> row, col;          // sums of doubled psi per negative and positive case
    std::int64_t squares = 0;                    // sum of (doubled psi)^2 over all pairs
};

CaseCounts CountCases(const std::vector<double>& negatives, const std::vector<double>& positives)
{
    const std::vector<Ranked> neg = Ascending(negatives), pos = Ascending(positives);
    const std::size_t n0 = neg.size(), n1 = pos.size();
    CaseCounts c;
    c.tiedFrom.resize(n0);
    c.above.resize(n0);
    c.row.resize(n0);
    c.place.resize(n1);
    c.col.resize(n1);
    std::size_t tied = 0, atOrBelow = 0;
    for (const Ranked& a : neg) {
        while (tied < n1 && !AtLeastTied(a.value, pos[tied].value))
            ++tied;
        while (atOrBelow < n1 && !(pos[atOrBelow].value > a.value))
            ++atOrBelow;
        c.tiedFrom[a.index] = static_cast<std::uint32_t>(tied);
        c.above[a.index] = static_cast<std::uint32_t>(atOrBelow);
        c.row[a.index] = static_cast<std::int64_t>(2 * n1 - tied - atOrBelow);
    }
    std::size_t below = 0, tiedOrBelow = 0;
    for (std::size_t p = 0; p < n1; ++p) {
        const double b = pos[p].value;
        while (below < n0 && neg[below].value < b)
            ++below;
        while (tiedOrBelow < n0 && AtLeastTied(neg[tiedOrBelow].value, b))
            ++tiedOrBelow;
        c.place[pos[p].index] = static_cast<std::uint32_t>(p);
        c.col[pos[p].index] = static_cast<std::int64_t>(below + tiedOrBelow);
        // 4 for each negative below, 1 for each tie.
        c.squares += static_cast<std::int64_t>(3 * below + tiedOrBelow);
    }
    return c;
}

// Counts of the places inserted so far, with the number below a place.
class PlaceCounts {
public:
    explicit PlaceCounts(std::size_t places) : tree_(places + 1, 0) {}

    void Insert(std::uint32_t place)
    {
        ++inserted_;
        for (std::size_t k = place + 1; k < tree_.size(); k += k & (~k + 1))
            ++tree_[k];
    }

    // How many inserted places are at or after `place`.
    std::int64_t AtOrAfter(std::uint32_t place) const
    {
        std::int64_t before = 0;
        for (std::size_t k = place; k > 0; k -= k & (~k + 1))
            before += tree_[k];
        return inserted_ - before;
    }

private:
    std::vector<std::uint32_t> tree_;
    std::int64_t inserted_ = 0;
};

// The sum over all pairs of doubled psi1 times doubled psi2. A negative
// case's doubled psi is [place >= tiedFrom] + [place >= above] in either
// predictor, so its row of products is the sum, over the four pairings of
// its thresholds (u in the first predictor's places, v in the second's), of
// the positives at or after u and at or after v. The positives are inserted
// by their first place, from the last down, and each negative's thresholds
// are read as its u is reached. False once poll asked to stop.
bool CrossProducts(const CaseCounts& first, const CaseCounts& second, std::int64_t& cross,
                   const ProgressPoll& poll)
{
    const std::size_t n0 = first.row.size(), n1 = first.col.size();
    // The negative cases by each of their first-predictor thresholds.
    std::vector<std::uint32_t> start(n1 + 2, 0), byThreshold(2 * n0);
    for (std::size_t i = 0; i < n0; ++i) {
        ++start[first.tiedFrom[i] + 1];
        ++start[first.above[i] + 1];
    }
    for (std::size_t u = 1; u < start.size(); ++u)
        start[u] += start[u - 1];
    {
        std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
        for (std::size_t i = 0; i < n0; ++i) {
            byThreshold[next[first.tiedFrom[i]]++] = static_cast<std::uint32_t>(i);
            byThreshold[next[first.above[i]]++] = static_cast<std::uint32_t>(i);
        }
    }
    std::vector<std::uint32_t> secondPlaceAt(n1);
    for (std::size_t j = 0; j < n1; ++j)
        secondPlaceAt[first.place[j]] = second.place[j];
    PlaceCounts inserted(n1);
    constexpr std::size_t kPlacesBetweenPolls = 1 << 14;
    cross = 0;
    for (std::size_t u = n1; u-- > 0;) {
        if (u % kPlacesBetweenPolls == 0 && poll && poll(50 + static_cast<int>(50 * (n1 - u) / n1)))
            return false;
        inserted.Insert(secondPlaceAt[u]);
        for (std::uint32_t q = start[u]; q < start[u + 1]; ++q) {
            const std::uint32_t i = byThreshold[q];
            cross += inserted.AtOrAfter(second.tiedFrom[i]) + inserted.AtOrAfter(second.above[i]);
        }
    }
    return true;
}

}  // namespace

RocPairSums SumRocPairs(const std::vector<double>& neg1, const std::vector<double>& pos1,
                        const std::vector<double>& neg2, const std::vector<double>& pos2, bool two,
                        const ProgressPoll& poll)
{
    RocPairSums u;
    u.n0 = static_cast<double>(neg1.size());
    u.n1 = static_cast<double>(pos1.size());
    const auto stopped = [&](int percent) { return u.stopped = poll && poll(percent); };
    if (stopped(0))
        return u;
    const CaseCounts c1 = CountCases(neg1, pos1);
    if (stopped(two ? 25 : 90))
        return u;
    const auto sumsOf = [&u](const CaseCounts& c, int p) {
        u.q[p] = c.squares;
        for (std::int64_t row : c.row) {
            u.s[p] += row;
            u.samePos[p] += row * row;
        }
        for (std::int64_t col : c.col)
            u.sameNeg[p] += col * col;
        u.samePos[p] -= c.squares;
        u.sameNeg[p] -= c.squares;
    };
    sumsOf(c1, 0);
    if (two) {
        const CaseCounts c2 = CountCases(neg2, pos2);
        if (stopped(50))
            return u;
        sumsOf(c2, 1);
        if (!CrossProducts(c1, c2, u.cross, poll)) {
            u.stopped = true;
            return u;
        }
        for (std::size_t i = 0; i < c1.row.size(); ++i)
            u.samePos[2] += c1.row[i] * c2.row[i];
        for (std::size_t j = 0; j < c1.col.size(); ++j)
            u.sameNeg[2] += c1.col[j] * c2.col[j];
        u.samePos[2] -= u.cross;
        u.sameNeg[2] -= u.cross;
    }
    if (poll)
        poll(100);
    return u;
}
