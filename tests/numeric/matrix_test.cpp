#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fixture_reader.h"
#include "numeric/work_poll.h"
#include "numeric/Matrix.h"

namespace {

std::string ThrownText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const MatrixException& e) {
        return e.Message();
    }
    return "";
}

Matrix FromRows(const std::vector<std::vector<double>>& rows)
{
    Matrix m(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()), 0.0);
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j)
            m(static_cast<int>(i + 1), static_cast<int>(j + 1)) = rows[i][j];
    return m;
}

struct ReferenceCase {
    Matrix a;
    Matrix inverse;
    std::vector<double> rhs, solution;
    std::vector<double> eigenvalues;
    std::vector<std::vector<double>> eigenvectors;
};

std::vector<ReferenceCase> LoadReference()
{
    std::vector<ReferenceCase> cases;
    auto rows = [](std::istream& file, int n) {
        std::vector<std::vector<double>> m(static_cast<size_t>(n));
        std::string line;
        for (auto& row : m) {
            std::getline(file, line);
            std::istringstream r(line);
            row = ReadNumbers(r);
        }
        return m;
    };
    ForEachFixtureLine("matrix_reference.txt", [&](const std::string& key, std::istringstream& in, std::istream& file) {
        if (key == "case") {
            int n = 0;
            in >> n;
            const auto a = rows(file, n);
            std::string heading;
            std::getline(file, heading);  // "inverse"
            cases.push_back({FromRows(a), FromRows(rows(file, n)), {}, {}, {}, {}});
        } else if (key == "rhs") {
            cases.back().rhs = ReadNumbers(in);
        } else if (key == "solution") {
            cases.back().solution = ReadNumbers(in);
        } else if (key == "eigen") {
            const Series v = ReadNumbers(in);
            cases.back().eigenvalues.push_back(v[0]);
            cases.back().eigenvectors.emplace_back(v.begin() + 1, v.end());
        }
    });
    return cases;
}

}  // namespace

TEST(Matrix, ConstructionAccessAndAssignment)
{
    EXPECT_EQ(ThrownText([] { Matrix m(0, 5, 1.0); }), "n<=0 in initialized constructor");
    const double v[] = {1, 2};
    EXPECT_EQ(ThrownText([&] { Matrix m(-1, 2, v); }), "n<=0 in vector constructor");

    Matrix a(2, 3, 0.0);
    EXPECT_EQ(ThrownText([&] { a(0, 1); }), "Index out of range or null matrix");
    EXPECT_EQ(ThrownText([&] { a(3, 1); }), "Index out of range or null matrix");
    EXPECT_EQ(ThrownText([&] { a(1, 4); }), "Index out of range or null matrix");
    EXPECT_EQ(ThrownText([&] { a(7); }), "Index out of range or null matrix");

    // Same element count: the shape is taken over without reallocation.
    const double six[] = {1, 2, 3, 4, 5, 6};
    Matrix b(3, 2, six);
    a = b;
    EXPECT_EQ(a.Rows(), 3);
    EXPECT_EQ(a.Cols(), 2);
    EXPECT_EQ(a(3, 2), 6.0);
    EXPECT_EQ(a(2, 1), 3.0);
    // Copies are independent.
    Matrix c = a;
    c(1, 1) = 99;
    EXPECT_EQ(a(1, 1), 1.0);
    // Different element count reallocates.
    Matrix d(1, 1, 7.0);
    d = b;
    EXPECT_EQ(d.Count(), 6);
    EXPECT_EQ(d(6), 6.0);
}

