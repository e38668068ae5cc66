/*
 * Grows a tree that explains a criterion of 0s and 1s by ordered predictor values. ChaidCodedTable
 * sorts each predictor once and gives every row a code, so that ChaidValueList can count a node's
 * rows without sorting again. ChaidSplitNode merges categories that do not differ, tries to split
 * the merged ones and stores the predictor of smallest adjusted p in a node slot. Grow fills the
 * root and calls ChaidNextNode until no category is undone; ChaidPrintTree reads the slots
 * afterwards. The long passes report to the poll through work_, and callers check for a stop
 * before using a result.
 */
#include "stats/chaid_tree.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <queue>

#include "numeric/checked_integer.h"
#include "numeric/distributions.h"
#include "numeric/work_poll.h"
#include "stats/report_text.h"

const char* const kChaidTreeLimited = "Tree limited to %i nodes.\r\n";

namespace {

constexpr int kMaxPasses = 50;

// A pass over the rows or categories of a node asks its poll after so many
// of them, each counted as so many terms of work: a row or category is a
// visit to memory far away rather than a few floating-point operations.
constexpr std::size_t kElementsPerAsk = 4096;
constexpr std::int64_t kTermsPerElement = 16;
// A line of the verbose log costs as much as this many of them.
constexpr std::size_t kElementsPerLine = 16;

// Extends a record to the end of one on its right and adds that one's Frequency. The caller must
// have raised into.N already, since the share is worked out from the N found here.
void Absorb(ChaidCategory& into, const ChaidCategory& from)
{
    into.End = from.End;
    into.Frequency += from.Frequency;
    into.Proportion = into.N > 0 ? static_cast<double>(into.Frequency) / into.N : 0.0;
}

// A merged-away record keeps its old N although the record that took it counts those rows too, so
// after a merge only the active ones give the true total.
long SumN(const std::vector<ChaidCategory>& list, bool activeOnly)
{
    long n = 0;
    for (const ChaidCategory& c : list)
        if (!activeOnly || c.Active)
            n += c.N;
    return n;
}

int CountActive(const std::vector<ChaidCategory>& list)
{
    return static_cast<int>(std::count_if(list.begin(), list.end(), [](const ChaidCategory& c) { return c.Active; }));
}

// A row's value, as the coding sorts the rows.
struct ValueOfRow {
    double value;
    std::int32_t row;
};

// Asks the poll after every so many elements handled: a sort, a merge pass
// or a coding pass over a million rows takes a good part of a second.
class ElementPoll {
public:
    explicit ElementPoll(const ProgressPoll& poll) : poll_(poll) {}
    // elements handled since the last call; true once the poll said stop.
    bool Done(std::size_t elements)
    {
        done_ += elements;
        if (done_ < kElementsBetweenAsks || !poll_)
            return stopped_;
        done_ = 0;
        stopped_ = poll_(0);
        return stopped_;
    }

private:
    static constexpr std::size_t kElementsBetweenAsks = std::size_t{1} << 16;
    const ProgressPoll& poll_;
    std::size_t done_ = 0;
    bool stopped_ = false;
};

// The distinct values of the first rows of values in ascending order and,
// per row, the index of its value among them; false when the poll said
// stop. The rows are sorted in blocks that are merged pass by pass, so the
// poll is asked between pieces of a few milliseconds each.
bool CodeValues(const std::vector<double>& values, std::size_t rows, ElementPoll& poll,
                std::vector<double>& distinct, std::vector<std::int32_t>& codes)
{
    constexpr std::size_t kBlock = std::size_t{1} << 15;
    // Left unfilled until each piece is reached: tens of megabytes of fresh
    // memory are first touched piece by piece, between two asks.
    std::unique_ptr<ValueOfRow[]> sorted(new ValueOfRow[rows]);
    for (std::size_t r = 0; r < rows; ++r) {
        sorted[r] = {values[r], static_cast<std::int32_t>(r)};
        if ((r + 1) % kBlock == 0 && poll.Done(kBlock))
            return false;
    }
    const auto lower = [](const ValueOfRow& a, const ValueOfRow& b) { return a.value < b.value; };
    for (std::size_t from = 0; from < rows; from += kBlock) {
        const std::size_t to = std::min(rows, from + kBlock);
        std::sort(sorted.get() + from, sorted.get() + to, lower);
        if (poll.Done(to - from))
            return false;
    }
    std::unique_ptr<ValueOfRow[]> merged(new ValueOfRow[rows]);
    // Each pass joins neighbouring sorted runs into runs twice as long, then swaps the buffers so
    // that sorted holds the result. 100,000 rows start as four runs, the last of 1,696, and take
    // two passes, at widths 32,768 and 65,536.
    for (std::size_t width = kBlock; width < rows; width *= 2) {
        for (std::size_t from = 0; from < rows; from += 2 * width) {
            // Clamped to rows: the last run of a pass may be short or absent, and the merge then
            // copies what there is.
            const auto at = [&sorted, rows](std::size_t k) { return sorted.get() + std::min(k, rows); };
            std::merge(at(from), at(from + width), at(from + width), at(from + 2 * width), merged.get() + from, lower);
            if (poll.Done(std::min(rows, from + 2 * width) - from))
                return false;
        }
        sorted.swap(merged);
    }
    codes.assign(rows, 0);
    // Equal values now stand side by side, so a new code starts where the value changes. Values 3,
    // 1, 3 give distinct 1, 3 and codes 1, 0, 1. The caller passes distinct in empty.
    for (std::size_t k = 0; k < rows; ++k) {
        if (distinct.empty() || sorted[k].value != distinct.back())
            distinct.push_back(sorted[k].value);
        codes[static_cast<std::size_t>(sorted[k].row)] = static_cast<std::int32_t>(distinct.size() - 1);
        if ((k + 1) % kBlock == 0 && poll.Done(kBlock))
            return false;
    }
    return true;
}

}  // namespace

