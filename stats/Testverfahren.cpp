/*
 * One dialog serves a family of sample tests and the case selection; mode_, set at construction,
 * decides which controls are live and what is run. SetupWindow arranges the controls for the mode,
 * and the two radio handlers rearrange them when the user switches between two variables and a
 * grouping variable. CmCalculate passes control to the Run method of the mode, which reads the
 * picked columns through shared readers, leaves the statistics to the test classes and writes
 * their result to the report. A missing pick ends a run before its heading is written. The
 * chi-square test and the case selection also change the sheet.
 */
#include "stats/Testverfahren.h"

#include <algorithm>
#include <cmath>

#include "numeric/TOutput.h"
#include "numeric/kernels_sample_tests.h"
#include "numeric/kernels_transforms.h"
#include "numeric/message_pump.h"
#include "numeric/missing_value.h"
#include "numeric/pumped_step.h"
#include "numeric/setting_refusal.h"
#include "platform/button.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "platform/static_control.h"
#include "platform/wait_cursor.h"
#include "resources/inference_dialogs.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"
#include "sheet/column_store.h"
#include "stats/case_selection.h"
#include "stats/dialog_number.h"
#include "stats/frequency_tests.h"
#include "stats/paired_and_anova.h"
#include "stats/report_text.h"
#include "stats/two_sample_tests.h"

namespace {

// The first 19 characters of an edit's first line as a number.
double EditNumber(const platform::Edit* edit)
{
    return ReadDialogNumber(edit->GetLine(0).substr(0, 19));
}

// Condition codes of the radio groups.
enum : int { kNoCondition = 0, kLess = 1, kGreater = 2, kEqual = 3 };

// Without a condition the answer is false for every x, so a group with no checked button stays
// empty. The bounds are strict and equality is exact: x = 5 against the value 5 meets only kEqual.
bool Meets(double x, int condition, double value)
{
    return (condition == kEqual && x == value) || (condition == kLess && x < value) ||
           (condition == kGreater && x > value);
}

}  // namespace

// The two samples of the two-group tests and their names.
struct Testverfahren::Groups {
    // The values left after missing ones are dropped. With two variables each series comes from
    // its own column; with a grouping variable both hold values of the test column.
    Series first, second;
    // Column names, or labels built from the conditions when a grouping variable is used; such a
    // label is empty if its group has no condition.
    std::string name1, name2;
    // Set by ReadGroups. RunFisher needs it to choose the success condition and to build its
    // labels.
    bool grouping = false;
    std::string testName;  // with a grouping variable: the test column's name
};

// The buttons are asked in the order less, greater, equal and the first checked one wins, so the
// result is a single code even if more than one were checked.
int Testverfahren::Condition::Checked() const
{
    if (less->GetCheck() == platform::BF_CHECKED)
        return kLess;
    if (greater->GetCheck() == platform::BF_CHECKED)
        return kGreater;
    if (equal->GetCheck() == platform::BF_CHECKED)
        return kEqual;
    return kNoCondition;
}

// Switches the three buttons and the value edit together. All four pointers are used without a
// check, so the group has to be complete before the first call.
void Testverfahren::Condition::Enable(bool enable) const
{
    less->EnableWindow(enable);
    greater->EnableWindow(enable);
    equal->EnableWindow(enable);
    value->EnableWindow(enable);
}

// The comma expression registers the dialog resource before the base class is constructed with its
// id. The sheet and the report are kept as plain pointers and used in later runs, so both have to
// outlive the dialog.
Testverfahren::Testverfahren(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report, int mode)
    : platform::Dialog((resources::RegisterTestDialog(), parent), kResourceId),
      mode_(mode),
      sheet_(sheet),
      report_(report)
{
    using platform::RadioButton;
    list1_ = new TVariableListBox(this, kList1, sheet);
    list2_ = new TVariableListBox(this, kList2, sheet);
    twoVariables_ = new RadioButton(this, kTwoVariables);
    groupingVariable_ = new RadioButton(this, kGroupingVariable);
    // The value edits of both groups start as null here and are filled in below; Condition::Enable
    // uses them, so no group may be enabled or disabled before that.
    group1_ = {new RadioButton(this, kGroup1Less), new RadioButton(this, kGroup1Greater),
               new RadioButton(this, kGroup1Equal), nullptr};
    group2_ = {new RadioButton(this, kGroup2Less), new RadioButton(this, kGroup2Greater),
               new RadioButton(this, kGroup2Equal), nullptr};
    group1_.value = new platform::Edit(this, kGroup1Value);
    group2_.value = new platform::Edit(this, kGroup2Value);
    list1Caption_ = new platform::Static(this, kList1Caption);
    missing1_ = new platform::CheckBox(this, kMissing1);
    missing2_ = new platform::CheckBox(this, kMissing2);
    missing1Code_ = new platform::Edit(this, kMissing1Code);
    missing2Code_ = new platform::Edit(this, kMissing2Code);
    list2Caption_ = new platform::Static(this, kList2Caption);
    percent1Label_ = new platform::Static(this, kPercent1Label);
    percent2Label_ = new platform::Static(this, kPercent2Label);
    percent1_ = {new RadioButton(this, kPercent1Less), new RadioButton(this, kPercent1Greater),
                 new RadioButton(this, kPercent1Equal), new platform::Edit(this, kPercent1Value)};
    percent2_ = {new RadioButton(this, kPercent2Less), new RadioButton(this, kPercent2Greater),
                 new RadioButton(this, kPercent2Equal), new platform::Edit(this, kPercent2Value)};

    auto& t = Responses();
    t.Command(kTwoVariables, this, &Testverfahren::CmUseTwoVariables);
    t.Command(kGroupingVariable, this, &Testverfahren::CmUseGroupingVariable);
    // A long run serves the windows while it computes, so another click on the button can arrive
    // before the first run has returned. The policy given here keeps such a click from starting a
    // second run inside the first.
    t.Command(kCalculate, this, &Testverfahren::CmCalculate, platform::BusyPolicy::Refused);
}

bool Testverfahren::CanClose() { return platform::Dialog::CanClose(); }

// Any value of which other than 1 means the second group. The label is switched along with the
// group's controls so that the two do not disagree on screen.
void Testverfahren::EnablePercent(int which, bool enable) const
{
    (which == 1 ? percent1Label_ : percent2Label_)->EnableWindow(enable);
    (which == 1 ? percent1_ : percent2_).Enable(enable);
}

