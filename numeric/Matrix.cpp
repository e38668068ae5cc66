#include "numeric/Matrix.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

#include "numeric/parallel_chunks.h"
#include "numeric/pumped_step.h"
#include "numeric/sweep_operator.h"
#include "numeric/work_poll.h"

namespace {

const char* const kIndexError = "Index out of range or null matrix";

// The element count and every position are ints: a shape with more elements
// (from 46,341 x 46,341 on) is refused, as its count would wrap around.
int ElementCount(int rows, int cols, const char* emptyMessage)
{
    if (rows <= 0 || cols <= 0)
        throw MatrixException(emptyMessage);
    const long long count = static_cast<long long>(rows) * cols;
    if (count > std::numeric_limits<int>::max())
        throw MatrixException("Matrix too large: more than 2147483647 elements");
    return static_cast<int>(count);
}

// Products of at least this many multiplications are shared among worker
// threads (a product over a million rows takes seconds); chunks of rows hold
// about kChunkWork of them. They, and products or transposes of at least
// kLargeMatrix elements (whose memory alone takes a while), are made while
// the windows are served.
constexpr double kParallelProductWork = 1 << 24;
constexpr double kChunkWork = 1 << 20;
constexpr double kLargeMatrix = 1 << 20;

// Runs a pass over this many elements: a large one while the windows are
// served.
void PassOver(double elements, const std::function<void()>& pass)
{
    if (elements < kLargeMatrix)
        pass();
    else
        RunPumpedStep(pass);
}

// Grows data to rows x cols elements a row at a time (append(row) adds that
// row's cols values) and asks the poll between rows, at step from + row of
// its share: fresh memory is first touched as the rows are written, and a
// large matrix takes a while for that alone. False once the poll asks to
// stop.
template <class AppendRow>
bool GrowByRows(std::vector<double>& data, std::size_t rows, std::size_t cols, WorkPoll& asking, std::int64_t from,
                AppendRow append)
{
    data.reserve(rows * cols);
    for (std::size_t i = 0; i < rows; ++i) {
        if (asking.Ask(static_cast<std::int64_t>(cols), from + static_cast<std::int64_t>(i)))
            return false;
        append(i);
    }
    return true;
}

// GrowByRows with rows of zeros.
bool ZeroRows(std::vector<double>& data, std::size_t rows, std::size_t cols, WorkPoll& asking, std::int64_t from)
{
    return GrowByRows(data, rows, cols, asking, from, [&](std::size_t) { data.insert(data.end(), cols, 0.0); });
}

// A product small enough to be made at once on the calling thread.
bool SmallProduct(const Matrix& a, const Matrix& b)
{
    const double rows = a.Rows(), inner = a.Cols(), cols = b.Cols();
    return rows * inner * cols < kParallelProductWork && rows * cols < kLargeMatrix;
}

void RequireSameShape(const Matrix& a, const Matrix& b, const char* message)
{
    if (a.Rows() != b.Rows() || a.Cols() != b.Cols())
        throw MatrixException(message);
}

}  // namespace

Matrix::Matrix() : rows_(1), cols_(1), n_(1), data_(1, 0.0) {}

Matrix::Matrix(int rows, int cols, double fill)
    : rows_(rows), cols_(cols), n_(ElementCount(rows, cols, "n<=0 in initialized constructor"))
{
    PassOver(n_, [&] { data_.assign(static_cast<size_t>(n_), fill); });
}

Matrix::Matrix(int rows, int cols, const double* values)
    : rows_(rows), cols_(cols), n_(ElementCount(rows, cols, "n<=0 in vector constructor"))
{
    PassOver(n_, [&] { data_.assign(values, values + n_); });
}

Matrix::Matrix(const Matrix& other) : rows_(other.rows_), cols_(other.cols_), n_(other.n_)
{
    PassOver(n_, [&] { data_ = other.data_; });
}

Matrix& Matrix::operator=(const Matrix& other)
{
    if (this == &other)
        return *this;
    rows_ = other.rows_;
    cols_ = other.cols_;
    PassOver(other.n_, [&] {
        if (n_ != other.n_) {
            n_ = other.n_;
            data_.resize(static_cast<size_t>(n_));
        }
        std::copy(other.data_.begin(), other.data_.end(), data_.begin());
    });
    return *this;
}

Matrix& Matrix::operator=(double value)
{
    PassOver(n_, [&] { std::fill(data_.begin(), data_.end(), value); });
    return *this;
}