// Lists are stored only once a predictor is coded in full, at the predictor's own index. A stop
// returns early with fewer lists than predictors, so the caller asks Complete() before growing a
// tree.
ChaidCodedTable::ChaidCodedTable(const ChaidTable& table, const ProgressPoll& poll) : table_(table)
{
    const std::size_t rows = table.Rows();
    ElementPoll elements(poll);
    for (const ChaidTable::Predictor& p : table.predictors) {
        if (poll && poll(0))
            return;
        std::vector<double> distinct;
        std::vector<std::int32_t> codes;
        if (!CodeValues(p.values, rows, elements, distinct, codes))
            return;
        largest_ = std::max(largest_, distinct.size());
        distinct_.push_back(std::move(distinct));
        codes_.push_back(std::move(codes));
    }
}

// Turns a slot into a node whose categories are all undone, ready for FindUndone. Child starts at
// -1 because 0 is a valid slot number, the root's.
void TWurzel::Init(const std::vector<ChaidCategory>& categories, std::vector<std::int32_t> rows, int depth)
{
    Categories = categories;
    Count = static_cast<std::int32_t>(categories.size());
    HasChild.assign(categories.size(), 0);
    Done.assign(categories.size(), 0);
    Child.assign(categories.size(), -1);
    Rows = std::move(rows);
    Depth = depth;
    Used = 1;
}

// Picks the node's rows that fall into category c, to become the rows of its child. Rows is
// already narrowed by the ancestors, so testing this one range is enough. Rows with a negative
// criterion are kept although ChaidValueList does not count them, so the result can be longer than
// the category's N.
std::vector<std::int32_t> TWurzel::MaskCategory(const ChaidCodedTable& table, int c) const
{
    const ChaidCategory& category = Categories[static_cast<std::size_t>(c)];
    std::size_t p = 0;
    while (table.Table().predictors[p].column != category.Column)
        ++p;
    const std::vector<double>& values = table.Table().predictors[p].values;
    std::vector<std::int32_t> rows;
    for (std::int32_t r : Rows) {
        const double x = values[static_cast<std::size_t>(r)];
        if (x >= category.Start && x <= category.End)
            rows.push_back(r);
    }
    return rows;
}

