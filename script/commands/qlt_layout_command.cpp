// The script command "QLT": brings a QLT sheet into a fixed item layout
// (mode -997 numbered items, -998 one rescaled item, -999 cleaning, 999
// aligned items with five factor scores) and writes one line of check
// values to the run text.

#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/missing_value.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/commands/qlt_common.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

constexpr double kVisualScale = 0.06;

Series ColumnOf(ColumnStore& store, long column)
{
    Series s;
    store.GetColumn(s, column, 1, 1, -1, 0);
    return s;
}

// The mean of the items as their sum times factor, missing where one is.
Series Mean(ColumnStore& store, std::initializer_list<long> columns, double factor, const Series* extra = nullptr)
{
    Series sum, work;
    bool first = true;
    const auto add = [&](const Series& item) {
        if (first) {
            sum = item;
            first = false;
        } else {
            TDataVerwaltenNew::Add(sum, item, work);
            sum.swap(work);
        }
    };
    for (long c : columns)
        add(ColumnOf(store, c));
    if (extra)
        add(*extra);
    TDataVerwaltenNew::LinearTransform(sum, factor, 0);
    return sum;
}

void NumberedLayout(ColumnStore& store)
{
    const Series placeholder(ColumnOf(store, 1).size(), kMissingValue);
    for (long c : {58L, 59L, 60L})
        store.AddColumn(placeholder, "_*_", c);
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
            store.AddColumn(ColumnOf(store, item.source), item.name, target);
        else if (item.source == 0)
            store.AddColumn(placeholder, item.name, target);
        else
            store.AddColumn(Mean(store, {23, 24}, 0.5), item.name, target);
        ++target;
    }
    for (int i = 0; i < 46; ++i)
        store.DeleteColumn(13);
}

void Clean(ColumnStore& store)
{
    store.DeleteRowsWhere(1, kMissingValue);
    store.DeleteRowsWhere(4, kMissingValue);
    Series flags = ColumnOf(store, 1);
    if (ColumnOf(store, 2).size() < flags.size())
        store.DeleteRow(static_cast<long>(flags.size()) - 1);
    for (long p = 1; p <= 199; ++p) {
        std::string name;
        store.CopyColumnName(p, name);
        if (!name.empty() && name[0] == 'C')
            for (long i = 0; i < 200 - p; ++i)
                store.DeleteColumn(p - 1);
    }
    flags = ColumnOf(store, 1);
    const double lastBefore = flags.empty() ? kMissingValue : flags.back();
    while (!flags.empty() && flags.front() > 0) {
        store.DeleteRow(0);
        flags = ColumnOf(store, 1);
    }
    if (!(lastBefore > 0) || IsMissing(lastBefore))
        return;
    do {
        store.DeleteRow(static_cast<long>(flags.size()) - 1);
        flags = ColumnOf(store, 1);
    } while (!flags.empty() && flags.back() > 0);
}

void AlignedLayout(ColumnStore& store, bool shortExport)
{
    const std::size_t length = ColumnOf(store, shortExport ? 40 : 57).size();
    const Series placeholder(length, kMissingValue);
    if (shortExport) {
        for (long c = 56; c >= 40; --c)
            store.AddColumn(ColumnOf(store, c), ("_Item" + std::to_string(c - 9)).c_str(), c + 5);
        for (long c = 40; c <= 44; ++c)
            store.AddColumn(placeholder, "_*_", c);
    }
    for (long c = 7; c <= 14; ++c)
        store.AddColumn(placeholder, "_*_", c);
    for (long c : {56L, 53L, 52L, 51L, 50L, 49L, 48L, 47L, 46L, 45L, 25L}) {
        Series item = ColumnOf(store, c);
        TDataVerwaltenNew::LinearTransform(item, kVisualScale, 0);
        store.AddColumn(item, ("Vis" + std::to_string(c - 14)).c_str(), c);
    }
    Series reversed = ColumnOf(store, 34);
    TDataVerwaltenNew::LinearTransform(reversed, -1, 6);
    const Series f1 = Mean(store, {16, 17, 18, 27, 26}, 0.2);
    const Series f2 = Mean(store, {55, 56, 57, 58, 59}, 0.2);
    const Series f3 = Mean(store, {29, 30, 32, 35}, 0.2, &reversed);
    const Series f4 = Mean(store, {45, 46, 48, 51, 52}, 0.2);
    const Series f5 = Mean(store, {36, 37, 38}, 1.0 / 3);
    store.AddColumn(f1, "fac1", 7);
    store.AddColumn(f2, "fac2", 8);
    store.AddColumn(f3, "fac3", 9);
    store.AddColumn(f4, "fac4", 10);
    store.AddColumn(f5, "fac5", 11);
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
// the sheet, before anything changes.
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
    const bool shortExport = ColumnOf(store, 57).empty();
    const bool insert = shortExport && ColumnOf(store, 56).empty();
    if (!RoomForLayout(run, mode, shortExport, insert))
        return;
    if (insert)
        store.InsertColumn(13);
    switch (mode) {
    case -997:
        NumberedLayout(store);
        break;
    case -998: {
        Series item = ColumnOf(store, 57);
        TDataVerwaltenNew::LinearTransform(item, kVisualScale, 0);
        store.AddColumn(item, "Vis43", 57);
        break;
    }
    case -999:
        Clean(store);
        break;
    case 999:
        AlignedLayout(store, shortExport);
        break;
    default:
        break;
    }

    const QltCheck check = ComputeQltCheck(run);
    std::string line;
    if (mode != 0)
        line += check.hasFlags ? Format("\t%f\t%i", check.share, check.count) : "\t\t";
    line += "\t" + DateText(check.first) + "\t" + DateText(check.last);
    line += check.first.valid && check.last.valid ? Format("\t%li", check.span) : "\t";
    line += check.hasFlags ? Format("\t%i", check.count) : "\t";
    for (int length : check.runs)
        line += Format("\t%i", length);
    line += Format("\t%i\r\n", check.runOfSum);
    run.Write(line);
}

}  // namespace

void RegisterQltLayoutCommand(ScriptKeywordTable& table)
{
    table.Set("QLT", QltLayout);
}