int Matrix::Position(int i, int j) const
{
    if (data_.empty() || i < 1 || i > rows_ || j < 1 || j > cols_)
        throw MatrixException(kIndexError);
    return (i - 1) * cols_ + (j - 1);
}

double& Matrix::operator()(int i, int j) { return data_[static_cast<size_t>(Position(i, j))]; }
double Matrix::operator()(int i, int j) const { return data_[static_cast<size_t>(Position(i, j))]; }

double& Matrix::operator()(int k)
{
    if (data_.empty() || k < 1 || k > n_)
        throw MatrixException(kIndexError);
    return data_[static_cast<size_t>(k - 1)];
}

double Matrix::operator()(int k) const
{
    if (data_.empty() || k < 1 || k > n_)
        throw MatrixException(kIndexError);
    return data_[static_cast<size_t>(k - 1)];
}

// ---- two-operand arithmetic -------------------------------------------------

Matrix operator+(const Matrix& a, const Matrix& b)
{
    RequireSameShape(a, b, "Matrices do not conform in addition");
    Matrix r(a.rows_, a.cols_, 0.0);
    for (int k = 0; k < a.n_; ++k)
        r.data_[k] = a.data_[k] + b.data_[k];
    return r;
}

Matrix operator-(const Matrix& a, const Matrix& b)
{
    RequireSameShape(a, b, "Matrices do not conform in subraction");
    Matrix r(a.rows_, a.cols_, 0.0);
    for (int k = 0; k < a.n_; ++k)
        r.data_[k] = a.data_[k] - b.data_[k];
    return r;
}

Matrix operator*(const Matrix& a, const Matrix& b)
{
    if (b.rows_ != a.cols_)
        throw MatrixException("Matrices do not conform in multiplication");
    if (SmallProduct(a, b))
        return Times(a, b, ProgressPoll());
    Matrix r;
    RunPumpedStep([&] { r = Times(a, b, ProgressPoll()); });
    return r;
}

Matrix Times(const Matrix& a, const Matrix& b, const ProgressPoll& poll)
{
    if (b.rows_ != a.cols_)
        throw MatrixException("Matrices do not conform in multiplication");
    ElementCount(a.rows_, b.cols_, "n<=0 in initialized constructor");
    const std::size_t rows = static_cast<std::size_t>(a.rows_), inner = static_cast<std::size_t>(a.cols_),
                      cols = static_cast<std::size_t>(b.cols_);
    std::vector<double> data;
    // Each element gathers its terms in the order of k from 0, as a dot
    // product would, but along the rows of b, which lie side by side.
    auto product = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            double* out = data.data() + i * cols;
            const double* left = a.data_.data() + i * inner;
            for (std::size_t k = 0; k < inner; ++k) {
                const double f = left[k];
                const double* right = b.data_.data() + k * cols;
                for (std::size_t j = 0; j < cols; ++j)
                    out[j] += f * right[j];
            }
        }
    };
    if (SmallProduct(a, b)) {
        data.assign(rows * cols, 0.0);
        product(0, rows);
        return Matrix::OfRows(a.rows_, b.cols_, std::move(data));
    }
    // The rows are zeroed first, then made in chunks of about kChunkWork
    // multiplications; the poll is asked between chunks on this thread,
    // and the chunks not begun by then are left out.
    WorkPoll asking(poll, 2 * static_cast<std::int64_t>(rows));
    if (!ZeroRows(data, rows, cols, asking, 0))
        return Matrix();
    const double work = static_cast<double>(rows) * static_cast<double>(inner) * static_cast<double>(cols);
    const std::size_t chunk =
        std::max<std::size_t>(1, static_cast<std::size_t>(kChunkWork / static_cast<double>(inner * cols)));
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> made{0};
    const std::function<void()> ask = [&] {
        const double share = static_cast<double>(rows + made.load(std::memory_order_relaxed)) / (2.0 * rows);
        if (!stop.load(std::memory_order_relaxed) && poll(static_cast<int>(100 * share)))
            stop = true;
    };
    RunInChunks(
        rows, chunk, 0,
        [&](int&, std::size_t begin, std::size_t end) {
            if (stop.load(std::memory_order_relaxed))
                return;
            product(begin, end);
            made.fetch_add(end - begin, std::memory_order_relaxed);
        },
        work >= kParallelProductWork, poll ? ask : std::function<void()>());
    if (stop)
        return Matrix();
    return Matrix::OfRows(a.rows_, b.cols_, std::move(data));
}

