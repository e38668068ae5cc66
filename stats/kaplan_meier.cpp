#include "stats/kaplan_meier.h"

#include <algorithm>
#include <numeric>

#include "numeric/distributions.h"

KaplanMeierTables KaplanMeier(Series time, Series event, Series factor, double lastTime)
{
    const std::size_t n = time.size();
    if (lastTime > 0)
        for (std::size_t i = 0; i < n; ++i)
            if (time[i] > lastTime) {
                time[i] = lastTime;
                event[i] = 0;
            }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (time[a] != time[b])
            return time[a] < time[b];
        return event[a] > event[b];
    });
    KaplanMeierTables t;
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
        product *= (t.atRisk[i] - t.event[i]) / t.atRisk[i];
        t.survival[i] = product;
    }

    Series values = t.factor;
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    for (double c : values) {
        KaplanMeierLevel level;
        level.value = c;
        level.n = static_cast<int>(std::count(t.factor.begin(), t.factor.end(), c));
        level.events01.assign(n, 0.0);
        level.atRisk.resize(n);
        level.survival.resize(n);
        int count = level.n;
        double s = 1;
        for (std::size_t i = 0; i < n; ++i) {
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
        t.levels.push_back(std::move(level));
    }

    // Log-rank per distinct time: at risk are the cases whose time is not
    // below it, whatever the row order inside the tie.
    std::vector<std::size_t> start;  // first sorted row of each distinct time
    for (std::size_t i = 0; i < n; ++i)
        if (i == 0 || t.time[i] != t.time[i - 1])
            start.push_back(i);
    const std::size_t times = start.size();
    start.push_back(n);
    const std::size_t m = t.levels.size();
    // atRiskAt[l][g]: cases of level l with time >= time g; eventsAt[l][g]: their events at time g.
    std::vector<std::vector<double>> atRiskAt(m, std::vector<double>(times, 0.0)), eventsAt = atRiskAt;
    for (std::size_t l = 0; l < m; ++l)
        for (std::size_t g = 0; g < times; ++g) {
            atRiskAt[l][g] = t.levels[l].atRisk[start[g]];
            for (std::size_t i = start[g]; i < start[g + 1]; ++i)
                eventsAt[l][g] += t.levels[l].events01[i];
        }
    for (std::size_t a = 0; a < m; ++a)
        for (std::size_t b = a + 1; b < m; ++b) {
            LogRankPair pair;
            pair.a = static_cast<int>(a);
            pair.b = static_cast<int>(b);
            double events = 0;
            for (std::size_t g = 0; g < times; ++g) {
                const double k = atRiskAt[a][g], l = k + atRiskAt[b][g];
                const double o = eventsAt[a][g], p = o + eventsAt[b][g];
                if (l <= 0 || p == 0)
                    continue;
                events += p;
                pair.observedMinusExpected += o - p * k / l;
                if (l > 1)
                    pair.variance += p * (k / l) * (1 - k / l) * (l - p) / (l - 1);
            }
            pair.computable = events > 0 && pair.variance > 0;
            if (pair.computable) {
                pair.chiSquare = pair.observedMinusExpected * pair.observedMinusExpected / pair.variance;
                pair.p = 1 - ChiSquareCdf(pair.chiSquare, 1);
            }
            t.pairs.push_back(pair);
        }
    return t;
}
