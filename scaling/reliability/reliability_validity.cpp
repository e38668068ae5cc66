// Forward construction of a scale for validity, and the best other scale
// of each item.

#include <algorithm>
#include <cmath>
#include <vector>

#include "numeric/distributions.h"
#include "numeric/message_pump.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "scaling/reliability/Reliability.h"
#include "scaling/reliability/reliability_text.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"

using namespace reliability;

namespace {

// One trial of OptimizeValidity: the scale's correlation with the criterion and its alpha while
// the item was added. The index is 0-based, hence the + 1 wherever a column name is asked for.
struct Candidate {
    double ric;
    double alpha;
    int item;
};

// Larger than the current correlation; a current one that could not be
// computed is beaten by any that can.
bool AtLeast(double c, double current) { return !IsMissing(c) && (IsMissing(current) || c >= current); }

}  // namespace

void Reliability::OptimizeValidity()
{
    ClearResult();
    InitItemArrays();
    if (!LoadCriterion(criterion_)) {
        Append("Optimize Validity: no criterion selected.\r\n");
        return;
    }
    ResetChart();
    const int n = std::min(ItemCount(), kMaxItems);
    const std::int64_t rows = sheet_->Store().GetNumRows();
    CronbachAlpha(1, 1);
    if (stopHeard_)
        return;
    Append("\r\n");
    Append("-------Step 1\r\n");
    Append("\r\n");
    for (int i = 0; i < n; ++i) {
        PumpMessages();
        if (StopHeard(rows))
            return;
        LoadItem(firstItem_, i);
        itemCriterionR_[i] = Correlation(criterion_, firstItem_);
    }
    // The three items nearest the criterion start the scale; an item whose
    // correlation cannot be computed is never chosen.
    std::vector<int> chosen;
    // Strength counts, not sign, so -0.6 is picked before 0.5; on a tie the lower index stays.
    // Fewer than three are picked when computable correlations run out.
    for (int pick = 0; pick < 3; ++pick) {
        int best = -1;
        for (int i = 0; i < n; ++i)
            if (IsScaleItem(i) && !IsMissing(itemCriterionR_[i]) &&
                (best < 0 || std::fabs(itemCriterionR_[i]) > std::fabs(itemCriterionR_[best])))
                best = i;
        if (best < 0)
            break;
        // Zero marks the item as taken here; the inversion further down turns it into an active
        // item.
        itemActive_[best] = 0;
        chosen.push_back(best);
    }
    for (int k : chosen) {
        // An item running against the criterion is reversed, so that it adds to the scale in the
        // criterion's direction.
        if (itemCriterionR_[k] < 0)
            itemRecoded_[k] = 1;
        Append(Format("%s \t ric = %f %s\r\n", ColumnName(k + 1).c_str(), itemCriterionR_[k],
                      itemRecoded_[k] ? " (R) " : ""));
    }
    Append("\r\n");
    // From here on 1 means in the scale: the picked items, set to 0 above, become 1 and those
    // still at 1 become 0.
    for (int i = 0; i < n; ++i)
        itemActive_[i] = itemActive_[i] ? 0 : 1;
    // Preselected items join whatever their correlation; this must follow the inversion, which
    // would otherwise switch them off.
    if (Checked(kInclude)) {
        const int presets = presetList_->GetCount(), presetRecodes = presetRecodeList_->GetCount();
        for (int i = 0; i < n && i < presets; ++i)
            if (presetList_->GetSel(i)) {
                itemActive_[i] = 1;
                if (i < presetRecodes && presetRecodeList_->GetSel(i))
                    itemRecoded_[i] = 1;
            }
    }
    auto report = [this](double& I, double& R) {
        I = CronbachAlpha(1, 1);
        if (stopHeard_)
            return;
        Append("\r\n");
        ScaleScores();
        if (stopHeard_)
            return;
        R = ScaleCorrelation(criterion_);
        Append("Correlation of scale with criterion = " + NumberOrNotComputable("%f", R) + "\r\n");
    };
    double I = 0, R = 0;
    report(I, R);
    if (stopHeard_)
        return;

    std::vector<Candidate> candidates;
    // Adds each left-out item for the length of one trial and collects those that pass; the best
    // one then stays active. False means that nothing was added, either for want of candidates or
    // because of a stop.
    auto trial = [&](bool relaxed) {
        candidates.clear();
        for (int i = 0; i < n; ++i) {
            PumpMessages();
            if (itemActive_[i] != 0 || itemIncluded_[i] != 1)
                continue;
            itemActive_[i] = 1;
            if (StopHeard(rows))
                return false;
            LoadItem(firstItem_, i);
            const double own = Correlation(criterion_, firstItem_);
            // The flag outlasts the trial even if the item is rejected; the round's closing loop
            // clears it for items outside the scale.
            if (!IsMissing(own) && own < 0)
                itemRecoded_[i] = 1;
            const double a = CronbachAlpha(0, 1);
            ScaleScores();
            if (stopHeard_)
                return false;
            const double c = ScaleCorrelation(criterion_);
            // With I = 0.75 and R = 0.40, a trial with alpha 0.74 and correlation 0.42 fails the
            // strict test but passes the relaxed one, as 0.74 >= 0.73. From alpha 0.8 up the
            // relaxed test lets alpha drop by any amount, but the correlation must still hold.
            const bool accept = relaxed ? ((a >= I - 0.02 && AtLeast(c, R)) || (a >= 0.8 && AtLeast(c, R)))
                                        : (a >= I && AtLeast(c, R));
            if (accept)
                candidates.push_back({c, a, i});
            itemActive_[i] = 0;
        }
        if (candidates.empty())
            return false;
        // Alpha only admits candidates; the correlation alone ranks them, and a tie keeps the
        // earlier item.
        const Candidate* best = &candidates[0];
        for (const Candidate& cand : candidates) {
            Append(Format("%s \t ric = %f, alpha = %f %s\r\n", ColumnName(cand.item + 1).c_str(), cand.ric, cand.alpha,
                          itemRecoded_[cand.item] ? " (R) " : ""));
            if (cand.ric > best->ric)
                best = &cand;
        }
        itemActive_[best->item] = 1;
        return true;
    };

    bool stepBack = false;
    for (;;) {
        const int before = CountScaleItems();
        if (before >= n)
            break;
        Append("\r\n");
        Append("-------Step 2\r\n");
        Append("\r\n");
        if (trial(false)) {
            stepBack = false;
        } else if (!stepBack || I > 0.8) {
            stepBack = true;
            Append("-------Step Back\r\n");
            // Rejected trials may have left recode flags behind; the relaxed round sets again
            // those it needs.
            for (int i = 0; i < n; ++i)
                if (!IsScaleItem(i))
                    itemRecoded_[i] = 0;
            trial(true);
        }
        if (stopHeard_)
            return;
        Append("\r\n");
        for (int i = 0; i < n; ++i) {
            if (!IsScaleItem(i))
                itemRecoded_[i] = 0;
            else
                Append(Format("%s %s\r\n", ColumnName(i + 1).c_str(), itemRecoded_[i] ? " (R) " : ""));
        }
        Append("\r\n");
        report(I, R);
        if (stopHeard_)
            return;
        // Going on requires a larger scale, which bounds the number of rounds by n.
        if (CountScaleItems() <= before)
            break;
    }
    // The result goes back into the dialog's lists, which may hold fewer entries than there are
    // items.
    const int included = inclusionList_->GetCount(), recoded = recodeList_->GetCount();
    for (int i = 0; i < n; ++i) {
        PumpMessages();
        if (!IsScaleItem(i))
            continue;
        if (i < included)
            inclusionList_->SetSel(i, true);
        if (itemRecoded_[i] && i < recoded)
            recodeList_->SetSel(i, true);
    }
    SetChecked(kUseInclusionList, true);
    if (Checked(kDiscrimination))
        MeanItemDiscrimination(1, 0);
    if (Checked(kIntercorrelation))
        AlphaFromIntercorrelation(1, 0);
}