Matrix TransposedTimes(const Matrix& a, const Matrix& b, const ProgressPoll& poll)
{
    if (b.rows_ != a.rows_)
        throw MatrixException("Matrices do not conform in multiplication");
    Matrix r(a.cols_, b.cols_, 0.0);
    const std::size_t n = static_cast<std::size_t>(a.rows_), p = static_cast<std::size_t>(a.cols_),
                      q = static_cast<std::size_t>(b.cols_);
    // Element (i, j) takes a(k, i) b(k, j) for k from the first row on, as
    // row i of the transpose times b would; each row of a and b is read once.
    WorkPoll asking(poll, static_cast<std::int64_t>(n));
    for (std::size_t k = 0; k < n; ++k) {
        if (asking.Ask(static_cast<std::int64_t>(p * q), static_cast<std::int64_t>(k)))
            break;
        const double* left = a.data_.data() + k * p;
        const double* right = b.data_.data() + k * q;
        for (std::size_t i = 0; i < p; ++i) {
            const double f = left[i];
            double* out = r.data_.data() + i * q;
            for (std::size_t j = 0; j < q; ++j)
                out[j] += f * right[j];
        }
    }
    return r;
}

Matrix TimesTransposedTimes(const Matrix& c, const Matrix& a, const Matrix& b, const ProgressPoll& poll)
{
    if (a.cols_ != c.cols_ || b.rows_ != a.rows_)
        throw MatrixException("Matrices do not conform in multiplication");
    Matrix r(c.rows_, b.cols_, 0.0);
    const std::size_t n = static_cast<std::size_t>(a.rows_), m = static_cast<std::size_t>(c.rows_),
                      p = static_cast<std::size_t>(a.cols_), q = static_cast<std::size_t>(b.cols_);
    // Element (i, k) of c a' is taken when it is needed, summed as its own
    // product sums it, and goes into row i of the result at once.
    WorkPoll asking(poll, static_cast<std::int64_t>(n));
    for (std::size_t k = 0; k < n; ++k) {
        if (asking.Ask(static_cast<std::int64_t>(m * (p + q)), static_cast<std::int64_t>(k)))
            break;
        const double* rowA = a.data_.data() + k * p;
        const double* rowB = b.data_.data() + k * q;
        for (std::size_t i = 0; i < m; ++i) {
            const double* rowC = c.data_.data() + i * p;
            double middle = 0.0;
            for (std::size_t l = 0; l < p; ++l)
                middle += rowC[l] * rowA[l];
            double* out = r.data_.data() + i * q;
            for (std::size_t j = 0; j < q; ++j)
                out[j] += middle * rowB[j];
        }
    }
    return r;
}

double TraceOfTransposedTimes(const Matrix& a, const Matrix& b, const ProgressPoll& poll)
{
    if (b.rows_ != a.rows_ || b.cols_ != a.cols_)
        throw MatrixException("Matrices do not conform in multiplication");
    const std::size_t n = static_cast<std::size_t>(a.rows_), p = static_cast<std::size_t>(a.cols_);
    // Only the diagonal of a' b, each element summed over the rows in their
    // order as the product sums it.
    std::vector<double> diagonal(p, 0.0);
    WorkPoll asking(poll, static_cast<std::int64_t>(n));
    for (std::size_t k = 0; k < n; ++k) {
        if (asking.Ask(static_cast<std::int64_t>(p), static_cast<std::int64_t>(k)))
            break;
        const double* left = a.data_.data() + k * p;
        const double* right = b.data_.data() + k * p;
        for (std::size_t i = 0; i < p; ++i)
            diagonal[i] += left[i] * right[i];
    }
    double sum = 0.0;
    for (double d : diagonal)
        sum += d;
    return sum;
}

Matrix operator/(const Matrix& a, const Matrix& b)
{
    RequireSameShape(a, b, "Matrices do not conform in division");
    Matrix r(a.rows_, a.cols_, 0.0);
    for (int k = 0; k < a.n_; ++k) {
        if (b.data_[k] == 0.0)
            throw MatrixException("zero divisor in elementwise division");
        r.data_[k] = a.data_[k] / b.data_[k];
    }
    return r;
}

