// Script commands that fill gaps by copying row ranges: the last
// observation of a case carried into its next row, and the rows of an
// appended block of cases matched by key columns to the rows above.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "numeric/work_poll.h"
#include "platform/command_failure.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/column_store.h"

namespace {

constexpr auto kLine = ScriptBuffer::kLine;
constexpr int kKeySlots = 10;
// Work from which a matching shows its progress (about a tenth of a second),
// and the receiving rows whose sorting by key alone takes as long.
constexpr std::int64_t kShowProgressTerms = 20000000;
constexpr long kRowsShowingProgress = 200000;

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
    const long from = std::max(firstCell, 0L);
    const long to = std::min(endCell, kStoreColumns);
    // The cells of the range as the sheet holds them; a row below a
    // column's cells reads as missing.
    std::vector<const Series*> held;
    for (long c = from; c < to; ++c)
        held.push_back(&std::as_const(store).ColumnArray(c + 1));
    auto rangeEmpty = [&](std::size_t row) {
        for (const Series* cells : held)
            if (row < cells->size() && !IsMissing((*cells)[row]))
                return false;
        return true;
    };
    // A copy fills row r + 1 where the case goes on, column A holds a value
    // in row r (its own or one copied down) and none in row r + 1, and
    // every cell of the range is missing in row r + 1; the copy sets row
    // r + 1 of A to row r's value, so A need not be read again. No copy
    // reaches a row an earlier copy filled, so each row's cells are looked
    // at as the sheet held them before the command.
    auto copies = [&](std::size_t r) {
        return id[r] == id[r + 1] && !IsMissing(a[r]) && IsMissing(a[r + 1]) && rangeEmpty(r + 1);
    };
    // The copies change cells the sheet holds, which cannot be taken back:
    // everything they need is had before the first, the columns grown down
    // to the last row a copy fills. That row is found from the end: copies
    // run down a case from a row where A holds a value, so a row is filled
    // where the rows above it up to such a row can be filled too; where
    // one cannot, neither can any row below it in the case.
    long lastTarget = -1;
    long steps = 0;
    for (long t = static_cast<long>(n) - 1; t >= 1 && lastTarget < 0;) {
        long k = t;
        while (k >= 1 && id[k - 1] == id[k] && IsMissing(a[k]) && rangeEmpty(static_cast<std::size_t>(k))) {
            PumpEvery(++steps);
            if (!IsMissing(a[k - 1])) {
                lastTarget = t;
                break;
            }
            --k;
        }
        t = k - 1;
    }
    if (lastTarget < 0) {
        RefreshGrid(run);
        return;
    }
    std::vector<std::pair<long, long>> range;
    for (long c = from; c < to; ++c)
        range.emplace_back(c + 1, lastTarget + 1);
    // The cells written, had again after each pump.
    std::vector<std::span<double>> cells(range.size());
    auto had = [&] {
        for (std::size_t k = 0; k < range.size(); ++k)
            cells[k] = store.PreparedCells(range[k].first);
    };
    bool prepared = false;
    for (std::size_t r = 0; r + 1 < n; ++r) {
        if ((r & 4095) == 0) {
            PumpMessages();
            if (prepared)
                had();
        }
        if (!copies(r))
            continue;
        if (!prepared) {
            if (!range.empty() && !store.PrepareRewrite(range)) {
                // Refused (said): nothing copied, and column A as the sheet holds it.
                store.GetColumn(a, first, 1, 1, -1, 0);
                a.resize(std::max(a.size(), n), kMissingValue);
                return;
            }
            prepared = true;
            had();
        }
        for (const std::span<double>& column : cells)
            if (r + 1 < column.size())
                column[r + 1] = StorableValue(column[r]);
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

    // Candidates by their receiving key, in row order. Where a receiving key
    // column lies in the copied range, a copy may change the key of the row
    // it fills: that row then moves to its new key, so each source row finds
    // the rows whose keys match as the sheet stands when its turn comes.
    bool keysStay = true;
    for (long c : m.receiving)
        keysStay = keysStay && c < m.s + 1;
    // A long matching shows its progress with Stop: one over many rows from
    // the start, one that offers many candidates once that is known.
    std::optional<RepetitionProgress> progress;
    ProgressPoll poll = [](int) { return PumpMessages(), false; };
    auto showProgress = [&] {
        progress.emplace(run.Owner(), "Matching data...", 100);
        poll = progress->AsPoll();
    };
    if (n2 >= kRowsShowingProgress)
        showProgress();
    bool stopped = false;
    std::map<Key, std::vector<long>> byKey;
    for (long c = 1; c <= n2 && !stopped; ++c) {
        if ((c & 4095) == 0)
            stopped = poll(0);
        byKey[KeyOf(store, c, m.receiving)].push_back(c);
    }
    // Each candidate offered costs a look at the cells of the copied range.
    const std::int64_t termsPerOffer = 1 + std::max(0L, columns - m.s);
    std::int64_t offers = 0;
    for (std::size_t k = 0; k < sources.size() && !stopped; ++k) {
        const auto found = byKey.find(KeyOf(store, sources[k] + 1, m.source));
        if (found != byKey.end())
            offers += static_cast<std::int64_t>(found->second.size());
    }
    if (!progress && offers * termsPerOffer >= kShowProgressTerms)
        showProgress();
    // The copies cannot be taken back: everything after them is had before
    // the first, yet only once a copy is due, so that a matching stopped
    // before it copied leaves the sheet as it was. The column "match" goes
    // in then and gets its cells after the matching; every column the
    // copies reach grows down to the last row a source may fill; the rows
    // matched and the cases are read back into room had now; and room for
    // the notes of the copies and of the rows removed. A receiving key that
    // a copy changes may still move its row to a new key's list, which
    // takes a little memory.
    std::vector<std::pair<long, long>> range;
    for (long c = m.s + 1; c <= columns; ++c)
        range.emplace_back(c, n2);
    Series& id = ScriptDataSet(2);
    id.reserve(static_cast<std::size_t>(std::max(cases > 0 ? store.LengthOf(cases) : 0L, n2)));
    std::vector<long> candidates;
    std::size_t largest = 0;
    for (const auto& [key, rows] : byKey)
        largest = std::max(largest, rows.size());
    candidates.reserve(keysStay ? largest : static_cast<std::size_t>(n2));
    ColumnStore::BusyScope busy(store);
    long matchColumn = 0;
    bool prepared = false, refused = false;
    // False where the sheet refused what the copies need (said).
    auto prepare = [&] {
        prepared = true;
        matchColumn = n2 > 0 ? run.StoreColumn(outcome, "match", 0) : 0;
        if (n2 > 0 && matchColumn == 0)
            return false;
        const std::size_t notes =
            2 * range.size() + static_cast<std::size_t>(store.CountMarkedColumns() + store.GetNumColumns() + 2);
        return store.HoldRewrite(range, notes) && store.PrepareRewrite(range);
    };
    WorkPoll asking(poll, static_cast<std::int64_t>(sources.size()));
    // Stop came once a source row had begun to copy: that row is finished
    // first, so that the note names every row copied.
    bool stopAfterRow = false;
    // False when Stop came (or the sheet refused) before the source row copied anything.
    auto matchSource = [&](std::size_t k) {
        const long r = sources[k];
        if (asking.Ask(kKeySlots, static_cast<std::int64_t>(k)))
            return false;
        const auto found = byKey.find(KeyOf(store, r + 1, m.source));
        if (found == byKey.end())
            return true;
        // The rows as they match now; copies below may move them to other keys.
        candidates = found->second;
        bool begun = false;
        for (long c : candidates) {
            if (asking.Ask(termsPerOffer, static_cast<std::int64_t>(k))) {
                if (!begun)
                    return false;
                stopAfterRow = true;
            }
            // A source row is never its own match.
            if (c - 1 == r || !Tolerated(store, m, c, r + 1))
                continue;
            if (!prepared && !prepare()) {
                refused = true;
                return false;
            }
            begun = true;
            const bool copied = store.CopyRowCells(r, c - 1, m.s, 0, columns) != 0;
            outcome[r] = copied ? 1.0 : -1.0;
            if (!copied || keysStay)
                continue;
            const Key now = KeyOf(store, c, m.receiving);
            if (now == found->first)
                continue;
            std::vector<long>& before = found->second;
            before.erase(std::lower_bound(before.begin(), before.end(), c));
            std::vector<long>& after = byKey[now];
            after.insert(std::upper_bound(after.begin(), after.end(), c), c);
        }
        return true;
    };
    std::size_t done = 0;
    while (!stopped && done < sources.size()) {
        if (!matchSource(done)) {
            stopped = true;
        } else {
            ++done;
            stopped = stopAfterRow;
        }
    }
    if (refused)
        return;
    if (stopped) {
        // The copies made stay, and so does what the match column says of
        // them; nothing is carried on or removed after a partial match. A
        // matching stopped before its first copy changed nothing.
        if (prepared && matchColumn > 0)
            store.RewriteColumn(matchColumn, outcome, nullptr);
        platform::AfterTheLastChange([&] {
            if (run.Report())
                AppendStoppedRunNote(*run.Report(), static_cast<long long>(done),
                                     static_cast<long long>(sources.size()), "source rows");
        });
        RefreshGrid(run);
        return;
    }
    if (!prepared && !prepare())
        return;
    if (matchColumn > 0)
        store.RewriteColumn(matchColumn, outcome, nullptr);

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
