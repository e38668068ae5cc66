// Memory that runs out at any one allocation of a command that changes the
// store: each of the store's changes, alone and in random sequences, runs
// inside a command's mark with the k-th allocation failing, for every k the
// run reaches. At every point either the run completed as it does without
// a failure, or the command is taken back to the sheet as it began (names,
// every cell, marks, rows, case selection, title, file and flags) and the
// journal holds nothing. Run under AddressSanitizer too: the way back must
// read no array past its cells.

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "numeric/missing_value.h"
#include "scripted_questions.h"
#include "sheet/column_store.h"
#include "support/ci_sample.h"
#include "support/failing_allocations.h"
#include "support/sheet_digest.h"

namespace {

using testsupport::FailingAllocations;

constexpr double M = kMissingValue;

Series Ramp(long n, double from)
{
    Series s(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i)
        s[static_cast<std::size_t>(i)] = from + static_cast<double>(i);
    return s;
}

// A panel sheet not yet modified: the time point of each row in column 2, a
// column that holds values only in the rows of time point 0 (rows deleted
// where the time is 0 leave it holding nothing), one column marked.
void FillPanel(ColumnStore& s)
{
    s.Clear();
    s.AddColumn(Ramp(9, 100), "id", 0);
    s.AddColumn({0, 1, 2, 0, 1, 2, 0, 1, 2}, "time", 0);
    s.AddColumn(Ramp(9, 0.5), "y", 0);
    s.AddColumn({5, M, M, 6, M, M, 7}, "baseline", 0);
    s.AddColumn({M, M, 3, M, 4}, "sparse", 0);
    s.SetMarked(3, true);
    s.SetCurrentFile("/data/panel.dat", true);
    s.SetTitle("Zelvox - panel.dat");
    s.SetFileFlags(0, 0);
}

struct Step {
    const char* what;
    std::function<void(ColumnStore&)> make;
};

// Every operation of the store that changes the sheet.
const std::vector<Step>& Mutators()
{
    static const std::vector<Step> steps = {
        {"AddColumn after the last", [](ColumnStore& s) { s.AddColumn(Ramp(7, 1), "new", 0); }},
        {"AddColumn over a column", [](ColumnStore& s) { s.AddColumn(Ramp(12, 1), "over", 4); }},
        {"AddColumn beyond the last", [](ColumnStore& s) { s.AddColumn(Ramp(3, 1), "far", 9); }},
        {"AddColumns", [](ColumnStore& s) {
             const Series a = Ramp(4, 2), b = Ramp(11, 3);
             s.AddColumns({{&a, "a"}, {&b, "b"}});
         }},
        {"SetCell in a column", [](ColumnStore& s) { s.SetCell(2, 5, 1.25); }},
        {"SetCell below a column", [](ColumnStore& s) { s.SetCell(14, 3, 1.25); }},
        {"SetColumnName", [](ColumnStore& s) { s.SetColumnName(2, "renamed"); }},
        {"SetMarked", [](ColumnStore& s) { s.SetMarked(1, true); }},
        {"ClearColumnMarks", [](ColumnStore& s) { s.ClearColumnMarks(); }},
        {"InsertColumn", [](ColumnStore& s) { s.InsertColumn(1); }},
        {"InsertColumn after the last", [](ColumnStore& s) { s.InsertColumn(5); }},
        {"InsertRow", [](ColumnStore& s) { s.InsertRow(2); }},
        {"InsertRowBlocks", [](ColumnStore& s) { s.InsertRowBlocks({{1, 2}, {4, 1}, {8, 3}}); }},
        {"DeleteColumn", [](ColumnStore& s) { s.DeleteColumn(1); }},
        {"DeleteColumnsWhere", [](ColumnStore& s) { s.DeleteColumnsWhere(1, 100); }},
        {"DeleteRow", [](ColumnStore& s) { s.DeleteRow(1); }},
        {"DeleteRowRange", [](ColumnStore& s) { s.DeleteRowRange(2, 4); }},
        {"DeleteRowsWhere", [](ColumnStore& s) { s.DeleteRowsWhere(2, 0); }},
        {"FillMissingFrom", [](ColumnStore& s) { s.FillMissingFrom(4, 3); }},
        {"CopyRow", [](ColumnStore& s) { s.CopyRow(0, 11, 0, 1, -1); }},
        {"SetCaseSelection", [](ColumnStore& s) { s.SetCaseSelection({1, 0, 1, 1, 0, 1}); }},
        {"SetSelectionActive off", [](ColumnStore& s) {
             s.SetCaseSelection({1, 0, 1});
             s.SetSelectionActive(0);
         }},
        {"SetTitle", [](ColumnStore& s) { s.SetTitle("Zelvox - renamed.dat"); }},
        {"SetCurrentFile", [](ColumnStore& s) { s.SetCurrentFile("/data/other.dat", true); }},
        {"SyncModifiedMark", [](ColumnStore& s) {
             s.SetModified();
             s.SyncModifiedMark();
         }},
        {"Clear", [](ColumnStore& s) { s.Clear(); }},
        // What it stores is had before, as a rewrite holds all it needs.
        {"PrepareRewrite and RewriteColumn", [](ColumnStore& s) {
             const Series values = Ramp(9, -4);
             std::string name = "z(y)";
             if (s.PrepareRewrite({{3, 9}}))
                 s.RewriteColumn(3, values, &name);
         }},
    };
    return steps;
}

// One run of the steps inside a command's mark, the k-th allocation failing
// (0: none). Gives whether an allocation failed; taken back if one did.
struct Outcome {
    bool failed = false;
    std::uint64_t digest = 0;
    std::size_t journal = 0;
    long allocations = 0;
};

Outcome RunFailing(ColumnStore& store, const std::vector<const Step*>& steps, long k)
{
    Outcome out;
    platform::CommandKeeper& keeper = store.Keeper();
    const long mark = keeper.Open();
    FailingAllocations::Arm(k, FailingAllocations::Threads::kThisThreadOnly);
    try {
        for (const Step* step : steps)
            step->make(store);
    } catch (const std::bad_alloc&) {
        out.failed = true;
    }
    out.allocations = FailingAllocations::Disarm();
    if (out.failed)
        keeper.Restore(mark);
    else
        keeper.Close(mark);
    out.digest = SheetDigest(store);
    out.journal = store.JournalLength();
    return out;
}

std::string Describe(const std::vector<const Step*>& steps)
{
    std::string text;
    for (const Step* step : steps)
        text += std::string(text.empty() ? "" : ", ") + step->what;
    return text;
}

// Fails each allocation of the steps in turn; every failure must take the
// command back whole, every other run end as the run without failure. Says
// the first point where neither holds and gives whether all held.
bool SweepEveryAllocation(ColumnStore& store, const std::vector<const Step*>& steps, long* failures = nullptr)
{
    FillPanel(store);
    const std::uint64_t before = SheetDigest(store);
    const Outcome whole = RunFailing(store, steps, 0);
    if (whole.failed) {
        ADD_FAILURE() << Describe(steps) << ": failed with no allocation failing";
        return false;
    }
    for (long k = 1; k <= whole.allocations; ++k) {
        FillPanel(store);
        if (SheetDigest(store) != before) {
            ADD_FAILURE() << Describe(steps) << ": the sheet filled again after allocation " << k - 1
                          << " failed differs: " << SheetSummary(store);
            return false;
        }
        const Outcome run = RunFailing(store, steps, k);
        std::string fault;
        if (run.failed && run.digest != before)
            fault = "failed and the sheet is not as it was: " + SheetSummary(store);
        else if (!run.failed && run.digest != whole.digest)
            fault = "failed inside, was swallowed, and the sheet is not as the run without failure left it";
        else if (run.journal != 0)
            fault = "left notes in the journal";
        if (!fault.empty()) {
            ADD_FAILURE() << Describe(steps) << ": allocation " << k << " of " << whole.allocations << " " << fault;
            return false;
        }
        if (run.failed && failures)
            ++*failures;
    }
    return true;
}

class ColumnStoreJournalSweep : public ::testing::Test {
protected:
    ColumnStoreJournalSweep() { store.SetQuestions(&script.questions); }