// Counts the node's rows into one category per distinct value of the whole table, so a row's code
// is directly its index in the list. Values that do not occur in this node stay inactive with N 0.
// An empty result can also mean a stop, so callers ask Interrupted() before judging the list.
std::vector<ChaidCategory> ChaidValueList(const ChaidCodedTable& table, std::size_t p,
                                          const std::vector<std::int32_t>& rows, WorkPoll* work)
{
    const std::vector<double>& distinct = table.Distinct(p);
    const std::vector<std::int32_t>& codes = table.Codes(p);
    const std::vector<double>& criterion = table.Table().criterion;
    const auto stopped = [work](std::size_t k) {
        return work && (k + 1) % kElementsPerAsk == 0 &&
               work->Ask(static_cast<std::int64_t>(kElementsPerAsk) * kTermsPerElement, 0);
    };
    // A million categories are tens of megabytes of fresh memory: it is
    // taken in pieces, each asking the poll.
    std::vector<ChaidCategory> list;
    list.reserve(distinct.size());
    while (list.size() < distinct.size()) {
        list.resize(std::min(distinct.size(), list.size() + kElementsPerAsk));
        if (stopped(list.size() - 1))
            return {};
    }
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::size_t r = static_cast<std::size_t>(rows[k]);
        const double c = criterion[r];
        if (stopped(k))
            return {};
        if (c < 0)
            continue;
        ChaidCategory& category = list[static_cast<std::size_t>(codes[r])];
        category.N += 1;
        // Summed as doubles and held to the field: a two-valued criterion
        // may hold values far beyond 0 and 1.
        category.Frequency = SaturatedTo<std::int32_t>(category.Frequency + std::trunc(c));
    }
    const int column = table.Table().predictors[p].column;
    for (std::size_t i = 0; i < list.size(); ++i) {
        ChaidCategory& category = list[i];
        category.Column = column;
        category.Start = category.End = SaturatedTo<std::int32_t>(distinct[i]);
        category.FirstBase = static_cast<std::int32_t>(i);
        category.Proportion = category.N > 0 ? static_cast<double>(category.Frequency) / category.N : 0.0;
        category.Active = category.N > 0 ? 1 : 0;
        if (stopped(i))
            return {};
    }
    return list;
}

// Joins each active category whose share is 0 with the next non-zero one to its right or, when
// there is none, with the nearest to its left. The leftmost record of the joined stretch survives
// and carries the sums.
void ChaidMergeZeroCategories(std::vector<ChaidCategory>& values, WorkPoll* work)
{
    const int n = static_cast<int>(values.size());
    const auto partner = [&values](int j) { return values[j].Active && values[j].Proportion != 0; };
    for (int i = 0; i < n; ++i) {
        if (work && (i + 1) % kElementsPerAsk == 0 &&
            work->Ask(static_cast<std::int64_t>(kElementsPerAsk) * kTermsPerElement, 0))
            return;
        if (!values[i].Active || values[i].Proportion != 0)
            continue;
        int j = i + 1;
        while (j < n && !partner(j))
            ++j;
        if (j < n) {
            // Zero categories between i and j are taken in as well: N 2, 3, 4 with Frequency 0, 0,
            // 2 become one record with N 9, Frequency 2 and a share of 2/9. Those in between add
            // no Frequency, so only their N is summed.
            for (int m = i + 1; m <= j; ++m) {
                if (values[m].Active)
                    values[i].N += values[m].N;
                values[m].Active = 0;
            }
            Absorb(values[i], values[j]);
            continue;
        }
        int k = i - 1;
        while (k >= 0 && !partner(k))
            --k;
        if (k < 0)
            continue;  // no share anywhere: the node is never tested
        for (int m = k + 1; m <= i; ++m) {
            if (values[m].Active)
                values[k].N += values[m].N;
            values[m].Active = 0;
        }
        Absorb(values[k], values[i]);
    }
}

