// The script command "QLT": brings a QLT sheet into a fixed item layout
// (mode -997 numbered items, -998 one rescaled item, -999 cleaning, 999
// aligned items with five factor scores) and writes one line of check
// values to the run text.

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/missing_value.h"
#include "platform/command_failure.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/commands/qlt_common.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

constexpr double kVisualScale = 0.06;

// The layouts store over columns the sheet holds and read columns they have
// just stored over, so they cannot be taken back once begun: every column
// they store to is prepared first, and what they read and sum goes into the
// room a Layout has before then. Their names are short enough to need no
// memory of their own.
class Layout {
public:
    Layout(ColumnStore& store, long rows) : store_(store)
    {
        for (Series* s : {&item_, &sum_, &reversed_})
            s->reserve(static_cast<std::size_t>(rows));
    }

    // The column as the sheet gives it now.
    const Series& Read(long column)
    {
        store_.GetColumn(item_, column, 1, 1, -1, 0);
        return item_;
    }
    // Column `from` as read now, taken to a x, stored over itself.
    void StoreScaled(long column, double a, const std::string& name)
    {
        Read(column);
        TDataVerwaltenNew::LinearTransform(item_, a, 0);
        Store(item_, name, column);
    }
    // Column 34 as read now, reversed on the scale 1 to 5.
    const Series& Reversed()
    {
        reversed_ = Read(34);
        TDataVerwaltenNew::LinearTransform(reversed_, -1, 6);
        return reversed_;
    }
    // The items' element-wise sum (missing where one is) times factor.
    const Series& Mean(std::initializer_list<long> columns, double factor, const Series* extra = nullptr)
    {
        bool first = true;
        const auto add = [&](const Series& values) {
            if (first) {
                sum_.assign(values.begin(), values.end());
                first = false;
                return;
            }
            const std::size_t n = std::min(sum_.size(), values.size());
            sum_.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                sum_[i] = IsMissing(sum_[i]) || IsMissing(values[i]) ? kMissingValue : StorableValue(sum_[i] + values[i]);
        };
        for (long c : columns)
            add(Read(c));
        if (extra)
            add(*extra);
        TDataVerwaltenNew::LinearTransform(sum_, factor, 0);
        return sum_;
    }
    // As AddColumn stores: nothing, not even the name, of no values.
    void Store(const Series& values, const char* name, long column)
    {
        if (values.empty())
            return;
        std::string taken = name;
        store_.RewriteColumn(column, values, &taken);
    }
    void Store(const Series& values, const std::string& name, long column) { Store(values, name.c_str(), column); }

private:
    ColumnStore& store_;
    Series item_, sum_, reversed_;
};

void NumberedLayout(ColumnStore& store, Layout& layout, const Series& placeholder)
{
    for (long c : {58L, 59L, 60L})
        layout.Store(placeholder, "_*_", c);
    // Final item i_k from its export column (0: none).
    struct Item {
        const char* name;
        long source;
    };
    const Item items[] = {
        {"i_01", 0},       {"i_02[5]", 18},   {"i_03[4]", 17},   {"i_04[1]", 14},   {"i_05", 0},
        {"i_06", 0},       {"i_07", 0},       {"i_08[38]", 51},  {"i_09", 0},       {"i_10", 0},
        {"i_11", 0},       {"i_12[3]", 16},   {"i_13[2]", 15},   {"i_14", 0},       {"i_15[15]", 28},
        {"i_16[17]", 30},  {"i_17", 0},       {"i_18[16]", 29},  {"i_19[20]", 33},  {"i_20[19]", 32},
        {"i_21[18]", 31},  {"i_22[29]", 42},  {"i_23[30]", 43},  {"i_24[31]", 44},  {"i_25[33]", 46},
        {"i_26", 0},       {"i_27", 0},       {"i_28", 0},       {"i_29", 0},       {"i_30", 0},
        {"i_31[25]", 38},  {"i_32[22]", 35},  {"i_33[26]", 39},  {"i_34[24]", 37},  {"i_35[28]", 41},
        {"i_36[27]", 40},  {"i_37[23]", 36},  {"i_38[21]", 34},  {"i_39", 0},       {"i_40", 0},
        {"i_41[9]", 22},   {"(10+11)/2", -1}, {"i_43[7]", 20},   {"i_44[6]", 19},   {"i_45[8]", 21},
        {"i_46[12]", 25},
    };
    long target = 61;
    for (const Item& item : items) {
        if (item.source > 0)
            layout.Store(layout.Read(item.source), item.name, target);
        else if (item.source == 0)
            layout.Store(placeholder, item.name, target);
        else
            layout.Store(layout.Mean({23, 24}, 0.5), item.name, target);
        ++target;
    }
    for (int i = 0; i < 46; ++i)
        store.DeleteColumn(13);
}

