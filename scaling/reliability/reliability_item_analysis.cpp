// The complete item analysis: per item its mean, corrected item-total
// correlation, alpha and normality without it, validity and effect on the
// correlation with other scales; suggestions to delete or recode, and the
// item whose deletion serves a criterion best.

#include <algorithm>
#include <cmath>
#include <vector>

#include "numeric/distributions.h"
#include "numeric/kernels_sample_tests.h"
#include "numeric/message_pump.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "scaling/reliability/Reliability.h"
#include "scaling/reliability/reliability_text.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"

using namespace reliability;

namespace {

// An item whose corrected item-total correlation lies strictly between -0.09 and 0.09 is proposed
// for deletion. At -0.09 or below it is proposed for recoding instead, and 0.09 itself already
// passes.
constexpr double kSuggestionBound = 0.09;

// i is the 0-based index and is printed 1-based. The caller chooses the last column through
// lastLabel and last, so one layout serves KS, validity and r[AM].
std::string ItemLine(int i, const std::string& name, const ReliabilityItemStats& s, const char* lastLabel,
                     double last)
{
    return Format("%i [%s]: mean = %f; r(it) = ", i + 1, name.c_str(), s.mean) +
           NumberOrNotComputable("%f", s.rit) + Format("; alpha = %f; %s = %f\r\n", s.alphaWithout, lastLabel, last);
}

}  // namespace

// Takes the item recoded if it is marked so. The item's smallest and largest values also go into
// the chart's range, so a full pass over the scale makes that range span its items. Overwrites
// firstItem_.
double Reliability::ItemMean(int i, int& n)
{
    LoadItem(firstItem_, i);
    const StatRecord rec = TDataVerwaltenNew::Describe(firstItem_, 0, -1, 1, -1.0);
    n = static_cast<int>(rec.n);
    // Without a single answer the record's minimum and maximum describe nothing, so the chart
    // range is left alone.
    if (rec.n > 0)
        WidenChartRange(rec.minX, rec.maxX);
    return rec.meanX;
}

// Correlates the criterion with the scale lacking item i: it tells how the rest would do after a
// deletion, not how the item itself correlates. n stays 0 when no criterion is picked, and the
// caller then prints no validity.
double Reliability::ItemValidity(int i, int& n)
{
    n = 0;
    // The item is off only while the scores are built and on again before either return, so no
    // exit leaves it out of the scale.
    itemActive_[i] = 0;
    ScaleScores();
    itemActive_[i] = 1;
    if (!LoadCriterion(criterion_))
        return kMissingValue;
    return ScaleCorrelation(criterion_, &n);
}