// Joins neighbouring records, most alike first, until no pair reaches alpha or one record is left;
// returns 1 if anything was merged. Merged-away records stay in place as inactive, because
// ChaidSplitCategory relies on the record at position f covering base categories f to f + Merged -
// 1.
int ChaidMergeCategories(std::vector<ChaidCategory>& working, double alpha, WorkPoll* work)
{
    // The active records as a linked list, and the p of each record with its
    // right neighbour in a heap (largest p first, leftmost on ties): a merge
    // changes only the two pairs that touch the merged record, so a
    // predictor with many values is not quadratic.
    const int n = static_cast<int>(working.size());
    // The values -1 and n mark the two ends. The links are rebuilt from the Active flags on each
    // call, as a split in between may have made records active again.
    std::vector<int> prev(static_cast<std::size_t>(n), -1), next(static_cast<std::size_t>(n), n);
    int active = 0, last = -1;
    for (int i = 0; i < n; ++i) {
        if (!working[i].Active)
            continue;
        prev[i] = last;
        if (last >= 0)
            next[last] = i;
        last = i;
        ++active;
    }
    struct Pair {
        double p;
        int left;
        int stamp;
    };
    const auto lower = [](const Pair& a, const Pair& b) { return a.p < b.p || (a.p == b.p && a.left > b.left); };
    std::priority_queue<Pair, std::vector<Pair>, decltype(lower)> heap(lower);
    std::vector<int> stamp(static_cast<std::size_t>(n), 0);
    const auto test = [&](int left) {
        // Old heap entries are not searched for and removed; raising the stamp makes them stale,
        // and the pop loop below skips them.
        ++stamp[left];
        const int right = next[left];
        if (right >= n)
            return;
        const ChaidCategory& a = working[left];
        const ChaidCategory& b = working[right];
        heap.push({FisherExactTest(a.N, b.N, a.Proportion, b.Proportion, work), left, stamp[left]});
    };
    const auto stopped = [work] { return work && work->Stopped(); };
    for (int i = 0; i < n && !stopped(); ++i)
        if (working[i].Active)
            test(i);
    int merged = 0;
    for (;;) {
        if (stopped())
            return merged;
        while (!heap.empty() && heap.top().stamp != stamp[heap.top().left])
            heap.pop();
        // A pair is merged when its p is at least alpha (and a p at all).
        if (heap.empty() || !(heap.top().p > -1) || heap.top().p < alpha)
            return merged;
        const int left = heap.top().left;
        const int right = next[left];
        heap.pop();
        ChaidCategory& into = working[left];
        // N has to be summed before Absorb, which divides by it.
        into.N += working[right].N;
        into.Merged += working[right].Merged;
        working[right].Active = 0;
        // The pair of right with its own right neighbour no longer exists; without this its heap
        // entry would still count as current.
        ++stamp[right];
        Absorb(into, working[right]);
        next[left] = next[right];
        if (next[right] < n)
            prev[next[right]] = left;
        merged = 1;
        if (--active == 1)
            return 1;
        test(left);
        if (prev[left] >= 0)
            test(prev[left]);
    }
}