Matrix Matrix::ElementwiseMultiply(const Matrix& a, const Matrix& b)
{
    RequireSameShape(a, b, "Matrices do not conform in elementwise mult");
    Matrix r(a.rows_, a.cols_, 0.0);
    for (int k = 0; k < a.n_; ++k)
        r.data_[k] = a.data_[k] * b.data_[k];
    return r;
}

// ---- scalar arithmetic ------------------------------------------------------

Matrix operator*(const Matrix& a, double s)
{
    Matrix r(a.rows_, a.cols_, 0.0);
    for (int k = 0; k < a.n_; ++k)
        r.data_[k] = a.data_[k] * s;
    return r;
}

Matrix operator*(double s, const Matrix& a) { return a * s; }

Matrix operator+(const Matrix& a, double s)
{
    Matrix r(a.rows_, a.cols_, 0.0);
    for (int k = 0; k < a.n_; ++k)
        r.data_[k] = a.data_[k] + s;
    return r;
}

Matrix operator+(double s, const Matrix& a) { return a + s; }

Matrix operator-(const Matrix& a, double s)
{
    Matrix r(a.rows_, a.cols_, 0.0);
    for (int k = 0; k < a.n_; ++k)
        r.data_[k] = a.data_[k] - s;
    return r;
}

Matrix operator-(double s, const Matrix& a)
{
    Matrix r(a.rows_, a.cols_, 0.0);
    for (int k = 0; k < a.n_; ++k)
        r.data_[k] = s - a.data_[k];
    return r;
}

Matrix operator/(const Matrix& a, double s)
{
    if (s == 0.0)
        throw MatrixException("zero divisor in scalar division");
    Matrix r(a.rows_, a.cols_, 0.0);
    for (int k = 0; k < a.n_; ++k)
        r.data_[k] = a.data_[k] / s;
    return r;
}

Matrix operator-(const Matrix& a)
{
    Matrix r(a.rows_, a.cols_, 0.0);
    for (int k = 0; k < a.n_; ++k)
        r.data_[k] = -a.data_[k];
    return r;
}

// ---- compound assignments ---------------------------------------------------

Matrix& Matrix::operator+=(const Matrix& b)
{
    RequireSameShape(*this, b, "Matrices do not conform in addition");
    for (int k = 0; k < n_; ++k)
        data_[k] += b.data_[k];
    return *this;
}

Matrix& Matrix::operator-=(const Matrix& b)
{
    RequireSameShape(*this, b, "Matrices do not conform in subtraction");
    for (int k = 0; k < n_; ++k)
        data_[k] -= b.data_[k];
    return *this;
}

Matrix& Matrix::operator*=(const Matrix& b)
{
    Matrix product = *this * b;
    *this = product;
    return *this;
}

Matrix& Matrix::operator/=(const Matrix& b)
{
    RequireSameShape(*this, b, "Matrices do not conform in division");
    for (int k = 0; k < n_; ++k) {
        if (b.data_[k] == 0.0)
            throw MatrixException("zero divisor in elementwise division");
        data_[k] /= b.data_[k];
    }
    return *this;
}

Matrix& Matrix::operator+=(double s)
{
    for (double& v : data_)
        v += s;
    return *this;
}

Matrix& Matrix::operator-=(double s)
{
    for (double& v : data_)
        v -= s;
    return *this;
}

Matrix& Matrix::operator*=(double s)
{
    for (double& v : data_)
        v *= s;
    return *this;
}

Matrix& Matrix::operator/=(double s)
{
    if (s == 0.0)
        throw MatrixException("zero divisor in scalar division");
    for (double& v : data_)
        v /= s;
    return *this;
}

// ---- structure ----------------------------------------------------------------

Matrix Matrix::Transpose() const
{
    Matrix r;
    PassOver(n_, [&] { r = Transpose(ProgressPoll()); });
    return r;
}

Matrix Matrix::Transpose(const ProgressPoll& poll) const
{
    const std::size_t rows = static_cast<std::size_t>(rows_), cols = static_cast<std::size_t>(cols_);
    // The transpose's rows are zeroed first, then its columns written from
    // this matrix's rows in their order.
    WorkPoll asking(poll, static_cast<std::int64_t>(cols + rows));
    std::vector<double> data;
    if (!ZeroRows(data, cols, rows, asking, 0))
        return Matrix();
    for (std::size_t j = 0; j < rows; ++j) {
        if (asking.Ask(static_cast<std::int64_t>(cols), static_cast<std::int64_t>(cols + j)))
            return Matrix();
        for (std::size_t i = 0; i < cols; ++i)
            data[i * rows + j] = data_[j * cols + i];
    }
    return OfRows(cols_, rows_, std::move(data));
}

