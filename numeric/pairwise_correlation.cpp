#include "numeric/pairwise_correlation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <sys/mman.h>

#include "numeric/kernel_range.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/magnitude_scale.h"
#include "numeric/neumaier_sum.h"

namespace {

constexpr std::size_t kBlock = PairwiseCorrelation::kRowBlock;
constexpr double kUnitRoundoff = 0x1p-53;

// Pairs of doubles the processor adds and multiplies in one step.
typedef double Lanes __attribute__((vector_size(16)));

Lanes Load(const double* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Sums of products of four left columns with two right ones over `rows`
// rows: each lane sums every other row, the lanes are added at the end.
void ProductsOfTile(const double* const* left, const double* const* right, std::size_t rows, double out[4][2])
{
    Lanes s00{}, s01{}, s10{}, s11{}, s20{}, s21{}, s30{}, s31{};
    std::size_t i = 0;
    for (; i + 2 <= rows; i += 2) {
        const Lanes r0 = Load(right[0] + i), r1 = Load(right[1] + i);
        Lanes l = Load(left[0] + i);
        s00 += l * r0;
        s01 += l * r1;
        l = Load(left[1] + i);
        s10 += l * r0;
        s11 += l * r1;
        l = Load(left[2] + i);
        s20 += l * r0;
        s21 += l * r1;
        l = Load(left[3] + i);
        s30 += l * r0;
        s31 += l * r1;
    }
    const Lanes sums[4][2] = {{s00, s01}, {s10, s11}, {s20, s21}, {s30, s31}};
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 2; ++b) {
            out[a][b] = sums[a][b][0] + sums[a][b][1];
            if (i < rows)
                out[a][b] += left[a][i] * right[b][i];
        }
}

}  // namespace

PairwiseCorrelation::PairwiseCorrelation(std::size_t values)
{
    if (values == 0)
        return;
    constexpr std::size_t kLargePage = std::size_t{2} << 20;
    const std::size_t bytes = (values * sizeof(double) + kLargePage - 1) / kLargePage * kLargePage;
    void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED)
        return;
    madvise(at, bytes, MADV_HUGEPAGE);  // a hint: without it the block has small pages
    block_ = static_cast<double*>(at);
    blockSize_ = bytes / sizeof(double);
}

PairwiseCorrelation::~PairwiseCorrelation()
{
    if (block_)
        munmap(block_, blockSize_ * sizeof(double));
}

double* PairwiseCorrelation::Room(std::size_t values)
{
    if (block_ && blockSize_ - blockUsed_ >= values) {
        double* at = block_ + blockUsed_;
        blockUsed_ += values;
        return at;
    }
    ownValues_.emplace_back(values);
    return ownValues_.back().data();
}

std::size_t PairwiseCorrelation::AddColumn(const Series& x, int skipFlag, double skipValue)
{
    Column c;
    c.length = x.size();
    bool any = false;
    double first = 0, largest = 0;
    NeumaierSum total;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double v = x[i];
        if (!IsTaken(v, skipFlag, skipValue)) {
            c.absent.push_back(i);
            continue;
        }
        if (!std::isfinite(v))
            c.regular = false;
        if (!any) {
            first = v;
            any = true;
        } else if (v != first) {
            c.constant = false;
        }
        largest = std::max(largest, std::fabs(v));
        total.Add(v);
    }
    if (!c.regular || c.constant) {
        columns_.push_back(std::move(c));
        return columns_.size() - 1;
    }
    // Values of extreme magnitude are brought near 1 first, by a power of
    // two that rounds nothing (but values far below the largest), so that
    // neither their sum nor their squares leave the doubles. Deviations of
    // other values are at least some 2^-55 of the largest one, so their
    // products stay far above the smallest doubles.
    const int magnitude = MagnitudeScale(largest);
    auto scaled = [magnitude](double v) { return magnitude != 0 ? std::ldexp(v, -magnitude) : v; };
    const double taken = static_cast<double>(x.size() - c.absent.size());
    if (magnitude != 0) {
        total = NeumaierSum();
        for (std::size_t i = 0, k = 0; i < x.size(); ++i) {
            if (k < c.absent.size() && c.absent[k] == i)
                ++k;
            else
                total.Add(scaled(x[i]));
        }
    }
    const double mean = total.Mean(taken);
    double* values = Room(x.size());
    NeumaierSum sum, squares;
    const std::size_t blocks = (x.size() + kBlock - 1) / kBlock;
    c.sumBelow.reserve(blocks + 1);
    c.squaresBelow.reserve(blocks + 1);
    for (std::size_t from = 0, k = 0; from < x.size(); from += kBlock) {
        c.sumBelow.push_back(sum.Value());
        c.squaresBelow.push_back(squares.Value());
        const std::size_t to = std::min(x.size(), from + kBlock);
        double blockSum = 0, blockSquares = 0;
        for (std::size_t i = from; i < to; ++i) {
            double v = 0;
            if (k < c.absent.size() && c.absent[k] == i)
                ++k;
            else
                v = scaled(x[i]) - mean;
            values[i] = v;
            blockSum += v;
            blockSquares += v * v;
        }
        sum.Add(blockSum);
        squares.Add(blockSquares);
    }
    c.sumBelow.push_back(sum.Value());
    c.squaresBelow.push_back(squares.Value());
    c.squares = squares.Value();
    c.values = values;
    columns_.push_back(std::move(c));
    return columns_.size() - 1;
}