void Testverfahren::SetupWindow()
{
    platform::Dialog::SetupWindow();
    // Both percent groups start disabled; only the Fisher and four-fields cases below turn parts
    // of them on again.
    EnablePercent(1, false);
    EnablePercent(2, false);

    // A null second caption leaves the text of the control as it is, while an empty string clears
    // it. The F test uses the first, the case selection the second.
    auto captions = [this](const char* first, const char* second) {
        list1Caption_->SetText(first);
        if (second)
            list2Caption_->SetText(second);
    };
    // Preselects "=" even while the conditions are disabled, so that both groups already have a
    // condition when the user switches to a grouping variable.
    auto checkEquals = [this] {
        group1_.equal->Check();
        group2_.equal->Check();
    };
    auto conditions = [this](bool enable) {
        group1_.Enable(enable);
        group2_.Enable(enable);
    };
    auto missing2 = [this](bool enable) {
        missing2_->EnableWindow(enable);
        missing2Code_->EnableWindow(enable);
    };
    // Sets both buttons so that just one is checked, whether or not the user may change it.
    // ReadGroups later looks only at twoVariables_ to choose its way of reading.
    auto inputForm = [this](bool two, bool enableTwo, bool enableGroup) {
        twoVariables_->SetCheck(two ? platform::BF_CHECKED : platform::BF_UNCHECKED);
        groupingVariable_->SetCheck(two ? platform::BF_UNCHECKED : platform::BF_CHECKED);
        twoVariables_->EnableWindow(enableTwo);
        groupingVariable_->EnableWindow(enableGroup);
    };

    switch (mode_) {
    case kTTest:
    case kUTest:
    case kFTest:
    case kFisher:
        SetWindowText(mode_ == kTTest ? "T-Test" : mode_ == kUTest ? "U-Test - Wilcoxon-Test"
                      : mode_ == kFTest ? "F-Test" : "Fisher's exact Test");
        // These tests accept either layout and open with two variables. The group conditions
        // therefore start disabled and become usable through CmUseGroupingVariable.
        inputForm(true, true, true);
        conditions(false);
        captions("Variable 1", mode_ == kFTest ? nullptr : "Variable 2");
        checkEquals();
        missing2(true);
        // Fisher's test compares shares of successes, so each of the two variables needs its own
        // condition for what counts as a success.
        if (mode_ == kFisher) {
            EnablePercent(1, true);
            EnablePercent(2, true);
        }
        break;
    case kKsNormality:
        SetWindowText("Test for normality (Kolmogorov-Smirnov test)");
        // The normality test reads a single column: the second list, its caption and its missing
        // code are all switched off, and RunKsNormality does not read them.
        inputForm(true, false, false);
        conditions(false);
        captions("Variable", "---");
        list2Caption_->EnableWindow(false);
        checkEquals();
        list2_->EnableWindow(false);
        missing2(false);
        break;
    case kKsFrequencies:
    case kChiSquare:
    case kFourFields:
    case kPairedT:
        SetWindowText(mode_ == kKsFrequencies ? "KS-Test Frequency-Distribution"
                      : mode_ == kChiSquare   ? "Chi-Square-Test"
                      : mode_ == kFourFields  ? "Four-Fields"
                                              : "Paired Samples T-Test");
        // These tests read two columns, so the grouping button is disabled and the group
        // conditions have no use. The order of the picks matters for some of them: for chi-square
        // the left list is the expected column.
        inputForm(true, true, false);
        conditions(false);
        if (mode_ == kKsFrequencies)
            captions("Revlative Frequencies 1", "Revlative Frequencies 2");
        else if (mode_ == kChiSquare)
            captions("Expected", "Observed");
        else
            captions("Variable 1", "Variable 2");
        missing2(true);
        if (mode_ == kFourFields) {
            // The percent groups become the split values of the two variables.
            for (int which : {1, 2}) {
                platform::Static* label = which == 1 ? percent1Label_ : percent2Label_;
                const Condition& split = which == 1 ? percent1_ : percent2_;
                label->EnableWindow(true);
                label->SetText("Split with ...");
                // Only the "equal" button and the value edit of each percent group are enabled;
                // the other two buttons stay disabled. The button serves as a label for the split,
                // since RunFourFields reads just the value. The preset 0.5 lies between the codes
                // 0 and 1, so columns coded that way can be used without typing a split.
                split.equal->EnableWindow(true);
                split.equal->SetWindowText("<=");
                split.value->EnableWindow(true);
                split.value->Clear();
                split.value->SetText("0.5");
            }
        }
        break;
    case kAnova:
        SetWindowText("One Factor ANOVA");
        // The factor levels are taken from the grouping column itself, so there is no condition to
        // set and neither layout button can be changed.
        inputForm(false, false, false);
        conditions(false);
        captions("Grouping Variable", "Dependend Variable");
        missing2(true);
        break;
    case kSelectCases:
        SetWindowText("Select Cases");
        twoVariables_->EnableWindow(false);
        groupingVariable_->EnableWindow(false);
        // The selection takes one column and one condition, the first group. The second group and
        // both missing codes are switched off because RunSelectCases does not read them.
        group1_.Enable(true);
        group2_.Enable(false);
        captions("Selection based on", "");
        group2_.less->Uncheck();
        group2_.greater->Uncheck();
        group2_.equal->Uncheck();
        missing1_->EnableWindow(false);
        missing2_->EnableWindow(false);
        missing1Code_->EnableWindow(false);
        missing2Code_->EnableWindow(false);
        break;
    default:
        break;
    }
}

// List 1 now gives the group of each row and list 2 the value to test. The captions matter beyond
// the display: ReadPickedPair uses their text to name a list without a pick.
void Testverfahren::CmUseGroupingVariable()
{
    group1_.Enable(true);
    group2_.Enable(true);
    list1Caption_->SetText("Grouping Variable");
    list2Caption_->SetText("Test Variable");
    list2Caption_->EnableWindow(true);
    // Both groups now draw their values from the same test column, so one success condition is
    // enough. The second percent group is kept for it, and RunFisher reads that one for both
    // groups.
    if (mode_ == kFisher) {
        missing2_->EnableWindow(true);
        missing2Code_->EnableWindow(true);
        EnablePercent(1, false);
        EnablePercent(2, true);
    }
}

// Goes back to one column per sample, undoing what CmUseGroupingVariable changed. The group
// conditions are disabled, since ReadGroups does not read them in this layout.
void Testverfahren::CmUseTwoVariables()
{
    group1_.Enable(false);
    group2_.Enable(false);
    list1Caption_->SetText("Variable 1");
    list2Caption_->SetText("Variable 2");
    list2Caption_->EnableWindow(true);
    missing2_->EnableWindow(true);
    missing2Code_->EnableWindow(true);
    if (mode_ == kFisher) {
        // For Fisher's test the group conditions return to the "=" set at the start; in the other
        // modes the user's last choice stays checked for the next switch.
        for (const Condition* c : {&group1_, &group2_}) {
            c->less->Uncheck();
            c->greater->Uncheck();
            c->equal->Check();
        }
        EnablePercent(1, true);
        EnablePercent(2, true);
    }
}

ColumnStore& Testverfahren::Store() const { return sheet_->Store(); }

// A null name from the store becomes an empty string, because a std::string must not be built from
// a null pointer.
std::string Testverfahren::ColumnName(long column) const
{
    const char* name = Store().GetColumnName(column);
    return name ? name : "";
}

// Turns the list's 0-based index into a 1-based column number: index 0 gives 1, and a negative
// index gives 0, which the callers take as "no pick".
long Testverfahren::Picked(TVariableListBox* list) const
{
    const int index = list->GetSelIndex();
    return index < 0 ? 0 : index + 1;
}