// The first value read of column 1 and its last, and how many.
struct Flags {
    long count = 0;
    double front = kMissingValue, back = kMissingValue;
};

Flags FlagsOf(Layout& layout)
{
    const Series& flags = layout.Read(1);
    Flags f;
    f.count = static_cast<long>(flags.size());
    if (!flags.empty()) {
        f.front = flags.front();
        f.back = flags.back();
    }
    return f;
}

void Clean(ColumnStore& store, Layout& layout)
{
    store.DeleteRowsWhere(1, kMissingValue);
    store.DeleteRowsWhere(4, kMissingValue);
    Flags flags = FlagsOf(layout);
    if (store.ValuesRead(2) < flags.count)
        store.DeleteRowRange(flags.count - 1, 1);
    for (long p = 1; p <= 199; ++p) {
        const char* name = store.GetColumnName(p);
        if (name && name[0] == 'C')
            for (long i = 0; i < 200 - p; ++i)
                store.DeleteColumn(p - 1);
    }
    flags = FlagsOf(layout);
    const double lastBefore = flags.count == 0 ? kMissingValue : flags.back;
    while (flags.count > 0 && flags.front > 0) {
        store.DeleteRowRange(0, 1);
        flags = FlagsOf(layout);
    }
    if (!(lastBefore > 0) || IsMissing(lastBefore))
        return;
    do {
        store.DeleteRowRange(flags.count - 1, 1);
        flags = FlagsOf(layout);
    } while (flags.count > 0 && flags.back > 0);
}

