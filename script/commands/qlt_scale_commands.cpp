// QLT questionnaire scale scores: "QLTISR" (five syndrome scales, a
// supplementary scale and a total), "QLTDASS21" (depression, anxiety and
// stress) and "QLTFac3" (factor 3 of the five-factor layout). The scores go
// into columns inserted in front of the items.

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "platform/command_failure.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/commands/qlt_common.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Item column `column` as Recode leaves it: read (the selected rows under a
// case selection) and taken to a x + b.
void Recoded(ColumnStore& store, long column, double a, double b, Series& out)
{
    store.GetColumn(out, column, 1, 1, -1, 0);
    TDataVerwaltenNew::LinearTransform(out, a, b);
}

// The element-wise sum of the columns as the sheet holds them (missing
// where one is missing) times factor.
Series Score(ColumnStore& store, std::initializer_list<long> columns, double factor)
{
    Series sum, item, work;
    bool first = true;
    for (long c : columns) {
        PumpMessages();  // a column may hold a million rows
        store.GetColumn(first ? sum : item, c, 1, 1, -1, 0);
        if (!first) {
            TDataVerwaltenNew::Add(sum, item, work);
            sum.swap(work);
        }
        first = false;
    }
    TDataVerwaltenNew::LinearTransform(sum, factor, 0);
    return sum;
}

// The score of item columns (numbered as the sheet holds them before the
// recode) as recoded by a x + b, times factor, into score: the element-wise
// sum (missing where one is missing) of the items as GetColumn reads them,
// each recoded and as the sheet gives it back once stored (without the
// missing values after its last one). Read through the sheet's arrays:
// nothing but the score is held.
void ItemScore(ColumnStore& store, std::initializer_list<long> items, double a, double b, double factor,
               Series& score)
{
    store.Commit();
    const ColumnStore& sheet = store;
    long count = kMaxRows;
    for (long c : items)
        count = std::min(count, sheet.ValuesRead(c));
    score.assign(static_cast<std::size_t>(count), kMissingValue);
    long kept = count;  // the values below the last one some item misses past
    bool first = true;
    for (long c : items) {
        PumpMessages();  // a column may hold a million rows
        const Series& item = sheet.ColumnArray(c);
        const long length = sheet.LengthOf(c);
        long value = 0;  // the values read so far
        long past = 0;   // the values up to the item's last one not missing
        for (long i = 0; i < length; ++i) {
            if (sheet.SelectionActive() && !sheet.RowSelected(i))
                continue;
            double x = StorableValue(item[i]);
            if (!IsMissing(x))
                x = StorableValue(a * x + b);
            if (!IsMissing(x))
                past = value + 1;
            if (value < count) {
                double& sum = score[static_cast<std::size_t>(value)];
                sum = first ? x : (IsMissing(sum) || IsMissing(x)) ? kMissingValue : StorableValue(sum + x);
            } else if (past > count) {
                break;  // the item reaches past the score
            }
            ++value;
        }
        kept = std::min(kept, past);
        first = false;
    }
    score.resize(static_cast<std::size_t>(kept));
    TDataVerwaltenNew::LinearTransform(score, factor, 0);
}

// The values of a score the sheet gives back once it is stored: those up
// to its last one not missing.
long StoredLength(const Series& score)
{
    long n = static_cast<long>(score.size());
    while (n > 0 && IsMissing(score[static_cast<std::size_t>(n - 1)]))
        --n;
    return n;
}

// The element-wise sum of the scores as stored (missing where one is
// missing) times factor, into sum.
void SumAsStored(const std::vector<const Series*>& scores, double factor, Series& sum)
{
    long count = kMaxRows;
    for (const Series* s : scores)
        count = std::min(count, StoredLength(*s));
    sum.assign(scores.front()->begin(), scores.front()->begin() + count);
    for (std::size_t k = 1; k < scores.size(); ++k)
        for (long i = 0; i < count; ++i) {
            double& x = sum[static_cast<std::size_t>(i)];
            const double y = (*scores[k])[static_cast<std::size_t>(i)];
            x = (IsMissing(x) || IsMissing(y)) ? kMissingValue : StorableValue(x + y);
        }
    TDataVerwaltenNew::LinearTransform(sum, factor, 0);
}

