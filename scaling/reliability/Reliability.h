#pragma once
// The modeless dialog "Reliability" (resource 50007): analyses and
// optimises a questionnaire scale whose items are sheet columns (item i is
// column i + 1). Cronbach's alpha, a complete item analysis with
// suggestions, correlations with a criterion and with other scales, a
// backward elimination, a forward construction for validity, the best other
// scale of each item, saving the scale, an item list, a syntax text for a
// statistics package and a chart of the items. Everything it computes goes
// as plain text into its result edit (50031).
//
// The lists' selections are the lasting state: nearly every operation
// rebuilds the item arrays from them (InitItemArrays). A value of -1 marks
// a missing answer; every statistic leaves it out like a missing value.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/magnitude_scale.h"
#include "numeric/series.h"
#include "platform/dialog.h"

class THexdraVer6Window;
class TVariableListBox;
class WorkPoll;
class ReliaWindow;
namespace platform {
class Button;
class CheckBox;
class Edit;
class Frame;
}

// Statistics of one item from the last item analysis (BestScalePerItem
// gives the fields a meaning of its own, see there).
struct ReliabilityItemStats {
    double mean = 0;
    double alphaWithout = 0;
    double rit = 0;
    double ks = 0;
    double validity = 0;
    double otherScales = 0;  // r[AM]
    int meanN = 0;
    int spare = 0;
    int ritN = 0;
    int ksN = 0;
};

class Reliability : public platform::Dialog {
public:
    static constexpr int kResourceId = 50007;
    static constexpr int kMaxItems = 10000;
    // Buttons.
    static constexpr int kStart = 50378, kStop = 50276, kFigure = 50097, kSaveScale = 50382;
    static constexpr int kBrowseItemFile = 50211, kBrowseScaleFile = 50163;
    static constexpr int kSelectAllItems = 50201, kClearItems = 50205, kUsePattern = 50196;
    static constexpr int kSelectAllPreset = 50369, kClearPreset = 50370;
    static constexpr int kItemList = 50047, kSpssSyntax = 50053;
    // Check boxes.
    static constexpr int kAlpha = 50145, kDiscrimination = 50236, kIntercorrelation = 50239;
    static constexpr int kWithCriterion = 50241, kWithOtherScales = 50175, kOptimizeValidity = 50228;
    static constexpr int kItemAnalysis = 50232, kInclude = 50219, kUseInclusionList = 50223;
    static constexpr int kBestScale = 50258, kStepwise = 50261;
    // Edits.
    static constexpr int kSteps = 50265, kCriterionCode = 50271, kRecodeFactor = 50044, kItemNumber = 50036;
    static constexpr int kResult = 50031, kScaleName = 50068, kItemName = 50060;
    static constexpr int kItemFilePath = 50217, kScaleFilePath = 50170, kSpareEdit = 50381;
    // Lists.
    static constexpr int kCriterionList = 50246, kOtherScalesList = 50253, kInclusionList = 50108;
    static constexpr int kRecodeList = 50116, kPresetList = 50122, kPresetRecodeList = 50152;

    Reliability(THexdraVer6Window* sheet, platform::Window* parent);
    ~Reliability() override;

    void SetupWindow() override;

    // --- handlers (each runs under a busy guard with the controls but Stop disabled)
    void CmStart();
    void CmStop();
    void CmFigure();
    void CmSaveScale();
    void CmSpssSyntax();
    void CmItemList();
    void CmUsePattern();
    void CmSelectAllItems();
    void CmSelectAllPreset();
    void CmClearItems();
    void CmClearPreset();
    void CmBrowseItemFile();
    void CmBrowseScaleFile();

    // --- item arrays
    void InitItemArrays();
    int CountScaleItems() const;
    bool IsScaleItem(int i) const { return itemActive_[i] && itemIncluded_[i]; }

    // --- scale scores, alpha and correlations
    void LoadItem(Series& vector, int i);
    // Row means and SDs (for Save Scale) only on request: they cost a
    // statistics record per row.
    void ScaleScores(bool withRowStatistics = false);
    double CronbachAlpha(int print, int form);
    // The corrected item-total correlation (kMissingValue when not computable) and its N.
    double ItemTotalCorrelation(int i, int& n);
    void AlphaReport();
    double MeanItemDiscrimination(int print, int reset);
    double AlphaFromIntercorrelation(int print, int reset);
    void CorrelateCriterion();
    void CorrelateOtherScales();

    // --- item analysis
    double ItemMean(int i, int& n);
    double ItemValidity(int i, int& n);
    int ItemAnalysis(int criterion, int print);

    // --- validity optimisation and the best scale of each item
    void OptimizeValidity();
    void BestScalePerItem();

    // --- state read by tests and the chart
    const Series& ChartPoints() const { return chartPoints_; }
    double ChartMin() const { return chartMin_; }
    double ChartMax() const { return chartMax_; }
    const ReliabilityItemStats& ItemStats(int i) const { return itemStats_[i]; }
    const Series& ScaleScoreVector() const { return scaleScores_; }
    ReliaWindow* Chart() const { return chart_; }
    platform::Frame* ChartFrame() const { return chartFrame_; }

private:
    friend class ReliabilityTestAccess;