// The series is cleared first, so values from an earlier use cannot mix with those of the column.
void Testverfahren::ReadColumn(Series& values, long column) const
{
    values.clear();
    Store().GetColumn(values, column, 1, 1, -1, 0);
}

// A return of 0 means that the user has already been told which pick is missing, so callers just
// return without a message of their own.
long Testverfahren::PickedOrSay(TVariableListBox* list, const std::string& name)
{
    const long column = Picked(list);
    if (column == 0)
        SayMissingSetting(this, name);
    return column;
}

// On false neither series has been touched, though c1 may already be set. The lists are checked
// one after the other, so two missing picks are reported in two attempts. The columns are not
// brought to a common length; callers have to allow for one being shorter.
bool Testverfahren::ReadPickedPair(long& c1, long& c2, Series& first, Series& second)
{
    c1 = PickedOrSay(list1_, list1Caption_->GetText());
    if (c1 == 0)
        return false;
    c2 = PickedOrSay(list2_, list2Caption_->GetText());
    if (c2 == 0)
        return false;
    Store().GetNumColumns();
    ReadColumn(first, c1);
    ReadColumn(second, c2);
    return true;
}

// An empty result means that the box is not checked. It is kept apart from a code of 0, which is
// an ordinary code that a user can enter.
std::optional<double> Testverfahren::UserMissing(int which) const
{
    const platform::CheckBox* box = which == 1 ? missing1_ : missing2_;
    if (box->GetCheck() != platform::BF_CHECKED)
        return std::nullopt;
    return EditNumber(which == 1 ? missing1Code_ : missing2Code_);
}

// Appends to the series in g, so g has to arrive empty. False means only that a pick was missing;
// groups that end up empty still return true, and the test that follows has to deal with N = 0.
bool Testverfahren::ReadGroups(Groups& g, bool fisherLabels)
{
    long c1 = 0, c2 = 0;
    Series first, second;
    if (!ReadPickedPair(c1, c2, first, second))
        return false;
    // The codes are read once, before the long step, so typing while the windows are served cannot
    // change them halfway through the columns.
    const std::optional<double> code1 = UserMissing(1), code2 = UserMissing(2);
    auto valid = [](double v, const std::optional<double>& code) { return !IsMissing(v) && !(code && v == *code); };

    // The groups are passes over whole columns: long ones are gathered
    // while the windows are served, as are the tests on them.
    if (twoVariables_->GetCheck() == platform::BF_CHECKED) {
        // Each column is filtered on its own, since the samples are independent: {1, missing, 3}
        // and {4, 5, 6} give groups of 2 and 3 values. The lambda writes through references to
        // local variables and g is used right after, so the step has to be finished when the call
        // returns.
        RunPumpedStep(first.size() + second.size(), [&] {
            for (double v : first)
                if (valid(v, code1))
                    g.first.push_back(v);
            for (double v : second)
                if (valid(v, code2))
                    g.second.push_back(v);
        });
        g.name1 = ColumnName(c1);
        g.name2 = ColumnName(c2);
        return true;
    }

    g.grouping = true;
    // As with the codes, conditions and values are taken before the step and stay fixed for all
    // rows.
    const int condition1 = group1_.Checked(), condition2 = group2_.Checked();
    const double value1 = EditNumber(group1_.value), value2 = EditNumber(group2_.value);
    RunPumpedStep(first.size(), [&] {
        // Sorts the test values by the group of their row. With groups {1, 2, 1}, test values {10,
        // 20, 30} and the conditions =1 and =2, the first series becomes {10, 30} and the second
        // {20}.
        for (std::size_t i = 0; i < first.size(); ++i) {
            const double group = first[i];
            // A test column shorter than the grouping column counts as missing in the rows it
            // lacks, which avoids reading past its end and leaves those rows out.
            const double test = i < second.size() ? second[i] : kMissingValue;
            if (!valid(group, code1) || !valid(test, code2))
                continue;
            // The two conditions are tested independently. With >2 and <5 a row of group 3 goes
            // into both series, and a row that meets neither condition is left out.
            if (Meets(group, condition1, value1))
                g.first.push_back(test);
            if (Meets(group, condition2, value2))
                g.second.push_back(test);
        }
    });
    g.testName = ColumnName(c2);
    const std::string groupingName = ColumnName(c1);
    // Builds a name such as "score(group=1.00)" for Fisher's test; the others show the value with
    // six decimals, "score(group=1.000000)". A group without a condition gets an empty name.
    auto label = [&](int condition, double value) -> std::string {
        const char* op = condition == kLess ? "<" : condition == kGreater ? ">" : "=";
        if (condition == kNoCondition)
            return std::string();
        return fisherLabels ? Format("%s(%s%s%.2f)", g.testName.c_str(), groupingName.c_str(), op, value)
                            : Format("%s(%s%s%f)", g.testName.c_str(), groupingName.c_str(), op, value);
    };
    g.name1 = label(condition1, value1);
    g.name2 = label(condition2, value2);
    return true;
}

// Reads two columns whose rows belong together. Codes are replaced in place and not removed, so
// the series keep their lengths and row i of one still matches row i of the other; dropping values
// as ReadGroups does would shift the rows.
bool Testverfahren::ReadPairedRows(Series& first, Series& second, std::string& name1, std::string& name2)
{
    long c1 = 0, c2 = 0;
    if (!ReadPickedPair(c1, c2, first, second))
        return false;
    // The user missing codes become missing values, so that a row missing
    // in either column is left out of both.
    for (int which : {1, 2}) {
        const std::optional<double> code = UserMissing(which);
        if (code)
            for (double& v : which == 1 ? first : second)
                if (v == *code)
                    v = kMissingValue;
    }
    name1 = ColumnName(c1);
    name2 = ColumnName(c2);
    return true;
}

// The mode alone decides what is run; an unknown one writes nothing. The wait cursor object lives
// until the method returns and so covers the whole run, including its early returns.
void Testverfahren::CmCalculate()
{
    SendCtrlEnd(*report_);
    platform::WaitCursor wait;
    switch (mode_) {
    case kTTest: RunTTest(); break;
    case kFTest: RunFTest(); break;
    case kKsNormality: RunKsNormality(); break;
    case kFisher: RunFisher(); break;
    case kKsFrequencies: RunKsFrequencies(); break;
    case kChiSquare: RunChiSquare(); break;
    case kAnova: RunAnova(); break;
    case kFourFields: RunFourFields(); break;
    case kPairedT: RunPairedT(); break;
    case kUTest: RunUTest(); break;
    case kSelectCases: RunSelectCases(); break;
    default: break;
    }
}