// Tests each cut between the base categories joined in record f and takes the one with the
// smallest p, if that is below alpha. The comparison is strict, so equal p values keep the
// leftmost cut. When no cut qualifies or the poll stops the tests, it returns 0 and leaves working
// as it was.
int ChaidSplitCategory(const std::vector<ChaidCategory>& base, std::vector<ChaidCategory>& working, int f,
                       double alpha, int verbosity, std::string& log, WorkPoll* work)
{
    const ChaidCategory& whole = working[static_cast<std::size_t>(f)];
    // A record at f = 2 with Merged 4 covers base 2 to 5 and has cuts after 2, 3 and 4. A best cut
    // after 3 puts the parts at working[2] and working[4], each with Merged 2.
    const int last = f + whole.Merged - 1;
    if (verbosity == 3)
        log += Format("Try to split at: start=%i - end=%i (%i Category - N=%i)\r\n", whole.Start, whole.End,
                      whole.Merged, whole.N);
    double best = alpha;
    int bestPoint = -1;
    long frontN = 0, frontF = 0, totalN = 0, totalF = 0;
    for (int b = f; b <= last; ++b) {
        totalN += base[b].N;
        totalF += base[b].Frequency;
    }
    for (int s = f; s < last; ++s) {
        frontN += base[s].N;
        frontF += base[s].Frequency;
        const long backN = totalN - frontN, backF = totalF - frontF;
        // Base categories always hold rows, so neither part is empty.
        const double p = FisherExactTest(static_cast<double>(frontN), static_cast<double>(backN),
                                         static_cast<double>(frontF) / frontN, static_cast<double>(backF) / backN,
                                         work);
        if (work && work->Stopped())
            return 0;
        if (p < best) {
            best = p;
            bestPoint = s;
        }
    }
    if (bestPoint < 0) {
        if (verbosity == 3)
            log += "Non split done\r\n";
        return 0;
    }
    // Rebuilds a part from the base records, as the merged record no longer holds the counts of
    // its pieces. Copying base[from] also brings the part's Start and FirstBase.
    const auto part = [&base](int from, int to) {
        ChaidCategory c = base[from];
        c.End = base[to].End;
        c.N = 0;
        c.Frequency = 0;
        for (int b = from; b <= to; ++b) {
            c.N += base[b].N;
            c.Frequency += base[b].Frequency;
        }
        c.Merged = to - from + 1;
        c.Proportion = c.N > 0 ? static_cast<double>(c.Frequency) / c.N : 0.0;
        c.Active = 1;
        return c;
    };
    working[static_cast<std::size_t>(f)] = part(f, bestPoint);
    working[static_cast<std::size_t>(bestPoint + 1)] = part(bestPoint + 1, last);
    if (verbosity == 3)
        log += "Split done\r\n";
    return 1;
}

// Covers both cells of a category, ones and zeros, in one term: d*d/e + d*d/(N - e) equals d*d/(e
// * (1 - expected)). N 40, Frequency 16 and expected 0.25 give e 10, d 6 and 36 / 7.5 = 4.8. The
// share must lie strictly between 0 and 1, which ChaidUnadjustedP checks first.
double ChaidChiSquare(const std::vector<ChaidCategory>& working, double expected)
{
    double x = 0;
    for (const ChaidCategory& c : working) {
        if (!c.Active)
            continue;
        const double e = c.N * expected;
        const double d = c.Frequency - e;
        x += d * d / (e * (1 - expected));
    }
    return x;
}

// Returns 2, above any probability, when there is nothing to test: fewer than two active
// categories, or an expected share not strictly between 0 and 1. ChaidSplitNode starts its search
// at 2 and wants a smaller value, so such a predictor is not chosen.
double ChaidUnadjustedP(const std::vector<ChaidCategory>& working, double expected)
{
    const int k = CountActive(working);
    if (!(expected > 0 && expected < 1) || k < 2)
        return 2;
    return 1 - ChiSquareCdf(ChaidChiSquare(working, expected), k - 1);
}

double ChaidAdjustedP(const std::vector<ChaidCategory>& working, double expected)
{
    const double u = ChaidUnadjustedP(working, expected);
    if (u == 2)
        return 2;
    const double k = CountActive(working);
    // The number of ways to cut the ordered categories into k neighbouring groups. The size
    // includes merged-away records, so it is the count before merging. Five categories merged to
    // two give 4 ways, and an unadjusted p of 0.01 becomes 1 - 0.99^4, about 0.039.
    const double b = BinomialCoefficient(static_cast<double>(working.size()) - 1, k - 1);
    return 1 - std::pow(1 - u, b);
}

// The slots are made up front and ChaidSplitNode only fills them, so a reference to one node stays
// valid while another is filled. A capacity below 1 still leaves room for the root.
ChaidTree::ChaidTree(const ChaidCodedTable& table, ChaidOptions options, int capacity)
    : coded_(table), options_(options), nodes_(static_cast<std::size_t>(std::max(capacity, 1)))
{
}

