// Script commands that fill gaps by copying row ranges: the last
// observation of a case carried into its next row, and the rows of an
// appended block of cases matched by key columns to the rows above.

#include <array>
#include <map>
#include <vector>

#include "numeric/missing_value.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/column_store.h"

namespace {

constexpr auto kLine = ScriptBuffer::kLine;
constexpr int kKeySlots = 10;

void RefreshGrid(ScriptRun& run)
{
    if (run.Sheet())
        run.Sheet()->RefreshGrid();
}

// Columns 1..the column count, or -1 for "up to the last column".
IntRange LastColumn(long columns)
{
    IntRange r = IntBetween(1, columns);
    r.hasExtra = true;
    r.extra = -1;
    r.text = "-1 or " + r.text;
    return r;
}

void Imputation(ScriptRun& run)
{
    ColumnStore& store = run.Store();
    const long columns = store.GetNumColumns();
    const long first = run.Column(kLine);
    const long last = run.Integer(kLine, LastColumn(columns));
    const long cases = run.Column(kLine);
    if (!run.ParametersValid())
        return;
    Series& a = ScriptDataSet(1);
    Series& id = ScriptDataSet(2);
    store.GetColumn(a, first, 1, 1, -1, 0);
    store.GetColumn(id, cases, 1, 1, -1, 0);
    const std::size_t n = id.size();
    if (a.size() < n)
        a.resize(n, kMissingValue);
    // The range as the sheet bounds it, once for all copies.
    const long firstCell = first - 1 > columns ? 0 : first - 1;
    const long endCell = (last == -1 || last > columns) ? columns : last;
    for (std::size_t r = 0; r + 1 < n; ++r) {
        PumpEvery(static_cast<long>(r));
        if (id[r] != id[r + 1] || IsMissing(a[r]) || !IsMissing(a[r + 1]))
            continue;
        // The copy sets row r + 1 of column A to row r's value, so column A
        // need not be read again: the value moves on down the case.
        if (store.CopyRowCells(static_cast<long>(r), static_cast<long>(r + 1), firstCell, 0, endCell))
            a[r + 1] = a[r];
    }
    RefreshGrid(run);
}

using Key = std::array<double, kKeySlots>;

struct MatchSettings {
    long s = 0;
    long receiving[kKeySlots] = {};
    long source[kKeySlots] = {};
    long t = 0, j = 0;
    double lo = 0, hi = 0;
};

Key KeyOf(ColumnStore& store, long row, const long* columns)
{
    Key k;
    for (int i = 0; i < kKeySlots; ++i)
        k[i] = store.GetValue(row, columns[i]);
    return k;
}

bool Tolerated(ColumnStore& store, const MatchSettings& m, long candidate, long sourceRow)
{
    if (m.t < 1 || m.j < 1)
        return true;
    const double base = store.GetValue(candidate, m.t);
    const double x = store.GetValue(sourceRow, m.j);
    return base - m.lo <= x && x <= base + m.hi;
}

void MatchData(ScriptRun& run)
{
    ColumnStore& store = run.Store();
    const long columns = store.GetNumColumns();
    const IntRange keyColumns = IntBetween(0, columns);
    MatchSettings m;
    m.s = run.Integer(kLine, IntBetween(1, columns - 1));
    for (long& c : m.receiving)
        c = run.Integer(kLine, keyColumns);
    for (long& c : m.source)
        c = run.Integer(kLine, keyColumns);
    m.t = run.Integer(kLine, keyColumns);
    m.lo = run.Real(kLine, AnyReal());
    m.hi = run.Real(kLine, AnyReal());
    m.j = run.Integer(kLine, keyColumns);
    const long carry = run.Integer(kLine, AnyInteger());
    const long cases = run.Integer(kLine, keyColumns);
    const long remove = run.Integer(kLine, AnyInteger());
    if (!run.ParametersValid())
        return;
    Series& data = ScriptDataSet(1);
    store.GetColumn(data, m.s, 1, 1, -1, 0);
    const long n1 = static_cast<long>(data.size());
    store.GetColumn(data, m.s + 1, 1, 1, -1, 0);
    const long n2 = static_cast<long>(data.size());
    Series& outcome = gScriptScratchB;
    outcome.assign(static_cast<std::size_t>(n2), 0.0);
    std::vector<long> sources;
    for (long r = std::max(n1 - 1, 0L); r < n2; ++r)
        if (!IsMissing(data[r]))
            sources.push_back(r);

    // Candidates by their receiving key, in row order. A copy may change
    // a key only when a key or tolerance column lies in the copied range;
    // then every row is looked at again for each source row.
    bool keysStay = m.t < m.s + 1;
    for (long c : m.receiving)
        keysStay = keysStay && c < m.s + 1;
    std::map<Key, std::vector<long>> byKey;
    if (keysStay)
        for (long c = 1; c <= n2; ++c) {
            PumpEvery(c);
            byKey[KeyOf(store, c, m.receiving)].push_back(c);
        }
    std::vector<long> all;
    for (long r : sources) {
        const Key key = KeyOf(store, r + 1, m.source);
        const std::vector<long>* candidates = nullptr;
        if (keysStay) {
            auto found = byKey.find(key);
            if (found == byKey.end())
                continue;
            candidates = &found->second;
        } else {
            all.clear();
            for (long c = 1; c <= n2; ++c)
                if (KeyOf(store, c, m.receiving) == key)
                    all.push_back(c);
            candidates = &all;
        }
        for (long c : *candidates) {
            // A source row is never its own match.
            if (c - 1 == r || !Tolerated(store, m, c, r + 1))
                continue;
            outcome[r] = store.CopyRowCells(r, c - 1, m.s, 0, columns) ? 1.0 : -1.0;
        }
    }
    run.StoreColumn(outcome, "match", 0);

    Series& id = ScriptDataSet(2);
    store.GetColumn(data, m.s + 1, 1, 1, -1, 0);
    store.GetColumn(id, cases, 1, 1, -1, 0);
    if (carry != 0 && !sources.empty()) {
        const long r0 = sources.front();
        const long withMatch = store.GetNumColumns();  // "match" is copied along
        auto at = [](const Series& s, long i) { return i < static_cast<long>(s.size()) ? s[i] : kMissingValue; };
        for (long e = 0; e + 2 <= r0; ++e) {
            if (at(id, e) != at(id, e + 1) || IsMissing(at(data, e)) || !IsMissing(at(data, e + 1)))
                continue;
            store.CopyRowCells(e, e + 1, m.s, 1, withMatch);
            if (e + 1 < static_cast<long>(data.size()))
                data[e + 1] = data[e];
        }
    }
    if (remove != 0 && !sources.empty())
        store.DeleteRowRange(sources.front(), n2 - sources.front());
    RefreshGrid(run);
}

}  // namespace

void RegisterRowCopyCommands(ScriptKeywordTable& table)
{
    table.Set("Imputation", Imputation);
    table.Set("MatchData", MatchData);
}