void Testverfahren::RunTTest()
{
    Groups g;
    if (!ReadGroups(g, false))
        return;
    TTestResult r;
    // Only the computation is a pumped step; the report is written afterwards from the finished
    // result. r has to be declared outside because the lambda fills it by reference.
    RunPumpedStep(g.first.size() + g.second.size(), [&] { r = TwoSampleTests::TTest(g.first, g.second); });
    TOutput& out = *report_;
    out.Heading("T-Test");
    out.TableRow("", kTableOpen);
    out.TableRow(RowText("T-Test\tValue"), kTableHeader);
    // Pairs each summary with its name so that one loop writes both blocks. They are written
    // before the stop code is looked at, so the user sees the N or SD that prevented the test.
    const SampleSummary* summaries[2] = {&r.group1, &r.group2};
    const std::string* names[2] = {&g.name1, &g.name2};
    for (int i = 0; i < 2; ++i) {
        out.TableRow(RowText(Format("<br>%s\t ", names[i]->c_str())), kTableHeader);
        out.TableRow(RowText("AM\t" + Number("%lf", summaries[i]->mean)), kTableData);
        out.TableRow(RowText("SD\t" + Number("%lf", summaries[i]->sd)), kTableData);
        out.TableRow(RowText(Format("N\t%i", static_cast<int>(summaries[i]->n))), kTableData);
    }
    // The table is still open at this point and has to be closed before the warning, which is text
    // outside the table. None of the test values below is written for a stopped test.
    if (r.stop != SampleTestStop::kNone) {
        out.TableRow("", kTableClose);
        out.AppendStyled(r.stop == SampleTestStop::kNoCases    ? "N = 0<br>"
                         : r.stop == SampleTestStop::kNoSpread ? "SD = 0<br>"
                                                               : "Pooled Variance = 0!<br>",
                         kReportWarning);
        return;
    }
    out.TableRow(RowText(r.unequalVariances ? "<br>Unequal Variances\t " : "<br>Equal Variances\t "), kTableData);
    out.TableRow(RowText("F(Levene)\t" + Number("%g", r.leveneF)), kTableData);
    out.TableRow(RowText("P(F-Test)\t" + Number("%g", r.leveneP)), kTableData);
    out.TableRow(RowText("S-pooled(sample)\t" + Number("%g", r.standardError)), kTableData);
    out.TableRow(RowText("S-pooled\t" + Number("%g", r.pooledSd)), kTableData);
    out.TableRow(RowText(Format("<br>T\t%g", r.t)), kTableData);
    out.TableRow(RowText(Format("DF\t%g", r.df)), kTableData);
    out.TableRow(RowText(Format("P-1-tailed\t%g", r.pOneTailed)), kTableData);
    out.TableRow(RowText(Format("P-2-tailed\t%g", r.pTwoTailed)), kTableData);
    // Both rows depend on the effect size, so they are left out together when it is not
    // computable. The second is its square root: 0.25 gives 0.5.
    if (Computable(r.effectSize)) {
        out.TableRow(RowText(Format("Effect Size\t%g", r.effectSize)), kTableData);
        out.TableRow(RowText(Format("r.bis\t%g", std::sqrt(r.effectSize))), kTableData);
    }
    out.TableRow("", kTableClose);
}

void Testverfahren::RunFTest()
{
    Groups g;
    if (!ReadGroups(g, false))
        return;
    FTestResult r;
    RunPumpedStep(g.first.size() + g.second.size(), [&] { r = TwoSampleTests::FTest(g.first, g.second); });
    TOutput& out = *report_;
    out.Heading("F-Test");
    out.TableRow("", kTableOpen);
    out.TableRow(RowText("Variable\tSD\tN"), kTableHeader);
    // Unlike in RunTTest, the descriptive values form a table of their own that is closed before
    // the stop code is checked, so the early return leaves no table open.
    out.TableRow(RowText(g.name1 + "\t" + Number("%lf", r.group1.sd) + Format("\t%i", static_cast<int>(r.group1.n))),
                 kTableData);
    out.TableRow(RowText(g.name2 + "\t" + Number("%lf", r.group2.sd) + Format("\t%i", static_cast<int>(r.group2.n))),
                 kTableData);
    out.TableRow("", kTableClose);
    if (r.stop != SampleTestStop::kNone) {
        out.AppendStyled(r.stop == SampleTestStop::kNoCases ? "N = 0" : "SD = 0", kReportWarning);
        return;
    }
    // Reached only when both groups have cases and spread; otherwise the warning above takes the
    // place of this table.
    out.TableRow("", kTableOpen);
    out.TableRow(RowText("F\tP"), kTableHeader);
    out.TableRow(RowText(Number("%g", r.f) + "\t" + Number("%g", r.p)), kTableData);
    out.TableRow("", kTableClose);
}

// No stop code is checked here: values that may not exist go through Number, and the table is
// written in full even then.
void Testverfahren::RunUTest()
{
    Groups g;
    if (!ReadGroups(g, false))
        return;
    // The ranks of two long columns take a while: the windows are served meanwhile.
    UTestResult r;
    RunPumpedStep(g.first.size() + g.second.size(), [&] { r = TwoSampleTests::UTest(g.first, g.second); });
    TOutput& out = *report_;
    out.Heading("U-Test");
    out.TableRow("", kTableOpen);
    out.TableRow(RowText("U-Test\tValue"), kTableHeader);
    out.TableRow(RowText(Format("<br>%s\t ", g.name1.c_str())), kTableHeader);
    out.TableRow(RowText(Format("N\t%.0lf", r.n1)), kTableData);
    out.TableRow(RowText(Format("Rank Sum\t%lf", r.rankSum1)), kTableData);
    out.TableRow(RowText(Format("U\t%lf", r.uMin)), kTableData);
    out.TableRow(RowText(Format("<br>%s\t ", g.name2.c_str())), kTableHeader);
    out.TableRow(RowText(Format("N\t%.0lf", r.n2)), kTableData);
    out.TableRow(RowText(Format("Rank Sum\t%lf", r.rankSum2)), kTableData);
    out.TableRow(RowText(Format("U\t%lf", r.uMax)), kTableData);
    out.TableRow(RowText("<br>Test values\t"), kTableHeader);
    out.TableRow(RowText("Z\t" + Number("%lf", r.z)), kTableData);
    // The corrected Z gets a row only if it tells something new. If it is computable, it has to
    // differ from Z; if it is not, the row appears only when Z itself is computable, to show that
    // the correction failed. With neither computable, the Z row alone says so.
    const bool differs = Computable(r.zTies) ? r.zTies != r.z : Computable(r.z);
    if (differs)
        out.TableRow(RowText("Z(corrected for ties)\t" + Number("%lf", r.zTies)), kTableData);
    out.TableRow(RowText("P-1-tailed\t" + Number("%g", r.pOneTailed)), kTableData);
    out.TableRow(RowText("P-2-tailed\t" + Number("%g", r.pTwoTailed)), kTableData);
    out.TableRow("", kTableClose);
}