TEST(Matrix, ShapesWhoseElementCountPassesAnIntAreRefused)
{
    // Each count wraps around an int: to a negative number, to 0, or to a
    // small positive one that would hand out too short an array.
    const std::vector<double> values(131073, 1.0);
    for (const auto& shape : std::vector<std::pair<int, int>>{
             {46341, 46341}, {65536, 65537}, {65537, 65537}, {1 << 16, 1 << 16}}) {
        const int rows = shape.first, cols = shape.second;  // captured below: plain variables
        EXPECT_EQ(ThrownText([&] { Matrix m(rows, cols, 0.0); }), "Matrix too large: more than 2147483647 elements")
            << rows << " x " << cols;
        EXPECT_EQ(ThrownText([&] { Matrix m(rows, cols, values.data()); }),
                  "Matrix too large: more than 2147483647 elements")
            << rows << " x " << cols;
    }
}

TEST(Matrix, ProductsSharedAmongWorkersSumEachElementInOrder)
{
    // Large enough for the workers; every element as its dot product,
    // k from 1, to the last bit.
    const int n = 300, inner = 280, m = 310;
    Matrix a(n, inner, 0.0), b(inner, m, 0.0);
    for (int i = 1; i <= n; ++i)
        for (int k = 1; k <= inner; ++k)
            a(i, k) = std::sin(0.37 * i + 1.3 * k) * std::pow(10.0, (i + k) % 7 - 3);
    for (int k = 1; k <= inner; ++k)
        for (int j = 1; j <= m; ++j)
            b(k, j) = std::cos(0.11 * k - 0.7 * j) * std::pow(10.0, (k * j) % 5 - 2);
    const Matrix p = a * b;
    ASSERT_EQ(p.Rows(), n);
    ASSERT_EQ(p.Cols(), m);
    int differing = 0;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j) {
            double sum = 0.0;
            for (int k = 1; k <= inner; ++k)
                sum += a(i, k) * b(k, j);
            differing += p(i, j) != sum;
        }
    EXPECT_EQ(differing, 0);
}

TEST(Matrix, TransposedProductsEqualTheProductsOfTheTranspose)
{
    // Few rows, and rows enough for many polls, with factors of many
    // magnitudes so that any other order of the sums shows.
    auto filled = [](int rows, int cols, double seed) {
        Matrix m(rows, cols, 0.0);
        for (int i = 1; i <= rows; ++i)
            for (int j = 1; j <= cols; ++j)
                m(i, j) = std::sin(seed * i + 1.3 * j) * std::pow(10.0, (i * j + static_cast<int>(seed * 10)) % 9 - 4);
        return m;
    };
    auto same = [](const Matrix& got, const Matrix& want) {
        if (got.Rows() != want.Rows() || got.Cols() != want.Cols())
            return false;
        for (int k = 1; k <= got.Count(); ++k)
            if (got(k) != want(k))
                return false;
        return true;
    };
    struct Shape {
        int rows, p, q, m;
    };
    for (const Shape& s : {Shape{7, 3, 2, 2}, Shape{60000, 9, 11, 11}, Shape{200000, 20, 20, 20}}) {
        SCOPED_TRACE(s.rows);
        const Matrix a = filled(s.rows, s.p, 0.37), b = filled(s.rows, s.q, 0.11), c = filled(s.m, s.p, 0.7);
        EXPECT_TRUE(same(TransposedTimes(a, b), Transpose(a) * b));
        EXPECT_TRUE(same(TimesTransposedTimes(c, a, b), c * Transpose(a) * b));
        const Matrix a2 = filled(s.rows, s.p, 0.23);
        EXPECT_EQ(TraceOfTransposedTimes(a, a2), Trace(Transpose(a) * a2));
        // A poll that lets the pass run on leaves the result as it is.
        int asked = 0;
        const ProgressPoll onward = [&asked](int) { return ++asked < 0; };
        EXPECT_TRUE(same(TransposedTimes(a, b, onward), Transpose(a) * b));
        EXPECT_EQ(asked > 0, s.rows * s.p * s.q > (1 << 16)) << asked;
    }
    const Matrix a(4, 2, 1.0), b(5, 2, 1.0), c(2, 3, 1.0);
    EXPECT_EQ(ThrownText([&] { TransposedTimes(a, b); }), "Matrices do not conform in multiplication");
    EXPECT_EQ(ThrownText([&] { TimesTransposedTimes(c, a, a); }), "Matrices do not conform in multiplication");
    EXPECT_EQ(ThrownText([&] { TimesTransposedTimes(Matrix(2, 2, 1.0), a, b); }),
              "Matrices do not conform in multiplication");
    EXPECT_EQ(ThrownText([&] { TraceOfTransposedTimes(a, Matrix(4, 3, 1.0)); }),
              "Matrices do not conform in multiplication");
}

