/*
 * Sorts the cases by time once and derives from that order the overall survival curve, a curve per
 * factor level and the log-rank statistic of two levels. KaplanMeierRows has to come first: the
 * level tables and LogRankTests read its rows as already sorted, and the level indexes given to
 * Compare are positions in its levelValues. KaplanMeier runs the whole chain in one call, without
 * a poll.
 */
#include "stats/kaplan_meier.h"

#include <algorithm>
#include <numeric>

#include "numeric/distributions.h"
#include "numeric/pumped_step.h"

KaplanMeierTables KaplanMeierRows(Series time, Series event, Series factor, double lastTime, const ProgressPoll& poll)
{
    const std::size_t n = time.size();
    if (lastTime > 0)
        for (std::size_t i = 0; i < n; ++i)
            if (time[i] > lastTime) {
                // Only times beyond the limit change: with a limit of 60, an event at 75 becomes a
                // censored case at 60, while an event at exactly 60 stays an event.
                time[i] = lastTime;
                event[i] = 0;
            }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    RunPumpedStep(n, [&] {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            if (time[a] != time[b])
                return time[a] < time[b];
            // A case censored at a time still counts as at risk for an event at that time. With
            // two cases at time 5, one event and one censored, survival goes 0.5, 0.5; the other
            // order would give 1, 0.
            return event[a] > event[b];
        });
    });
    if (poll && poll(40))
        return {};
    KaplanMeierTables t;
    // Five columns of fresh memory filled in sorted order: for a million
    // rows a good part of a second, so it runs while messages are served.
    RunPumpedStep(n, [&] {
        t.time.resize(n);
        t.event.resize(n);
        t.factor.resize(n);
        t.atRisk.resize(n);
        t.survival.resize(n);
        double product = 1;
        for (std::size_t i = 0; i < n; ++i) {
            t.time[i] = time[order[i]];
            t.event[i] = event[order[i]];
            t.factor[i] = factor[order[i]];
            t.atRisk[i] = static_cast<double>(n - i);
            // Tied events are taken one row at a time and the factors telescope: two events among
            // 4 at risk give 3/4 * 2/3 = 2/4, so the last row of a tie holds the value for that
            // time.
            product *= (t.atRisk[i] - t.event[i]) / t.atRisk[i];
            t.survival[i] = product;
        }
    });
    if (poll && poll(80))
        return {};
    RunPumpedStep(n, [&t] {
        t.levelValues = t.factor;
        std::sort(t.levelValues.begin(), t.levelValues.end());
        t.levelValues.erase(std::unique(t.levelValues.begin(), t.levelValues.end()), t.levelValues.end());
    });
    return t;
}

KaplanMeierLevel KaplanMeierLevelTable(const KaplanMeierTables& t, double c)
{
    const std::size_t n = t.time.size();
    KaplanMeierLevel level;
    level.value = c;
    level.n = static_cast<int>(std::count(t.factor.begin(), t.factor.end(), c));
    level.events01.assign(n, 0.0);
    level.atRisk.resize(n);
    level.survival.resize(n);
    int count = level.n;
    double s = 1;
    for (std::size_t i = 0; i < n; ++i) {
        // Stored before the count drops, so a case is at risk in its own row. For a level with
        // events in sorted rows 0 and 2 of three, at risk is 2, 1, 1 and survival 0.5, 0.5, 0.
        level.atRisk[i] = count;
        if (t.factor[i] == c) {
            --count;
            if (t.event[i] == 1) {
                level.events01[i] = 1;
                ++level.events;
            }
        }
        // Once the level has no case at risk its curve stays where it is.
        if (level.atRisk[i] > 0)
            s *= (level.atRisk[i] - level.events01[i]) / level.atRisk[i];
        level.survival[i] = s;
    }
    return level;
}