// Uses only the first list and its missing code, and reads the column directly, because there are
// no groups to form.
void Testverfahren::RunKsNormality()
{
    const long c1 = PickedOrSay(list1_, list1Caption_->GetText());
    if (c1 == 0)
        return;
    Store().GetNumColumns();
    Series column, group;
    ReadColumn(column, c1);
    const std::optional<double> code = UserMissing(1);
    // Passes and a sort of the whole column: a long one runs while the
    // windows are served.
    SampleSummary s;
    // A negative p stands for "no result" and is turned into kNotComputable in the table, since a
    // real probability cannot be negative.
    double p = -1;
    long ones = 0;
    RunPumpedStep(column.size(), [&] {
        for (double v : column)
            if (!IsMissing(v) && !(code && v == *code))
                group.push_back(v);
        // The summary covers all values kept in the group, including any -1 that the test itself
        // leaves out, so the N shown can be larger than the number of values the test used.
        s = Summarize(group);
        p = SampleTestKernels::KsNormalityTest(group);
        // Counted after the user's missing code has been removed. If -1 is that code, those values
        // are already gone and no warning appears.
        ones = static_cast<long>(std::count(group.begin(), group.end(), -1.0));
    });
    TOutput& out = *report_;
    out.Heading("Test for normality (Kolmogorov-Smirnov test)");
    out.TableRow("", kTableOpen);
    out.TableRow(RowText(Format("%s\t ", ColumnName(c1).c_str())), kTableHeader);
    out.TableRow(RowText("AM\t" + Number("%lf", s.mean)), kTableData);
    out.TableRow(RowText("SD\t" + Number("%lf", s.sd)), kTableData);
    out.TableRow(RowText(Format("N\t%i<br>", static_cast<int>(s.n))), kTableData);
    out.TableRow(RowText("KS\t" + Number("%f", p < 0 ? kNotComputable : p)), kTableData);
    out.TableRow("", kTableClose);
    // The test takes -1 as the missing code of questionnaire items.
    if (ones > 0)
        out.AppendStyled(Format("Warning: values left out of the KS test because they are -1: %li<br>", ones),
                         kReportWarning);
}

// Turns each group into a number of cases and a number of successes, then compares the two shares.
// The result is written in stages, and each stop code ends the report after the parts that are
// still valid.
void Testverfahren::RunFisher()
{
    Groups g;
    if (!ReadGroups(g, true))
        return;
    // With a grouping variable both groups share the second percent group, the only one enabled in
    // that layout; otherwise each variable has its own.
    const Condition& firstCondition = g.grouping ? percent2_ : percent1_;
    const int success1 = firstCondition.Checked(), success2 = percent2_.Checked();
    const double value1 = EditNumber(firstCondition.value), value2 = EditNumber(percent2_.value);
    // Counts the values that meet the success condition: {1, 0, 1, 1} with "=1" gives 3. Without a
    // checked condition the count is 0.
    auto successes = [](const Series& values, int condition, double value) {
        double k = 0;
        for (double v : values)
            if (Meets(v, condition, value))
                ++k;
        return k;
    };
    const double n1 = static_cast<double>(g.first.size()), n2 = static_cast<double>(g.second.size());
    const double k1 = successes(g.first, success1, value1), k2 = successes(g.second, success2, value2);

    // With a grouping variable the name of the test column is added before the success condition,
    // giving for example "score(group=1.00) score (>5.00)". Without a condition the bracket is
    // left out.
    auto label = [&](const std::string& name, int condition, double value) {
        const char* op = condition == kLess ? "<" : condition == kGreater ? ">" : "=";
        const std::string head = g.grouping ? name + " " + g.testName : name;
        if (condition == kNoCondition)
            return head;
        return Format("%s (%s%.2f)", head.c_str(), op, value);
    };
    const std::string label1 = label(g.name1, success1, value1);
    const std::string label2 = label(g.name2, success2, value2);

    // The arguments alternate between cases and successes, n1, k1, n2, k2; all four are doubles,
    // so the compiler would not notice a swap.
    const ProportionTestResult r = FrequencyTests::CompareProportions(n1, k1, n2, k2);
    TOutput& out = *report_;
    out.Heading("Fisher's exact Test");
    out.TableRow("", kTableOpen);
    out.TableRow(RowText("Variable\tN\tf\t%\todds"), kTableHeader);
    // An empty group shows "not computable" for its percentage, which avoids dividing by 0; 2
    // successes in 8 cases show 25%. Odds of -1 mean that there are none, and the cell stays
    // blank.
    auto groupRow = [&](const std::string& name, double n, double k, double odds) {
        const std::string percent = n > 0 ? Format("%g%%", 100 * k / n) : "not computable";
        const std::string oddsText = odds == -1 ? "" : Format("%g", odds);
        out.TableRow(RowText(Format("%s\t%i\t%i\t", name.c_str(), static_cast<int>(n), static_cast<int>(k)) + percent +
                             "\t" + oddsText),
                     kTableData);
    };
    groupRow(label1, n1, k1, r.odds1);
    groupRow(label2, n2, k2, r.odds2);
    out.TableRow("", kTableClose);
    // The odds ratios have their own flag and are written before the stop codes are checked. Each
    // ratio is shown in both directions, so the labels change places in the second row.
    if (r.oddsRatios) {
        out.TableRow("", kTableOpen);
        out.TableRow(RowText(" \tOR\t-CI95\t+CI95"), kTableHeader);
        out.TableRow(RowText(Format("OR([%s] / [%s])\t%g\t%g\t%g", label1.c_str(), label2.c_str(), r.ratio12, r.low12,
                                    r.high12)),
                     kTableData);
        out.TableRow(RowText(Format("OR([%s] / [%s])\t%g\t%g\t%g", label2.c_str(), label1.c_str(), r.ratio21, r.low21,
                                    r.high21)),
                     kTableData);
        out.TableRow("", kTableClose);
    }
    using Stop = ProportionTestResult::Stop;
    // The two stops that follow leave no test values at all, and they return while no table is
    // open.
    if (r.stop == Stop::kNoCases) {
        out.AppendStyled("N = 0<br>", kReportWarning);
        return;
    }
    if (r.stop == Stop::kNoComparison) {
        out.AppendStyled("No way to compare those frequencies!<br>", kReportWarning);
        return;
    }
    out.TableRow("", kTableOpen);
    out.TableRow(RowText(" \tValue"), kTableHeader);
    out.TableRow(RowText("<br>Aproximation based on standard normal distribution\t"), kTableData);
    out.TableRow(RowText(Format("Z\t%g", r.z)), kTableData);
    out.TableRow(RowText(Format("p-1-tailed(z)\t%g", r.pZOneTailed)), kTableData);
    // Only the one-tailed p is in the result, so the two-tailed one is its double: 0.03 becomes
    // 0.06. The t approximation below is treated in the same way.
    out.TableRow(RowText(Format("p-2-tailed(z)\t%g", 2 * r.pZOneTailed)), kTableData);
    out.TableRow(RowText("<br>Aproximation based on Student's T distribution\t"), kTableData);
    out.TableRow(RowText("T\t" + Number("%g", r.t)), kTableData);
    out.TableRow(RowText(Format("df\t%.0f", r.df)), kTableData);
    out.TableRow(RowText("p-1-tailed(t)\t" + Number("%g", r.pTOneTailed)), kTableData);
    out.TableRow(RowText("p-2-tailed(t)\t" + Number("%g", 2 * r.pTOneTailed)), kTableData);
    // Too many cases affect only the exact test. The two approximations are already in the table,
    // which is closed here before the warning.
    if (r.stop == Stop::kTooManyForExact) {
        out.TableRow("", kTableClose);
        out.AppendStyled("Overflow(Fisher's exact test)<br>", kReportWarning);
        return;
    }
    out.TableRow(RowText("<br>Exact Test's Results\t"), kTableData);
    // A negative exact p means that there is no result, as in RunKsNormality, and is shown through
    // kNotComputable. The two tails are checked separately and neither is derived from the other.
    out.TableRow(RowText("p-1-tailed(exact)\t" + Number("%g", r.pExactOneTailed < 0 ? kNotComputable : r.pExactOneTailed)),
                 kTableData);
    out.TableRow(RowText("p-2-tailed(exact)\t" + Number("%g", r.pExactTwoTailed < 0 ? kNotComputable : r.pExactTwoTailed)),
                 kTableData);
    out.TableRow("", kTableClose);
}