TEST(Matrix, MatrixOfColumnsPutsEachColumnInItsPlace)
{
    const Matrix m = MatrixOfColumns({{1, 2, 3}, {4, 5, 6}});
    ASSERT_EQ(m.Rows(), 3);
    ASSERT_EQ(m.Cols(), 2);
    for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(m(j, 1), j);
        EXPECT_EQ(m(j, 2), j + 3);
    }
    EXPECT_EQ(ThrownText([] { MatrixOfColumns({{1, 2}, {3}}); }), "Matrices do not conform in MatrixOfColumns");
    EXPECT_EQ(ThrownText([] { MatrixOfColumns({}); }), "n<=0 in initialized constructor");
}

// A large copy asks its poll as it goes, at most a poll's work of cells
// apart, and a poll that asks to stop ends it at once.
TEST(Matrix, MatrixOfColumnsAsksItsPollAsItCopies)
{
    const std::size_t rows = 200000, columns = 3;
    const std::vector<std::vector<double>> values(columns, std::vector<double>(rows, 1.5));
    long asks = 0;
    const Matrix m = MatrixOfColumns(values, [&](int) {
        ++asks;
        return false;
    });
    EXPECT_EQ(m.Rows(), static_cast<int>(rows));
    EXPECT_EQ(m(static_cast<int>(rows), 3), 1.5);
    EXPECT_GE(asks, static_cast<long>(rows * columns / WorkPoll::kTermsPerPoll));

    asks = 0;
    const Matrix stopped = MatrixOfColumns(values, [&](int) {
        ++asks;
        return true;
    });
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(stopped.Rows(), 1);
    EXPECT_EQ(stopped.Cols(), 1);
}