Matrix Matrix::OfRows(int rows, int cols, std::vector<double>&& data)
{
    Matrix r;
    r.rows_ = rows;
    r.cols_ = cols;
    r.n_ = rows * cols;
    r.data_ = std::move(data);
    return r;
}

void Matrix::KeepFirstColumns(int count)
{
    const std::size_t keep = static_cast<std::size_t>(count), cols = static_cast<std::size_t>(cols_);
    for (std::size_t i = 1; i < static_cast<std::size_t>(rows_); ++i)
        std::copy(data_.begin() + static_cast<std::ptrdiff_t>(i * cols),
                  data_.begin() + static_cast<std::ptrdiff_t>(i * cols + keep),
                  data_.begin() + static_cast<std::ptrdiff_t>(i * keep));
    data_.resize(static_cast<std::size_t>(rows_) * keep);
    cols_ = count;
    n_ = rows_ * count;
}

Matrix CopyOf(const Matrix& a, const ProgressPoll& poll)
{
    const std::size_t rows = static_cast<std::size_t>(a.rows_), cols = static_cast<std::size_t>(a.cols_);
    const double* from = a.data_.data();
    WorkPoll asking(poll, static_cast<std::int64_t>(rows));
    std::vector<double> data;
    if (!GrowByRows(data, rows, cols, asking, 0,
                    [&](std::size_t i) { data.insert(data.end(), from + i * cols, from + (i + 1) * cols); }))
        return Matrix();
    return Matrix::OfRows(a.rows_, a.cols_, std::move(data));
}

Matrix Transpose(const Matrix& a) { return a.Transpose(); }