void Testverfahren::RunKsFrequencies()
{
    Series a, b;
    std::string name1, name2;
    if (!ReadPairedRows(a, b, name1, name2))
        return;
    // Row i of both series is taken as the same category, which is why the columns come from
    // ReadPairedRows and not from ReadGroups.
    const KsFrequencyResult r = FrequencyTests::CompareFrequencyDistributions(a, b);
    TOutput& out = *report_;
    out.Heading("KS-Test");
    out.AppendStyled("Data for KS-Test is assumed to be arranged like a frequency table. Rows are "
                     "fractions/categories of the overall data range. Both variables (columns) show relative "
                     "frequencies (values between 0 and 1) of the occurrence of the category.<br>",
                     kReportWarning);
    using Stop = KsFrequencyResult::Stop;
    // Input that is not a pair of relative frequency columns ends the run here, after the heading
    // and the explanation, so the user can see what the columns should hold. No table has been
    // opened yet.
    if (r.stop == Stop::kFirstAboveOne || r.stop == Stop::kSecondAboveOne) {
        out.AppendStyled("Relative frequency is > 1<br>", kReportWarning);
        return;
    }
    if (r.stop == Stop::kSizesDiffer) {
        out.AppendStyled("Number of rows (categories) must be of equal size", kReportWarning);
        return;
    }
    out.TableRow("", kTableOpen);
    out.TableRow(RowText(Format("Diff max\t%lf", r.d)), kTableData);
    out.TableRow(RowText(Format("Categories\t%i", r.categories)), kTableData);
    out.TableRow(RowText(Format("P\t%lf", r.p)), kTableData);
    out.TableRow("", kTableClose);
}

// The first list has to hold the expected and the second the observed frequencies, as the captions
// set in SetupWindow say; exchanging the picks gives a different result.
void Testverfahren::RunChiSquare()
{
    Series expected, observed;
    std::string name1, name2;
    if (!ReadPairedRows(expected, observed, name1, name2))
        return;
    const ChiSquareFitResult r = FrequencyTests::ObservedAgainstExpected(expected, observed);
    TOutput& out = *report_;
    out.Heading("Chi-square-Test (Expected vs. Observed)");
    out.AppendStyled("Data for Chi-square-Test is assumed to be arranged like a frequency table. Rows are "
                     "categories. Left variable holds expected and right variable holds observed frequencies.<br>",
                     kReportWarning);
    // Both refusals return before the sheet is changed, so a stopped test adds no column.
    if (r.stop == ChiSquareFitResult::Stop::kExpectedZero) {
        out.AppendStyled("Expected frequency is 0.<br>", kReportWarning);
        return;
    }
    if (r.stop == ChiSquareFitResult::Stop::kSizesDiffer) {
        out.AppendStyled("Number of rows (categories) must be of equal size", kReportWarning);
        return;
    }
    // The expected frequencies as scaled by the test are added to the sheet as a column, so the
    // user can compare them with the observed ones row by row.
    Store().AddColumn(r.scaledExpected, "expected", 0);
    out.TableRow("", kTableOpen);
    out.TableRow(RowText("Chi-Square\t" + Number("%.8lf", r.chiSquare)), kTableData);
    out.TableRow(RowText(Format("DF\t%i", r.df)), kTableData);
    out.TableRow(RowText("p\t" + Number("%.8lf", r.p)), kTableData);
    out.TableRow("", kTableClose);
}

