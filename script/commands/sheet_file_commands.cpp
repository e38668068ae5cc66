// Script commands that edit, load and save the work sheet and read or
// write files: append, clear, save, reload, delete and insert rows and
// columns, delete by value, cut to a number of rows, centre the columns,
// stack the columns, open a series or work-sheet file, save a data set and
// delete a file.

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/data_folders.h"
#include "numeric/missing_value.h"
#include "numeric/pumped_step.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "numeric/text_functions.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/SeriesFileHelper.h"
#include "sheet/SeriesTextWriter.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/column_store.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kLine = ScriptBuffer::kLine;
constexpr auto kParameter = ScriptBuffer::kParameter;

void RefreshGrid(ScriptRun& run)
{
    if (run.Sheet())
        run.Sheet()->RefreshGrid();
}

// Appends every number of the file to series; a file without numbers
// counts as unreadable ("Error Open"). A read the user stopped has said so.
bool ReadSeries(ScriptRun& run, Series& series, const std::string& path)
{
    const std::size_t before = series.size();
    const FileReadStatus status = run.ReadSeriesFile(series, path);
    if (status == FileReadStatus::Ok && series.size() > before)
        return true;
    if (status != FileReadStatus::Stopped)
        run.Write("Error Open\r\n");
    return false;
}

void AppendSheet(ScriptRun& run)
{
    const long placement = run.Integer(kLine, AnyInteger());
    const std::string path = run.Text(kLine);
    if (!run.ParametersValid() || !run.Files())
        return;
    if (!run.Files()->AppendWorkSheet(path, placement))
        run.Write("\r\nError, file not found!");
}

void ClearSheet(ScriptRun& run)
{
    if (run.Files())
        run.Files()->ClearSheet();
    else
        run.Store().Clear();
}

bool IsWithin(const fs::path& path, const fs::path& folder)
{
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty())
            continue;  // the trailing "/" of a folder
        if (p == path.end() || *p != *f)
            return false;
    }
    return p != path.end();
}

// A regular file (not a link) whose folder, with links and ".." resolved,
// lies inside the data folder.
bool InsideDataFolder(const fs::path& p)
{
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(p, ec)) || ec)
        return false;
    const fs::path data = fs::canonical(GetDataFolder(), ec);
    if (ec)
        return false;
    const fs::path folder = fs::canonical(fs::absolute(p, ec).parent_path(), ec);
    if (ec)
        return false;
    return IsWithin(folder / p.filename(), data);
}

void DeleteFile(ScriptRun& run)
{
    const std::string path = run.Text(kLine);
    if (!run.ParametersValid() || path.empty())
        return;
    const fs::path p(path);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(p, ec);
    if (ec || !fs::exists(status))
        return;  // nothing to delete, nothing said
    if (InsideDataFolder(p)) {
        fs::remove(p, ec);
        return;
    }
    if (fs::is_directory(status)) {
        run.Writef("Line %i: DeleteDatei: %s is a folder; not deleted\r\n", run.LineNumber(), path.c_str());
        return;
    }
    // Outside the data folder (or a link) only the user can say yes.
    if (run.AskOnce("delete:" + path, "Delete file " + path + "?"))
        fs::remove(p, ec);
    else
        run.Writef("Line %i: DeleteDatei: %s was not deleted\r\n", run.LineNumber(), path.c_str());
}

void SaveSheet(ScriptRun& run)
{
    if (run.Sheet())
        run.Sheet()->CmSave();
    else if (run.Files())
        run.Files()->CmSave();
}

void SaveSheetAs(ScriptRun& run)
{
    const std::string path = run.Text(kParameter);
    if (!run.ParametersValid() || !run.Files())
        return;
    run.Files()->SaveWorkSheet(path, 0);
}

// A column CenterSheet stores over itself: the missing cells above its
// values, whether they are smoothed, the cells it holds then and its name.
struct Centring {
    long column;
    long above;
    bool smoothed;
    long cells;
    std::string name;
};

