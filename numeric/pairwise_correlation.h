#pragma once
// Pearson correlations of many pairs of columns, each pair over its complete
// rows (rows below the shorter length where neither value is missing nor,
// with skipFlag set, equal to skipValue), at the speed of a matrix product.
// Each column is read once into a copy shifted by its mean and scaled by a
// power of two, whose absent rows hold 0: the sum of products of a pair is
// then a plain dot product of two copies, and the pair's own sums and
// squares are the columns' sums less their values in the other column's
// absent rows. Products are summed in blocks of rows, a block of columns
// against many at a time.
//
// Each r comes with a bound on its distance from the r of a compensated
// two-pass sum over the pair's rows (DescriptiveStatisticsKernels::Regress),
// so a caller that prints r to so many digits knows where the two could
// print differently. A pair whose sums lose too many digits to bound r
// closely, a column with a value that is not finite, and fewer than three
// complete rows are left to that careful sum (PairCorrelation::kCareful).

#include <cstddef>
#include <vector>

#include "numeric/series.h"

struct PairCorrelation {
    enum Kind {
        kComputed,     // r within error of the careful sum's r
        kNotComputed,  // no r: a column without spread over the pair's rows, or no rows
        kCareful,      // left to the careful sum
    };
    Kind kind = kCareful;
    double r = 0;
    double error = 0;
    double n = 0;  // complete rows (exact where kind is not kCareful)
};

class PairwiseCorrelation {
public:
    // Rows summed plainly before they are added to a pair's total.
    static constexpr std::size_t kRowBlock = 1024;

    // values: the values of all columns to come, held in one block of
    // memory (fresh memory costs a fault per page; large pages, where the
    // system gives them, take far fewer).
    explicit PairwiseCorrelation(std::size_t values = 0);
    ~PairwiseCorrelation();
    PairwiseCorrelation(const PairwiseCorrelation&) = delete;
    PairwiseCorrelation& operator=(const PairwiseCorrelation&) = delete;

    // Adds a column; returns its index (0, 1, ...).
    std::size_t AddColumn(const Series& values, int skipFlag, double skipValue);
    std::size_t Count() const { return columns_.size(); }
    std::size_t Length(std::size_t column) const { return columns_[column].length; }
    // Rows below Length() without a value, ascending.
    const std::vector<std::size_t>& Absent(std::size_t column) const { return columns_[column].absent; }

    // The sums of products of some columns (left) with others (right),
    // computed in steps of a bounded amount of work so that a caller can
    // poll between them.
    class Products {
    public:
        Products(PairwiseCorrelation& columns, std::vector<std::size_t> left, std::vector<std::size_t> right);
        bool Finished() const { return next_ >= rows_; }
        // Sums the next rows, about `terms` products of pairs of rows.
        void Advance(std::size_t terms);
        // The sum of products of left[i] with right[k] (once Finished()).
        double At(std::size_t i, std::size_t k) const { return sums_[i * right_.size() + k]; }

    private:
        void AddRowBlock(std::size_t from, std::size_t to);

        PairwiseCorrelation& columns_;
        std::vector<std::size_t> left_, right_;
        std::vector<double> sums_;
        std::size_t rows_ = 0, next_ = 0;
    };

    // What a pair takes of one of its columns: the count, sum and sum of
    // squares of the column's values in the rows below the shorter length
    // where the other column has a value too. It walks the other column's
    // absent rows and reads the column there: a caller that takes the sides
    // of one column with many others in a row finds it at hand.
    struct Side {
        double count = 0, sum = 0, squares = 0;
    };
    Side SideOf(std::size_t column, std::size_t other) const;
    // The correlation of columns a and b whose sum of products is products.
    PairCorrelation Correlate(std::size_t a, std::size_t b, double products, const Side& ofA, const Side& ofB) const;
    PairCorrelation Correlate(std::size_t a, std::size_t b, double products) const
    {
        return Correlate(a, b, products, SideOf(a, b), SideOf(b, a));
    }

private:
    struct Column {
        std::size_t length = 0;
        std::vector<std::size_t> absent;
        bool regular = true;   // every value finite
        bool constant = true;  // every value the same
        double squares = 0;    // sum of squares of all values, for the error bound
        // (x * 2^-scale - mean), 0 in absent rows; null for a constant or
        // irregular column.
        const double* values = nullptr;
        // Sum and sum of squares of the values below each multiple of kRowBlock.
        std::vector<double> sumBelow, squaresBelow;
    };
    double* Room(std::size_t values);

    std::vector<Column> columns_;
    double* block_ = nullptr;  // the values of the columns, one after the other
    std::size_t blockSize_ = 0, blockUsed_ = 0;
    std::vector<Series> ownValues_;  // of columns beyond the block
    // Row blocks of columns that end inside them, and zeros.
    std::vector<double> padded_;
};