// The passes over a whole matrix that take a poll (a transpose, a copy, a
// product large enough for the worker threads or for fresh memory of its
// own, the symmetry test) ask it as their rows go by, at least once per
// poll's work of cells; one that never says stop gives what the plain
// operation gives, and one that says stop at its first ask ends the pass
// there with a 1 x 1 matrix holding 0.
TEST(Matrix, WholeMatrixPassesAskTheirPollAsTheRowsGoBy)
{
    const auto filled = [](int rows, int cols) {
        Matrix m(rows, cols, 0.0);
        for (int i = 1; i <= rows; ++i)
            for (int j = 1; j <= cols; ++j)
                m(i, j) = static_cast<double>((i * 31 + j * 17) % 97) / 7.0 - 5;
        return m;
    };
    const Matrix tall = filled(20000, 40), wide = filled(40, 60), column = filled(20000, 1), row = filled(1, 60);
    Matrix square = filled(600, 600);
    square.SymmetrizeFromLower();
    // The products element by element in the order of the inner index.
    const auto product = [](const Matrix& a, const Matrix& b) {
        Matrix r(a.Rows(), b.Cols(), 0.0);
        for (int i = 1; i <= a.Rows(); ++i)
            for (int j = 1; j <= b.Cols(); ++j) {
                double sum = 0;
                for (int k = 1; k <= a.Cols(); ++k)
                    sum += a(i, k) * b(k, j);
                r(i, j) = sum;
            }
        return r;
    };
    struct Case {
        const char* name;
        std::function<Matrix(const ProgressPoll&)> pass;
        Matrix whole;
        long cells;
    };
    const Case cases[] = {
        {"transpose", [&](const ProgressPoll& poll) { return tall.Transpose(poll); }, Transpose(tall), 20000 * 40},
        {"copy", [&](const ProgressPoll& poll) { return CopyOf(tall, poll); }, tall, 20000 * 40},
        // 48 million terms: shared among the worker threads.
        {"product", [&](const ProgressPoll& poll) { return Times(tall, wide, poll); }, product(tall, wide), 20000 * 60},
        // Few terms, but a million and more elements of its own.
        {"outer product", [&](const ProgressPoll& poll) { return Times(column, row, poll); }, product(column, row),
         20000 * 60},
        {"symmetry test", [&](const ProgressPoll& poll) { return Matrix(1, 1, square.IsSymmetric(poll)); },
         Matrix(1, 1, 1.0), 600 * 600 / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long asks = 0;
        const Matrix made = c.pass([&](int) {
            ++asks;
            return false;
        });
        EXPECT_GE(asks, c.cells / WorkPoll::kTermsPerPoll);
        if (c.whole.Rows() > 1) {
            ASSERT_EQ(made.Rows(), c.whole.Rows());
            ASSERT_EQ(made.Cols(), c.whole.Cols());
            for (int k = 1; k <= made.Count(); ++k)
                ASSERT_EQ(made(k), c.whole(k)) << k;
        } else if (c.whole(1) != 0) {
            EXPECT_EQ(made(1, 1), c.whole(1, 1));
        }

        asks = 0;
        const Matrix stopped = c.pass([&](int) {
            ++asks;
            return true;
        });
        EXPECT_EQ(asks, 1);
        EXPECT_EQ(stopped.Rows(), 1);
        EXPECT_EQ(stopped.Cols(), 1);
        EXPECT_EQ(stopped(1, 1), 0.0);
    }
}

TEST(Matrix, ArithmeticChecksShapesAndDivisors)
{
    Matrix a(2, 3, 1.0), b(2, 3, 2.0), c(3, 4, 1.0);
    EXPECT_EQ(ThrownText([&] { a* b; }), "Matrices do not conform in multiplication");
    EXPECT_EQ(ThrownText([&] { a *= b; }), "Matrices do not conform in multiplication");
    Matrix p = a * c;
    EXPECT_EQ(p.Rows(), 2);
    EXPECT_EQ(p.Cols(), 4);
    EXPECT_EQ(p(2, 4), 3.0);

    EXPECT_EQ(ThrownText([&] { a + c; }), "Matrices do not conform in addition");
    EXPECT_EQ(ThrownText([&] { a += c; }), "Matrices do not conform in addition");
    EXPECT_EQ(ThrownText([&] { a - c; }), "Matrices do not conform in subraction");
    EXPECT_EQ(ThrownText([&] { a -= c; }), "Matrices do not conform in subtraction");
    EXPECT_EQ(ThrownText([&] { Matrix::ElementwiseMultiply(a, c); }), "Matrices do not conform in elementwise mult");
    EXPECT_EQ(ThrownText([&] { a / c; }), "Matrices do not conform in division");
    EXPECT_EQ(ThrownText([&] { a / 0.0; }), "zero divisor in scalar division");
    EXPECT_EQ(ThrownText([&] { a /= 0.0; }), "zero divisor in scalar division");

    // Element-wise division throws at the zero; in place the earlier elements are divided already.
    const double num[] = {4, 8, 12, 16};
    const double den[] = {2, 4, 0, 8};
    Matrix x(2, 2, num), y(2, 2, den);
    EXPECT_EQ(ThrownText([&] { x / y; }), "zero divisor in elementwise division");
    EXPECT_EQ(x(1, 1), 4.0);
    EXPECT_EQ(ThrownText([&] { x /= y; }), "zero divisor in elementwise division");
    EXPECT_EQ(x(1, 1), 2.0);
    EXPECT_EQ(x(1, 2), 2.0);
    EXPECT_EQ(x(2, 1), 12.0);

    Matrix s = 10.0 - (2.0 * b + 1.0) / 5.0;
    EXPECT_DOUBLE_EQ(s(2, 3), 9.0);
    EXPECT_EQ((-b)(1, 2), -2.0);
    EXPECT_EQ(Matrix::ElementwiseMultiply(b, b)(2, 2), 4.0);
}

TEST(Matrix, StructureOperations)
{
    const double v[] = {1, 2, 3, 4};
    Matrix a(2, 2, v), col(2, 1, 5.0), row(1, 2, 9.0), tall(3, 2, 1.0);
    Matrix h = CH(a, col);
    EXPECT_EQ(h.Cols(), 3);
    EXPECT_EQ(h(2, 3), 5.0);
    EXPECT_EQ(h(2, 2), 4.0);
    Matrix w = CV(row, tall);
    EXPECT_EQ(w.Rows(), 4);
    EXPECT_EQ(w(1, 2), 9.0);
    EXPECT_EQ(w(4, 1), 1.0);
    EXPECT_EQ(ThrownText([&] { CH(a, row); }), "CH: matrices have different number of rows");
    EXPECT_EQ(ThrownText([&] { CV(a, col); }), "CV: matrices have different number of columns");

    EXPECT_EQ(Transpose(h)(3, 1), 5.0);
    EXPECT_EQ(ColumnOf(2, a)(2, 1), 4.0);
    EXPECT_EQ(RowOf(2, a)(1, 1), 3.0);
    EXPECT_EQ(ThrownText([&] { SUBMAT(a, 1, 1, 3, 1); }), "SUBMAT: index out of range");
    EXPECT_EQ(ThrownText([&] { SUBMAT(a, 0, 1, 1, 1); }), "Index out of range or null matrix");
    EXPECT_EQ(ThrownText([&] { SUBMAT(a, 2, 1, 1, 1); }), "n<=0 in initialized constructor");

    EXPECT_EQ(Trace(a), 5.0);
    EXPECT_EQ(ThrownText([&] { Trace(h); }), "Index out of range or null matrix");
    EXPECT_EQ(SumOfElements(a), 10.0);
    EXPECT_EQ(SumOfSquares(a), 30.0);
    EXPECT_EQ(MaxElement(a), 4.0);
    EXPECT_EQ(MaxElement(Matrix(1, 1, -1e9)), -99999999.0);
    EXPECT_DOUBLE_EQ(a.NormOfFirstColumn(), std::sqrt(10.0));
    EXPECT_EQ(IdentityMatrix(3)(2, 2), 1.0);
    EXPECT_EQ(IdentityMatrix(3)(2, 3), 0.0);

    EXPECT_EQ(h.IsSymmetric(), 0);
    EXPECT_EQ(a.IsSymmetric(), 0);
    Matrix nan(1, 1, std::nan(""));
    EXPECT_EQ(nan.IsSymmetric(), 0);
    a.SymmetrizeFromLower();
    EXPECT_EQ(a.IsSymmetric(), 1);
    EXPECT_EQ(a(1, 2), 3.0);
    EXPECT_EQ(a(2, 1), 3.0);
}

// The symmetry check and the symmetrising go over the matrix by tiles: a
// difference in any mirrored pair is found, on either side of the diagonal,
// at the edges of a tile and in the last, partial one; the largest size
// runs as a pumped step.
TEST(Matrix, SymmetryCheckAndSymmetrizingReachEveryMirroredPair)
{
    for (const int n : {2, 63, 64, 65, 130, 1030}) {
        SCOPED_TRACE(n);
        Matrix m(n, n, 0.0);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= i; ++j) {
                m(i, j) = std::sin(0.7 * i + 1.3 * j);
                m(j, i) = m(i, j);
            }
        EXPECT_EQ(m.IsSymmetric(), 1);
        const std::pair<int, int> places[] = {{1, 2},      {2, 1},         {1, n},         {n, 1},
                                              {n - 1, n},  {n, n - 1},     {n / 2, n / 2 + 1},
                                              {64 % n + 1, 1}, {1, 65 % n + 1}};
        for (const auto& [i, j] : places) {
            if (i == j)
                continue;
            SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
            Matrix changed = m;
            changed(i, j) += 1e-9;
            EXPECT_EQ(changed.IsSymmetric(), 0);
            changed.SymmetrizeFromLower();
            EXPECT_EQ(changed.IsSymmetric(), 1);
            // The lower triangle is kept, the upper one copied from it.
            const int lo = std::max(i, j), up = std::min(i, j);
            EXPECT_EQ(changed(up, lo), changed(lo, up));
            EXPECT_EQ(changed(lo, up), i > j ? m(i, j) + 1e-9 : m(lo, up));
        }
        Matrix nanOnDiagonal = m;
        nanOnDiagonal(n, n) = std::nan("");
        EXPECT_EQ(nanOnDiagonal.IsSymmetric(), 0);
    }
    EXPECT_EQ(Matrix(3, 4, 0.0).IsSymmetric(), 0);
}