namespace {

// Rows below `rows` that are in `absent` (ascending).
double AbsentBelow(const std::vector<std::size_t>& absent, std::size_t rows)
{
    return static_cast<double>(std::lower_bound(absent.begin(), absent.end(), rows) - absent.begin());
}

}  // namespace

PairwiseCorrelation::Side PairwiseCorrelation::SideOf(std::size_t of, std::size_t with) const
{
    const Column& column = columns_[of];
    const Column& other = columns_[with];
    const std::size_t rows = std::min(column.length, other.length);
    Side p;
    p.count = static_cast<double>(rows) - AbsentBelow(column.absent, rows);
    NeumaierSum sum, squares;
    if (column.values) {
        const std::size_t block = rows / kBlock;
        sum.Add(column.sumBelow[block]);
        squares.Add(column.squaresBelow[block]);
        double restSum = 0, restSquares = 0;
        for (std::size_t i = block * kBlock; i < rows; ++i) {
            const double v = column.values[i];
            restSum += v;
            restSquares += v * v;
        }
        sum.Add(restSum);
        squares.Add(restSquares);
    }
    // Rows where the other column has no value leave the pair; those where
    // this column has none were never counted (and hold 0).
    std::size_t k = 0;
    for (std::size_t row : other.absent) {
        if (row >= rows)
            break;
        while (k < column.absent.size() && column.absent[k] < row)
            ++k;
        if (k < column.absent.size() && column.absent[k] == row)
            continue;
        p.count -= 1;
        if (column.values) {
            const double v = column.values[row];
            sum.Add(-v);
            squares.Add(-(v * v));
        }
    }
    p.sum = sum.Value();
    p.squares = squares.Value();
    return p;
}

PairCorrelation PairwiseCorrelation::Correlate(std::size_t a, std::size_t b, double products, const Side& px,
                                               const Side& py) const
{
    const Column& x = columns_[a];
    const Column& y = columns_[b];
    PairCorrelation out;
    if (!x.regular || !y.regular)
        return out;
    const std::size_t rows = std::min(x.length, y.length);
    out.n = px.count;
    if (out.n == 0 || x.constant || y.constant) {
        out.kind = PairCorrelation::kNotComputed;
        return out;
    }
    if (out.n < 3)
        return out;
    const double n = out.n;

    // Bounds on the rounding of the sums: a row block's plain sum, the
    // blocks' sum, the values' own rounding and the compensated
    // corrections, taken generously; each against the sum of magnitudes,
    // which the columns' squares bound.
    const double u = kUnitRoundoff;
    const double blocks = std::ceil(static_cast<double>(rows) / static_cast<double>(kBlock));
    const double kappa = 2.0 * (static_cast<double>(kBlock) + blocks + 16);
    const double length = static_cast<double>(rows);
    const double eSumX = kappa * u * std::sqrt(length * x.squares), eSumY = kappa * u * std::sqrt(length * y.squares);
    const double eSquaresX = kappa * u * x.squares, eSquaresY = kappa * u * y.squares;
    const double eProducts = kappa * u * std::sqrt(x.squares) * std::sqrt(y.squares);

    const double sxx = px.squares - px.sum * px.sum / n;
    const double syy = py.squares - py.sum * py.sum / n;
    const double sxy = products - px.sum * py.sum / n;
    const double eSxx = eSquaresX + (2 * std::fabs(px.sum) * eSumX + eSumX * eSumX) / n +
                        4 * u * (px.squares + px.sum * px.sum / n);
    const double eSyy = eSquaresY + (2 * std::fabs(py.sum) * eSumY + eSumY * eSumY) / n +
                        4 * u * (py.squares + py.sum * py.sum / n);
    const double eSxy = eProducts + (std::fabs(px.sum) * eSumY + std::fabs(py.sum) * eSumX + eSumX * eSumY) / n +
                        4 * u * (std::fabs(products) + std::fabs(px.sum * py.sum) / n);
    // Sums of squares that lost more than a hundredth to their bound (the
    // pair's rows a small part of the columns, or no spread on them).
    if (!(sxx > 100 * eSxx) || !(syy > 100 * eSyy))
        return out;
    const double root = std::sqrt(sxx) * std::sqrt(syy);
    out.r = std::clamp(sxy / root, -1.0, 1.0);
    // First-order bound, doubled for the higher orders and the final
    // operations, and the careful sum's own rounding.
    out.error = 2 * (eSxy / root + std::fabs(out.r) * (eSxx / sxx + eSyy / syy) / 2) + 64 * u;
    out.kind = PairCorrelation::kComputed;
    return out;
}