    ScriptedQuestions script;
    ColumnStore store;
};

// Each change of the store as the first of a command on a sheet not yet
// modified (marking it allocates the title and its note), and after rows
// left the sheet (their cells waiting at the ends of the arrays).
TEST_F(ColumnStoreJournalSweep, EveryMutatorFailingAtEachAllocationIsTakenBackWhole)
{
    static const Step rowsLeft{"rows deleted where the time is 0", [](ColumnStore& s) { s.DeleteRowsWhere(2, 0); }};
    for (const Step& step : Mutators()) {
        SCOPED_TRACE(step.what);
        long failures = 0;
        SweepEveryAllocation(store, {&step}, &failures);
        SweepEveryAllocation(store, {&rowsLeft, &step}, &failures);
        EXPECT_GT(failures, 0) << step.what << ": no allocation of it failed";
    }
}

// Random sequences of the store's changes, with random places and sizes,
// each allocation failing in turn. Cells are stored only into columns that
// hold nothing (a column rows emptied among them): a command that stores
// over cells the sheet held is not taken back by design, and holds all it
// needs before its first such store.
TEST_F(ColumnStoreJournalSweep, RandomSequencesFailingAtEachAllocationAreTakenBackWhole)
{
    std::mt19937 random(94);
    std::vector<Step> steps;
    const auto row = [&random](long n) { return static_cast<long>(random() % static_cast<unsigned>(n)); };
    const int sequences = testsupport::CheckAll() ? 600 : 60;
    for (int sequence = 0; sequence < sequences; ++sequence) {
        steps.clear();
        const int length = 2 + static_cast<int>(random() % 6);
        for (int i = 0; i < length; ++i) {
            const long a = row(12), b = 1 + row(6), c = 1 + row(7);
            switch (random() % 14) {
            case 0:
                steps.push_back({"DeleteRowRange", [a, b](ColumnStore& s) { s.DeleteRowRange(a, b); }});
                break;
            case 1:
                steps.push_back(
                    {"DeleteRowsWhere", [a](ColumnStore& s) { s.DeleteRowsWhere(2, static_cast<double>(a % 3)); }});
                break;
            case 2:
                steps.push_back({"DeleteRow", [a](ColumnStore& s) { s.DeleteRow(a); }});
                break;
            case 3:
                steps.push_back({"InsertRow", [a](ColumnStore& s) { s.InsertRow(a); }});
                break;
            case 4:
                steps.push_back(
                    {"InsertRowBlocks", [a, b](ColumnStore& s) { s.InsertRowBlocks({{a / 2, b}, {a + 1, 1}}); }});
                break;
            case 5:
                steps.push_back({"InsertColumn", [c](ColumnStore& s) { s.InsertColumn(c - 1); }});
                break;
            case 6:
                steps.push_back({"DeleteColumn", [c](ColumnStore& s) { s.DeleteColumn(c - 1); }});
                break;
            case 7:
                steps.push_back({"AddColumn", [a, c](ColumnStore& s) {
                                     s.AddColumn(Ramp(a + 1, 7), "r", s.LengthOf(c) == 0 && c % 3 != 0 ? c : 0);
                                 }});
                break;
            case 8:
                steps.push_back({"SetCell", [a, c](ColumnStore& s) {
                                     if (s.LengthOf(c) == 0)
                                         s.SetCell(a, c - 1, 0.5 * static_cast<double>(a));
                                 }});
                break;
            case 9:
                steps.push_back({"FillMissingFrom", [c](ColumnStore& s) {
                                     if (s.LengthOf(c) == 0)
                                         s.FillMissingFrom(c, 1 + c % 3);
                                 }});
                break;
            case 10:
                steps.push_back({"SetColumnName and marks", [c](ColumnStore& s) {
                                     s.SetColumnName(c, "n" + std::to_string(c));
                                     s.SetMarked(c, true);
                                 }});
                break;
            case 11:
                steps.push_back({"SetSelectionActive off", [](ColumnStore& s) { s.SetSelectionActive(0); }});
                break;
            case 12:
                steps.push_back({"SetCaseSelection", [a](ColumnStore& s) {
                                     Series filter(static_cast<std::size_t>(a + 2), 1.0);
                                     filter[0] = 0.0;
                                     s.SetCaseSelection(filter);
                                 }});
                break;
            default:
                steps.push_back({"InsertRow then DeleteRowRange", [a, b](ColumnStore& s) {
                                     s.InsertRow(b);
                                     s.DeleteRowRange(a / 3, b);
                                 }});
                break;
            }
        }
        std::vector<const Step*> pointers;
        for (const Step& step : steps)
            pointers.push_back(&step);
        SCOPED_TRACE("sequence " + std::to_string(sequence));
        if (!SweepEveryAllocation(store, pointers))
            return;
    }
}

}  // namespace
