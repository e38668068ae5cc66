// Scale scores, Cronbach's alpha and the scale's correlations.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "numeric/distributions.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_sample_tests.h"
#include "numeric/magnitude_scale.h"
#include "numeric/message_pump.h"
#include "numeric/neumaier_sum.h"
#include "platform/edit.h"
#include "scaling/reliability/Reliability.h"
#include "scaling/reliability/reliability_text.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"

using namespace reliability;

namespace {

// These two go together into Regress and Describe: skipping is switched on, and -1 is the value
// skipped.
constexpr int kSkip = 1;
constexpr double kSkipValue = -1.0;

bool Answered(double x) { return !IsMissing(x) && x != kSkipValue; }

// Mean of correlations through Fisher's z; the missing value when none of
// them could be computed.
struct FisherMean {
    double z = 0;
    int count = 0;
    void Add(double r)
    {
        // Dropped without being counted, so a correlation that could not be computed does not pull
        // the mean towards 0.
        if (IsMissing(r))
            return;
        z += FisherZ(r);
        ++count;
    }
    double Mean() const { return count > 0 ? Tanh(z / count) : kMissingValue; }
};

}  // namespace

// Pairs the series by position and leaves out rows where either side is unanswered. n receives the
// number of pairs used even when the result is the missing value.
double Reliability::Correlation(const Series& a, const Series& b, int* n)
{
    const StatRecord rec = TDataVerwaltenNew::Regress(a, b, -1, -1, kSkip, kSkipValue, 0, 0);
    if (n)
        *n = static_cast<int>(rec.n);
    // A constant vector (an SD of 0) leaves the record's r at its
    // not-computed mark: that is no correlation.
    if (rec.n < 2 || rec.r == kNotComputedCorrelation || !std::isfinite(rec.r))
        return kMissingValue;
    return rec.r;
}

// Uses whatever scale the last ScaleScores call built, so the caller sets the item flags and calls
// it first. Rows are matched by position, which holds because the column getter and ScaleScores
// return the same rows in the same order under a case selection.
double Reliability::ScaleCorrelation(const Series& other, int* n) const
{
    // The scale's spread differs from its scores by a constant, which leaves
    // r as it is; the scores tell which rows are answered.
    Series x, y;
    const std::size_t rows = std::min(other.size(), scaleScores_.size());
    x.reserve(rows);
    y.reserve(rows);
    for (std::size_t r = 0; r < rows; ++r)
        if (Answered(other[r]) && Answered(scaleScores_[r])) {
            x.push_back(other[r]);
            y.push_back(scaleSpread_[r]);
        }
    // The rows are already filtered, so each pair is taken as it stands. A skip value would be
    // wrong here: a deviation of exactly -1 is an ordinary value in scaleSpread_.
    const StatRecord rec = DescriptiveStatisticsKernels::RegressEvery(x.data(), y.data(), static_cast<int>(x.size()));
    if (n)
        *n = static_cast<int>(rec.n);
    if (rec.n < 2 || rec.r == kNotComputedCorrelation || !std::isfinite(rec.r))
        return kMissingValue;
    return rec.r;
}

// The score decides which rows are taken, because a missing row holds 0 in scaleSpread_, a value
// that an answered row can have too.
Series Reliability::AnsweredScaleSpread() const
{
    Series taken;
    taken.reserve(scaleScores_.size());
    for (std::size_t r = 0; r < scaleScores_.size(); ++r)
        if (Answered(scaleScores_[r]))
            taken.push_back(scaleSpread_[r]);
    return taken;
}

// The recoding is part of the key because f - x has another centre than x. The returned reference
// survives later insertions, as map entries do not move, but not the emptying in InitItemArrays.
const ColumnCentre& Reliability::ItemCentreOf(int i)
{
    const auto key = std::make_pair(i, itemRecoded_[i]);
    if (auto known = itemCentres_.find(key); known != itemCentres_.end())
        return known->second;
    const Series& col = std::as_const(sheet_->Store()).ColumnArray(i + 1);
    const double f = RecodeFactor();
    const bool recoded = itemRecoded_[i] != 0;
    const ColumnCentre c = CentreOfColumn(col.size(), [&](std::size_t r, double& v) {
        v = recoded ? f - col[r] : col[r];
        // The raw cell is tested, not the recoded value: with factor 6 an unanswered -1 would turn
        // into 7 and look like an answer.
        return Answered(col[r]);
    });
    return itemCentres_.emplace(key, c).first->second;
}