TEST(Matrix, SweepInverseKeepsItsPivotRule)
{
    const double v[] = {2, 1, 7, 3};
    Matrix a(2, 2, v);
    Matrix inv = Inverse(a);
    EXPECT_NEAR(inv(1, 1), -3.0, 1e-12);
    EXPECT_NEAR(inv(1, 2), 1.0, 1e-12);
    EXPECT_NEAR(inv(2, 1), 7.0, 1e-12);
    EXPECT_NEAR(inv(2, 2), -2.0, 1e-12);
    EXPECT_EQ(a(1, 1), 2.0);  // Inverse leaves the matrix alone

    // A zero row gives a zero row and column; the rest is the inverse of the remainder.
    Matrix z = FromRows({{4, 0, 1}, {0, 0, 0}, {1, 0, 2}});
    Matrix zi = z.Inverse();
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(zi(2, k), 0.0);
        EXPECT_EQ(zi(k, 2), 0.0);
    }
    EXPECT_NEAR(zi(1, 1), 2.0 / 7.0, 1e-15);
    EXPECT_NEAR(zi(1, 3), -1.0 / 7.0, 1e-15);

    // No pivot search: a zero on the diagonal is not exchanged away.
    Matrix swap = FromRows({{0, 1}, {1, 0}});
    Matrix si = swap.Inverse();
    EXPECT_EQ(si(1, 1), 0.0);
    EXPECT_EQ(si(1, 2), 0.0);

    // Sweeping in place on part of the pivots.
    Matrix s = FromRows({{4, 2}, {2, 3}});
    Matrix copy = s.Sweep(1, 1);
    EXPECT_DOUBLE_EQ(s(1, 1), 0.25);
    EXPECT_DOUBLE_EQ(s(2, 1), -0.5);
    EXPECT_DOUBLE_EQ(s(1, 2), 0.5);
    EXPECT_DOUBLE_EQ(s(2, 2), 2.0);
    EXPECT_EQ(copy(2, 2), s(2, 2));

    // A pivot beyond the matrix throws when it is reached, after the pivots before it.
    Matrix past = FromRows({{2, 1}, {7, 3}});
    EXPECT_EQ(ThrownText([&past] { past.Sweep(1, 3); }), "Index out of range or null matrix");
    EXPECT_NEAR(past(1, 1), -3.0, 1e-12);
    EXPECT_NEAR(past(2, 2), -2.0, 1e-12);
    Matrix before = FromRows({{2, 1}, {7, 3}});
    EXPECT_EQ(ThrownText([&before] { before.Sweep(0, 2); }), "Index out of range or null matrix");
    EXPECT_EQ(before(1, 1), 2.0);

    EXPECT_EQ(ThrownText([] { Matrix(2, 3, 1.0).Inverse(); }), "INVERSE: matrix a not square");
    EXPECT_EQ(ThrownText([] { Matrix(2, 3, 1.0).Sweep(1, 2); }), "sweep: matrix a not square");
}