// Splits two columns at a value each and reports the 2 x 2 table made from them: counts, shares,
// expected counts, chi-square with phi, and the predictive values. Variable 1 runs across the
// table and variable 2 down.
void Testverfahren::RunFourFields()
{
    long c1 = 0, c2 = 0;
    Series x, y;
    if (!ReadPickedPair(c1, c2, x, y))
        return;
    TOutput& out = *report_;
    out.Heading("2 x 2 Cross-tab");
    const std::optional<double> code1 = UserMissing(1), code2 = UserMissing(2);
    // Works on the local series, so the sheet keeps its original values. Whether there is a
    // missing code is passed separately from the code, because the 0 used in place of an absent
    // code could also be a real one.
    ColumnTransformKernels::Dichotomize(x, EditNumber(percent1_.value), code1.has_value(), code1.value_or(0));
    ColumnTransformKernels::Dichotomize(y, EditNumber(percent2_.value), code2.has_value(), code2.value_or(0));
    const FourFoldResult r = FrequencyTests::CrossTable(x, y);
    const std::string name1 = ColumnName(c1), name2 = ColumnName(c2);
    // The first index is the class of variable 1, the second that of variable 2. f10 therefore
    // counts rows with variable 1 in class 1 and variable 2 in class 0, and stands in row 0,
    // column 1.
    const long f00 = r.f[0][0], f10 = r.f[1][0], f01 = r.f[0][1], f11 = r.f[1][1], m = r.total;

    out.AppendStyled("Frequencies", kReportSubheading);
    out.TableRow("", kTableOpen);
    // The heading line with the name of variable 1 is built once, because the tables of counts and
    // of shares have the same columns.
    const std::string dashes = RowText(Format(" \t--------\t--------%s\t---------------\t---------------", name1.c_str()));
    out.TableRow(dashes, kTableData);
    out.TableRow(RowText(" \t \t0\t1\tSum"), kTableData);
    // With f00 = 10, f10 = 5, f01 = 3 and f11 = 12 the rows read 10, 5, 15 and 3, 12, 15, and the
    // column sums below are 13 and 17.
    out.TableRow(RowText(Format("%s\t  0\t %li\t %li\t %li", name2.c_str(), f00, f10, f00 + f10)), kTableData);
    out.TableRow(RowText(Format(" \t  1\t %li\t %li\t %li", f01, f11, f01 + f11)), kTableData);
    out.TableRow(RowText(Format(" \t Sum\t %li\t %li\t %li", f00 + f01, f10 + f11, m)), kTableData);
    out.TableRow("", kTableClose);

    out.AppendStyled("Relative Frequencies", kReportSubheading);
    out.TableRow("", kTableOpen);
    out.TableRow(dashes, kTableData);
    out.TableRow(RowText(" \t \t0\t1\tSum"), kTableData);
    // Divides by the total of all four fields, so 10 of 30 cases give 0.333. With no valid row the
    // total is 0 and each share is shown as not computable instead of being divided by 0.
    auto share = [m](long count) { return Number("%.3lf", m > 0 ? static_cast<double>(count) / m : kNotComputable); };
    out.TableRow(RowText(name2 + "\t  0\t" + share(f00) + "\t" + share(f10) + "\t" + share(f00 + f10)), kTableData);
    out.TableRow(RowText(" \t  1\t" + share(f01) + "\t" + share(f11) + "\t" + share(f01 + f11)), kTableData);
    out.TableRow(RowText(" \t Sum\t" + share(f00 + f01) + "\t" + share(f10 + f11) + "\t" + share(m)), kTableData);
    out.TableRow("", kTableClose);

    out.AppendStyled("Expected Frequencies", kReportSubheading);
    out.TableRow("", kTableOpen);
    // This table has no sums, so its heading line ends with an empty cell and cannot reuse the one
    // above.
    out.TableRow(RowText(Format(" \t--------\t--------%s\t---------------\t ", name1.c_str())), kTableData);
    out.TableRow(RowText(" \t \t0\t1\t "), kTableData);
    // The expected counts are indexed like the observed ones, variable 1 first, so [1][0] again
    // stands in row 0, column 1.
    out.TableRow(RowText(name2 + "\t  0\t" + Number("%.3lf", r.expected[0][0]) + "\t" +
                         Number("%.3lf", r.expected[1][0]) + "\t "),
                 kTableData);
    out.TableRow(RowText(" \t  1\t" + Number("%.3lf", r.expected[0][1]) + "\t" + Number("%.3lf", r.expected[1][1]) +
                         "\t "),
                 kTableData);
    out.TableRow("", kTableClose);

    // One field is a quarter of the table, so the count of fields below 5 times 25 is the
    // percentage: 1 field gives 25%, all 4 give 100%. The "&lt;" is needed because the report text
    // carries markup such as <br>.
    out.AppendStyled(Format("Percentage of expected frequencies &lt; 5 is %.0lf%%", 25.0 * r.expectedBelowFive),
                     kReportInformation);
    if (r.expectedBelowFive != 0)
        out.AppendStyled("Caution with the interpretation of the chi-square test!", kReportWarning);

    out.AppendStyled("<br><br>Chi-square", kReportSubheading);
    out.AppendStyled("<br>Chi-square=" + Number("%lf", r.chiSquare) + ", FG=1, p=" + Number("%lf", r.p),
                     kReportInformation);
    out.AppendStyled("<br>Phi=" + Number("%lf", r.phi), kReportInformation);
    out.AppendStyled("In 4-field tables Phi is identical with Cramer C and corresponds to the product moment "
                     "correlation.<br>",
                     kReportInformation);

    out.AppendStyled("<br><br>Prediction", kReportSubheading);
    out.AppendStyled("<br>The following results are valid when variable 1 is the gold standard or true value and "
                     "variable 2 is the test result.<br>",
                     kReportWarning);
    out.TableRow("", kTableOpen);
    out.TableRow(RowText(" \t "), kTableData);
    out.TableRow(RowText("Positive Predictive Value\t" + Number("%lf", r.positivePredictive)), kTableData);
    out.TableRow(RowText("Negative Predictive Value\t" + Number("%lf", r.negativePredictive)), kTableData);
    out.TableRow(RowText("Sensitivity\t" + Number("%lf", r.sensitivity)), kTableData);
    out.TableRow(RowText("Specificity\t" + Number("%lf", r.specificity)), kTableData);
    out.TableRow(RowText("False Positive Rate\t" + Number("%lf", 1 - r.specificity)), kTableData);
    out.TableRow("", kTableClose);
}

// Passes the columns on unfiltered, together with the missing codes. Removing values here, as
// ReadGroups does for independent samples, would shift the rows and pair values of different
// cases.
void Testverfahren::RunPairedT()
{
    long c1 = 0, c2 = 0;
    Series x, y;
    if (!ReadPickedPair(c1, c2, x, y))
        return;
    const std::optional<double> code1 = UserMissing(1), code2 = UserMissing(2);
    PairedTTestResult r;
    RunPumpedStep(x.size(), [&] { r = PairedAndAnova::PairedTTest(x, y, code1, code2); });
    const std::string name1 = ColumnName(c1), name2 = ColumnName(c2);
    TOutput& out = *report_;
    out.Heading("Paired Samples T-Test");
    out.TableRow("", kTableOpen);
    out.TableRow(RowText("Descriptive\t "), kTableHeader);
    // The order of the names shows the direction of the difference, first minus second, which a
    // reader needs to interpret the sign of T.
    out.TableRow(RowText(Format("AM(%s - %s)\t", name1.c_str(), name2.c_str()) + Number("%lf", r.differences.mean)),
                 kTableData);
    out.TableRow(RowText(Format("SD(%s - %s)\t", name1.c_str(), name2.c_str()) + Number("%lf", r.differences.sd)),
                 kTableData);
    out.TableRow(RowText(Format("N\t%i", static_cast<int>(r.differences.n))), kTableData);
    if (r.noSpread) {
        out.AppendStyled("SD = 0. <br>", kReportWarning);
        return;
    }
    out.TableRow(RowText("<br>T-Test\t "), kTableHeader);
    out.TableRow(RowText(Format("T\t%g", r.t)), kTableData);
    out.TableRow(RowText(Format("DF\t%g", r.df)), kTableData);
    out.TableRow(RowText(Format("P-1-tailed\t%g", r.pOneTailed)), kTableData);
    out.TableRow(RowText(Format("P-2-tailed\t%g", r.pTwoTailed)), kTableData);
    out.TableRow(RowText("<br>Correlation\t "), kTableHeader);
    out.TableRow(RowText("r\t" + Number("%lf", r.r)), kTableData);
    // Without a correlation there is neither its p nor the interval of d.
    if (Computable(r.r))
        out.TableRow(RowText("p\t" + Number("%.5lf", r.pCorrelation)), kTableData);
    out.TableRow(RowText("<br>Cohen's d\t "), kTableHeader);
    // Only the lower limit is tested; the two limits of the interval are written together or not
    // at all.
    if (Computable(r.effectLow)) {
        out.TableRow(RowText(Format("-CI95\t%g", r.effectLow)), kTableData);
        out.TableRow(RowText(Format("+CI95\t%g", r.effectHigh)), kTableData);
    }
    out.TableRow("", kTableClose);
    // Compared only when the correlation is computable, so that the marker for a missing result is
    // never taken for a negative value. It is written after the table because it is text outside
    // it.
    if (Computable(r.r) && r.r < 0)
        out.AppendStyled("Warning: correlation of paired samples has to be positive.<br>", kReportWarning);
}

