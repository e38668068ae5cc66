// The script command "Faktorstrukturvergleich": rotates a second factor
// solution (sheet columns b1..b2) towards a first one (a1..a2), reports per
// factor the correlation and congruence of the two, adds the rotated
// factors as columns, and tests the root-mean-square difference w.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "numeric/Matrix.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/distributions.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "numeric/pumped_step.h"
#include "numeric/repetition_progress.h"
#include "numeric/stat_record.h"
#include "numeric/stopped_run_note.h"
#include "numeric/work_poll.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/commands/matrix_columns.h"
#include "script/commands/statistics_common.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/column_store.h"
#include "sheet/sheet_limits.h"

namespace {

constexpr auto kLine = ScriptBuffer::kLine;
const char* const kReadError = "\r\nFehler beim Einlesen von Matrix\r\n";

// From this many terms (multiplications) a comparison shows its progress at
// once; a smaller one shows it once it has run long. The comparison of a
// factor takes about kTermsPerFactor terms a row.
constexpr double kTermsWithProgress = 2e8;
constexpr double kTermsPerFactor = 8;

// Each cell of the two solutions is read, looked at and copied into its
// matrix: some terms a cell, as the comparisons count theirs.
constexpr double kTermsPerCellRead = 3;

// The columns first..last as an n x p matrix, with Stop asked before each
// column (goOn) and during the copy into the matrix (stopPressed); kUnfit
// when there are fewer than two, their lengths differ, or a cell is missing
// (the missing code would enter the rotation as a number).
MatrixColumnsRead ReadSolution(ColumnStore& store, long first, long last, Matrix& m,
                               const std::function<bool(long done)>& goOn, const std::function<bool()>& stopPressed)
{
    std::vector<Series> columns;
    const MatrixColumnsRead read = ReadMatrixColumns(store, first, last, columns, goOn);
    if (read != MatrixColumnsRead::kRead)
        return read;
    return CopyIntoMatrix(columns, m, stopPressed) ? read : MatrixColumnsRead::kStopped;
}

void CompareFactorStructures(ScriptRun& run)
{
    // All eight lines belong to the command, whatever it gets to.
    const long a1 = run.Integer(kLine, SheetColumnRange());
    const long a2 = run.Integer(kLine, SheetColumnRange());
    const int a2Line = run.LineNumber();
    const long b1 = run.Integer(kLine, SheetColumnRange());
    const long b2 = run.Integer(kLine, SheetColumnRange());
    const int b2Line = run.LineNumber();
    const long n1 = run.Integer(kLine, AnyInteger());
    const long n2 = run.Integer(kLine, AnyInteger());
    const double e1 = run.Real(kLine, AnyReal());
    const double e2 = run.Real(kLine, AnyReal());
    if (run.ParametersValid() && a2 < a1)
        run.NoteOutOfRange(std::to_string(a2), IntBetween(a1, kMaxDataColumns).text, a2Line);
    if (run.ParametersValid() && b2 < b1)
        run.NoteOutOfRange(std::to_string(b2), IntBetween(b1, kMaxDataColumns).text, b2Line);
    if (!run.ParametersValid())
        return;

    ColumnStore& store = run.Store();
    // Reading the solutions, the products over the rows of A and B (a
    // million, of up to the sheet's columns) and the factors' comparisons
    // each pass over the rows: a long run shows its progress with Stop from
    // its first column read, and keeps the factors compared.
    const double rows = static_cast<double>(store.GetColumnLength(a1));
    const int p = static_cast<int>(a2 - a1 + 1), q = static_cast<int>(b2 - b1 + 1);
    const double readTerms = kTermsPerCellRead * rows * (p + q);
    const double terms =
        std::max(1.0, readTerms + rows * q * (p + p + q) + 2 * rows * p * q + kTermsPerFactor * rows * p);
    RepetitionProgress progress(nullptr, "Faktorstrukturvergleich...", 100, terms >= kTermsWithProgress);
    const ProgressPoll poll = progress.AsPoll();
    double done = 0;
    // The poll of the next part, of so many terms.
    const auto part = [&](double partTerms) {
        const double from = 100 * done / terms;
        done += partTerms;
        return PartOfPoll(poll, from, 100 * partTerms / terms);
    };
    const auto stopped = [&](long factorsDone) {
        if (!progress.Stopped())
            return false;
        if (run.Report())
            AppendStoppedRunNote(*run.Report(), factorsDone, p, "factor comparisons");
        return true;
    };
    // Stop is asked before each column read.
    const auto reading = [&](int columnsOf) {
        const ProgressPoll read = part(kTermsPerCellRead * rows * columnsOf);
        return [read, columnsOf](long columnsDone) { return !read(static_cast<int>(100 * columnsDone / columnsOf)); };
    };
    Matrix A, B;
    const auto stopPressed = [&] { return progress.StopPressed(); };
    const MatrixColumnsRead readA = ReadSolution(store, a1, a2, A, reading(p), stopPressed);
    if (stopped(0))
        return;
    if (readA != MatrixColumnsRead::kRead) {
        run.Write(kReadError);
        return;
    }
    run.Write("\r\nMatrize A initialisiert\r\n");
    const Matrix& keptA = A;  // nothing below changes A
    const MatrixColumnsRead readB = ReadSolution(store, b1, b2, B, reading(q), stopPressed);
    if (stopped(0))
        return;
    if (readB != MatrixColumnsRead::kRead || B.Rows() != A.Rows() || B.Cols() != A.Cols()) {
        run.Write(kReadError);
        return;
    }
    run.Write("\r\nMatrize B initialisiert\r\n");
    const int n = A.Rows();

    const Matrix BtA = TransposedTimes(B, A, part(rows * q * p));
    if (stopped(0))
        return;
    Matrix M = TimesTransposedTimes(BtA, A, B, part(rows * q * (p + q)));
    if (stopped(0))
        return;
    if (!M.IsSymmetric())
        M.SymmetrizeFromLower();
    Matrix eigenvalues;
    Matrix decomposed = M;
    Matrix W;
    {
        // The power iterations over many factors may run on: a
        // decomposition that does shows its progress with Stop.
        RepetitionProgress eigen(nullptr, "Eigenvalues...", 100, false);
        W = EigenDecomposition(decomposed, eigenvalues, eigen.AsPoll());
        if (eigen.Stopped()) {
            if (run.Report())
                AppendStoppedRunNote(*run.Report(), 0, p, "factor comparisons");
            return;
        }
    }
    Matrix D(p, q, 0.0);
    bool positive = true;
    for (int k = 1; k <= q; ++k) {
        const double lambda = eigenvalues(k, 1);
        run.Writef("Eigenvalue = %f\r\n", lambda);
        if (lambda > 0)
            D(k, k) = 1 / std::sqrt(lambda);
        else
            positive = false;
    }
    if (!positive) {
        run.Write("\r\nFehler beim Reziprokwerten aus Wurzel\r\n");
        return;
    }
    const Matrix AtB = TransposedTimes(A, B, part(rows * p * q));
    if (stopped(0))
        return;
    const Matrix T = W * Transpose(AtB * W * D);
    Matrix rotated = Times(B, T, part(rows * q * p));
    if (stopped(0))
        return;

    // p columns B' of n rows each.
    if (!run.Reserve(SheetGrowthPlan().Append(n, p)))
        return;
    Series& x = ScriptDataSet(2);
    Series& y = gScriptScratchA;
    const double factorShare = 100 * kTermsPerFactor * rows / terms;
    const double factorsFrom = 100 * done / terms;
    done += kTermsPerFactor * rows * p;
    for (int k = 1; k <= p; ++k) {
        // Each factor is a few passes over the rows.
        if (poll(static_cast<int>(factorsFrom + factorShare * (k - 1))) && stopped(k - 1))
            return;
        store.GetColumn(x, a1 + k - 1, 1, 1, -1, 0);
        y.assign(static_cast<std::size_t>(n), 0.0);
        for (int j = 1; j <= n; ++j)
            y[j - 1] = rotated(j, k);
        const StatRecord s = TDataVerwaltenNew::Regress(x, y, -1, -1, 0, 0.0, 0, 0);
        run.Writef("\r\nKorrelation Faktor %i\r\n", k);
        const bool hasR = s.r != kNotComputedCorrelation;
        if (hasR) {
            run.Writef("r = %lf (p = %.5lf)\r\n", s.r, CorrelationPValue(s.r, s.n));
            run.Writef("r^2 = %lf\r\n", s.r * s.r);
            run.Writef("a = %lf\r\n", s.slope);
            run.Writef("b = %lf\r\n", s.intercept);
        } else {
            run.Write("r = not computable (p = not computable)\r\nr^2 = not computable\r\na = not computable\r\n"
                      "b = not computable\r\n");
        }
        if (s.slope != 0)
            for (int j = 1; j <= n; ++j) {
                y[j - 1] = (y[j - 1] - s.intercept) / s.slope;
                rotated(j, k) = y[j - 1];
            }
        run.StoreColumn(y, "B'" + std::to_string(k), 0);
        if (hasR)
            run.Writef("C = %lf\r\n", TDataVerwaltenNew::CongruenceCoefficient(x, y, -1, -1, 0, 0.0));
        else
            run.Write("C = not computable\r\n");
    }

    // Passes over the rows once more, each asking Stop as the rows go by:
    // a stopped run keeps the factors compared.
    const ProgressPoll atEnd = PartOfPoll(poll, 100, 0);
    const double under = TraceOfTransposedTimes(keptA, keptA, atEnd) * TraceOfTransposedTimes(rotated, rotated, atEnd);
    if (stopped(p))
        return;
    if (under > 0) {
        const double fc = TraceOfTransposedTimes(keptA, rotated, atEnd) / std::sqrt(under);
        if (stopped(p))
            return;
        run.Writef("\r\nFC = %lf\r\n", fc);
    }
    // The trace of D D' (D = A - rotated) is the sum of the squares of D,
    // taken row by row as the product would take them: the rows x rows
    // product itself would grow with the square of the rows.
    double S = 0;
    const bool summed = RunStoppableStep(
        static_cast<std::size_t>(n) * static_cast<std::size_t>(p),
        [&](const ProgressPoll& asked) {
            WorkPoll asking(asked, n);
            for (int j = 1; j <= n; ++j) {
                if (asking.Ask(p, j))
                    return;
                double row = 0;
                for (int k = 1; k <= p; ++k) {
                    const double d = keptA(j, k) - rotated(j, k);
                    row += d * d;
                }
                S += row;
            }
        },
        stopPressed);
    if (!summed && stopped(p))
        return;
    if (!(S > 0))
        return;
    const double w = std::sqrt(S / (static_cast<double>(n) * p));
    run.Writef("\r\nw = %lf\r\n", w);
    if (n1 == 0 || n2 == 0)
        return;
    const double harmonic = 2 / (1.0 / static_cast<double>(n2) + 1.0 / static_cast<double>(n1));
    run.Writef("n = %.1lf\r\n", harmonic);
    const double myh = 0.25 * std::sqrt(p / harmonic);
    run.Writef("myh = %lf\r\n", myh);
    const double sigma = 1 / std::sqrt(12 * p * harmonic);
    run.Writef("sigma = %lf\r\n", sigma);
    const double z = std::fabs(myh - w) / sigma;
    const double critical = myh + 0.841622 * sigma;
    run.Writef("w(crit-20%%) = %lf\r\n", critical);
    run.Write(w <= critical ? "Ohne Berücksichtigung der Varianzaufklärung: Die Faktoren unterscheiden sich auf "
                              "20%-Niveau nicht signifikant\r\n"
                            : "Ohne Berücksichtigung der Varianzaufklärung: Die Faktoren unterscheiden sich auf "
                              "20%-Niveau signifikant\r\n");
    run.Writef("z = %lf (p = %lf)\r\n", z, TDistributionCdf(z, 999999));
    if (e1 == 0 || e2 == 0 || e1 > 100 || e2 > 100)
        return;
    const double corrected =
        critical * (std::sqrt((100 - e1) / (p + 1)) + std::sqrt((100 - e2) / (p + 1)) + 2) / 2;
    run.Writef("w(crit-20%%-korrigiert) = %lf\r\n", corrected);
    run.Write(w <= corrected ? "Die Faktoren unterscheiden sich auf 20%-Niveau nicht signifikant\r\n"
                             : "Die Faktoren unterscheiden sich auf 20%-Niveau signifikant\r\n");
}

}  // namespace

void RegisterFactorStructureCommand(ScriptKeywordTable& table)
{
    table.Set("Faktorstrukturvergleich", CompareFactorStructures);
}
