// Scale scores, Cronbach's alpha and the scale's correlations.

#include <algorithm>
#include <cmath>
#include <vector>

#include "numeric/distributions.h"
#include "numeric/message_pump.h"
#include "platform/edit.h"
#include "scaling/reliability/Reliability.h"
#include "scaling/reliability/reliability_text.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"

using namespace reliability;

namespace {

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
        if (IsMissing(r))
            return;
        z += FisherZ(r);
        ++count;
    }
    double Mean() const { return count > 0 ? Tanh(z / count) : kMissingValue; }
};

}  // namespace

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

bool Reliability::LoadCriterion(Series& out)
{
    out.clear();
    const int picked = criterionList_->GetSelIndex();
    if (picked < 0)
        return false;
    sheet_->Store().GetColumn(out, picked + 1, 1, 1, -1, 0);
    return true;
}

void Reliability::LoadItem(Series& vector, int i)
{
    sheet_->Store().GetColumn(vector, i + 1, 1, 1, -1, 0);
    if (!itemRecoded_[i])
        return;
    const double f = RecodeFactor();
    for (double& x : vector)
        x = Answered(x) ? f - x : kMissingValue;
}

double Reliability::ScaleScores(bool withRowStatistics)
{
    scaleScores_.clear();
    rowMeans_.clear();
    rowSds_.clear();
    rowValues_.clear();
    ColumnStore& store = sheet_->Store();
    const int n = std::min(ItemCount(), kMaxItems);
    const double f = RecodeFactor();
    std::vector<int> items;
    for (int i = 0; i < n; ++i)
        if (IsScaleItem(i))
            items.push_back(i);
    const long rows = store.GetNumRows();
    // Under a case selection only the selected rows count, in the order in
    // which the column getter returns them, so scores and items align.
    const bool selection = store.SelectionActive() != 0;
    auto taken = [&](long r) { return !selection || store.RowSelected(r); };
    scaleScores_.reserve(rows);
    if (!withRowStatistics) {
        // Column by column over contiguous data; each row still adds its
        // items in increasing order, as the row-wise pass below does.
        std::vector<double> sum(static_cast<std::size_t>(rows), 0.0);
        std::vector<char> missing(static_cast<std::size_t>(rows), 0);
        for (int i : items) {
            const Series& col = store.ColumnArray(i + 1);
            const long length = std::min<long>(rows, static_cast<long>(col.size()));
            const bool recoded = itemRecoded_[i] != 0;
            for (long r = 0; r < rows; ++r) {
                if (missing[r])
                    continue;
                const double x = r < length ? col[r] : kMissingValue;
                if (!Answered(x))
                    missing[r] = 1;
                else
                    sum[r] += recoded ? f - x : x;
            }
        }
        for (long r = 0; r < rows; ++r)
            if (taken(r))
                scaleScores_.push_back(missing[r] ? kMissingValue : sum[r]);
    } else {
        for (long r = 1; r <= rows; ++r) {
            if (!taken(r - 1))
                continue;
            double s = 0;
            for (int i : items) {
                const double x = store.GetValue(r, i + 1);
                if (!Answered(x)) {
                    s = kMissingValue;
                    rowValues_.clear();
                    break;
                }
                const double v = itemRecoded_[i] ? f - x : x;
                rowValues_.push_back(v);
                s += v;
            }
            scaleScores_.push_back(s);
            const StatRecord row = TDataVerwaltenNew::Describe(rowValues_, 0, -1, kSkip, kSkipValue);
            rowMeans_.push_back(row.n == 0 ? kMissingValue : row.meanX);
            rowSds_.push_back(row.n == 0 ? kMissingValue : row.sdX);
            rowValues_.clear();
        }
    }
    const StatRecord all = TDataVerwaltenNew::Describe(scaleScores_, 0, -1, kSkip, kSkipValue);
    return all.sdX * all.sdX;
}

int Reliability::ValidRowSetOfScaleScores()
{
    std::vector<std::uint64_t> bits((scaleScores_.size() + 63) / 64 + 1, 0);
    bits.back() = scaleScores_.size();
    for (std::size_t r = 0; r < scaleScores_.size(); ++r)
        if (Answered(scaleScores_[r]))
            bits[r / 64] |= std::uint64_t(1) << (r % 64);
    for (std::size_t k = 0; k < validRowSets_.size(); ++k)
        if (validRowSets_[k] == bits)
            return static_cast<int>(k);
    if (validRowSets_.size() >= 1024) {
        validRowSets_.clear();
        itemVariances_.clear();
    }
    validRowSets_.push_back(std::move(bits));
    return static_cast<int>(validRowSets_.size() - 1);
}

