// The fixed-evolution-time method of the largest Lyapunov exponent.

#include "dimension/lyapunov_fixed_evolution.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "dimension/lyapunov_estimators.h"
#include "numeric/TOutput.h"
#include "numeric/checked_integer.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"

namespace lyapunov_detail {

// Writes m_ cell indices to `cell`, which the caller must provide. Build and GridReplacementSearch
// both use it, so vectors and fiducials land in the same grid.
void BoxDatabase::CellOf(int vector, int* cell) const
{
    for (int k = 0; k < m_; ++k) {
        const double v = x_[vector + k * tau_];
        const int c = SaturatedTo<int>(std::floor((v - minimum_) / cell_));
        cell[k] = std::clamp(c, 0, resolution_ - 1);
    }
}

// Files each vector by descending one level per component from record 1, adding records where a
// cell is new, then lists the occupied records in sorted order. The caller must make sure that at
// least one delay vector exists, since npt_ sizes the chains.
bool BoxDatabase::Build(const std::vector<double>& x, int dimension, int delay, int resolution)
{
    x_ = x;
    m_ = dimension;
    tau_ = delay;
    resolution_ = resolution;
    const int n = static_cast<int>(x.size()) - 1;
    // With n = 1000, m_ = 3 and tau_ = 10 there are 980 vectors; the last one reads x_[980],
    // x_[990] and x_[1000].
    npt_ = n - (m_ - 1) * tau_;
    const auto [lo, hi] = std::minmax_element(x_.begin() + 1, x_.end());
    double range = *hi - *lo;
    // A constant series still gets cells of some length; all its vectors share one.
    if (!(range > 0))
        range = 1;
    // The grid reaches 1% of the range past both extremes, so the maximum does not fall on the
    // outer edge. For values 0 to 100 and 20 cells, the minimum is -1, a cell is 5.1 long and the
    // value 100 gets index 19.
    minimum_ = *lo - 0.01 * range;
    cell_ = 1.02 * range / resolution_;

    // The first vector alone takes a record per level of the grid: with more
    // levels than the grid holds records it overflows there, before records
    // of m values each have filled gigabytes.
    if (npt_ >= 1 && m_ + 1 > kMostBoxRecords) {
        overflowAt_ = 1;
        return false;
    }
    const std::size_t width = static_cast<std::size_t>(m_);
    // Room for the unused record 0 and the root record 1, whose coordinates are all 0. Link and
    // vector number 0 mean "none" throughout, which is why both countings start at 1.
    coords_.assign(2 * width, 0);
    successor_.assign(2 * width, 0);
    head_.assign(2, 0);
    next_.assign(static_cast<std::size_t>(npt_) + 1, 0);
    int records = 1;
    std::vector<int> cell(width);
    for (int i = 1; i <= npt_; ++i) {
        CellOf(i, cell.data());
        int record = 1;
        for (int l = 0; l < m_; ++l) {
            // The records on one chain of level l agree in their coordinates before l and differ
            // in coordinate l. A first vector in cell (3,5) makes record 2 as (3,0) from the root,
            // then record 3 as (3,5) from record 2; a second vector there finds both again.
            int walk = record, last = record, found = 0;
            while (walk) {
                if (coords_[walk * width + l] == cell[l]) {
                    found = walk;
                    break;
                }
                last = walk;
                walk = successor_[walk * width + l];
            }
            if (!found) {
                if (records + 1 > kMostBoxRecords) {
                    overflowAt_ = i;
                    return false;
                }
                found = ++records;
                coords_.resize((records + 1) * width);
                successor_.resize((records + 1) * width, 0);
                head_.push_back(0);
                // The new record inherits the shared leading coordinates from the end of the
                // chain. This must follow the resizing, which may move the storage.
                std::copy_n(&coords_[last * width], width, &coords_[found * width]);
                coords_[found * width + l] = cell[l];
                successor_[last * width + l] = found;
            }
            record = found;
        }
        // Pushes the vector onto the front of its cell's list, so no list is ever walked while
        // filing.
        next_[i] = head_[record];
        head_[record] = i;
    }
    // Records that only serve as steps on the way to a cell have head 0 and are left out here.
    filled_.clear();
    for (int r = 1; r <= records; ++r)
        if (head_[r])
            filled_.push_back(r);
    std::sort(filled_.begin(), filled_.end(), [&](int a, int b) {
        return std::lexicographical_compare(&coords_[a * width], &coords_[a * width] + width, &coords_[b * width],
                                            &coords_[b * width] + width);
    });
    return true;
}

namespace {

double Distance(const BoxDatabase& db, int a, int b)
{
    const double* x = db.Values().data();
    double q = 0;
    for (int k = 0; k < db.Dimension(); ++k) {
        const double d = x[a + k * db.Delay()] - x[b + k * db.Delay()];
        q += d * d;
    }
    return std::sqrt(q);
}

// Angle in degrees between the vectors i - j and i - c, c at distance d from i.
double Orientation(const BoxDatabase& db, int i, int j, int c, double d)
{
    const double* x = db.Values().data();
    double dot = 0, norm = 0;
    for (int k = 0; k < db.Dimension(); ++k) {
        const double a = x[i + k * db.Delay()] - x[j + k * db.Delay()];
        const double b = x[i + k * db.Delay()] - x[c + k * db.Delay()];
        dot += a * b;
        norm += a * a;
    }
    // The absolute value makes opposite directions count as aligned, so angles run from 0 to about
    // 90 degrees. The cap at 1 keeps rounding from pushing the argument out of the domain of acos.
    return std::acos(std::min(1.0, std::fabs(dot) / (d * std::sqrt(norm)))) * 57.3;
}

}  // namespace

// Collects the occupied cells whose ring lies in range, sorts them into visiting order and walks
// their vector chains, tightening the bounds with each vector accepted. j is read only with
// `replace`. A result with vector 0 means that nothing qualified.
SearchResult GridReplacementSearch(bool replace, const BoxDatabase& db, int i, int j, double minimumSeparation,
                                   double maximumDistance, double maximumOrientation, int lastUsable, int evolution,
                                   std::vector<long long>& work)
{
    const int m = db.Dimension();
    int centre[64];
    int* fc = m <= 64 ? centre : nullptr;
    std::vector<int> wide;
    if (!fc) {
        wide.resize(m);
        fc = wide.data();
    }
    db.CellOf(i, fc);
    const double cell = db.CellLength();
    // Typed separations far beyond the grid (or not numbers at all) give
    // rings held to int; rings from the resolution on lie wholly outside
    // the grid.
    const int first = std::max(1, SaturatedTo<int>(std::floor(minimumSeparation / cell)));
    const double reach = std::floor(maximumDistance / cell + 0.5);
    // With cells of 5.1, a minimum of 12 and a maximum of 20, the rings run from 2 to 4.
    const int last = std::max(first, std::min(SaturatedTo<int>(reach), db.Resolution() - 1));

    // The rings visit cells in counter order: ring by ring, and within a ring
    // in lexicographic order of the cell, which is the order of Filled().
    const std::vector<int>& filled = db.Filled();
    const long long count = static_cast<long long>(filled.size());
    work.clear();
    for (long long f = 0; f < count; ++f) {
        const int* c = db.Coordinates(filled[f]);
        int chebyshev = 0;
        for (int k = 0; k < m; ++k)
            chebyshev = std::max(chebyshev, std::abs(c[k] - fc[k]));
        // The fiducial's own cell counts as part of ring 1.
        const int ring = std::max(1, chebyshev);
        if (ring < first || ring > last)
            continue;
        // One number carries both sort criteria: with 50 filled cells, ring 2 and position 7 give
        // 107, and 107 % 50 returns the 7.
        work.push_back(ring * count + f);
    }
    std::sort(work.begin(), work.end());

    SearchResult best;
    double bound = maximumDistance, boundOrientation = maximumOrientation;
    for (const long long key : work) {
        for (int c = db.Head(filled[key % count]); c; c = db.Next(c)) {
            // Leaves out vectors close to i in time and those too near the end to be followed.
            // With lastUsable = 995 and evolution 5 the last candidate is 985, which still has a
            // full step before it reaches the limit.
            if (std::abs(c - i) < evolution || std::abs(c - lastUsable) < 2 * evolution)
                continue;
            const double d = Distance(db, i, c);
            // Written as a negation so that a distance that is not a number is refused too. A
            // distance of 0 would later be divided by.
            if (!(minimumSeparation <= d && d < bound && d != 0))
                continue;
            double orientation = 0;
            if (replace) {
                orientation = Orientation(db, i, j, c, d);
                if (!(orientation < boundOrientation))
                    continue;
                // Both bounds tighten together, so the visiting order affects the choice: after a
                // vector at distance 3 and 20 degrees, one at distance 2 and 25 degrees is
                // refused.
                boundOrientation = orientation;
            }
            bound = d;
            best = {c, d, orientation};
        }
    }
    return best;
}

}  // namespace lyapunov_detail