// out is emptied first, so no earlier criterion stays in it when none is picked. The list index
// counts from 0, the sheet's columns from 1.
bool Reliability::LoadCriterion(Series& out)
{
    out.clear();
    const int picked = criterionList_->GetSelIndex();
    if (picked < 0)
        return false;
    sheet_->Store().GetColumn(out, picked + 1, 1, 1, -1, 0);
    return true;
}

// A plain item keeps its -1 cells, while a recoded one gets the missing value in their place.
// Callers therefore still have to filter with Answered or a skip value.
void Reliability::LoadItem(Series& vector, int i)
{
    sheet_->Store().GetColumn(vector, i + 1, 1, 1, -1, 0);
    if (!itemRecoded_[i])
        return;
    const double f = RecodeFactor();
    for (double& x : vector)
        x = Answered(x) ? f - x : kMissingValue;
}

// Builds the scale from the items flagged at the moment: per row the sum of the values and,
// parallel to it, the sum of their deviations from the item centres. One unanswered item makes the
// whole row missing. The vectors are emptied first, so after a stop there are no scores, and the
// row means and SDs exist only when asked for.
void Reliability::ScaleScores(bool withRowStatistics)
{
    scaleScores_.clear();
    scaleSpread_.clear();
    rowMeans_.clear();
    rowSds_.clear();
    rowValues_.clear();
    ColumnStore& store = sheet_->Store();
    const int n = std::min(ItemCount(), kMaxItems);
    const double f = RecodeFactor();
    std::vector<int> items;
    std::vector<ColumnCentre> centres;
    for (int i = 0; i < n; ++i)
        if (IsScaleItem(i)) {
            items.push_back(i);
            centres.push_back(ItemCentreOf(i));
        }
    // The items' deviations from their centres are summed in one power of
    // two, where their squares stay inside the doubles.
    scaleExponent_ = DeviationScale(centres);
    scaleCentre_ = SumOfCentres(centres, scaleCentreExponent_);
    const long rows = store.GetNumRows();
    // Under a case selection only the selected rows count, in the order in
    // which the column getter returns them, so scores and items align.
    const bool selection = store.SelectionActive() != 0;
    auto taken = [&](long r) { return !selection || store.RowSelected(r); };
    // Column by column over contiguous data; each row adds its items in
    // increasing order.
    std::vector<double> sum(static_cast<std::size_t>(rows), 0.0);
    std::vector<double> spread(static_cast<std::size_t>(rows), 0.0);
    std::vector<char> missing(static_cast<std::size_t>(rows), 0);
    for (std::size_t k = 0; k < items.size(); ++k) {
        // Stopped: no scores at all rather than the sums of some items.
        if (StopHeard(rows))
            return;
        const int i = items[k];
        const Series& col = std::as_const(store).ColumnArray(i + 1);
        // A column may be shorter than the sheet; the rows beyond its end count as unanswered
        // below.
        const long length = std::min<long>(rows, static_cast<long>(col.size()));
        const bool recoded = itemRecoded_[i] != 0;
        const ColumnCentre& centre = centres[k];
        const auto add = [&](auto deviation) {
            for (long r = 0; r < rows; ++r) {
                // The sums of a row already marked missing stay unfinished. That does no harm, as
                // the mark replaces them when the scores are stored.
                if (missing[r])
                    continue;
                const double x = r < length ? col[r] : kMissingValue;
                if (!Answered(x)) {
                    missing[r] = 1;
                    continue;
                }
                const double v = recoded ? f - x : x;
                // With all exponents 0: a plain 2 with centre 3 and a recoded 5 (factor 6, so v =
                // 1) with centre 4 give the sum 3 and the spread -1 - 3 = -4, which is the sum
                // minus the centres' total of 7.
                sum[r] += v;
                spread[r] += deviation(v);
            }
        };
        // Items of ordinary magnitude, the common case, in a loop of their own.
        if (centre.exponent == 0 && scaleExponent_ == 0)
            add([c = centre.centre](double v) { return v - c; });
        else
            add([&](double v) { return DeviationIn(v, centre, scaleExponent_); });
    }
    scaleScores_.reserve(rows);
    scaleSpread_.reserve(rows);
    // The case selection is applied only here, after the sums have run over all rows.
    for (long r = 0; r < rows; ++r)
        if (taken(r)) {
            scaleScores_.push_back(missing[r] ? kMissingValue : sum[r]);
            scaleSpread_.push_back(missing[r] ? 0.0 : spread[r]);
        }
    if (!withRowStatistics)
        return;
    // GetValue counts rows from 1, taken from 0, hence the r - 1.
    for (long r = 1; r <= rows; ++r) {
        if (!taken(r - 1))
            continue;
        for (int i : items) {
            const double x = store.GetValue(r, i + 1);
            if (!Answered(x)) {
                // Emptying the row makes Describe return n = 0, so mean and SD become missing by
                // the same rule as the score.
                rowValues_.clear();
                break;
            }
            rowValues_.push_back(itemRecoded_[i] ? f - x : x);
        }
        const StatRecord row = TDataVerwaltenNew::Describe(rowValues_, 0, -1, kSkip, kSkipValue);
        rowMeans_.push_back(row.n == 0 ? kMissingValue : row.meanX);
        rowSds_.push_back(row.n == 0 ? kMissingValue : row.sdX);
        rowValues_.clear();
    }
}