void CenterSheet(ScriptRun& run)
{
    ColumnStore& store = run.Store();
    Series& column = ScriptDataSet(1);
    Series& centred = ScriptDataSet(2);
    const long rows = store.GetNumRows();
    const long columns = store.GetNumColumns();
    // Each column shorter than the sheet is stored over itself centred: as
    // many missing cells above its values (from the first to the last valid
    // one, as read) as the half of what it lacks, a smoothed one a value
    // shorter, and never shorter than its array was, so that no value of it
    // stays behind below the centred part.
    SheetGrowthPlan plan;
    std::vector<Centring> centrings;
    long longestRead = 0, longestStored = 0;
    for (long c = 1; c <= columns; ++c) {
        long first = -1, last = -1, read = 0;
        const Series& cells = std::as_const(store).ColumnArray(c);
        for (long i = 0; i < store.LengthOf(c); ++i) {
            if (store.SelectionActive() && !store.RowSelected(i))
                continue;
            if (!IsMissing(StorableValue(cells[static_cast<std::size_t>(i)]))) {
                if (first < 0)
                    first = read;
                last = read;
            }
            ++read;
        }
        longestRead = std::max(longestRead, read);
        const long size = first < 0 ? 0 : last - first + 1;
        const long d = rows - size;
        if (d < 1)
            continue;
        const bool smoothed = d % 2 != 0;
        const long above = smoothed ? (d + 1) / 2 : d / 2;
        const long stored = std::max(above + (smoothed ? std::max(size - 1, 0L) : size), static_cast<long>(cells.size()));
        plan.StoreAt(c, stored);
        longestStored = std::max(longestStored, stored);
        std::string name;
        store.CopyColumnName(c, name);
        centrings.push_back({c, above, smoothed, store.AddedLength(stored), (smoothed ? "C'." : "C.") + name});
    }
    if (!run.Reserve(plan))
        return;
    // Every column's room, the work arrays and the names are had before the
    // first column is stored over: the rewrite then takes nothing more.
    Series pass;
    std::vector<char> taken;
    column.reserve(static_cast<std::size_t>(longestRead));
    pass.reserve(static_cast<std::size_t>(longestRead));
    taken.reserve(static_cast<std::size_t>(longestRead));
    centred.reserve(static_cast<std::size_t>(longestStored));
    std::vector<std::pair<long, long>> rewritten;
    for (const Centring& k : centrings)
        rewritten.emplace_back(k.column, k.cells);
    ColumnStore::BusyScope busy(store);
    if (!centrings.empty() && !store.PrepareRewrite(rewritten))
        return;
    for (Centring& k : centrings) {
        store.GetColumn(column, k.column, 1, 1, -1, 0);
        SeriesElementKernels::TrimMissing(column, 2);
        if (k.smoothed)
            MovingWindowKernels::SmoothOnce(column, pass, taken);
        centred.assign(static_cast<std::size_t>(k.above), kMissingValue);
        centred.insert(centred.end(), column.begin(), column.end());
        const std::size_t oldLength = std::as_const(store).ColumnArray(k.column).size();
        if (centred.size() < oldLength)
            centred.resize(oldLength, kMissingValue);
        store.RewriteColumn(k.column, centred, &k.name);
    }
    // Data set 1 holds the last column read, as trimmed, whether it was
    // centred or not.
    if (columns >= 1 && (centrings.empty() || centrings.back().column != columns)) {
        store.GetColumn(column, columns, 1, 1, -1, 0);
        SeriesElementKernels::TrimMissing(column, 2);
    }
    RefreshGrid(run);
}

void Open(ScriptRun& run)
{
    const long kind = run.Integer(kLine, IntBetween(1, 2));
    const long target = run.Integer(kLine, AnyInteger());
    const int targetLine = run.LineNumber();
    std::string path = run.Text(kLine);
    if (!run.ParametersValid())
        return;
    if (kind == 2 && target != -1) {
        run.NoteOutOfRange(std::to_string(target), "-1 for a work-sheet file", targetLine);
        return;
    }
    if (kind == 1 && target == -1) {
        Series& series = ScriptDataSet(5);
        if (!ReadSeries(run, series, path))
            return;
        run.Writef("Open %s into Work-Sheet\r\n\r\n", path.c_str());
        run.State().line = FileTitle(path);
        run.StoreColumn(series, run.State().line, 0);
        series.clear();
        RefreshGrid(run);
    } else if (kind == 1) {
        if (!ReadSeries(run, ScriptDataSet(1), path))
            return;
        run.Writef("Öffnen %s in Datensatz %i\r\n\r\n", path.c_str(), 1);
    } else {
        const int loaded = run.Files() ? run.Files()->LoadWorkSheet(path, 0, 0) : 0;
        if (!loaded) {
            run.Write("Error Open\r\n");
            return;
        }
        run.Writef("Open %s into Work-Sheet\r\n\r\n", path.c_str());
    }
}

