// Script commands that build matrices from sheet columns, keep them in the
// run's named slots, transpose and decompose them, rotate one towards
// another (the steps of the orthogonal Procrustes solution) and write them
// back to the sheet as columns.

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "numeric/Matrix.h"
#include "numeric/TOutput.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "numeric/pumped_step.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/commands/matrix_columns.h"
#include "script/commands/stoppable_matrix_step.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"

namespace {

constexpr auto kLine = ScriptBuffer::kLine;

// From this many terms (multiplications) the products of ErzeugeMatrixM
// show their progress at once; a smaller run shows it once it has run long.
constexpr double kTermsWithProgress = 2e8;
// From this many cells (rows times columns) InputMatrix and
// TransponiereMatrix show their progress at once: each cell is copied into
// memory touched for the first time (twice by InputMatrix).
constexpr double kCellsWithProgress = 4e6;

std::map<std::string, Matrix>& Slots(ScriptRun& run) { return run.State().matrices; }

const Matrix* Slot(ScriptRun& run, const std::string& name)
{
    auto found = Slots(run).find(name);
    return found == Slots(run).end() ? nullptr : &found->second;
}

// A matrix made into its slot.
void Made(ScriptRun& run, const std::string& slot, Matrix m)
{
    run.State().unmadeMatrices.erase(slot);
    Slots(run)[slot] = std::move(m);
}

// A making of the slot that Stop ended leaves it empty: a matrix made
// before under the name is not what the lines after it asked for.
void LeftUnmade(ScriptRun& run, const std::string& slot)
{
    Slots(run).erase(slot);
    run.State().unmadeMatrices[slot] = run.Keyword();
}

// Whether one of the slots a command wants was left unmade by a Stop: the
// command is skipped and says so (at its line), rather than failing as on
// a matrix never asked for.
bool SkippedForUnmade(ScriptRun& run, int line, const std::vector<std::string>& slots)
{
    for (const std::string& slot : slots) {
        const auto found = run.State().unmadeMatrices.find(slot);
        if (found == run.State().unmadeMatrices.end())
            continue;
        run.Writef("Line %i: %s skipped: Stop ended %s before matrix %s was made\r\n", line, run.Keyword(),
                   found->second.c_str(), slot.c_str());
        return true;
    }
    return false;
}

// "A", "B" or "C" from the first character of a line, or empty.
std::string SourceSlot(const std::string& line)
{
    if (!line.empty() && (line[0] == 'A' || line[0] == 'B' || line[0] == 'C'))
        return std::string(1, line[0]);
    return std::string();
}

// The lengths of the matrix's columns, as the sheet columns they become.
std::vector<long> ColumnLengths(const Matrix& m) { return std::vector<long>(static_cast<std::size_t>(m.Cols()), m.Rows()); }

constexpr int kStoreRefused = -1;

// Stores the matrix's columns after the last one as prefix1, prefix2, ...;
// the caller has asked for the room of all of them (RoomForNewColumns), so
// that none is stored when the last would not fit. A column may hold a
// million rows: with a progress the storing asks it before each column and
// ends at Stop, keeping the columns stored; the columns stored. A store
// refused all the same (said once, by the store) ends the storing at once
// and takes the sheet back to `kept`, the command's columns gone:
// kStoreRefused.
int AppendColumns(ScriptRun& run, const Matrix& m, const std::string& prefix, ColumnStore::PartMark& kept,
                  RepetitionProgress* progress = nullptr)
{
    for (int e = 1; e <= m.Cols(); ++e) {
        if (progress ? !progress->Continue(e - 1) : (PumpMessages(), false))
            return e - 1;
        gScriptScratchA.clear();
        for (int i = 1; i <= m.Rows(); ++i)
            gScriptScratchA.push_back(m(i, e));
        if (run.StoreColumn(gScriptScratchA, prefix + std::to_string(e), 0) == 0) {
            kept.TakeBack();
            return kStoreRefused;
        }
    }
    return m.Cols();
}

void InputMatrix(ScriptRun& run)
{
    const IntRange columns = IntBetween(1, run.Store().GetNumColumns());
    const long first = run.Integer(kLine, columns);
    const long last = run.Integer(kLine, columns);
    const std::string name = run.NextLine(kLine);
    if (!run.ParametersValid())
        return;
    ColumnStore& store = run.Store();
    const long k = last - first + 1;
    std::vector<Series> values;
    // Many columns of a million rows take seconds to copy: a long read shows
    // its progress with Stop, and a stopped one makes no matrix.
    RepetitionProgress progress(nullptr, "InputMatrix...", k + 1,
                                static_cast<double>(store.GetNumRows()) * static_cast<double>(k) >= kCellsWithProgress);
    const MatrixColumnsRead read =
        ReadMatrixColumns(store, first, last, values, [&](long done) { return progress.Continue(done); });
    if (!values.empty())
        gScriptScratchA = values.back();  // the scratch holds the last column read
    const std::string slot = SourceSlot(name);
    const auto stopped = [&] {
        if (!progress.Stopped())
            return false;
        if (!slot.empty())
            LeftUnmade(run, slot);
        if (run.Report())
            AppendStoppedRunNote(*run.Report(), static_cast<long long>(values.size()), k, "columns", "read");
        return true;
    };
    if (read == MatrixColumnsRead::kStopped && stopped())
        return;
    if (read != MatrixColumnsRead::kRead) {
        run.Write("\r\nFehler bei Matrizenerzeugung\r\n");
        return;
    }
    Matrix m;
    const bool copied = CopyIntoMatrix(values, m, [&] { return progress.StopPressed(); });
    if ((!copied || !progress.Continue(k)) && stopped())
        return;
    run.Writef("\r\nMatrize %s initialisiert\r\n", name.c_str());
    if (!slot.empty())
        Made(run, slot, std::move(m));
}

void EigenvalueMatrix(ScriptRun& run)
{
    const int line = run.LineNumber();
    const std::string slot = SourceSlot(run.NextLine(kLine));
    if (SkippedForUnmade(run, line, {slot}))
        return;
    const Matrix* m = slot.empty() ? nullptr : Slot(run, slot);
    if (!m) {
        run.Write("\r\nFehler bei Eigenwerten: keine Matrix\r\n");
        return;
    }
    // Each eigenvalue may take many iterations over the whole matrix: from
    // eight rows on a long decomposition shows its progress with Stop and
    // keeps the eigenvalues done. It shows before the check and the copy,
    // which pass over the whole matrix too, on a worker that hears Stop.
    const int n = m->Rows();
    RepetitionProgress progress(nullptr, "Eigenvalues...", 100, n >= 8);
    const auto stopPressed = [&] { return progress.StopPressed(); };
    const std::size_t cells = static_cast<std::size_t>(m->Count());
    int symmetric = 0;
    const bool checked =
        RunStoppableStep(cells, [&](const ProgressPoll& poll) { symmetric = m->IsSymmetric(poll); }, stopPressed);
    if (checked && !symmetric) {
        run.Write("\r\nMatrix muss symmetrisch sein\r\n");
        return;
    }
    // The decomposition deflates its input: it works on a copy, so the
    // slot keeps its matrix. A Stop during the check or the copy ends the
    // run as one before the first eigenvalue would.
    Matrix values;
    Matrix vectors;
    Matrix work;
    if (checked && MakeMatrixUnlessStopped(cells, [&](const ProgressPoll& poll) { return CopyOf(*m, poll); }, work,
                                           stopPressed) &&
        progress.Continue(0))
        vectors = EigenDecomposition(work, values, progress.AsPoll());
    // With none done the values and vectors are single zeros.
    const int done = vectors.Rows() == n ? values.Rows() : 0;
    Made(run, "V", values);
    Made(run, slot + "E", std::move(vectors));
    if (progress.Stopped() && run.Report())
        AppendStoppedRunNote(*run.Report(), done, n, "eigenvalues");
}

void OutputMatrix(ScriptRun& run)
{
    const int commandLine = run.LineNumber();
    const std::string line = run.NextLine(kLine);
    std::string name;
    if (!line.empty() && (line[0] == 'A' || line[0] == 'B' || line[0] == 'C' || line[0] == 'V')) {
        name = std::string(1, line[0]);
        if (line.size() > 1 && (line[1] == 'T' || line[1] == 'E'))
            name = line[0] == 'V' ? std::string() : name + line[1];
    }
    if (SkippedForUnmade(run, commandLine, {name}))
        return;
    const Matrix* m = name.empty() ? nullptr : Slot(run, name);
    if (!m || m->Cols() < 1) {
        run.Write("\r\nFehler bei Matrizenausgabe\r\n");
        return;
    }
    if (!run.RoomForNewColumns(ColumnLengths(*m)))
        return;
    // Each column is copied out of the matrix and into fresh sheet memory:
    // a large matrix shows its progress with Stop.
    const int columns = m->Cols();
    RepetitionProgress progress(nullptr, "OutputMatrix...", columns, m->Count() >= kCellsWithProgress);
    ColumnStore::PartMark kept(run.Store());
    const int stored = AppendColumns(run, *m, line, kept, &progress);
    if (stored != kStoreRefused && stored < columns && run.Report())
        AppendStoppedRunNote(*run.Report(), stored, columns, "columns", "stored");
}

void TransposeMatrix(ScriptRun& run)
{
    const int line = run.LineNumber();
    const std::string slot = SourceSlot(run.NextLine(kLine));
    if (SkippedForUnmade(run, line, {slot}))
        return;
    const Matrix* m = slot.empty() ? nullptr : Slot(run, slot);
    if (!m || m->Rows() < 2) {
        run.Write("\r\nFehler beim Transponieren\r\n");
        return;
    }
    // Every cell is written into fresh memory: a large matrix shows its
    // progress with Stop, and a stopped transpose leaves slot XT as it was.
    RepetitionProgress progress(nullptr, "TransponiereMatrix...", 1, m->Count() >= kCellsWithProgress);
    Matrix transposed;
    if (!MakeMatrixUnlessStopped(
            static_cast<std::size_t>(m->Count()), [&](const ProgressPoll& poll) { return m->Transpose(poll); },
            transposed, [&] { return progress.StopPressed(); })) {
        LeftUnmade(run, slot + "T");
        if (run.Report())
            AppendStoppedRunNote(*run.Report(), 0, 1, "transpositions");
        return;
    }
    Made(run, slot + "T", std::move(transposed));
}

void RotateTowards(ScriptRun& run)
{
    const int line = run.LineNumber();
    run.NextLine(kLine);
    if (SkippedForUnmade(run, line, {"A", "B"}))
        return;
    const Matrix* a = Slot(run, "A");
    const Matrix* b = Slot(run, "B");
    if (!a || !b || a->Cols() < 2 || b->Cols() < 2) {
        run.Write("\r\nFehler beim Transponieren\r\n");
        return;
    }
    // The products pass over the rows of A and B (a million, of up to the
    // sheet's columns): a long one shows its progress with Stop, and a
    // stopped run leaves no rotation.
    const double rows = a->Rows(), p = a->Cols(), q = b->Cols();
    const double aM = rows * q * p, aMiddle = rows * q * (p + q), aY = rows * p * q, aRotated = rows * q * p;
    const double terms = aM + aMiddle + aY + aRotated;
    RepetitionProgress products(nullptr, "ErzeugeMatrixM...", 100, terms >= kTermsWithProgress);
    const ProgressPoll poll = products.AsPoll();
    const auto stopped = [&] {
        if (!products.Stopped())
            return false;
        if (run.Report())
            AppendStoppedRunNote(*run.Report(), 0, 1, "rotations");
        return true;
    };
    const Matrix bta = TransposedTimes(*b, *a, PartOfPoll(poll, 0, 100 * aM / terms));
    if (stopped())
        return;
    Matrix m = TimesTransposedTimes(bta, *a, *b, PartOfPoll(poll, 100 * aM / terms, 100 * aMiddle / terms));
    if (stopped())
        return;
    const int k = m.Cols();
    // M, and U and T unless an eigenvalue is not above 0: U holds k columns
    // of A's width, T as many columns as A has, of k values. Room for all
    // three is asked before M is stored.
    std::vector<long> lengths = ColumnLengths(m);
    lengths.insert(lengths.end(), static_cast<std::size_t>(k), a->Cols());
    lengths.insert(lengths.end(), static_cast<std::size_t>(a->Cols()), k);
    if (!run.RoomForNewColumns(lengths))
        return;
    ColumnStore::PartMark kept(run.Store());
    if (AppendColumns(run, m, "M", kept) == kStoreRefused)
        return;
    if (!m.IsSymmetric())
        m.SymmetrizeFromLower();
    Matrix values;
    Matrix vectors;
    {
        // As in EigenwertMatrix, a decomposition that runs on shows its
        // progress with Stop; a stopped one leaves no rotation.
        RepetitionProgress progress(nullptr, "Eigenvalues...", 100, false);
        vectors = EigenDecomposition(m, values, progress.AsPoll());
        if (progress.Stopped()) {
            if (run.Report())
                AppendStoppedRunNote(*run.Report(), 0, 1, "rotations");
            return;
        }
    }
    const Matrix y =
        TransposedTimes(*a, *b, PartOfPoll(poll, 100 * (aM + aMiddle) / terms, 100 * aY / terms)) * vectors;
    if (stopped())
        return;
    Made(run, "V", values);
    bool positive = true;
    char text[64];
    for (int d = 1; d <= k; ++d) {
        std::snprintf(text, sizeof text, "Eigenvalue = %f\r\n", values(d, 1));
        run.Write(text);
        run.State().line = text;
        positive = positive && values(d, 1) > 0;
    }
    if (!positive) {
        run.Write("\r\nFehler beim Reziprokwerten aus Wurzel\r\n");
        return;
    }
    Matrix d(k, k, 0.0);
    for (int i = 1; i <= k; ++i)
        d(i, i) = 1.0 / std::sqrt(values(i, 1));
    const Matrix u = y * d;
    const Matrix t = vectors * Transpose(u);
    // B T passes over the rows of B once more: it is made before U and T
    // are written, so that a stopped run leaves neither.
    Matrix rotated = Times(*b, t, PartOfPoll(poll, 100 * (terms - aRotated) / terms, 100 * aRotated / terms));
    if (stopped())
        return;
    if (AppendColumns(run, u, "U", kept) == kStoreRefused || AppendColumns(run, t, "T", kept) == kStoreRefused)
        return;
    Made(run, "B", std::move(rotated));
}

}  // namespace

void RegisterMatrixCommands(ScriptKeywordTable& table)
{
    table.Set("InputMatrix", InputMatrix);
    table.Set("EigenwertMatrix", EigenvalueMatrix);
    table.Set("OutputMatrix", OutputMatrix);
    table.Set("TransponiereMatrix", TransposeMatrix);
    table.Set("ErzeugeMatrixM", RotateTowards);
}