// Recodes item columns first..last in place as a x + b, named
// "rec(item%i)" after their place before the scores went in front of them
// (shift columns). Everything it needs is had before the first item
// changes, and nothing after: it is a command's last change of the sheet.
bool RecodeInPlace(ColumnStore& store, long first, long last, long shift, double a, double b)
{
    std::vector<std::string> names;
    std::vector<std::pair<long, long>> cells;
    long longest = 0;
    for (long c = first; c <= last; ++c) {
        names.push_back("rec(item" + std::to_string(c - shift - 6) + ")");
        const long read = store.ValuesRead(c);
        longest = std::max(longest, read);
        cells.emplace_back(c, store.AddedLength(read));
    }
    Series& item = ScriptDataSet(1);
    item.reserve(static_cast<std::size_t>(longest));
    // Busy before the first change: the reads below would else each make it so.
    ColumnStore::BusyScope busy(store);
    if (!store.PrepareRewrite(cells))
        return false;
    for (long c = first; c <= last; ++c) {
        PumpMessages();
        Recoded(store, c, a, b, item);
        store.RewriteColumn(c, item, &names[static_cast<std::size_t>(c - first)]);
    }
    return true;
}

// The first and the last value GetColumn reads of the column, or missing,
// read in place: a copy of the column for one value is a column's memory.
double FirstOf(ColumnStore& store, long column)
{
    store.Commit();
    const ColumnStore& sheet = store;
    const long length = sheet.LengthOf(column);
    for (long i = 0; i < length; ++i)
        if (!sheet.SelectionActive() || sheet.RowSelected(i))
            return StorableValue(sheet.ColumnArray(column)[static_cast<std::size_t>(i)]);
    return kMissingValue;
}

double LastOf(ColumnStore& store, long column)
{
    store.Commit();
    const ColumnStore& sheet = store;
    for (long i = sheet.LengthOf(column) - 1; i >= 0; --i)
        if (!sheet.SelectionActive() || sheet.RowSelected(i))
            return StorableValue(sheet.ColumnArray(column)[static_cast<std::size_t>(i)]);
    return kMissingValue;
}

std::string Dates(ScriptRun& run) { return "\t" + DateText(FirstDate(run)) + "\t" + DateText(LastDate(run)); }

// The room for the recoded items first..last and `scores` columns inserted
// in front of them, asked before anything changes: a refused insert would
// let the scores overwrite items.
bool RoomForScores(ScriptRun& run, long first, long last, long scores)
{
    SheetGrowthPlan plan;
    for (long c = first; c <= last; ++c)
        plan.StoreAt(c, run.Store().LengthOf(c));
    return run.Reserve(plan.InsertColumns(scores));
}

// Each score goes into a column inserted for it in front of the items, the
// first as column 7, and is given up once stored, so that the scores held
// shrink as the inserted columns grow; the last becomes data set 2. Within
// the command's booking, and before the recode: a failure takes the
// columns back.
void StoreScores(ColumnStore& store, std::vector<Series>& scores, const char* const* names)
{
    for (std::size_t k = 0; k < scores.size(); ++k) {
        PumpMessages();  // each new column is filled with a million missing cells
        const long column = 7 + static_cast<long>(k);
        store.InsertColumn(column - 1);
        store.AddColumn(scores[k], names[k], column);
        if (k + 1 < scores.size())
            Series().swap(scores[k]);
    }
    ScriptDataSet(2).swap(scores.back());
}