void SaveDataSet(ScriptRun& run)
{
    run.Write("Speichern\r\n");
    const long set = run.Integer(kLine, IntBetween(1, 5));
    const std::string file = run.Text(kParameter);
    const long first = run.Integer(kLine, AnyInteger());
    const long last = run.Integer(kLine, AnyInteger());
    if (!run.ParametersValid())
        return;
    const Series& series = ScriptDataSet(static_cast<int>(set));
    if (file.rfind("-1", 0) == 0) {
        if (const SheetQuestions* questions = run.RunQuestions())
            SaveSeriesAsText(series, first, last, *questions);
        return;
    }
    const SheetQuestions questions = run.FileQuestions(file);
    WriteSeriesText(series, file, first, last, 1, 0, &questions);
}

void DeleteRowCommand(ScriptRun& run)
{
    const long rows = run.Store().GetNumRows();
    const long row = run.Integer(kLine, IntBetween(1, rows));
    if (!run.ParametersValid())
        return;
    run.Store().DeleteRow(row - 1);
    RefreshGrid(run);
    platform::AfterTheLastChange([&] { run.Writef("%li. Zeile gelöscht\r\n", row); });
}

void Reload(ScriptRun& run)
{
    if (run.Files())
        run.Files()->Reload();
}

void DeleteColumnCommand(ScriptRun& run)
{
    const long columns = run.Store().GetNumColumns();
    const long column = run.Integer(kLine, IntBetween(1, columns));
    if (!run.ParametersValid())
        return;
    run.Store().DeleteColumn(column - 1);
    RefreshGrid(run);
    run.Writef("%li. Spalte gelöscht\r\n", column);
}

void DeleteRowsWhere(ScriptRun& run)
{
    const long column = run.Integer(kLine, IntBetween(1, run.Store().GetNumColumns()));
    const double value = run.Real(kLine, AnyReal(), true);
    if (!run.ParametersValid())
        return;
    run.Store().DeleteRowsWhere(column, value);
    RefreshGrid(run);
}

void DeleteColumnsWhere(ScriptRun& run)
{
    const long row = run.Integer(kLine, IntBetween(1, run.Store().GetNumRows()));
    const double value = run.Real(kLine, AnyReal());
    if (!run.ParametersValid())
        return;
    run.Store().DeleteColumnsWhere(row, value);
    RefreshGrid(run);
}

void Limit(ScriptRun& run)
{
    const long keep = run.Integer(kLine, IntBetween(0, INT_MAX));
    const long mode = run.Integer(kLine, IntBetween(1, 2));
    if (!run.ParametersValid())
        return;
    ColumnStore& store = run.Store();
    const long rows = store.GetNumRows();
    if (rows == keep)
        return;
    if (rows < keep) {
        run.Write(run.Quiet() ? "\r\n" : "Zeitreihe zu kurz\r\n");
        run.EndScriptForFile();
        return;
    }
    // One block delete instead of rows - keep single ones.
    store.DeleteRowRange(mode == 1 ? 0 : keep, rows - keep);
    RefreshGrid(run);
}

void InsertRowCommand(ScriptRun& run)
{
    ColumnStore& store = run.Store();
    const long rows = store.GetNumRows();
    const long index = run.Integer(kLine, IntBetween(0, rows - 1));
    if (!run.ParametersValid())
        return;
    if (rows >= kMaxRows) {
        run.Write("Too many rows.\r\n");
        return;
    }
    store.InsertRow(index);
    RefreshGrid(run);
}

void InsertColumnCommand(ScriptRun& run)
{
    ColumnStore& store = run.Store();
    const long columns = store.GetNumColumns();
    const long after = run.Integer(kLine, IntBetween(0, columns));
    if (!run.ParametersValid())
        return;
    if (columns >= kMaxDataColumns) {
        run.Write("Too many columns. Sorry.\r\n");
        return;
    }
    store.InsertColumn(after);
    RefreshGrid(run);
}