// Gives the present pattern of answered rows a number, its position in validRowSets_, so that item
// SDs can be reused whenever the same rows return. Relates to the last ScaleScores call.
int Reliability::ValidRowSetOfScaleScores()
{
    // One bit per row plus a last word for the row count: 130 rows take 3 + 1 words, and row 70 is
    // bit 6 of word 1. The count keeps apart sets of different length whose extra rows are all
    // missing.
    std::vector<std::uint64_t> bits((scaleScores_.size() + 63) / 64 + 1, 0);
    bits.back() = scaleScores_.size();
    for (std::size_t r = 0; r < scaleScores_.size(); ++r)
        if (Answered(scaleScores_[r]))
            bits[r / 64] |= std::uint64_t(1) << (r % 64);
    for (std::size_t k = 0; k < validRowSets_.size(); ++k)
        if (validRowSets_[k] == bits)
            return static_cast<int>(k);
    // Caps the memory and the linear search above. Both containers must go together: the numbers
    // start again at 0, and old SDs would otherwise be found for other rows.
    if (validRowSets_.size() >= 1024) {
        validRowSets_.clear();
        itemSds_.clear();
    }
    validRowSets_.push_back(std::move(bits));
    return static_cast<int>(validRowSets_.size() - 1);
}

// Sets the sum S of the item variances against the variance V of the scale, both over the rows
// where the scale is answered. It returns 0 after a stop, for fewer than two items and for a scale
// without spread, so a caller that must know about a stop has to look at stopHeard_. The scores of
// the flagged items remain in scaleScores_.
double Reliability::CronbachAlpha(int print, int form)
{
    const int k = CountScaleItems();
    ScaleScores();
    if (stopHeard_)
        return 0;
    // Variances in the scale's units 2^scaleExponent_, where they stay
    // inside the doubles.
    const Series spread = AnsweredScaleSpread();
    const StatRecord scale = DescriptiveStatisticsKernels::DescribeEvery(spread.data(), static_cast<int>(spread.size()));
    const double V = scale.sdX * scale.sdX;
    double S = 0;
    const int n = std::min(ItemCount(), kMaxItems);
    const int rowSet = ValidRowSetOfScaleScores();
    Series deviations;
    for (int i = 0; i < n; ++i) {
        if (!IsScaleItem(i))
            continue;
        const auto key = std::make_tuple(rowSet, i, itemRecoded_[i]);
        auto known = itemSds_.find(key);
        if (known == itemSds_.end()) {
            if (StopHeard(static_cast<std::int64_t>(scaleScores_.size())))
                return 0;
            // Over the rows where the item and the scale are answered.
            LoadItem(firstItem_, i);
            const ColumnCentre& centre = ItemCentreOf(i);
            deviations.clear();
            for (std::size_t r = 0; r < std::min(firstItem_.size(), scaleScores_.size()); ++r)
                if (Answered(firstItem_[r]) && Answered(scaleScores_[r]))
                    deviations.push_back(DeviationIn(firstItem_[r], centre, scaleExponent_));
            const StatRecord rec =
                DescriptiveStatisticsKernels::DescribeEvery(deviations.data(), static_cast<int>(deviations.size()));
            known = itemSds_.emplace(key, ScaledSd{rec.sdX, scaleExponent_}).first;
        }
        // The SD was stored in the units of the scale it was first computed for, and the present
        // scale may use others. An SD of 1.5 with exponent 3 becomes 1.5 * 2^2 = 6 for a scale
        // with exponent 1.
        const double sd = std::ldexp(known->second.sd, known->second.exponent - scaleExponent_);
        S += sd * sd;
    }
    // Guards the division by k - 1 below, and also means that a single item prints no report.
    if (k <= 1)
        return 0;
    // With k = 4, S = 5 and V = 12.5 this is (1 - 0.4) * 4 / 3 = 0.8. There is no lower bound:
    // alpha is negative when S exceeds V.
    double alpha = V == 0 ? 0 : (1 - S / V) * k / (k - 1);
    // S / V is at least 1 / k over common rows, so only rounding can lift alpha above 1. Without
    // the cap the root of 1 - alpha would have a negative argument.
    if (alpha > 1)
        alpha = 1;
    if (print) {
        // Mean and SD of the scale back in the units of the data, "not
        // computable" where they lie beyond the doubles.
        const double L = std::sqrt(1 - alpha);
        const double M = scaleCentre_ + std::ldexp(scale.meanX, scaleExponent_ - scaleCentreExponent_);
        const double D = scale.sdX;
        const auto number = [](double v) { return Computable(v) ? Format("%f", v) : std::string("not computable"); };
        // level takes values in the units of the centres, width those in the units of the spread.
        // M was converted to the former, D is in the latter, and swapping them would be off by a
        // power of two.
        const auto level = [&](double scaled) { return number(ScaledBack(scaled, scaleCentreExponent_)); };
        const auto width = [&](double scaled) { return number(ScaledBack(scaled, scaleExponent_)); };
        if (form == 1) {
            // The 95% band is 1.96 * SD * sqrt(1 - alpha): an SD of 5 with an alpha of 0.84 gives
            // 1.96 * 5 * 0.4 = 3.92.
            Append(Format("Alpha (i=%i, n=%i) = ", k, static_cast<int>(scale.n)) + number(alpha) +
                   "\r\nMean (scale) = " + level(M) + "\r\nSD (scale) = " + width(D) + "\r\nfor 95%: +/- " +
                   width(1.96 * D * L) + "\r\n" + "\r\nDivided by item number\r\nMean (scale) = " + level(M / k) +
                   "\r\nStd (scale) = " + width(D / k) + "\r\nfor 95%: +/- " + width(1.96 * (D / k) * L) + "\r\n");
        } else {
            Append(Format("Alpha (%i) = ", k) + number(alpha) + "\r\n");
        }
        Append(Format("KS = %f\r\n", SampleTestKernels::KsNormalityOfValues(spread)));
    }
    if (alpha == 1)
        Append("\r\nAlpha seems not to be correct. Maybe to many missings in data file. Use calculation from "
               "intercorrelation.\r\n");
    return alpha;
}