// The scores are summed from the items as the recode will leave them, and
// stored in the columns inserted for them, before any item is recoded: the
// recode over the items is the command's last change, so that memory that
// runs out leaves every item as it was.
void SymptomRating(ScriptRun& run)
{
    if (!RoomForScores(run, 7, 36, 7))
        return;
    ColumnStore& store = run.Store();
    std::vector<Series> scores(7);
    ItemScore(store, {7, 8, 9, 10}, 1, 1, 0.25, scores[0]);
    ItemScore(store, {11, 12, 13, 14}, 1, 1, 0.25, scores[1]);
    ItemScore(store, {15, 16, 17}, 1, 1, 1.0 / 3, scores[2]);
    ItemScore(store, {18, 19, 20}, 1, 1, 1.0 / 3, scores[3]);
    ItemScore(store, {21, 22, 23}, 1, 1, 1.0 / 3, scores[4]);
    ItemScore(store, {24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35}, 1, 1, 1.0 / 12, scores[5]);
    // The total of the scales as stored, the supplementary one twice.
    SumAsStored({&scores[0], &scores[1], &scores[2], &scores[3], &scores[4], &scores[5], &scores[5]}, 1.0 / 7,
                scores[6]);
    const char* const names[] = {"D(Depression)", "A(Angst)", "Z(Zwangssyndrom)", "S(Somatoformes Syndrom)",
                                 "E(Essstörung)", "Z(Zusatzsskala)", "T(Total)"};
    StoreScores(store, scores, names);
    if (!RecodeInPlace(store, 14, 43, 7, 1, 1))
        return;
    platform::AfterTheLastChange([&] {
        std::string row = run.FileLabel() + Dates(run);
        for (long c = 7; c <= 13; ++c)
            row += Format("\t%0.6lf", FirstOf(store, c));
        for (long c = 7; c <= 13; ++c)
            row += Format("\t%0.6lf", LastOf(store, c));
        QltTableRow(run,
                    "File\tDatum1\tDatum2\tD(Depression)1\tA(Angst)1\tZ(Zwang)1\tS(Somatoform)1\tE(Essstörung)1\t"
                    "Z(Zusatz)1\tT(Total)1\tD(Depression)2\tA(Angst)2\tZ(Zwang)2\tS(Somatoform)2\tE(Essstörung)2\t"
                    "Z(Zusatz)2\tT(Total)2\r\n",
                    row);
    });
}

// As SymptomRating: the scores first, the recode of the items last. Each
// score is summed from the items the sheet held where its list names them
// as the scores before it went in.
void Dass21(ScriptRun& run)
{
    if (!RoomForScores(run, 7, 27, 3))
        return;
    ColumnStore& store = run.Store();
    std::vector<Series> scores(3);
    ItemScore(store, {9, 11, 16, 19, 22, 23, 27}, 0.5, 0.5, 1, scores[0]);
    ItemScore(store, {8, 10, 13, 15, 21, 25, 26}, 0.5, 0.5, 1, scores[1]);
    ItemScore(store, {7, 12, 14, 17, 18, 20, 24}, 0.5, 0.5, 1, scores[2]);
    const char* const names[] = {"D(Depression)", "A(Angst)", "S(Stress)"};
    StoreScores(store, scores, names);
    if (!RecodeInPlace(store, 10, 30, 3, 0.5, 0.5))
        return;
    platform::AfterTheLastChange([&] {
        Series& flags = ScriptDataSet(1);
        store.GetColumn(flags, 1, 1, 1, -1, 0);
        QltFlagWarnings(run, flags, false);
        std::string row = run.FileLabel() + Dates(run);
        // Whole parts printed as the numbers they are (+ 0.0 makes -0 "0"),
        // also where no int holds them.
        for (long c = 7; c <= 9; ++c)
            row += Format("\t%.0f", std::trunc(FirstOf(store, c)) + 0.0);
        for (long c = 7; c <= 9; ++c)
            row += Format("\t%.0f", std::trunc(LastOf(store, c)) + 0.0);
        QltTableRow(run,
                    "File\tDatum1\tDatum2\tD(Depression)1\tA(Angst)1\tS(Stress)1\tD(Depression)2\tA(Angst)2\tS(Stress)2\r\n",
                    row);
    });
}

void Factor3(ScriptRun& run)
{
    ColumnStore& store = run.Store();
    Series reversed, sum = Score(store, {29, 30, 32, 35}, 1), work;
    store.GetColumn(reversed, 34, 1, 1, -1, 0);
    TDataVerwaltenNew::LinearTransform(reversed, -1, 6);
    TDataVerwaltenNew::Add(sum, reversed, work);
    TDataVerwaltenNew::LinearTransform(work, 0.2, 0);
    ScriptDataSet(2) = work;
    if (!run.Reserve(SheetGrowthPlan().StoreAt(9, static_cast<long>(work.size()))))
        return;
    store.AddColumn(work, "fac3(*)", 9);
}

}  // namespace

void RegisterQltScaleCommands(ScriptKeywordTable& table)
{
    table.Set("QLTISR", SymptomRating);
    table.Set("QLTDASS21", Dass21);
    table.Set("QLTFac3", Factor3);
}