// Assigns each scale item to the selected other scale it correlates with most strongly, then lists
// the items scale by scale. In each scale the item with the highest characteristic may join, and
// the scores of the enlarged scale are collected as a new sheet column.
void Reliability::BestScalePerItem()
{
    InitItemArrays();
    MoveCaretToEnd();
    const int n = std::min(ItemCount(), kMaxItems);
    ColumnStore& store = sheet_->Store();
    const int m = static_cast<int>(std::min<long>(store.GetNumColumns(), otherScalesList_->GetCount()));
    std::vector<int> scales;
    for (int j = 0; j < m; ++j)
        if (otherScalesList_->GetSel(j))
            scales.push_back(j);
    // The scale columns are read once and kept, since every item is correlated with all of them.
    std::vector<Series> scaleColumns(scales.size());
    const std::int64_t rows = store.GetNumRows();
    for (std::size_t s = 0; s < scales.size(); ++s) {
        if (StopHeard(rows))
            return;
        store.GetColumn(scaleColumns[s], scales[s] + 1, 1, 1, -1, 0);
    }

    // best and second are absolute correlations, and negative keeps the sign of the best one. A
    // scale of -1 means none, so items skipped below match no scale in the listing.
    struct Assignment {
        double best = 0;
        int bestScale = -1;
        double second = 0;
        int secondScale = -1;
        int negative = 0;
    };
    std::vector<Assignment> items(n);
    for (int i = 0; i < n; ++i) {
        PumpMessages();
        if (!IsScaleItem(i))
            continue;
        store.GetColumn(firstItem_, i + 1, 1, 1, -1, 0);
        std::vector<double> r(scales.size(), kMissingValue);
        Assignment& a = items[i];
        for (std::size_t s = 0; s < scales.size(); ++s) {
            if (StopHeard(rows))
                return;
            r[s] = Correlation(scaleColumns[s], firstItem_);
            if (!IsMissing(r[s]) && std::fabs(r[s]) > a.best) {
                a.best = std::fabs(r[s]);
                a.bestScale = scales[s];
                a.negative = r[s] < 0 ? 1 : 0;
            }
        }
        // The runner-up needs its own pass, because the best scale is known only after all are
        // seen. Correlations 0.3, -0.6 and 0.5 give best 0.6 with negative set, and second 0.5.
        for (std::size_t s = 0; s < scales.size(); ++s)
            if (scales[s] != a.bestScale && !IsMissing(r[s]) && std::fabs(r[s]) > a.second) {
                a.second = std::fabs(r[s]);
                a.secondScale = scales[s];
            }
    }
    // Scoring starts with nothing included; each scale below switches on its own column and one
    // item, then off again.
    for (int i = 0; i < n; ++i) {
        itemActive_[i] = 1;
        itemRecoded_[i] = 0;
        itemIncluded_[i] = 0;
    }
    // The scores of the scales that gained an item go to the sheet together
    // when the run ends, stopped or not.
    std::vector<std::pair<Series, std::string>> kept;
    const auto storeKept = [&] {
        if (!kept.empty())
            AddSheetColumns(kept);
    };
    for (int j : scales) {
        Append("\r\n");
        Append("\r\n");
        Append(ColumnName(j + 1));
        Append("\r\n");
        Append("Item\tCorr\tDiff(other scale)\tCharacteristic\tOther Scale\r\n");
        int bestItem = -1;
        double bestCharacteristic = 0;
        for (int k = 0; k < n; ++k) {
            const Assignment& a = items[k];
            if (a.bestScale != j)
                continue;
            std::string line = Format("%s\t%.4f", ColumnName(k + 1).c_str(), a.best);
            if (a.second > 0) {
                const double d = a.best - a.second;
                // Averages on Fisher's z scale, with the correlation weighted twice against its
                // lead over the runner-up. Best 0.6 and second 0.5 give about 0.459, while 0.5 and
                // 0.1 give about 0.468, so the clearer item wins. An item without a runner-up has
                // no characteristic and cannot join.
                const double characteristic = Tanh((2 * FisherZ(a.best) + FisherZ(d)) / 3);
                line += Format("\t%.4f\t%.4f\t%s", d, characteristic, ColumnName(a.secondScale + 1).c_str());
                if (characteristic > bestCharacteristic) {
                    bestCharacteristic = characteristic;
                    bestItem = k;
                }
            }
            if (a.negative)
                line += "\t(R)";
            Append(line + "\r\n");
        }
        // An item joins the scale it correlates with by more than 0.2.
        if (bestItem >= 0 && items[bestItem].best > 0.2) {
            const int b = bestItem;
            itemRecoded_[b] = items[b].negative;
            itemIncluded_[b] = 1;
            if (j < kMaxItems)
                itemIncluded_[j] = 1;
            ScaleScores();
            if (stopHeard_)
                return storeKept();
            // Cleared again so that the next scale is not scored with this item.
            itemRecoded_[b] = 0;
            itemIncluded_[b] = 0;
            if (j < kMaxItems)
                itemIncluded_[j] = 0;
            if (b < inclusionList_->GetCount())
                inclusionList_->SetSel(b, false);
            kept.push_back({scaleScores_, ColumnName(j + 1)});
            Append("*****************************************************\r\n");
            Append(ColumnName(b + 1));
            if (items[b].negative)
                Append("\t(R)");
            Append("\r\n");
            Append("\r\n");
        }
    }
    // The columns are added before the lists are refilled and the column count is checked, so both
    // see them.
    storeKept();
    RefillScaleLists();
    if (store.GetNumColumns() > kMaxItems)
        platform::MessageBox(this, "Warning, no more columns can be used.", "Warning", platform::MB_OK);
}