// The item is off while the scores are built, so it is not correlated with a sum that contains it.
// Afterwards scaleScores_ holds the scale without the item, and a caller needing the whole scale
// has to build it again.
double Reliability::ItemTotalCorrelation(int i, int& n)
{
    itemActive_[i] = 0;
    LoadItem(firstItem_, i);
    ScaleScores();
    const double r = ScaleCorrelation(firstItem_, &n);
    // Switched on whatever it was before, so this may be called only for an item that is in the
    // scale.
    itemActive_[i] = 1;
    return r;
}

void Reliability::AlphaReport()
{
    ClearResult();
    InitItemArrays();
    ResetChart();
    ShowItemCount();
    const int n = std::min(ItemCount(), kMaxItems);
    const int included = inclusionList_->GetCount(), recoded = recodeList_->GetCount();
    for (int i = 0; i < n; ++i) {
        PumpMessages();
        // Only adds recodings, for items selected in both lists; no mark is taken away. The index
        // tests cover lists shorter than the item number.
        if (i < included && i < recoded && inclusionList_->GetSel(i) && recodeList_->GetSel(i))
            itemRecoded_[i] = 1;
    }
    CronbachAlpha(1, 1);
    if (Checked(kDiscrimination) && !stopHeard_)
        MeanItemDiscrimination(1, 0);
    if (Checked(kIntercorrelation) && !stopHeard_)
        AlphaFromIntercorrelation(1, 0);
}