std::string ChaidTree::CategoryLine(const ChaidCategory& c, bool withMerged) const
{
    std::string name;
    for (const ChaidTable::Predictor& p : coded_.Table().predictors)
        if (p.column == c.Column)
            name = p.name;
    const int criterion = coded_.Table().criterionColumn;
    if (withMerged)
        return Format("%s(%i): start=%i - end=%i (%i Category) - %.3f%% - Frequency=%i - N=%i - Crit-Column=%i\r\n",
                      name.c_str(), c.Column, c.Start, c.End, c.Merged, c.Proportion * 100, c.Frequency, c.N,
                      criterion);
    return Format("%s(%i): start=%i - end=%i - %.3f%% - Frequency=%i - N=%i - Crit-Column=%i\r\n", name.c_str(),
                  c.Column, c.Start, c.End, c.Proportion * 100, c.Frequency, c.N, criterion);
}

// Tests the predictors on the node's rows and fills the slot with the categories of the one with
// the smallest adjusted p, provided it does not exceed alpha. The expected share is the node's own
// share of ones, which its categories are compared with. Returns 1 when the slot was filled; on 0
// the slot is untouched, though the log may have grown.
int ChaidTree::ChaidSplitNode(int node, std::vector<std::int32_t> rows, double expected, int depth, std::string& log)
{
    const int v = options_.verbosity;
    const double alpha = options_.alpha;
    auto categoryList = [this, &log](const std::vector<ChaidCategory>& list, const char* end) {
        for (const ChaidCategory& c : list)
            if (c.Active)
                log += CategoryLine(c, true);
        log += Format("N: %li%s", SumN(list, true), end);
    };

    double bestP = 2;
    std::vector<ChaidCategory> best;
    // A node whose share of "1" is 0 or 1 (or outside) has nothing to test.
    const bool testable = expected > 0 && expected < 1;
    // A predictor of a million distinct values makes as many categories to
    // count, merge and copy: each pass over them tells the poll its work.
    const auto asked = [this](std::size_t elements) {
        return work_ && work_->Ask(static_cast<std::int64_t>(elements) * kTermsPerElement, 0);
    };
    for (std::size_t p = 0; testable && p < coded_.Table().predictors.size(); ++p) {
        std::vector<ChaidCategory> values = ChaidValueList(coded_, p, rows, work_);
        // Asked before the empty test: a stop also returns an empty list, and the loop would go on
        // to the next predictor.
        if (Interrupted())
            return 0;
        if (values.empty())
            continue;
        if (v == 3) {
            for (const ChaidCategory& c : values) {
                log += CategoryLine(c, false);
                if (asked(kElementsPerLine))
                    return 0;
            }
            log += Format("N: %li\r\n", SumN(values, false));
            log += "\r\nMerge of zerro category with next non zero category\r\n";
        }
        ChaidMergeZeroCategories(values, work_);
        if (Interrupted())
            return 0;
        // Sized to the active categories: a node of few rows has few of
        // them, and room for all would be megabytes of fresh memory that the
        // allocator hands back to the system and faults in again, node after
        // node.
        std::vector<ChaidCategory> working;
        working.reserve(static_cast<std::size_t>(CountActive(values)));
        for (std::size_t i = 0; i < values.size(); ++i) {
            if ((i + 1) % kElementsPerAsk == 0 && asked(kElementsPerAsk))
                return 0;
            if (!values[i].Active)
                continue;
            working.push_back(values[i]);
            // Compacting changes the positions, so FirstBase is renumbered to the index that
            // working and base share.
            working.back().FirstBase = static_cast<std::int32_t>(working.size() - 1);
        }
        if (working.empty())
            continue;
        if (v == 2 || v == 3) {
            for (const ChaidCategory& c : working) {
                log += CategoryLine(c, false);
                if (asked(kElementsPerLine))
                    return 0;
            }
            log += Format("N: %li\r\n", SumN(working, true));
        }
        // The categories before this merging, kept unchanged at the same positions as in working;
        // ChaidSplitCategory takes its counts from here.
        std::vector<ChaidCategory> base;
        base.reserve(working.size());
        for (std::size_t from = 0; from < working.size(); from += kElementsPerAsk) {
            const std::size_t to = std::min(working.size(), from + kElementsPerAsk);
            base.insert(base.end(), working.begin() + static_cast<long>(from), working.begin() + static_cast<long>(to));
            if (asked(to - from))
                return 0;
        }
        // Merging and splitting alternate until a pass merges nothing or splits nothing. A split
        // makes new neighbours that the next merge may join again, so the number of passes is
        // capped.
        for (int pass = 0; pass < kMaxPasses; ++pass) {
            if (v == 3)
                log += "\r\nMerge\r\n";
            const int merged = ChaidMergeCategories(working, alpha, work_);
            if (Interrupted())
                return 0;
            if (v == 3) {
                if (merged)
                    categoryList(working, "\r\n");
                else
                    log += Format("No merge done\r\n\r\nN: %li\r\n", SumN(working, true));
            }
            if (!merged)
                break;
            bool split = false;
            for (std::size_t pos = 0; pos < working.size(); ++pos) {
                // The reference points into working, which ChaidSplitCategory overwrites in place.
                // The second part of a split lands further right, so this loop reaches it and may
                // split it again in the same pass.
                const ChaidCategory& c = working[pos];
                // A record made by joining two base categories has a single cut, the very pair the
                // merge found alike, so only longer ones are tried. N must exceed the minimum:
                // with 25, a record of 25 rows is not split.
                if (c.Active && c.Merged > 2 && c.N > options_.minGroupSize &&
                    ChaidSplitCategory(base, working, static_cast<int>(pos), alpha, v, log, work_))
                    split = true;
                if (Interrupted())
                    return 0;
            }
            if (v == 3 && split)
                categoryList(working, "\r\n");
            if (v == 1 || v == 2) {
                log += "\r\nAfter split and merge\r\n";
                categoryList(working, "\r\n\r\n");
            }
            if (!split)
                break;
        }
        const double adjusted = ChaidAdjustedP(working, expected);
        const double unadjusted = ChaidUnadjustedP(working, expected);
        if (v >= 1 && v <= 3)
            log += Format("-----* p = %f p-without-Alpha-Adjustment = %f *------\r\n\r\n", adjusted, unadjusted);
        if (v == 3)
            log += "\r\n\r\n";
        // Strictly smaller, so on equal p the earlier predictor wins.
        if (adjusted < bestP) {
            bestP = adjusted;
            best.clear();
            for (const ChaidCategory& c : working)
                if (c.Active)
                    best.push_back(c);
        }
    }
    if (v >= 1 && v <= 3) {
        if (!best.empty()) {
            log += "\r\n\r\n***********Best Predictor************\r\n\r\n";
            for (const ChaidCategory& c : best)
                log += CategoryLine(c, true);
            log += Format("\r\n-----* p = %f *------\r\n\r\n", bestP);
            log += "\r\n\r\n***********Search for next Predictor************\r\n\r\n";
        } else {
            log += "\r\n***********No Predictor************\r\n\r\n";
        }
    }
    if (best.empty() || bestP > alpha)
        return 0;
    nodes_[static_cast<std::size_t>(node)].Init(best, std::move(rows), depth);
    // Moves on only for a filled slot, so a slot left empty is offered to the next category.
    used_ = std::max(used_, node + 1);
    return 1;
}