PairwiseCorrelation::Products::Products(PairwiseCorrelation& columns, std::vector<std::size_t> left,
                                        std::vector<std::size_t> right)
    : columns_(columns), left_(std::move(left)), right_(std::move(right)), sums_(left_.size() * right_.size(), 0.0)
{
    auto longest = [&](const std::vector<std::size_t>& list) {
        std::size_t rows = 0;
        for (std::size_t c : list)
            if (columns_.columns_[c].values)
                rows = std::max(rows, columns_.columns_[c].length);
        return rows;
    };
    rows_ = std::min(longest(left_), longest(right_));
    const std::size_t room = (left_.size() + right_.size() + 1) * kBlock;
    if (columns_.padded_.size() < room)
        columns_.padded_.assign(room, 0.0);
}

void PairwiseCorrelation::Products::Advance(std::size_t terms)
{
    const std::size_t perRow = std::max<std::size_t>(left_.size() * right_.size(), 1);
    const std::size_t blocks = std::max<std::size_t>(terms / perRow / kBlock, 1);
    const std::size_t end = std::min(rows_, next_ + blocks * kBlock);
    for (std::size_t from = next_; from < end; from += kBlock)
        AddRowBlock(from, std::min(end, from + kBlock));
    next_ = end;
}

void PairwiseCorrelation::Products::AddRowBlock(std::size_t from, std::size_t to)
{
    const std::size_t rows = to - from;
    // Columns that end inside the block are read from a copy padded with
    // zeros; columns without values and empty tile places read zeros.
    const std::size_t count = left_.size() + right_.size();
    const double* zeros = columns_.padded_.data();  // never written
    double* padded = columns_.padded_.data() + kBlock;
    std::vector<const double*> at(count);
    for (std::size_t j = 0; j < count; ++j) {
        const Column& c = columns_.columns_[j < left_.size() ? left_[j] : right_[j - left_.size()]];
        if (!c.values || c.length <= from) {
            at[j] = zeros;
        } else if (c.length >= to) {
            at[j] = c.values + from;
        } else {
            double* copy = padded + j * kBlock;
            std::copy(c.values + from, c.values + c.length, copy);
            std::fill(copy + (c.length - from), copy + kBlock, 0.0);
            at[j] = copy;
        }
    }
    const double* const* leftAt = at.data();
    const double* const* rightAt = at.data() + left_.size();
    const std::size_t width = right_.size();
    for (std::size_t i = 0; i < left_.size(); i += 4) {
        const double* l[4];
        for (std::size_t a = 0; a < 4; ++a)
            l[a] = i + a < left_.size() ? leftAt[i + a] : zeros;
        for (std::size_t k = 0; k < width; k += 2) {
            const double* r[2];
            for (std::size_t b = 0; b < 2; ++b)
                r[b] = k + b < width ? rightAt[k + b] : zeros;
            double out[4][2];
            ProductsOfTile(l, r, rows, out);
            for (std::size_t a = 0; a < 4 && i + a < left_.size(); ++a)
                for (std::size_t b = 0; b < 2 && k + b < width; ++b)
                    sums_[(i + a) * width + k + b] += out[a][b];
        }
    }
}