// A reset other than 0 rebuilds the arrays from the lists; 0 keeps changes the caller has made to
// them. Each item costs a full ScaleScores pass over the others.
double Reliability::MeanItemDiscrimination(int print, int reset)
{
    if (reset) {
        InitItemArrays();
        ResetChart();
    }
    FisherMean mean;
    const int n = std::min(ItemCount(), kMaxItems);
    for (int i = 0; i < n; ++i) {
        if (!IsScaleItem(i))
            continue;
        int count = 0;
        mean.Add(ItemTotalCorrelation(i, count));
        // A stopped correlation added nothing to the mean, and the mean of the items done so far
        // is dropped rather than reported.
        if (stopHeard_)
            return kMissingValue;
    }
    const double P = mean.Mean();
    if (print)
        Append("Mean item discrimination power = " + NumberOrNotComputable("%f", P) + "\r\n");
    return P;
}

// Returns the mean correlation between the items, not alpha; the alpha derived from it is only
// printed.
double Reliability::AlphaFromIntercorrelation(int print, int reset)
{
    if (reset) {
        InitItemArrays();
        ResetChart();
    }
    const int k = CountScaleItems();
    FisherMean mean;
    const int n = std::min(ItemCount(), kMaxItems);
    for (int a = 0; a < n; ++a) {
        if (!IsScaleItem(a))
            continue;
        LoadItem(firstItem_, a);
        // Each pair is taken once, so 10 items make 45 correlations, and the poll is asked before
        // each of them.
        for (int b = a + 1; b < n; ++b) {
            if (!IsScaleItem(b))
                continue;
            if (StopHeard(static_cast<std::int64_t>(firstItem_.size())))
                return kMissingValue;
            LoadItem(secondItem_, b);
            // Each pair uses its own answered rows: a row lacking one item still counts for the
            // pairs of the others, whereas CronbachAlpha drops that row entirely.
            mean.Add(Correlation(firstItem_, secondItem_));
        }
    }
    const double R = mean.Mean();
    if (print) {
        Append("\r\nIntercorrelation = " + NumberOrNotComputable("%f", R) + "\r\n");
        // Alpha from the mean correlation R: k = 5 and R = 0.4 give 2 / (4 * 0.4 + 1) = 0.769.
        const double alpha = IsMissing(R) ? kMissingValue : k * R / ((k - 1) * R + 1);
        Append(Format("\r\nAlpha (%i) = ", k) + NumberOrNotComputable("%f", alpha) +
               "\r\n***Calcualtion based on intercorrelation\r\n");
    }
    return R;
}

void Reliability::CorrelateCriterion()
{
    InitItemArrays();
    ResetChart();
    // Tested before the scores are built, so a missing criterion costs no pass over the data.
    if (!LoadCriterion(criterion_)) {
        Append("Scales correlates with criterion = not computable (no criterion selected)\r\n");
        return;
    }
    ScaleScores();
    if (stopHeard_)
        return;
    Append("Scales correlates with criterion = " + NumberOrNotComputable("%f", ScaleCorrelation(criterion_)) +
           "\r\n");
}

void Reliability::CorrelateOtherScales()
{
    InitItemArrays();
    ResetChart();
    ScaleScores();
    ColumnStore& store = sheet_->Store();
    const long columns = store.GetNumColumns();
    const int listed = otherScalesList_->GetCount();
    // The scores built above serve every selected column. If that call was stopped, the loop
    // condition ends the report before its first line.
    for (long j = 1; j <= columns && j <= listed && !stopHeard_; ++j) {
        if (!otherScalesList_->GetSel(static_cast<int>(j - 1)))
            continue;
        if (StopHeard(store.GetNumRows()))
            return;
        store.GetColumn(column_, j, 1, 1, -1, 0);
        Append(Format("Scale correlates with [%s] = ", ColumnName(static_cast<int>(j)).c_str()) +
               NumberOrNotComputable("%f", ScaleCorrelation(column_)) + "\r\n");
    }
}