Matrix MatrixOfColumns(const std::vector<std::vector<double>>& columns, const ProgressPoll& poll)
{
    if (columns.empty() || columns[0].empty())
        throw MatrixException("n<=0 in initialized constructor");
    const std::size_t n = columns[0].size(), k = columns.size();
    for (const std::vector<double>& column : columns)
        if (column.size() != n)
            throw MatrixException("Matrices do not conform in MatrixOfColumns");
    if (n > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        k > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw MatrixException("Matrix too large: more than 2147483647 elements");
    ElementCount(static_cast<int>(n), static_cast<int>(k), "n<=0 in initialized constructor");
    // Row by row, so that the matrix is written in its own order: a column
    // at a time would touch every row's memory once per column.
    std::vector<double> data;
    WorkPoll asking(poll, static_cast<std::int64_t>(n));
    if (!GrowByRows(data, n, k, asking, 0, [&](std::size_t j) {
            for (std::size_t c = 0; c < k; ++c)
                data.push_back(columns[c][j]);
        }))
        return Matrix();
    return Matrix::OfRows(static_cast<int>(n), static_cast<int>(k), std::move(data));
}

Matrix CH(const Matrix& a, const Matrix& b)
{
    if (a.Rows() != b.Rows())
        throw MatrixException("CH: matrices have different number of rows");
    Matrix r(a.Rows(), a.Cols() + b.Cols(), 0.0);
    for (int i = 1; i <= a.Rows(); ++i) {
        for (int j = 1; j <= a.Cols(); ++j)
            r(i, j) = a(i, j);
        for (int j = 1; j <= b.Cols(); ++j)
            r(i, a.Cols() + j) = b(i, j);
    }
    return r;
}

Matrix CV(const Matrix& a, const Matrix& b)
{
    if (a.Cols() != b.Cols())
        throw MatrixException("CV: matrices have different number of columns");
    Matrix r(a.Rows() + b.Rows(), a.Cols(), 0.0);
    for (int j = 1; j <= a.Cols(); ++j) {
        for (int i = 1; i <= a.Rows(); ++i)
            r(i, j) = a(i, j);
        for (int i = 1; i <= b.Rows(); ++i)
            r(a.Rows() + i, j) = b(i, j);
    }
    return r;
}

Matrix SUBMAT(const Matrix& a, int r1, int c1, int r2, int c2)
{
    if (r2 > a.Rows() || c2 > a.Cols())
        throw MatrixException("SUBMAT: index out of range");
    Matrix r(r2 - r1 + 1, c2 - c1 + 1, 0.0);
    for (int i = 1; i <= r.Rows(); ++i)
        for (int j = 1; j <= r.Cols(); ++j)
            r(i, j) = a(r1 + i - 1, c1 + j - 1);
    return r;
}

Matrix ColumnOf(int k, const Matrix& a) { return SUBMAT(a, 1, k, a.Rows(), k); }
Matrix RowOf(int k, const Matrix& a) { return SUBMAT(a, k, 1, k, a.Cols()); }

Matrix IdentityMatrix(int n)
{
    Matrix r(n, n, 0.0);
    for (int i = 1; i <= n; ++i)
        r(i, i) = 1.0;
    return r;
}

double Trace(const Matrix& a)
{
    double sum = 0.0;
    for (int i = 1; i <= a.Cols(); ++i)
        sum += a(i, i);
    return sum;
}

double SumOfElements(const Matrix& a)
{
    double sum = 0.0;
    for (int k = 1; k <= a.Count(); ++k)
        sum += a(k);
    return sum;
}

double SumOfSquares(const Matrix& a)
{
    double sum = 0.0;
    for (int k = 1; k <= a.Count(); ++k)
        sum += a(k) * a(k);
    return sum;
}

double MaxElement(const Matrix& a)
{
    double largest = -99999999.0;
    for (int k = 1; k <= a.Count(); ++k)
        if (a(k) > largest)
            largest = a(k);
    return largest;
}

double Matrix::NormOfFirstColumn() const
{
    double sum = 0.0;
    for (int i = 1; i <= rows_; ++i)
        sum += (*this)(i, 1) * (*this)(i, 1);
    return std::sqrt(sum);
}

int Matrix::IsSymmetric() const
{
    if (rows_ != cols_)
        return 0;
    int symmetric = 0;
    PassOver(n_, [&] { symmetric = IsSymmetric(ProgressPoll()); });
    return symmetric;
}

int Matrix::IsSymmetric(const ProgressPoll& poll) const
{
    if (rows_ != cols_)
        return 0;
    // Square tiles on and above the diagonal against their mirror below it:
    // a column of a large matrix read element by element would miss the
    // cache at every step. A NaN (on the diagonal too) is unequal to itself.
    constexpr std::size_t kTile = 64;
    const std::size_t n = static_cast<std::size_t>(rows_);
    WorkPoll asking(poll, static_cast<std::int64_t>(n));
    for (std::size_t i0 = 0; i0 < n; i0 += kTile)
        for (std::size_t j0 = i0; j0 < n; j0 += kTile) {
            if (asking.Ask(static_cast<std::int64_t>(kTile * kTile), static_cast<std::int64_t>(i0)))
                return 0;
            for (std::size_t i = i0; i < std::min(i0 + kTile, n); ++i)
                for (std::size_t j = std::max(i, j0); j < std::min(j0 + kTile, n); ++j)
                    if (!(data_[i * n + j] == data_[j * n + i]))
                        return 0;
        }
    return 1;
}

void Matrix::SymmetrizeFromLower()
{
    if (rows_ != cols_ || data_.empty())
        return;
    const std::size_t n = static_cast<std::size_t>(rows_);
    PassOver(n_, [&] {
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j)
                data_[i * n + j] = data_[j * n + i];
    });
}

// ---- sweep and inverse --------------------------------------------------------

Matrix Matrix::Sweep(int k1, int k2)
{
    if (rows_ != cols_)
        throw MatrixException("sweep: matrix a not square");
    const int first = std::min(k1, k2);
    const int last = std::max(k1, k2);
    // There is deliberately no pivot search: a pivot that is rounding noise
    // against its own diagonal element zeroes its row and column, which the
    // regressions rely on to get a generalised inverse of a singular
    // cross-product matrix. The bounds are taken before the first pivot.
    std::vector<double> bounds;
    for (int p = first; p <= last && p >= 1 && p <= rows_; ++p)
        bounds.push_back(PivotBound(data_.data(), rows_, p - 1));
    // Pivots are tested as they are reached, like any element access: the
    // pivots before one outside the matrix stay swept.
    for (int p = first; p <= last; ++p) {
        if (p < 1 || p > rows_)
            throw MatrixException(kIndexError);
        SweepPivot(data_.data(), rows_, p - 1, bounds[static_cast<std::size_t>(p - first)]);
    }
    return *this;
}