double Reliability::CronbachAlpha(int print, int form)
{
    const int k = CountScaleItems();
    const double V = ScaleScores();
    double S = 0;
    const int n = std::min(ItemCount(), kMaxItems);
    const int rowSet = ValidRowSetOfScaleScores();
    for (int i = 0; i < n; ++i) {
        if (!IsScaleItem(i))
            continue;
        const auto key = std::make_tuple(rowSet, i, itemRecoded_[i]);
        auto known = itemVariances_.find(key);
        if (known == itemVariances_.end()) {
            LoadItem(firstItem_, i);
            const StatRecord rec =
                TDataVerwaltenNew::Regress(firstItem_, scaleScores_, -1, -1, kSkip, kSkipValue, 0, 0);
            known = itemVariances_.emplace(key, rec.sdX * rec.sdX).first;
        }
        S += known->second;
    }
    const StatRecord scale = TDataVerwaltenNew::Describe(scaleScores_, 0, -1, kSkip, kSkipValue);
    if (k <= 1)
        return 0;
    double alpha = V == 0 ? 0 : (1 - S / V) * k / (k - 1);
    if (alpha > 1)
        alpha = 1;
    if (print) {
        const double L = std::sqrt(1 - alpha);
        const double M = scale.meanX, D = scale.sdX;
        if (form == 1) {
            Append(Format("Alpha (i=%i, n=%i) = %f\r\nMean (scale) = %f\r\nSD (scale) = %f\r\nfor 95%%: +/- %f\r\n", k,
                          static_cast<int>(scale.n), alpha, M, D, 1.96 * D * L) +
                   Format("\r\nDivided by item number\r\nMean (scale) = %f\r\nStd (scale) = %f\r\nfor 95%%: +/- %f\r\n",
                          M / k, D / k, 1.96 * (D / k) * L));
        } else {
            Append(Format("Alpha (%i) = %f\r\n", k, alpha));
        }
        Append(Format("KS = %f\r\n", TDataVerwaltenNew::KsNormalityTest(scaleScores_)));
    }
    if (alpha == 1)
        Append("\r\nAlpha seems not to be correct. Maybe to many missings in data file. Use calculation from "
               "intercorrelation.\r\n");
    return alpha;
}

double Reliability::ItemTotalCorrelation(int i, int& n)
{
    itemActive_[i] = 0;
    LoadItem(firstItem_, i);
    ScaleScores();
    const double r = Correlation(scaleScores_, firstItem_, &n);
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
        if (i < included && i < recoded && inclusionList_->GetSel(i) && recodeList_->GetSel(i))
            itemRecoded_[i] = 1;
    }
    CronbachAlpha(1, 1);
    if (Checked(kDiscrimination))
        MeanItemDiscrimination(1, 0);
    if (Checked(kIntercorrelation))
        AlphaFromIntercorrelation(1, 0);
}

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
    }
    const double P = mean.Mean();
    if (print)
        Append("Mean item discrimination power = " + NumberOrNotComputable("%f", P) + "\r\n");
    return P;
}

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
        for (int b = a + 1; b < n; ++b) {
            if (!IsScaleItem(b))
                continue;
            LoadItem(secondItem_, b);
            mean.Add(Correlation(firstItem_, secondItem_));
        }
    }
    const double R = mean.Mean();
    if (print) {
        Append("\r\nIntercorrelation = " + NumberOrNotComputable("%f", R) + "\r\n");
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
    if (!LoadCriterion(criterion_)) {
        Append("Scales correlates with criterion = not computable (no criterion selected)\r\n");
        return;
    }
    ScaleScores();
    Append("Scales correlates with criterion = " + NumberOrNotComputable("%f", Correlation(criterion_, scaleScores_)) +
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
    for (long j = 1; j <= columns && j <= listed; ++j) {
        if (!otherScalesList_->GetSel(static_cast<int>(j - 1)))
            continue;
        store.GetColumn(column_, j, 1, 1, -1, 0);
        Append(Format("Scale correlates with [%s] = ", ColumnName(static_cast<int>(j)).c_str()) +
               NumberOrNotComputable("%f", Correlation(column_, scaleScores_)) + "\r\n");
    }
}