// The first list gives the factor and the second the values. The result holds one entry per factor
// level and the totals, which become two tables.
void Testverfahren::RunAnova()
{
    long c1 = 0, c2 = 0;
    Series g, y;
    if (!ReadPickedPair(c1, c2, g, y))
        return;
    const std::optional<double> code1 = UserMissing(1), code2 = UserMissing(2);
    AnovaResult r;
    RunPumpedStep(g.size(), [&] { r = PairedAndAnova::OneFactorAnova(g, y, code1, code2); });
    // A refusal writes nothing, not even the heading.
    if (r.levels.empty())
        return SayMissingSetting(this, "cases with a whole-number grouping value");
    TOutput& out = *report_;
    out.Heading("1-factor ANOVA");
    out.TableRow("", kTableOpen);
    out.TableRow(RowText("Factor level\tAM\tSD\tN\tMissing\tMD\tMin\tMax"), kTableHeader);
    // The messages are served after 255 rows and then every 256: a table of 1000 levels does so
    // three times, at the indexes 255, 511 and 767. The missing column is the difference between
    // rows read and values used, so 12 read and 10 used show 2.
    for (std::size_t at = 0; at < r.levels.size(); ++at) {
        const AnovaLevel& l = r.levels[at];
        // A row per level: a table of tens of thousands of them is written
        // while the windows are served.
        if (at % 256 == 255)
            PumpMessages();
        // The level as the whole number it is (+ 0.0 makes a -0 level "0").
        out.TableRow(RowText(Format("%.0f\t", l.level + 0.0) + Number("%lf", l.values.mean) + "\t" +
                             Number("%lf", l.values.sd) +
                             Format("\t%i\t%i\t", static_cast<int>(l.read), static_cast<int>(l.read - l.values.n)) +
                             Number("%lf", l.median) + "\t" + Number("%lf", l.values.minimum) + "\t" +
                             Number("%lf", l.values.maximum)),
                     kTableData);
    }
    out.TableRow("", kTableClose);
    // Such rows belong to no level and appear in no line of the table above, so their number is
    // reported separately.
    if (r.notWhole > 0)
        out.AppendStyled(
            Format("Warning: rows left out because their grouping value is not a whole number: %li<br>", r.notWhole),
            kReportWarning);
    // The degrees of freedom in the table come from these two numbers. With n = 30 and k = 3 they
    // are 2 between, 27 within and 29 in total, and the first two add up to the third.
    const int n = static_cast<int>(r.n), k = static_cast<int>(r.levels.size());
    out.TableRow("", kTableOpen);
    out.TableRow(RowText("F-Statistics\tValue\tdf\tF\tP"), kTableHeader);
    out.TableRow(RowText(Format("N\t%i\t \t \t ", n)), kTableData);
    out.TableRow(RowText(Format("Factor levels\t%i\t \t \t ", k)), kTableData);
    // Variances and sums of squares of values near the ends of the doubles
    // may lie beyond them; F, p and the explained share never do.
    out.TableRow(RowText("Between Groups Variance\t" + Number("%lf", r.betweenVariance) + "\t \t \t "), kTableData);
    out.TableRow(RowText("Within Groups Variance\t" + Number("%lf", r.withinVariance) + "\t \t \t "), kTableData);
    out.TableRow(RowText("Total Variance\t" + Number("%lf", r.totalVariance) + "\t \t \t "), kTableData);
    out.TableRow(RowText("Between Groups sum of squares\t" + Number("%lf", r.betweenSquares) + Format("\t%i\t", k - 1) +
                         Number("%lf", r.f) + "\t" + Number("%lf", r.p)),
                 kTableData);
    out.TableRow(RowText("Within Groups sum of squares\t" + Number("%lf", r.withinSquares) +
                         Format("\t%i\t \t ", n - k)),
                 kTableData);
    out.TableRow(RowText("Total sum of squares\t" + Number("%lf", r.totalSquares) + Format("\t%i\t \t ", n - 1)),
                 kTableData);
    // The value is printed with a percent sign and without scaling, so it has to arrive as a
    // percentage already. Without a computable share the row is left out.
    if (Computable(r.explained))
        out.TableRow(RowText(Format("Explained Variance\t%.4lf%%\t \t \t ", r.explained)), kTableData);
    out.TableRow("", kTableClose);
}

// Turns one condition on a column into a filter of the sheet's rows, which becomes both a new
// column and the active selection. Everything that can refuse comes before the first change to the
// sheet, so an early return leaves the sheet and an earlier selection as they were.
void Testverfahren::RunSelectCases()
{
    const long c1 = PickedOrSay(list1_, "variable");
    if (c1 == 0)
        return;
    ColumnStore& store = Store();
    store.GetNumColumns();
    Series values;
    ReadColumn(values, c1);
    // A column without values gives no rows to select from, so the run ends before a filter is
    // built.
    if (values.empty())
        return SayInvalidSetting(this, "variable without values");
    const int checked = group1_.Checked();
    // Translates the codes of the radio buttons into those of CaseSelection; with no button
    // checked the filter is still built, with kNone as its condition.
    const SelectionCondition condition = checked == kLess      ? SelectionCondition::kBelow
                                         : checked == kGreater ? SelectionCondition::kAbove
                                         : checked == kEqual   ? SelectionCondition::kEqual
                                                               : SelectionCondition::kNone;
    long count = 0;
    Series filter = CaseSelection::ConditionFilter(values, condition, EditNumber(group1_.value), count);
    // The filter covers every sheet row: a new selection under an active
    // one keeps to the rows that one selected.
    const long sheetRows = store.GetNumRows();
    // The old filter is needed to place the new one in the sheet's rows, so this has to happen
    // before the old selection is switched off or replaced. Without an active selection a short
    // filter is filled up with 0: 4 values in a sheet of 6 rows leave the last two unselected.
    if (store.SelectionActive())
        filter = CaseSelection::ToSheetRows(filter, store.CaseFilter(), sheetRows);
    else if (static_cast<long>(filter.size()) < sheetRows)
        filter.resize(static_cast<std::size_t>(sheetRows), 0.0);
    // The filter as a column and as the selection, or neither.
    const long rows = static_cast<long>(filter.size());
    // Room for the column and for the selection is asked for in one request, since granting only
    // one of them would leave the sheet half changed. The reservation object stays alive until the
    // method ends and so covers both steps below.
    ColumnStore::Reservation room(store);
    if (!room.Ask(SheetGrowthPlan().NewCaseFilter(rows).Append(rows)))
        return;
    // The filter now has an entry for every row of the sheet, not just for the rows selected so
    // far, so the old selection is switched off before the column is added.
    if (store.SelectionActive())
        store.SetSelectionActive(0);
    store.AddColumn(filter, "*select*", 0);
    store.SetCaseSelection(filter);
    // Written last, when column and selection are both in place. The number is the count that
    // ConditionFilter returned for the values read from the column.
    report_->Heading(Format("Selection is set! N = %i selected cases.", static_cast<int>(count)));
}