bool ChaidTree::Interrupted() const { return work_ && work_->Stopped(); }

// Searches depth first, left to right: the subtree below a category is finished before its right
// neighbour is looked at. The two results are set only when it returns true.
bool ChaidTree::FindUndone(int node, int& foundNode, int& foundCategory) const
{
    const TWurzel& w = nodes_[static_cast<std::size_t>(node)];
    for (int c = 0; c < w.Count; ++c) {
        if (!w.Done[c]) {
            foundNode = node;
            foundCategory = c;
            return true;
        }
        if (w.HasChild[c] && FindUndone(w.Child[c], foundNode, foundCategory))
            return true;
    }
    return false;
}

// Settles one undone category, as a leaf or with a child node, and returns 1; 0 means that none is
// left or the slots have run out. Each settled category is marked done, which is what lets the
// loop in Grow end.
int ChaidTree::ChaidNextNode(std::string& log)
{
    int node = 0, c = 0;
    if (used_ == 0 || full_ || !FindUndone(0, node, c))
        return 0;
    TWurzel& w = nodes_[static_cast<std::size_t>(node)];
    const ChaidCategory& category = w.Categories[static_cast<std::size_t>(c)];
    // With a minimum of 25, a category of 24 rows becomes a leaf untested, while one of 25 is
    // still tried.
    if (category.N < options_.minGroupSize) {
        w.HasChild[c] = 0;
        w.Done[c] = 1;
        w.Child[c] = -1;
        return 1;
    }
    if (used_ >= static_cast<int>(nodes_.size())) {
        // The category stays undone and prints as a leaf.
        full_ = true;
        log += Format(kChaidTreeLimited, static_cast<int>(nodes_.size()));
        return 0;
    }
    const int free = used_;
    const double share = category.Proportion;
    std::vector<std::int32_t> rows = w.MaskCategory(coded_, c);
    const int depth = w.Depth + 1;
    // A stop inside the tests also gives 0 and so marks the category as a leaf; Grow then sets
    // stopped_ to tell this from a real result.
    const int split = ChaidSplitNode(free, std::move(rows), share, depth, log);
    // ChaidSplitNode may have filled a node; w still refers to the same element.
    w.HasChild[c] = split;
    w.Done[c] = 1;
    w.Child[c] = split ? free : -1;
    return 1;
}