// Returns the 0-based index of the item whose deletion serves the criterion best (1 alpha, 2 KS, 3
// validity, 4 other scales). It is -1 for criterion 0, after a stop, after applied suggestions or
// when no item qualifies. Three phases depend on each other: itemStats_ is filled item by item,
// deletions and recodings are suggested from r(it), and only if none were applied is the best item
// searched.
int Reliability::ItemAnalysis(int criterion, int print)
{
    InitItemArrays();
    const int n = std::min(ItemCount(), kMaxItems);
    ResetChart();
    const bool withCriterion = Checked(kWithCriterion);
    const bool withOthers = Checked(kWithOtherScales);
    ColumnStore& store = sheet_->Store();
    const std::int64_t rows = store.GetNumRows();
    // Stopped inside an item: its line, if begun, is ended, and the
    // analysis gives no item (nor asks or suggests anything).
    const auto stopped = [&](bool lineBegun) {
        if (print && lineBegun)
            Append("\r\n");
        return -1;
    };
    for (int i = 0; i < n; ++i, ++itemsAnalysed_) {
        PumpMessages();
        if (!IsScaleItem(i))
            continue;
        ReliabilityItemStats& st = itemStats_[i];
        // Reset first, so that nothing from an earlier analysis survives where a step below stores
        // no value, such as the validity without a criterion.
        st = ReliabilityItemStats();
        if (StopHeard(rows))  // the item's mean
            return stopped(false);
        st.mean = ItemMean(i, st.meanN);
        // CronbachAlpha works on the items flagged at the moment, so with item i off it gives the
        // alpha of the others. If only one other is left, that is 0.
        itemActive_[i] = 0;
        st.alphaWithout = CronbachAlpha(0, 1);
        itemActive_[i] = 1;
        st.rit = ItemTotalCorrelation(i, st.ritN);
        // ItemTotalCorrelation switches the flag itself and leaves it on, so it has to be cleared
        // again for the scores behind the KS.
        itemActive_[i] = 0;
        ScaleScores();
        itemActive_[i] = 1;
        // One test covers the calls above, because stopHeard_ stays set once a poll has said stop.
        // Values from a stopped call must reach neither the text nor the chart.
        if (stopHeard_)
            return stopped(false);
        st.ks = SampleTestKernels::KsNormalityOfValues(AnsweredScaleSpread());
        st.ksN = static_cast<int>(scaleScores_.size());
        const std::string name = ColumnName(i + 1);
        if (print)
            Append(Format("%i\t[%s]:\tmean(%i)\t= %.4f\tr(it - %i)\t= ", i + 1, name.c_str(), st.meanN, st.mean,
                          st.ritN) +
                   NumberOrNotComputable("%.4f", st.rit) +
                   Format("\talpha\t= %.4f\tKS(%i)\t= %.4f", st.alphaWithout, st.ksN, st.ks));
        if (withCriterion) {
            int count = 0;
            const double v = ItemValidity(i, count);
            if (stopHeard_)
                return stopped(true);
            // No picked criterion, or no row answered on both sides: the validity column is left
            // out of the line and st.validity stays 0.
            if (count > 0) {
                // Not computable: printed as such, and never the best.
                if (!IsMissing(v))
                    st.validity = v;
                if (print)
                    Append(Format("\tVali(%i)\t= ", count) + NumberOrNotComputable("%.4f", v));
            }
        }
        if (withOthers) {
            // Every selected other scale is compared with the same reduced scale, so its scores
            // are built once before the loop.
            itemActive_[i] = 0;
            ScaleScores();
            itemActive_[i] = 1;
            if (stopHeard_)
                return stopped(true);
            double z = 0;
            int c = 0, selected = 0;
            const long columns = store.GetNumColumns();
            const int listed = otherScalesList_->GetCount();
            // List entry j - 1 stands for sheet column j. The second bound covers a list shorter
            // than the sheet.
            for (long j = 1; j <= columns && j <= listed; ++j) {
                PumpMessages();
                if (!otherScalesList_->GetSel(static_cast<int>(j - 1)))
                    continue;
                ++selected;
                if (StopHeard(rows))
                    return stopped(true);
                store.GetColumn(column_, j, 1, 1, -1, 0);
                int count = 0;
                const double r = ScaleCorrelation(column_, &count);
                if (print)
                    Append(Format("\tr[%s](%i) = ", ColumnName(static_cast<int>(j)).c_str(), count) +
                           NumberOrNotComputable("%.4f", r));
                if (!IsMissing(r)) {
                    // Averaged through Fisher's z, not directly: r = 0.2 and r = 0.6 give z =
                    // 0.2027 and 0.6931, whose mean 0.4479 goes back to r = 0.4202.
                    z += FisherZ(r);
                    ++c;
                }
            }
            if (c > 0) {
                st.otherScales = Tanh(z / c);
                if (print)
                    Append(Format("\tr[AM] = %.4f", st.otherScales));
            } else {
                // The search for the best item starts at this same value and demands strictly
                // less, so an item without a usable correlation can't win it.
                st.otherScales = kNoOtherScale;
                if (print && selected > 0)
                    Append("\tr[AM] = not computable");
            }
        }
        if (print)
            Append("\r\n");
        // Points go in as triples of mean, r(it) and 1-based item number. An r(it) that could not
        // be computed is stored as the missing value.
        chartPoints_.push_back(st.mean);
        chartPoints_.push_back(st.rit);
        chartPoints_.push_back(i + 1);
    }
    // All flags are on again here, so this is the alpha of the whole scale.
    CronbachAlpha(print, 1);
    if (stopHeard_)
        return -1;
    if (print)
        Append("\r\n");
    SetChecked(kUseInclusionList, true);

    // Suggestions: delete an item that hardly correlates with the rest,
    // recode one that correlates negatively. An r that could not be
    // computed suggests nothing.
    std::vector<int> D(n, 0), R(n, 0);
    bool anySuggestion = false;
    for (int i = 0; i < n; ++i) {
        // R holds the recoding each item should have. It starts as the present one, so an item
        // passed over below counts as unchanged.
        R[i] = itemRecoded_[i];
        if (!IsScaleItem(i) || IsMissing(itemStats_[i].rit))
            continue;
        const double rit = itemStats_[i].rit;
        // r(it) = 0.05 gives D = 1 and leaves R alone. r(it) = -0.25 gives D = 0 and flips R: a
        // plain item becomes recoded, a recoded one goes back to its plain values.
        D[i] = rit > -kSuggestionBound && rit < kSuggestionBound ? 1 : 0;
        if (rit <= -kSuggestionBound)
            R[i] = itemRecoded_[i] ? 0 : 1;
        if (D[i] || R[i] != itemRecoded_[i])
            anySuggestion = true;
    }
    if (print) {
        Append("Suggestion delte:\r\n");
        bool any = false;
        for (int i = 0; i < n; ++i)
            if (IsScaleItem(i) && D[i]) {
                Append(ItemLine(i, ColumnName(i + 1), itemStats_[i], "KS", itemStats_[i].ks));
                any = true;
            }
        if (!any)
            Append("No suggestions\r\n");
        Append("\r\nSuggestion recode:\r\n");
        any = false;
        for (int i = 0; i < n; ++i)
            if (IsScaleItem(i) && !D[i] && R[i] != itemRecoded_[i]) {
                Append(ItemLine(i, ColumnName(i + 1), itemStats_[i], "KS", itemStats_[i].ks));
                any = true;
            }
        if (!any)
            Append("No suggestion\r\n");
    }

    int result = -1;
    bool applied = false;
    // The question is asked even when print is 0, until the user has chosen to ignore further
    // suggestions.
    if (anySuggestion && ignoreSuggestions_ == 0) {
        if (platform::MessageBox(this, "Use suggestions?", "Question?",
                                 platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES) {
            applied = true;
            const bool include = Checked(kInclude);
            for (int i = 0; i < n; ++i) {
                const std::string name = ColumnName(i + 1);
                if (itemActive_[i] && D[i] && itemIncluded_[i]) {
                    // While kInclude is checked, an item selected in the preset list needs a
                    // confirmation of its own. Any other item is dropped without a further
                    // question.
                    if (i < presetList_->GetCount() && presetList_->GetSel(i) && include) {
                        if (platform::MessageBox(this, Format("Item %i [%s] in Preset List. Delete?", i + 1, name.c_str()),
                                                 "Warning!", platform::MB_YESNO | platform::MB_ICONQUESTION) ==
                            platform::IDYES) {
                            itemActive_[i] = 0;
                            presetList_->SetSel(i, false);
                        } else if (itemStats_[i].rit < 0 &&
                                   platform::MessageBox(
                                       this, Format("Item %i [%s] in Preset List is negative correlated. Recode?", i + 1,
                                                    name.c_str()),
                                       "Warning!", platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES) {
                            // Reached when the user keeps a weakly negative item, say r(it) =
                            // -0.05, but agrees to recode it. The change is made directly, as R[i]
                            // still holds the old recoding for an item with D[i] set.
                            itemRecoded_[i] = itemRecoded_[i] ? 0 : 1;
                            if (i < presetRecodeList_->GetCount())
                                presetRecodeList_->SetSel(i, itemRecoded_[i] != 0);
                        }
                    } else {
                        itemActive_[i] = 0;
                    }
                }
                // An item kept against the suggestion is left out here: its R[i] is the old
                // recoding and would undo the answer given above.
                if (itemActive_[i] && !D[i])
                    itemRecoded_[i] = R[i];
                // The outcome is written back to the lists, since the next InitItemArrays would
                // otherwise bring back the former scale.
                const bool keep = itemActive_[i] && itemIncluded_[i];
                if (i < inclusionList_->GetCount())
                    inclusionList_->SetSel(i, keep);
                if (i < recodeList_->GetCount())
                    recodeList_->SetSel(i, keep && itemRecoded_[i]);
            }
            if (print) {
                Append("\r\n");
                for (int i = 0; i < n; ++i)
                    if (IsScaleItem(i))
                        Append(Format("Item %i %s\r\n", i + 1, itemRecoded_[i] ? " (R) " : ""));
            }
            // The cached item SDs need no clearing after the changes: they are keyed by answered
            // rows, item and recoding, so a changed item finds or makes an entry of its own.
            CronbachAlpha(1, 1);
            if (stopHeard_)
                return -1;
            if (print)
                Append("\r\n");
        } else if (platform::MessageBox(this, "Ignore all following suggestions?", "Question?",
                                        platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES) {
            ignoreSuggestions_ = 1;
        }
    }

    // Once suggestions are applied, itemStats_ describes the former scale, so no best item is
    // derived from it.
    if (!applied) {
        int bestAlpha = -1, bestKs = -1, bestValidity = -1, bestOthers = -1;
        // The comparisons are strict: an alpha or KS of 0 or less is not picked, and among equal
        // values the item with the lowest index wins.
        double alphaValue = 0, ksValue = 0, validityValue = 0, othersValue = kNoOtherScale;
        for (int i = 0; i < n; ++i) {
            if (!itemActive_[i])
                continue;
            const ReliabilityItemStats& st = itemStats_[i];
            if (st.alphaWithout > alphaValue) {
                alphaValue = st.alphaWithout;
                bestAlpha = i;
            }
            if (st.ks > ksValue) {
                ksValue = st.ks;
                bestKs = i;
            }
            // Size counts, not sign: -0.4 beats 0.3, and the printed line still shows the signed
            // value.
            if (std::fabs(st.validity) > validityValue) {
                validityValue = std::fabs(st.validity);
                bestValidity = i;
            }
            if (std::fabs(st.otherScales) < othersValue) {
                othersValue = std::fabs(st.otherScales);
                bestOthers = i;
            }
        }
        if (print) {
            if (bestAlpha >= 0)
                Append("\r\nBest for Alpha\r\n" + ItemLine(bestAlpha, ColumnName(bestAlpha + 1), itemStats_[bestAlpha],
                                                           "KS", itemStats_[bestAlpha].ks));
            if (bestKs >= 0)
                Append("\r\nBest for KS\r\n" +
                       ItemLine(bestKs, ColumnName(bestKs + 1), itemStats_[bestKs], "KS", itemStats_[bestKs].ks));
            if (withCriterion && bestValidity >= 0)
                Append("\r\nBest for Validity\r\n" + ItemLine(bestValidity, ColumnName(bestValidity + 1),
                                                              itemStats_[bestValidity], "Valid",
                                                              itemStats_[bestValidity].validity));
            if (withOthers && bestOthers >= 0)
                Append("\r\nBest for Correlation with other Scales\r\n" +
                       ItemLine(bestOthers, ColumnName(bestOthers + 1), itemStats_[bestOthers], "r[AM]",
                                itemStats_[bestOthers].otherScales));
        }
        // Criteria 3 and 4 also need their check box. Without it otherScales stays at 0 for the
        // analysed items, which would pass for the smallest possible correlation.
        switch (criterion) {
        case 1: result = bestAlpha; break;
        case 2: result = bestKs; break;
        case 3: result = withCriterion ? bestValidity : -1; break;
        case 4: result = withOthers ? bestOthers : -1; break;
        default: result = -1; break;
        }
    }

    if (print)
        Append("\r\n-------End-------\r\n\r\n");
    // Both reports get reset = 0: a reset would rebuild the item arrays and reset the chart that
    // this analysis has just filled.
    if (Checked(kDiscrimination))
        MeanItemDiscrimination(1, 0);
    if (Checked(kIntercorrelation))
        AlphaFromIntercorrelation(1, 0);
    return result;
}