    void Run(void (Reliability::*handler)());
    void Start();
    // The analyses checked, one after another, under one progress with Stop.
    void CheckedAnalyses();
    void CompleteItemAnalysis() { ItemAnalysis(0, 1); }
    void StepwiseElimination(int steps, int criterion);
    // Hooks a run's poll to the analyses' passes for as long as it lives.
    class PollScope {
    public:
        PollScope(Reliability& dialog, WorkPoll& asking);
        ~PollScope();
        PollScope(const PollScope&) = delete;
        PollScope& operator=(const PollScope&) = delete;

    private:
        Reliability& dialog_;
    };
    void SaveScale();
    void SpssSyntax();
    void ItemList();

    // Stop inside an analysis: one item's analysis passes over every row
    // of the other items several times, so its passes ask the run's poll
    // (the elimination's, or that of the checked analyses) by the work they
    // have done (rows times items). Without a poll nothing stops.
    // True once the poll said stop, and from then on: the caller drops
    // what it was computing.
    bool StopHeard(std::int64_t terms);
    WorkPoll* stepAsking_ = nullptr;
    long long itemsAnalysed_ = 0;  // by the running analyses, for their bar
    bool stopHeard_ = false;

    // Texts go in at the result edit's caret.
    void Append(const std::string& text);
    void MoveCaretToEnd();
    void ClearResult();
    int ReadInteger(int editId) const;
    std::string FirstLine(int editId, std::size_t maxChars) const;
    int ItemCount() const { return ReadInteger(kItemNumber); }
    double RecodeFactor() const { return static_cast<double>(ReadInteger(kRecodeFactor)); }
    bool RecodeFactorMissing();
    void ShowItemCount();
    bool Checked(int id) const;
    void SetChecked(int id, bool on);
    std::string ColumnName(int column) const;  // column 1-based
    // The criterion column (empty when no criterion is picked).
    bool LoadCriterion(Series& out);
    // Regress with the skip value -1; kMissingValue when not computable.
    static double Correlation(const Series& a, const Series& b, int* n = nullptr);
    // Correlation with the scale of the last ScaleScores, over the rows where
    // both are answered.
    double ScaleCorrelation(const Series& other, int* n = nullptr) const;
    // The scale's spread over the rows whose score is answered.
    Series AnsweredScaleSpread() const;
    void ResetChart();
    void WidenChartRange(double low, double high);
    void RefillScaleLists();
    // Appends the columns to the sheet, all of them or none (the sheet says
    // why); false when refused.
    bool AddSheetColumns(const std::vector<std::pair<Series, std::string>>& columns);

    THexdraVer6Window* sheet_;
    std::unique_ptr<TDataVerwaltenNew> workspace_;
    TVariableListBox* criterionList_;
    TVariableListBox* otherScalesList_;
    TVariableListBox* inclusionList_;
    TVariableListBox* recodeList_;
    TVariableListBox* presetList_;
    TVariableListBox* presetRecodeList_;
    platform::Edit* result_;

    std::vector<int> itemActive_;
    std::vector<int> itemIncluded_;
    std::vector<int> itemRecoded_;
    std::vector<double> itemCriterionR_;
    std::vector<ReliabilityItemStats> itemStats_;
    double chartMin_ = 999;
    double chartMax_ = -999;
    int ignoreSuggestions_ = 0;

    ReliaWindow* chart_ = nullptr;
    platform::Frame* chartFrame_ = nullptr;

    // Item SDs that CronbachAlpha took, by the rows the scale scores leave
    // valid: the item analysis asks for the same item over the same rows
    // again and again. Emptied by InitItemArrays.
    std::vector<std::vector<std::uint64_t>> validRowSets_;
    struct ScaledSd {  // an SD in units 2^exponent
        double sd = 0;
        int exponent = 0;
    };
    std::map<std::tuple<int, int, int>, ScaledSd> itemSds_;
    int ValidRowSetOfScaleScores();

    // Each item's centre (its first answered value in units of its own), by
    // item and recoding. Emptied by InitItemArrays.
    std::map<std::pair<int, int>, ColumnCentre> itemCentres_;
    const ColumnCentre& ItemCentreOf(int i);

    // Work vectors of this dialog (each open dialog has its own).
    Series scaleScores_;
    // Beside each score, the sum of the items' deviations from their centres
    // in units 2^scaleExponent_ (0 where the score is missing), and the sum
    // of the centres in units 2^scaleCentreExponent_: the scale's statistics
    // come from these, as sums of items near the ends of the doubles leave
    // them or round away the spread of the other items.
    Series scaleSpread_;
    int scaleExponent_ = 0;
    double scaleCentre_ = 0;
    int scaleCentreExponent_ = 0;
    Series rowMeans_;
    Series rowSds_;
    Series chartPoints_;
    Series firstItem_;
    Series secondItem_;
    Series rowValues_;
    Series criterion_;
    Series column_;
};