// Log-rank per distinct time: at risk are the cases whose time is not
// below it, whatever the row order inside the tie.
LogRankTests::LogRankTests(const KaplanMeierTables& t)
{
    const std::size_t n = t.time.size();
    const std::size_t m = t.levelValues.size();
    rows_.resize(m);
    eventTimes_.resize(m);
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 0 || t.time[i] != t.time[i - 1])
            start_.push_back(i);
        // The search finds an exact match, since levelValues is sorted and was built from this
        // same factor column.
        const auto level = static_cast<std::size_t>(
            std::lower_bound(t.levelValues.begin(), t.levelValues.end(), t.factor[i]) - t.levelValues.begin());
        rows_[level].push_back(i);
        if (t.event[i] == 1) {
            std::vector<EventTime>& times = eventTimes_[level];
            const std::size_t g = start_.size() - 1;
            // Rows come in time order, so an entry for the current time can only be the last one.
            if (times.empty() || times.back().time != g)
                times.push_back({g, 0.0});
            times.back().events += 1;
        }
    }
}

std::size_t LogRankTests::Work(int a, int b) const
{
    return rows_[static_cast<std::size_t>(a)].size() + rows_[static_cast<std::size_t>(b)].size();
}

LogRankPair LogRankTests::Compare(int a, int b) const
{
    LogRankPair pair;
    pair.a = a;
    pair.b = b;
    const std::vector<EventTime>& ea = eventTimes_[static_cast<std::size_t>(a)];
    const std::vector<EventTime>& eb = eventTimes_[static_cast<std::size_t>(b)];
    const std::vector<std::size_t>& ra = rows_[static_cast<std::size_t>(a)];
    const std::vector<std::size_t>& rb = rows_[static_cast<std::size_t>(b)];
    // Rows of each level before the time in hand: those cases are no longer at risk.
    std::size_t goneA = 0, goneB = 0;
    double events = 0;
    for (std::size_t i = 0, j = 0; i < ea.size() || j < eb.size();) {
        // Merges the two ascending lists of event times; a time found in both is handled in one
        // turn.
        const std::size_t g = j == eb.size() || (i < ea.size() && ea[i].time < eb[j].time) ? ea[i].time : eb[j].time;
        double o = 0, q = 0;
        if (i < ea.size() && ea[i].time == g)
            o = ea[i++].events;
        if (j < eb.size() && eb[j].time == g)
            q = eb[j++].events;
        while (goneA < ra.size() && ra[goneA] < start_[g])
            ++goneA;
        while (goneB < rb.size() && rb[goneB] < start_[g])
            ++goneB;
        // At least one case has its event at this time and is still at risk, so l is never 0.
        const double k = static_cast<double>(ra.size() - goneA), l = k + static_cast<double>(rb.size() - goneB);
        const double p = o + q;
        events += p;
        // With 3 of 5 at risk in level a and one event, in a, this adds 1 - 0.6 = 0.4, and the
        // variance grows by 0.6 * 0.4 = 0.24.
        pair.observedMinusExpected += o - p * k / l;
        // A single case at risk would divide by 0, and it adds no variance anyway because k / l is
        // then 0 or 1.
        if (l > 1)
            pair.variance += p * (k / l) * (1 - k / l) * (l - p) / (l - 1);
    }
    // When this is false, chiSquare and p keep their initial 0, which is not a result.
    pair.computable = events > 0 && pair.variance > 0;
    if (pair.computable) {
        pair.chiSquare = pair.observedMinusExpected * pair.observedMinusExpected / pair.variance;
        pair.p = 1 - ChiSquareCdf(pair.chiSquare, 1);
    }
    return pair;
}

KaplanMeierTables KaplanMeier(Series time, Series event, Series factor, double lastTime)
{
    KaplanMeierTables t = KaplanMeierRows(std::move(time), std::move(event), std::move(factor), lastTime);
    for (double c : t.levelValues)
        t.levels.push_back(KaplanMeierLevelTable(t, c));
    const LogRankTests tests(t);
    const int m = static_cast<int>(t.levelValues.size());
    for (int a = 0; a < m; ++a)
        for (int b = a + 1; b < m; ++b)
            t.pairs.push_back(tests.Compare(a, b));
    return t;
}
