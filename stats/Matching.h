#pragma once
// The case matching dialog "Matching" (resource 50020): "Start" gives each
// case of the key group the unused case of the match group that deviates
// least from it (weighted squared differences over up to 15 variables) and
// closes the dialog; "Vollständiger Vergleich" finds for every labelled case
// its most similar other case and leaves the dialog open. Both only write
// report lines, under a heading of their own; the sheet stays as it is. A long pairing shows its progress
// with Stop; Stop keeps the lines of the cases done and says how many.

#include "platform/dialog.h"

namespace platform {
class Edit;
}
class THexdraVer6Window;
class TOutput;
struct MatchingTable;

class Matching : public platform::Dialog {
public:
    static constexpr int kResourceId = 50020;
    enum : int {
        kLabelColumn = 50380, kGroupColumn = 50381, kKeyValue = 50383, kMatchValue = 50031, kTotalComparison = 50053,
        kHelp = 9,
    };
    static constexpr int kVariableIds[15] = {50036, 50044, 50049, 50060, 50068, 50073, 50079, 50086,
                                             50092, 50101, 50181, 50190, 50198, 50207, 50217};
    static constexpr int kWeightIds[15] = {50249, 50252, 50256, 50259, 50262, 50266, 50268, 50271,
                                           50273, 50277, 50302, 50306, 50311, 50314, 50318};

    Matching(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report);

    void SetupWindow() override;
    // "Start": the group matching, then the dialog closes.
    void CmOk() override;
    void CmTotalComparison();

private:
    double Field(platform::Edit* edit) const;
    // Label, group (when groupColumn > 0) and the used variables of rows 1..rows.
    MatchingTable Read(long labelColumn, long groupColumn, long rows) const;
    void GroupMatching();

    THexdraVer6Window* sheet_;
    TOutput* report_;
    platform::Edit* label_;
    platform::Edit* group_;
    platform::Edit* key_;
    platform::Edit* match_;
    platform::Edit* variables_[15];
    platform::Edit* weights_[15];
};
