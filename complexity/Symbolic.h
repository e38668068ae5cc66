#pragma once
// The modeless dialog "Symbolic Dynamics" (resource 50027): turns the picked
// series into symbols (optionally coarse-grained into categories or
// significant digits, optionally coded as words by one of five
// transformations) and measures the Shannon entropy of the symbols against
// its maximum: plainly, with bootstrap statistics, against shuffled
// surrogates and in moving windows.

#include <memory>
#include <string>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/series.h"
#include "platform/dialog.h"
#include "sheet/column_store.h"

class THexdraVer6Window;
class TOutput;
class TVariableListBox;
namespace platform {
class Edit;
class CheckBox;
class RadioButton;
}

class Symbolic : public platform::Dialog {
public:
    static constexpr int kResourceId = 50027;
    static constexpr int kPicker = 50056;
    static constexpr int kCategories = 50156;
    static constexpr int kDigits = 50186;
    static constexpr int kWordWidth = 50176;
    static constexpr int kDelay = 50044;
    static constexpr int kSpacing = 50107;
    static constexpr int kSave = 50239;
    static constexpr int kShannon = 50083;
    static constexpr int kSamples = 50049;
    static constexpr int kBootstraps = 50378;
    static constexpr int kSurrogates = 50382;
    static constexpr int kWindowWidth = 50031;
    static constexpr int kSteps = 50078;
    static constexpr int kPointwise = 50112;
    // Radio buttons of the transformations 0..4.
    static constexpr int kTransformations[5] = {50103, 50093, 50123, 50199, 50202};

    Symbolic(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report);
    ~Symbolic() override;

    void SetupWindow() override;
    void CmShannon();
    void CmCalculateBootstraps();
    void CmRandomSurrogates();
    void CmCalculatePointwise();

    // Loads (load 1) and symbolises the picked series and writes the report
    // section; 0 after saying why not. A pointwise run needs at least
    // windowWidth values. The symbols to keep as a column (the save box) are
    // stored with the run's other columns as it ends.
    int Transform(int load, int windowWidth = 0);
    void EnableControls(int enable);

private:
    struct Settings {
        int categories = -1, digits = -1, wordWidth = -1, delay = 1, spacing = 1, code = 0;
    };
    bool ReadSettings(Settings& s);
    // The coarse-graining and words of the settings applied to values.
    bool Symbolise(Series& values, Series& symbols);
    bool HasSymbols();
    void Run(void (Symbolic::*analysis)());
    void Shannon();
    void Bootstraps();
    void Surrogates();
    void Pointwise();
    // The kept symbols (if any) and these columns, all of them or none.
    void StoreColumns(const std::vector<ColumnStore::NewColumn>& columns);

    THexdraVer6Window* sheet_;
    TOutput* report_;
    std::unique_ptr<TDataVerwaltenNew> workspace_;
    TVariableListBox* picker_;
    platform::Edit* categories_;
    platform::Edit* digits_;
    platform::Edit* wordWidth_;
    platform::Edit* delay_;
    platform::Edit* spacing_;
    platform::Edit* samples_;
    platform::Edit* hidden_;
    platform::Edit* windowWidth_;
    platform::Edit* steps_;
    platform::CheckBox* save_;
    platform::RadioButton* transformations_[5];
    Settings settings_;
    std::string names_;
    // Each dialog its own work vectors.
    Series values_;
    Series symbols_;
    Series transformed_;
    bool keepTransformed_ = false;
    Series words_;
    Series entropies_;
    Series shares_;
    Series differences_;
};