// Returns whether the root was split, even when a later stop cut the tree short, so the caller
// asks Stopped() before using the tree. The root share is the criterion's mean over the rows. Use
// a new tree for each run, as used_ and full_ are not reset here.
bool ChaidTree::Grow(double rootShare, std::string& log, const ProgressPoll& poll)
{
    stopped_ = false;
    std::vector<std::int32_t> rows(coded_.Table().Rows());
    for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r] = static_cast<std::int32_t>(r);
    if (poll && poll(0)) {
        stopped_ = true;
        return false;
    }
    // A node of many rows and values runs thousands of exact tests, each a
    // series of up to 45,000 terms: the poll comes between nodes and, by
    // the terms summed, inside their tests.
    WorkPoll work(poll, 1);
    work_ = poll ? &work : nullptr;
    // Clears work_, which points to a local object, on every way out, an exception included. Being
    // declared after work, it runs before work is destroyed.
    struct Forget {
        WorkPoll*& work;
        ~Forget() { work = nullptr; }
    } forget{work_};
    const int rootSplit = ChaidSplitNode(0, std::move(rows), rootShare, 0, log);
    if (Interrupted()) {
        stopped_ = true;
        return false;
    }
    if (!rootSplit)
        return false;
    do {
        if ((poll && poll(0)) || Interrupted()) {
            stopped_ = true;
            break;
        }
    } while (ChaidNextNode(log));
    if (Interrupted())
        stopped_ = true;
    return true;
}

// Writes one line per category and, directly below it, the lines of its child node. Root
// categories are indented by one tab, those of their children by two.
void ChaidTree::PrintNode(int node, std::string& out) const
{
    const TWurzel& w = nodes_[static_cast<std::size_t>(node)];
    for (int c = 0; c < w.Count; ++c) {
        const ChaidCategory& category = w.Categories[static_cast<std::size_t>(c)];
        std::string name;
        for (const ChaidTable::Predictor& p : coded_.Table().predictors)
            if (p.column == category.Column)
                name = p.name;
        out.append(static_cast<std::size_t>(w.Depth + 1), '\t');
        out += Format("%s - Values: %i - %i (N = %i - %.3f%%)\r\n", name.c_str(), category.Start, category.End,
                      category.N, category.Proportion * 100);
        if (w.HasChild[c])
            PrintNode(w.Child[c], out);
    }
}

// Gives an empty text when the root was not split.
std::string ChaidTree::ChaidPrintTree() const
{
    std::string out;
    if (used_ > 0)
        PrintNode(0, out);
    return out;
}