// The pivot bound follows each column's own scale: the cross products of
// an intercept and a predictor measured around 1e-5 are inverted, while a
// predictor that is constant or a copy of another, in any units, is still
// left out.
TEST(Matrix, PivotBoundIsRelativeToTheColumn)
{
    const std::vector<double> small{1.1e-5, 2.3e-5, 0.7e-5, 1.9e-5};
    Matrix cross(2, 2, 0.0);
    for (double x : small) {
        cross(1, 1) += 1;
        cross(1, 2) += x;
        cross(2, 1) += x;
        cross(2, 2) += x * x;
    }
    const Matrix product = cross * cross.Inverse();
    EXPECT_NEAR(product(1, 1), 1.0, 1e-9);
    EXPECT_NEAR(product(2, 2), 1.0, 1e-9);
    EXPECT_NEAR(product(2, 1), 0.0, 1e-9);

    for (const double unit : {1e-5, 1.0, 1e5}) {
        // Intercept, a constant 3 and a column twice the first one.
        const double x[] = {1.5, 2.5, 4.0};
        Matrix c(4, 4, 0.0);
        for (double v : x) {
            const double row[] = {1, 3 * unit, v * unit, 2 * v * unit};
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    c(i + 1, j + 1) += row[i] * row[j];
        }
        const Matrix inverse = c.Inverse();
        EXPECT_NE(inverse(3, 3), 0.0) << unit;
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(inverse(2, k), 0.0) << unit << " constant, " << k;
            EXPECT_EQ(inverse(4, k), 0.0) << unit << " copy, " << k;
        }
    }
}