// From this many values of the sheet on, AppendToOne shows its progress
// with Stop, looking at it every kAppendedValuesPerPoll values.
constexpr double kAppendedValuesWithProgress = 2e6;
constexpr std::size_t kAppendedValuesPerPoll = 65536;

void AppendToOne(ScriptRun& run)
{
    ColumnStore& store = run.Store();
    Series& column = ScriptDataSet(1);
    Series& values = ScriptDataSet(3);
    Series& numbers = ScriptDataSet(4);
    Series& positions = ScriptDataSet(5);
    column.clear();
    values.clear();
    numbers.clear();
    positions.clear();
    const long columns = store.GetNumColumns();
    // A large sheet shows its progress with Stop; a stopped run keeps the
    // columns appended whole.
    RepetitionProgress progress(nullptr, "AppendToOne...", 100,
                                static_cast<double>(columns) * static_cast<double>(store.GetNumRows()) >=
                                    kAppendedValuesWithProgress);
    long done = 0;
    bool tooMany = false;
    for (long c = 1; c <= columns && !progress.Stopped(); ++c) {
        const std::size_t before = values.size();
        store.GetColumn(column, c, 1, 1, -1, 0);
        // More values than a column holds are refused whole: none of them
        // is gathered beyond that, which would only take time and memory.
        const std::size_t needed = before + column.size();
        if (needed > static_cast<std::size_t>(kMaxRows)) {
            tooMany = true;
            break;
        }
        // The three series grow by doubling before the column is appended:
        // the copies of a long series run while messages are served.
        if (needed > values.capacity())
            RunPumpedStep(before, [&] {
                for (Series* s : {&values, &numbers, &positions})
                    s->reserve(std::max(needed, 2 * s->capacity()));
            });
        for (std::size_t k = 0; k < column.size(); ++k) {
            if (k % kAppendedValuesPerPoll == 0 &&
                !progress.Continue(100 * (c - 1) / columns + static_cast<long long>(100 * k / column.size()) / columns)) {
                values.resize(before);
                numbers.resize(before);
                positions.resize(before);
                break;
            }
            values.push_back(column[k]);
            numbers.push_back(static_cast<double>(c));
            positions.push_back(static_cast<double>(k));
        }
        done += progress.Stopped() ? 0 : 1;
    }
    if (tooMany) {
        run.Write("Too many rows.\r\n");
        RefreshGrid(run);
        return;
    }
    // The three columns or none.
    const long n = static_cast<long>(values.size());
    if (!run.RoomForNewColumns({n, n, n})) {
        RefreshGrid(run);
        return;
    }
    run.StoreColumn(numbers, "coll", 0);
    run.StoreColumn(positions, "lfnr", 0);
    run.StoreColumn(values, "ALL", 0);
    if (progress.Stopped() && run.Report())
        AppendStoppedRunNote(*run.Report(), done, columns, "columns");
    RefreshGrid(run);
}

}  // namespace

void RegisterSheetFileCommands(ScriptKeywordTable& table)
{
    table.Set("AppendSheet", AppendSheet);
    table.Set("DatenblattLöschen", ClearSheet);
    table.Set("DeleteDatei", DeleteFile);
    table.Set("DatenblattSpeichern", SaveSheet);
    table.Set("SaveWorkSheet", SaveSheet);
    table.Set("SaveWorkSheetAs", SaveSheetAs);
    table.Set("CenterSheet", CenterSheet);
    table.Set("Öffnen", Open);
    table.Set("Speichern", SaveDataSet);
    table.Set("LoescheZeile", DeleteRowCommand);
    table.Set("Reload", Reload);
    table.Set("LoescheSpalte", DeleteColumnCommand);
    table.Set("ZeileRausIf", DeleteRowsWhere);
    table.Set("SpalteRausIf", DeleteColumnsWhere);
    table.Set("Begrenze", Limit);
    table.Set("InsertZeile", InsertRowCommand);
    table.Set("Insert", InsertColumnCommand);
    table.Set("AppendToOne", AppendToOne);
}
