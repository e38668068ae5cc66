#pragma once
// Dense matrix with 1-based indexes, value semantics and the linear algebra
// that the regressions and the script need. Errors throw MatrixException.

#include <vector>

#include "numeric/MatrixException.h"
#include "numeric/progress_poll.h"

class Matrix {
public:
    // A 1 x 1 matrix holding 0.
    Matrix();
    Matrix(int rows, int cols, double fill);
    // Copies rows x cols values, row by row.
    Matrix(int rows, int cols, const double* values);
    // Copies, fills and the passes below over a large matrix (memory
    // touched for the first time takes a while) run while the windows are
    // served.
    Matrix(const Matrix& other);
    Matrix(Matrix&& other) noexcept = default;
    virtual ~Matrix() = default;

    // Takes the other's shape; keeps the element array when the counts agree.
    Matrix& operator=(const Matrix& other);
    Matrix& operator=(Matrix&& other) noexcept = default;
    Matrix& operator=(double value);

    // Tested element access: (row, col) and the single row-by-row index.
    double& operator()(int i, int j);
    double operator()(int i, int j) const;
    double& operator()(int k);
    double operator()(int k) const;

    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    int Count() const { return n_; }

    Matrix Transpose() const;
    // The same, made on the calling thread row by row, asking the poll as it
    // goes (its share: the rows done); a poll that asks to stop leaves a
    // 1 x 1 matrix, which the caller that stopped discards.
    Matrix Transpose(const ProgressPoll& poll) const;
    // Sweeps this matrix in place on the pivots min(k1,k2) .. max(k1,k2) and returns a copy.
    Matrix Sweep(int k1, int k2);
    // A swept copy on every pivot; this matrix stays as it is.
    Matrix Inverse() const;
    double NormOfFirstColumn() const;
    int IsSymmetric() const;
    // The same on the calling thread, asking the poll between tiles of the
    // matrix; a test the poll stopped says 0, which the caller that stopped
    // does not take for an answer.
    int IsSymmetric(const ProgressPoll& poll) const;
    void SymmetrizeFromLower();

    static Matrix ElementwiseMultiply(const Matrix& a, const Matrix& b);

    Matrix& operator+=(const Matrix& b);
    Matrix& operator-=(const Matrix& b);
    Matrix& operator*=(const Matrix& b);
    Matrix& operator/=(const Matrix& b);
    Matrix& operator+=(double s);
    Matrix& operator-=(double s);
    Matrix& operator*=(double s);
    Matrix& operator/=(double s);

private:
    int rows_ = 0;
    int cols_ = 0;
    int n_ = 0;
    std::vector<double> data_;

    // Unchecked position of (i, j) after the test.
    int Position(int i, int j) const;
    // A rows x cols matrix that takes over data, row by row.
    static Matrix OfRows(int rows, int cols, std::vector<double>&& data);
    // The first count columns only: each row moved forward in place, so no
    // fresh memory is touched.
    void KeepFirstColumns(int count);

    friend Matrix operator+(const Matrix&, const Matrix&);
    friend Matrix operator-(const Matrix&, const Matrix&);
    friend Matrix operator*(const Matrix&, const Matrix&);
    friend Matrix operator/(const Matrix&, const Matrix&);
    friend Matrix operator*(const Matrix&, double);
    friend Matrix operator+(const Matrix&, double);
    friend Matrix operator-(const Matrix&, double);
    friend Matrix operator-(double, const Matrix&);
    friend Matrix operator/(const Matrix&, double);
    friend Matrix operator-(const Matrix&);
    friend Matrix TransposedTimes(const Matrix&, const Matrix&, const ProgressPoll&);
    friend Matrix TimesTransposedTimes(const Matrix&, const Matrix&, const Matrix&, const ProgressPoll&);
    friend double TraceOfTransposedTimes(const Matrix&, const Matrix&, const ProgressPoll&);
    friend Matrix MatrixOfColumns(const std::vector<std::vector<double>>&, const ProgressPoll&);
    friend Matrix Times(const Matrix&, const Matrix&, const ProgressPoll&);
    friend Matrix CopyOf(const Matrix&, const ProgressPoll&);
    friend Matrix EigenDecomposition(Matrix&, Matrix&, const ProgressPoll&);
};