Matrix Sweep(Matrix& a, int k1, int k2) { return a.Sweep(k1, k2); }

Matrix Matrix::Inverse() const
{
    if (rows_ != cols_)
        throw MatrixException("INVERSE: matrix a not square");
    Matrix copy(*this);
    return copy.Sweep(1, rows_);
}

Matrix Inverse(const Matrix& a) { return a.Inverse(); }

// ---- eigen decomposition ------------------------------------------------------

Matrix EigenDecomposition(Matrix& a, Matrix& eigenvalues, const ProgressPoll& poll)
{
    const int n = a.Rows();
    if (a.Cols() != n)
        throw MatrixException("Matrices do not conform in multiplication");
    const double root2 = std::sqrt(2.0);
    std::vector<double> u(static_cast<size_t>(n)), t(static_cast<size_t>(n)), o(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i)
        u[i - 1] = root2 * 2.0 * i;
    // A stop asked while the caller made a ends the run with no eigenvalue
    // done. The matrix of the vectors is made as the first is found: a run
    // stopped before then spends no pass on it.
    if (poll && poll(0)) {
        eigenvalues = Matrix();
        return Matrix();
    }
    Matrix vectors;
    Matrix values(n, 1, 0.0);
    // Each row of an iteration or a deflation is n terms: the poll is asked
    // as the rows go by, so that a large matrix hears it within one pass.
    WorkPoll asking(poll, n);
    // The eigenvalues done before a stop: their values and the first columns
    // of the vectors, kept in place, so that a stopped run touches no fresh
    // memory.
    auto done = [&](int count) {
        if (count == 0) {
            eigenvalues = Matrix();
            return Matrix();
        }
        Matrix doneValues(count, 1, 0.0);
        for (int c = 1; c <= count; ++c)
            doneValues(c, 1) = values(c, 1);
        eigenvalues = doneValues;
        vectors.KeepFirstColumns(count);
        return std::move(vectors);
    };
    for (int k = 1; k <= n; ++k) {
        double lambda = 0.0;
        for (long step = 0;;) {
            for (int i = 1; i <= n; ++i) {
                if (asking.Ask(n, k - 1))
                    return done(k - 1);
                double sum = 0.0;
                for (int j = 1; j <= n; ++j)
                    sum += a(i, j) * u[j - 1];
                t[i - 1] = sum;
            }
            double tu = 0.0, uu = 0.0;
            for (int i = 0; i < n; ++i)
                tu += t[i] * u[i];
            for (int i = 0; i < n; ++i)
                uu += u[i] * u[i];
            lambda = tu / uu;
            double largest = -99999999.0;
            for (int i = 0; i < n; ++i)
                if (t[i] > largest)
                    largest = t[i];
            for (int i = 0; i < n; ++i)
                o[i] = largest == 0.0 ? 0.0 * t[i] : t[i] / largest;
            double change = 0.0;
            for (int i = 0; i < n; ++i)
                change += (u[i] - o[i]) * (u[i] - o[i]);
            u.swap(o);
            ++step;
            if (change <= 1e-20 || step > 800000)
                break;
        }
        values(k, 1) = lambda;
        if (k == 1) {
            std::vector<double> zeros;
            if (!ZeroRows(zeros, static_cast<std::size_t>(n), static_cast<std::size_t>(n), asking, 0)) {
                // Stopped as the matrix of the vectors was made: the first
                // vector alone.
                eigenvalues = Matrix(1, 1, lambda);
                return Matrix::OfRows(n, 1, std::vector<double>(u));
            }
            vectors = Matrix::OfRows(n, n, std::move(zeros));
        }
        for (int i = 1; i <= n; ++i)
            vectors(i, k) = u[i - 1];
        double norm2 = 0.0;
        for (int i = 0; i < n; ++i)
            norm2 += u[i] * u[i];
        const double norm = std::sqrt(norm2);
        if (norm == 0.0)
            throw MatrixException("zero divisor in scalar division");
        for (int i = 1; i <= n; ++i) {
            if (asking.Ask(n, k))
                return done(k);
            for (int j = 1; j <= n; ++j)
                a(i, j) = a(i, j) - lambda * ((u[i - 1] / norm) * (u[j - 1] / norm));
        }
        for (int i = 1; i <= n; ++i)
            u[i - 1] = root2 * 2.0 * i / 23.32;
        eigenvalues = values;
    }
    return vectors;
}
