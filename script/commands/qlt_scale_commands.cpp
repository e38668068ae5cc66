// QLT questionnaire scale scores: "QLTISR" (five syndrome scales, a
// supplementary scale and a total), "QLTDASS21" (depression, anxiety and
// stress) and "QLTFac3" (factor 3 of the five-factor layout). The scores go
// into columns inserted in front of the items.

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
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

// Every item column first..last recoded in place as a x + b, named "rec(item%i)".
void Recode(ColumnStore& store, long first, long last, double a, double b)
{
    Series& item = ScriptDataSet(1);
    for (long c = first; c <= last; ++c) {
        PumpMessages();  // a column may hold a million rows
        store.GetColumn(item, c, 1, 1, -1, 0);
        TDataVerwaltenNew::LinearTransform(item, a, b);
        store.AddColumn(item, ("rec(item" + std::to_string(c - 6) + ")").c_str(), c);
    }
}

// The element-wise sum of the columns (missing where one is missing) times factor.
Series Score(ColumnStore& store, std::initializer_list<long> columns, double factor)
{
    Series sum, item, work;
    bool first = true;
    for (long c : columns) {
        PumpMessages();
        store.GetColumn(item, c, 1, 1, -1, 0);
        if (first) {
            sum = item;
            first = false;
        } else {
            TDataVerwaltenNew::Add(sum, item, work);
            sum.swap(work);
        }
    }
    TDataVerwaltenNew::LinearTransform(sum, factor, 0);
    ScriptDataSet(2) = sum;
    return sum;
}

double FirstOf(ColumnStore& store, long column)
{
    Series s;
    store.GetColumn(s, column, 1, 1, -1, 0);
    return s.empty() ? kMissingValue : s.front();
}

double LastOf(ColumnStore& store, long column)
{
    Series s;
    store.GetColumn(s, column, 1, 1, -1, 0);
    return s.empty() ? kMissingValue : s.back();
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

void SymptomRating(ScriptRun& run)
{
    if (!RoomForScores(run, 7, 36, 7))
        return;
    ColumnStore& store = run.Store();
    Recode(store, 7, 36, 1, 1);
    for (int i = 0; i < 7; ++i) {
        PumpMessages();  // each new column is filled with a million missing cells
        store.InsertColumn(6);
    }
    store.AddColumn(Score(store, {14, 15, 16, 17}, 0.25), "D(Depression)", 7);
    store.AddColumn(Score(store, {18, 19, 20, 21}, 0.25), "A(Angst)", 8);
    store.AddColumn(Score(store, {22, 23, 24}, 1.0 / 3), "Z(Zwangssyndrom)", 9);
    store.AddColumn(Score(store, {25, 26, 27}, 1.0 / 3), "S(Somatoformes Syndrom)", 10);
    store.AddColumn(Score(store, {28, 29, 30}, 1.0 / 3), "E(Essstörung)", 11);
    store.AddColumn(Score(store, {31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42}, 1.0 / 12), "Z(Zusatzsskala)", 12);
    store.AddColumn(Score(store, {7, 8, 9, 10, 11, 12, 12}, 1.0 / 7), "T(Total)", 13);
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
}

void Dass21(ScriptRun& run)
{
    if (!RoomForScores(run, 7, 27, 3))
        return;
    ColumnStore& store = run.Store();
    Recode(store, 7, 27, 0.5, 0.5);
    Series score = Score(store, {9, 11, 16, 19, 22, 23, 27}, 1);
    store.InsertColumn(6);
    store.AddColumn(score, "D(Depression)", 7);
    score = Score(store, {9, 11, 14, 16, 22, 26, 27}, 1);
    store.InsertColumn(7);
    store.AddColumn(score, "A(Angst)", 8);
    score = Score(store, {9, 14, 16, 19, 20, 22, 26}, 1);
    store.InsertColumn(8);
    store.AddColumn(score, "S(Stress)", 9);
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
    QltTableRow(run, "File\tDatum1\tDatum2\tD(Depression)1\tA(Angst)1\tS(Stress)1\tD(Depression)2\tA(Angst)2\tS(Stress)2\r\n",
                row);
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