// Follows a fiducial i and a neighbour j forward by `evolution` at a time, adding up the
// logarithms of their growth. After each step the pair is kept, gets a new neighbour, or is
// dropped for a fresh search. The estimate is the running sum over the time covered.
double LleFixedEvolution(const Series& series, const FixedEvolutionSettings& s, TOutput* warnings, bool progress)
{
    using namespace lyapunov_detail;
    gStopRequested = 0;
    std::unique_ptr<KernelProgress> dialog;
    if (progress)
        dialog = std::make_unique<KernelProgress>(nullptr, "Wolf...", KernelProgress::Buttons::kStop);
    const int n = static_cast<int>(series.size());
    const int m = s.dimension, tau = s.delay, evolution = s.evolution;
    if (m < 1 || tau < 1 || evolution < 1 || s.resolution < 1 || n - (m - 1) * tau < 1)
        return kLleStopped;
    // Shifted by one place, because BoxDatabase numbers values and vectors from 1.
    std::vector<double> x(static_cast<std::size_t>(n) + 1);
    for (int k = 0; k < n; ++k) {
        x[k + 1] = series[k];
        if ((k & 4095) == 0) {
            PumpMessages();
            if (StopRequested())
                return kLleStopped;
        }
    }
    BoxDatabase db;
    if (!db.Build(x, m, tau, s.resolution)) {
        if (warnings) {
            char line[64];
            std::snprintf(line, sizeof line, "<br>Grid overflow at i = %d<br>", db.OverflowAt());
            warnings->AppendStyled(line, kReportWarning);
        }
        return kLleStopped;
    }
    PumpMessages();
    if (StopRequested())
        return kLleStopped;

    const int npt = db.Vectors();
    // i and j must stay below this, which leaves at least one more evolution of vectors after
    // them.
    const int lastUsable = npt - evolution;
    // Beyond this distance and ring the widening search has seen every vector.
    const double widest = std::sqrt(static_cast<double>(m)) * db.PaddedRange();
    const double floorDistance = 0.1 * s.minimumSeparation;
    std::vector<long long> work;
    double estimate = kLleStopped, sum = 0;
    long long steps = 0;
    int i = 1, j = 0;
    int shown = -1;  // the bar moves when the share of the walk done changes
    double di = 0;
    bool searchAfresh = true;
    for (;;) {
        if (searchAfresh) {
            // A fresh search ignores orientation and doubles its reach until something turns up,
            // so it may accept a pair farther apart than maximumSeparation.
            double reach = s.maximumSeparation > 0 ? s.maximumSeparation : db.CellLength();
            SearchResult found;
            for (;;) {
                found = GridReplacementSearch(false, db, i, 0, s.minimumSeparation, reach, s.maximumOrientation,
                                              lastUsable, evolution, work);
                if (found.vector)
                    break;
                if (reach > widest && std::floor(reach / db.CellLength() + 0.5) >= s.resolution - 1)
                    return estimate;  // no admissible vector anywhere
                reach *= 2;
            }
            j = found.vector;
            di = found.distance;
            searchAfresh = false;
        }
        i += evolution;
        j += evolution;
        // The normal end of the walk. The estimate is still kLleStopped if no step was completed.
        if (i >= lastUsable)
            return estimate;
        // The neighbour ran out first: the step of i is taken back and repeated with another
        // neighbour. This cannot loop, since the search only returns vectors that can advance once
        // more below lastUsable.
        if (j >= lastUsable) {
            i -= evolution;
            searchAfresh = true;
            continue;
        }
        double df = 0;
        {
            const double* v = x.data();
            double q = 0;
            for (int k = 0; k < m; ++k) {
                const double d = v[i + k * tau] - v[j + k * tau];
                q += d * d;
            }
            df = std::sqrt(q);
        }
        // A pair that has nearly collapsed is counted at a tenth of the minimum separation: with a
        // minimum of 0.2, a distance of 0 counts as 0.02.
        if (df < floorDistance)
            df = floorDistance;
        ++steps;
        sum += std::log(df / di);
        // A pair going from 0.5 to 1.0 over an evolution of 5 contributes ln 2 = 0.693, or 0.139
        // per step.
        estimate = sum / (static_cast<double>(steps) * evolution);
        const int percent = static_cast<int>(100.0 * i / lastUsable);
        if (dialog && percent != shown) {
            shown = percent;
            dialog->SetPosition(percent);
        } else {
            PumpMessages();
        }
        if (StopRequested())
            return kLleStopped;
        // The same pair goes on, and its next growth is measured from the distance just reached.
        if (df <= s.maximumSeparation) {
            di = df;
            continue;
        }
        const SearchResult replacement = GridReplacementSearch(true, db, i, j, s.minimumSeparation,
                                                               s.maximumSeparation, s.maximumOrientation,
                                                               lastUsable, evolution, work);
        if (replacement.vector) {
            j = replacement.vector;
            // Growth restarts from the new pair's own distance; the jump between neighbours must
            // not enter the sum.
            di = replacement.distance;
        } else {
            // i keeps its advance here, as the step has already been counted.
            searchAfresh = true;
        }
    }
}