Matrix operator+(const Matrix& a, const Matrix& b);
Matrix operator-(const Matrix& a, const Matrix& b);
Matrix operator*(const Matrix& a, const Matrix& b);
Matrix operator/(const Matrix& a, const Matrix& b);
Matrix operator*(const Matrix& a, double s);
Matrix operator*(double s, const Matrix& a);
Matrix operator+(const Matrix& a, double s);
Matrix operator+(double s, const Matrix& a);
Matrix operator-(const Matrix& a, double s);
Matrix operator-(double s, const Matrix& a);
Matrix operator/(const Matrix& a, double s);
Matrix operator-(const Matrix& a);

Matrix Transpose(const Matrix& a);
// a * b on the calling thread, asking the poll as its rows are made (a
// large product shares its rows among worker threads, and the poll is asked
// while the calling thread waits for them); a poll that asks to stop leaves
// a 1 x 1 matrix, which the caller that stopped discards.
Matrix Times(const Matrix& a, const Matrix& b, const ProgressPoll& poll);
// A copy of a, made on the calling thread row by row, asking the poll as it
// goes; a poll that asks to stop leaves a 1 x 1 matrix.
Matrix CopyOf(const Matrix& a, const ProgressPoll& poll);
// a' * b and c * a' * b, element for element as Transpose(a) * b and
// (c * Transpose(a)) * b give them, without the transpose and the wide
// middle product: for a and b of a million rows those take memory of the
// size of a and b and most of the time. They pass over the rows of a and b
// once, asking the poll as they go (its share: the rows done); a poll that
// asks to stop leaves the sums over the rows before it, which the caller
// that stopped discards.
Matrix TransposedTimes(const Matrix& a, const Matrix& b, const ProgressPoll& poll = {});
Matrix TimesTransposedTimes(const Matrix& c, const Matrix& a, const Matrix& b, const ProgressPoll& poll = {});
// Trace(TransposedTimes(a, b)) for a and b of one shape, from the diagonal
// alone.
double TraceOfTransposedTimes(const Matrix& a, const Matrix& b, const ProgressPoll& poll = {});
// The n x k matrix whose columns are the k columns given, each of n values.
// It asks the poll as it fills the rows (its memory is touched for the first
// time as it goes); a poll that asks to stop leaves a 1 x 1 matrix, which
// the caller that stopped discards.
Matrix MatrixOfColumns(const std::vector<std::vector<double>>& columns, const ProgressPoll& poll = {});
// Columns of a, then those of b.
Matrix CH(const Matrix& a, const Matrix& b);
// Rows of a, then those of b.
Matrix CV(const Matrix& a, const Matrix& b);
Matrix SUBMAT(const Matrix& a, int r1, int c1, int r2, int c2);
Matrix ColumnOf(int k, const Matrix& a);
Matrix RowOf(int k, const Matrix& a);
Matrix IdentityMatrix(int n);
double Trace(const Matrix& a);
double SumOfElements(const Matrix& a);
double SumOfSquares(const Matrix& a);
double MaxElement(const Matrix& a);
Matrix Sweep(Matrix& a, int k1, int k2);
Matrix Inverse(const Matrix& a);

// Eigenvalues (as an n x 1 matrix) and eigenvectors (columns, largest element 1)
// of a symmetric matrix by power iteration with deflation; deflates a in place.
// poll, when given, follows the iterations (one eigenvalue may take 800,000
// of them) and is asked within each of them and within each deflation, as
// their rows go by; when it asks to stop, the values and vectors hold the
// eigenvalues done (fewer rows and columns).
Matrix EigenDecomposition(Matrix& a, Matrix& eigenvalues, const ProgressPoll& poll = {});