TEST(Matrix, InverseAndSolveMatchExactElimination)
{
    const auto cases = LoadReference();
    ASSERT_EQ(cases.size(), 3u);
    for (const auto& c : cases) {
        const int n = c.a.Rows();
        Matrix inv = Inverse(c.a);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                EXPECT_NEAR(inv(i, j), c.inverse(i, j), 1e-13) << n << ": " << i << "," << j;
        Matrix b(n, 1, c.rhs.data());
        Matrix x = inv * b;
        for (int i = 1; i <= n; ++i)
            EXPECT_NEAR(x(i, 1), c.solution[i - 1], 1e-13);
    }
}

// The decomposition asks its poll as the rows of each iteration and each
// deflation go by, and as the matrix of the vectors is made: stopped at any
// ask it keeps the eigenvalues done, each with its vector, as the whole
// decomposition has them.
TEST(Matrix, EigenDecompositionStoppedAtAnyAskKeepsTheEigenvaluesDone)
{
    // 256 rows: each iteration, deflation or row of the vectors' matrix is
    // about one poll's work. Three eigenvalues far apart, then ones that
    // take an iteration or two each.
    const int n = 256;
    Matrix diagonal(n, n, 0.0);
    for (int i = 1; i <= n; ++i)
        diagonal(i, i) = i == 1 ? 1000 : i == 2 ? 100 : i == 3 ? 10 : 1;
    Matrix whole = diagonal, wholeValues;
    const Matrix wholeVectors = EigenDecomposition(whole, wholeValues);
    ASSERT_EQ(wholeValues.Rows(), n);
    int donePrevious = 0;
    bool sawOneOrTwo = false;
    for (int stopAt = 1; stopAt <= 60; ++stopAt) {
        SCOPED_TRACE(stopAt);
        Matrix cut = diagonal, values;
        int asks = 0;
        const Matrix vectors = EigenDecomposition(cut, values, [&](int) { return ++asks >= stopAt; });
        ASSERT_EQ(asks, stopAt) << "the decomposition ended before that ask";
        const int done = vectors.Rows() == n ? vectors.Cols() : 0;
        if (done == 0) {
            EXPECT_EQ(values.Rows(), 1);
            EXPECT_EQ(values(1, 1), 0.0);
        }
        ASSERT_EQ(done == 0 ? 0 : values.Rows(), done);
        EXPECT_GE(done, donePrevious);
        donePrevious = done;
        sawOneOrTwo = sawOneOrTwo || done == 1 || done == 2;
        for (int k = 1; k <= done; ++k) {
            EXPECT_EQ(values(k, 1), wholeValues(k, 1)) << k;
            for (int i = 1; i <= n; ++i)
                ASSERT_EQ(vectors(i, k), wholeVectors(i, k)) << i << ", " << k;
        }
    }
    EXPECT_TRUE(sawOneOrTwo);
    EXPECT_GE(donePrevious, 3);
}