void AlignedLayout(Layout& layout, const Series& placeholder, bool shortExport)
{
    if (shortExport) {
        for (long c = 56; c >= 40; --c)
            layout.Store(layout.Read(c), "_Item" + std::to_string(c - 9), c + 5);
        for (long c = 40; c <= 44; ++c)
            layout.Store(placeholder, "_*_", c);
    }
    for (long c = 7; c <= 14; ++c)
        layout.Store(placeholder, "_*_", c);
    for (long c : {56L, 53L, 52L, 51L, 50L, 49L, 48L, 47L, 46L, 45L, 25L})
        layout.StoreScaled(c, kVisualScale, "Vis" + std::to_string(c - 14));
    // Each score goes over a placeholder that none of the later scores reads.
    const Series& reversed = layout.Reversed();
    layout.Store(layout.Mean({16, 17, 18, 27, 26}, 0.2), "fac1", 7);
    layout.Store(layout.Mean({55, 56, 57, 58, 59}, 0.2), "fac2", 8);
    layout.Store(layout.Mean({29, 30, 32, 35}, 0.2, &reversed), "fac3", 9);
    layout.Store(layout.Mean({45, 46, 48, 51, 52}, 0.2), "fac4", 10);
    layout.Store(layout.Mean({36, 37, 38}, 1.0 / 3), "fac5", 11);
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The columns the layout of mode stores to, numbered after its insert.
std::vector<long> LayoutTargets(long mode, bool shortExport)
{
    std::vector<long> targets;
    const auto range = [&targets](long first, long last) {
        for (long c = first; c <= last; ++c)
            targets.push_back(c);
    };
    if (mode == -997) {
        range(58, 106);
    } else if (mode == -998) {
        targets.push_back(57);
    } else if (mode == 999) {
        if (shortExport)
            range(40, 61);
        range(7, 14);
        targets.insert(targets.end(), {56, 53, 52, 51, 50, 49, 48, 47, 46, 45, 25});
    }
    return targets;
}

// Room for the layout's insert and every column it stores, none longer than
// the sheet, before anything changes. This is a bound, not the growth: the
// layout reads columns it has just stored over, and how long each read is
// depends on where the last valid cell of the column then lies, so the
// exact growth is what running the layout gives.
bool RoomForLayout(ScriptRun& run, long mode, bool shortExport, bool insert)
{
    ColumnStore& store = run.Store();
    const long columns = store.GetNumColumns();
    const long rows = store.GetNumRows();
    // The column that holds column t after the insert before column 14: the
    // inserted one is the free column after the last.
    const auto before = [&](long t) {
        if (!insert || t < 14 || t > columns + 1)
            return t;
        return t == 14 ? columns + 1 : t - 1;
    };
    SheetGrowthPlan plan;
    if (insert)
        plan.InsertColumns(1);
    for (long t : LayoutTargets(mode, shortExport))
        plan.StoreAt(before(t), rows);
    return run.Reserve(plan);
}

void QltLayout(ScriptRun& run)
{
    const long mode = QltOptionalLine(run);
    ColumnStore& store = run.Store();
    const bool shortExport = store.ValuesRead(57) == 0;
    const bool insert = shortExport && store.ValuesRead(56) == 0;
    if (!RoomForLayout(run, mode, shortExport, insert))
        return;
    if (insert)
        store.InsertColumn(13);
    // What the layout and the check after it read into and store is had
    // before the first column is stored over or the first row deleted.
    const long rows = store.GetNumRows();
    Layout layout(store, rows);
    for (int set : {1, 2, 3})
        ScriptDataSet(set).reserve(static_cast<std::size_t>(rows));
    // The missing cells the layouts store over the columns they empty.
    const long empty = mode == -997 ? store.ValuesRead(1) : mode == 999 ? store.ValuesRead(shortExport ? 40 : 57) : 0;
    const Series placeholder(static_cast<std::size_t>(empty), kMissingValue);
    std::vector<std::pair<long, long>> targets;
    for (long t : LayoutTargets(mode, shortExport))
        targets.emplace_back(t, store.AddedLength(rows));
    ColumnStore::BusyScope busy(store);
    if (!targets.empty() && !store.PrepareRewrite(targets))
        return;
    switch (mode) {
    case -997:
        NumberedLayout(store, layout, placeholder);
        break;
    case -998:
        layout.StoreScaled(57, kVisualScale, "Vis43");
        break;
    case -999:
        Clean(store, layout);
        break;
    case 999:
        AlignedLayout(layout, placeholder, shortExport);
        break;
    default:
        break;
    }

    const auto check = [&] {
        const QltCheck check = ComputeQltCheck(run);
        std::string line;
        if (mode != 0)
            line += check.hasFlags ? Format("\t%f\t%i", check.share, check.count) : "\t\t";
        line.append("\t").append(DateText(check.first)).append("\t").append(DateText(check.last));
        line += check.first.valid && check.last.valid ? Format("\t%li", check.span) : "\t";
        line += check.hasFlags ? Format("\t%i", check.count) : "\t";
        for (int length : check.runs)
            line += Format("\t%i", length);
        line += Format("\t%i\r\n", check.runOfSum);
        run.Write(line);
    };
    // After a layout, which cannot be taken back, the check fails no change.
    if (mode == -997 || mode == -998 || mode == -999 || mode == 999)
        platform::AfterTheLastChange(check);
    else
        check();
}

}  // namespace

void RegisterQltLayoutCommand(ScriptKeywordTable& table)
{
    table.Set("QLT", QltLayout);
}