TEST(Matrix, EigenDecompositionMatchesJacobiRotations)
{
    const auto cases = LoadReference();
    for (const auto& c : cases) {
        const int n = c.a.Rows();
        Matrix work = c.a;
        Matrix values(1, 1, 0.0);
        Matrix vectors = EigenDecomposition(work, values);
        ASSERT_EQ(values.Rows(), n);
        ASSERT_EQ(vectors.Cols(), n);
        for (int k = 1; k <= n; ++k) {
            EXPECT_NEAR(values(k, 1), c.eigenvalues[k - 1], 1e-8) << n << ": " << k;
            double largest = -1e300, norm = 0, dot = 0;
            for (int i = 1; i <= n; ++i) {
                largest = std::max(largest, vectors(i, k));
                norm += vectors(i, k) * vectors(i, k);
                dot += vectors(i, k) * c.eigenvectors[k - 1][i - 1];
            }
            EXPECT_NEAR(largest, 1.0, 1e-12);
            EXPECT_NEAR(std::fabs(dot) / std::sqrt(norm), 1.0, 1e-8);
        }
        // Deflation leaves nothing behind.
        EXPECT_NEAR(SumOfSquares(work), 0.0, 1e-12);
    }

    // A poll that never stops changes nothing; one that stops keeps the
    // eigenvalues and vectors done, the first of the whole decomposition.
    // Eigenvalues a millionth apart take the iteration's every step.
    const int n = 3;
    const Matrix close = FromRows({{1, 0, 0}, {0, 1 + 1e-6, 0}, {0, 0, 1 + 2e-6}});
    Matrix whole = close, polled = close, cut = close, wholeValues, polledValues, cutValues;
    const Matrix wholeVectors = EigenDecomposition(whole, wholeValues);
    const Matrix polledVectors = EigenDecomposition(polled, polledValues, [](int) { return false; });
    for (int k = 1; k <= n; ++k) {
        EXPECT_EQ(polledValues(k, 1), wholeValues(k, 1));
        for (int i = 1; i <= n; ++i)
            EXPECT_EQ(polledVectors(i, k), wholeVectors(i, k));
    }
    const ProgressPoll pastTheFirst = [n](int percent) { return percent >= 100 / n; };
    const Matrix cutVectors = EigenDecomposition(cut, cutValues, pastTheFirst);
    ASSERT_GE(cutValues.Rows(), 1);
    ASSERT_LT(cutValues.Rows(), n);
    ASSERT_EQ(cutVectors.Cols(), cutValues.Rows());
    for (int k = 1; k <= cutValues.Rows(); ++k) {
        EXPECT_EQ(cutValues(k, 1), wholeValues(k, 1));
        for (int i = 1; i <= n; ++i)
            EXPECT_EQ(cutVectors(i, k), wholeVectors(i, k));
    }

    Matrix d = FromRows({{2, 0}, {0, 1}});
    Matrix values(1, 1, 0.0);
    Matrix v = EigenDecomposition(d, values);
    EXPECT_NEAR(values(1, 1), 2.0, 1e-10);
    EXPECT_NEAR(values(2, 1), 1.0, 1e-10);
    EXPECT_NEAR(v(1, 1), 1.0, 1e-9);
    EXPECT_NEAR(v(2, 1), 0.0, 1e-9);
    EXPECT_NEAR(v(1, 2), 0.0, 1e-9);
    EXPECT_NEAR(v(2, 2), 1.0, 1e-9);
}
