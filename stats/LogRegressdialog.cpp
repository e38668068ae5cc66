/*
 * Prepares the data of a logistic regression and feeds them to the fit one predictor at a time.
 * CmOk reads the selections, builds the mask of rows left out, refuses unusable settings and then
 * starts either one joint model or a separate model per predictor. Both paths follow the same
 * protocol with LogisticRegressionRun: predictors are handed over with their numbers from 1 on,
 * then the criterion with -1 starts the fit. The column reads go through the shared mask, which
 * has to be built first. List indexes count from 0, sheet columns from 1.
 */
#include "stats/LogRegressdialog.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "numeric/TOutput.h"
#include "numeric/setting_refusal.h"
#include "numeric/typed_number.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_series_elements.h"
#include "numeric/kernels_transforms.h"
#include "numeric/missing_value.h"
#include "numeric/pumped_step.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "platform/busy_guard.h"
#include "platform/button.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "platform/wait_cursor.h"
#include "resources/regression_dialogs.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"
#include "sheet/column_store.h"
#include "stats/logistic_regression.h"
#include "stats/report_text.h"

namespace {

constexpr int kMaxPicked = 1000;
// A standard deviation up to this bound counts as zero, which allows for rounding in a constant
// column.
constexpr double kNoSpread = 1e-10;
const char* const kDescriptiveHeader = "No\tVariable\tAM\tSD\tMD\tN\t% valide\tMin\tMax\r\n";
// Entry b of both arrays belongs to box b, in the order of boxIds in the constructor and of the
// cases in Transform; a new transformation has to take the same place in all of them.
const char* const kLabels[5] = {"SQRT(%s)", "x^2(%s)", "x^3(%s)", "ln(%s)", "1/x(%s)"};
const char* const kSavedNames[5] = {"w_%s", "x2_%s", "x3_%s", "ln_%s", "1/_%s"};

std::vector<int> Sorted(std::vector<int> v)
{
    std::sort(v.begin(), v.end());
    if (v.size() > static_cast<std::size_t>(kMaxPicked))
        v.resize(kMaxPicked);
    return v;
}

}  // namespace

LogRegressdialog::LogRegressdialog(THexdraVer6Window* sheet, TOutput* report)
    : platform::Dialog((resources::RegisterLogRegressDialog(), sheet), kResourceId), sheet_(sheet), report_(report)
{
    predictors_ = new TVariableListBox(this, kPredictorList, sheet);
    criterion_ = new TVariableListBox(this, kCriterionList, sheet);
    transforms_ = new TVariableListBox(this, kTransformList, sheet);
    interactions_ = new TVariableListBox(this, kInteractionList, sheet);
    samples_ = new platform::Edit(this, kSamples, 10);
    stepwise_ = new platform::CheckBox(this, kStepwise);
    bootstrap_ = new platform::CheckBox(this, kBootstrap);
    separately_ = new platform::CheckBox(this, kSeparately);
    save_ = new platform::CheckBox(this, kSave);
    const int boxIds[5] = {kSquareRoot, kSquare, kCube, kLog, kReciprocal};
    for (int b = 0; b < 5; ++b)
        boxes_[b] = new platform::CheckBox(this, boxIds[b]);
    // OK runs the regression, before it closes the dialog.
    Responses().Command(platform::IDOK, [this] { CmOk(); }, platform::BusyPolicy::Refused);
}

ColumnStore& LogRegressdialog::Store() const { return sheet_->Store(); }

std::string LogRegressdialog::Name(long column) const
{
    const char* name = Store().GetColumnName(column);
    return name ? name : "";
}

// Keeps the rows whose mask entry is 0, so mask_ must belong to the current selection. Columns
// read this way can be combined value by value.
Series LogRegressdialog::ReadColumn(long column) const
{
    Series values;
    Store().GetColumnWhere(values, column, mask_, 0);
    return values;
}

LogRegressdialog::Predictor LogRegressdialog::Transform(long column, int box) const
{
    using K = ColumnTransformKernels;
    Series values = ReadColumn(column), result;
    if (box == 0 || box == 3) {
        // Shifted so that the smallest value is 0.
        double minimum = 0;
        // Picks from the transformation list add nothing to the mask, so missing values can still
        // occur here. The flag makes the first real value the starting minimum instead of 0, and a
        // column without values is not shifted.
        bool any = false;
        for (double v : values)
            if (!IsMissing(v)) {
                minimum = any ? std::min(minimum, v) : v;
                any = true;
            }
        // Values -3, 0 and 5 become 0, 3 and 8; a column whose minimum is 2 stays as it is.
        if (any && minimum < 0)
            K::LinearTransform(values, 1, -minimum);
    }
    // For PowerTransform 2 and 3 are exponents, while the labels pair -1 with ln and -2 with 1/x:
    // these two are selectors, not powers.
    if (box == 0)
        K::SquareRoot(values, result, -1, -1, 0, 0);
    else
        K::PowerTransform(values, result, box == 1 ? 2 : box == 2 ? 3 : box == 3 ? -1 : -2, -1, -1, 0, 0);
    return {result, Format(kLabels[box], Name(column).c_str())};
}

void LogRegressdialog::SaveTransformed(const Series& values, const std::string& name) const
{
    // Each value goes back to its own row; rows left out stay missing.
    ColumnStore& store = Store();
    Series column;
    std::size_t next = 0;
    // Depends on the mask the values were read with: mask 0, 1, 0 with values 4 and 9 gives 4,
    // missing, 9. With an active selection, unselected rows get no entry at all, so the column has
    // as many entries as CmOk counted when it asked for room.
    for (std::size_t row = 0; row < mask_.size(); ++row) {
        if (store.SelectionActive() && !store.RowSelected(static_cast<long>(row)))
            continue;
        column.push_back(mask_[row] == 0 && next < values.size() ? values[next++] : kMissingValue);
    }
    store.AddColumn(column, name.c_str(), 0);
}

// Writes the table row of a predictor and raises the two flags. It never clears them, so a caller
// that passes the same flags for several predictors learns whether one of them failed.
void LogRegressdialog::DescribeRow(int number, const Predictor& p, bool& zeroSd, bool& missing) const
{
    StatRecord s;
    double median = 0;
    RunPumpedStep(p.values.size(), [&] {
        s = DescriptiveStatisticsKernels::Describe(p.values, -1, -1, 0, 0);
        median = DescriptiveStatisticsKernels::Median(p.values, 0, 0, 0, -1);
    });
    // The count read includes missing values while s.n leaves them out: 95 of 100 gives 95
    // percent. An empty series gives 0 instead of a division by zero.
    const double read = static_cast<double>(p.values.size());
    report_->TableRow(Format("%i)\t", number) + p.label +
                          Format("\t%.3lf\t%.3lf\t%.3lf\t%i\t%.3lf\t%.3lf\t%.3lf\r\n", s.meanX, s.sdX, median,
                                 static_cast<int>(s.n), read > 0 ? 100 * s.n / read : 0.0, s.minX, s.maxX),
                      kTableData);
    if (s.sdX <= kNoSpread)
        zeroSd = true;
    if (s.n != read)
        missing = true;
}

void LogRegressdialog::CriterionTable(const Series& criterion, long column) const
{
    StatRecord s;
    double median = 0;
    RunPumpedStep(criterion.size(), [&] {
        s = DescriptiveStatisticsKernels::Describe(criterion, -1, -1, 0, 0);
        median = DescriptiveStatisticsKernels::Median(criterion, 0, 0, 0, -1);
    });
    const double read = static_cast<double>(criterion.size());
    report_->TableRow("", kTableOpen);
    report_->TableRow("Dependent\t \t \t \t \t \t \t \r\n", kTableHeader);
    report_->TableRow("Variable\tAM\tSD\tMD\tN\t% valide\tMin\tMax\r\n", kTableHeader);
    report_->TableRow(Name(column) + Format("\t%.3lf\t%.3lf\t%.3lf\t%i\t%.3lf\t%.3lf\t%.3lf\r\n", s.meanX, s.sdX, median,
                                            static_cast<int>(s.n), read > 0 ? 100 * s.n / read : 0.0, s.minX, s.maxX),
                      kTableData);
    report_->TableRow("", kTableClose);
}

bool LogRegressdialog::CheckMarks(bool zeroSd, bool missing) const
{
    if (zeroSd)
        report_->AppendStyled("<br>SD=0 - error<br>", kReportWarning);
    if (missing)
        report_->AppendStyled("<br>Missing N after transformation - error<br>", kReportWarning);
    return !zeroSd && !missing;
}

void LogRegressdialog::CmOk()
{
    platform::BusyGuard busy;  // the fits pump messages: no second computation meanwhile
    platform::WaitCursor wait;
    const int criterion = criterion_->GetSelIndex();
    if (criterion < 0)
        return SayMissingSetting(this, "dependent variable");
    std::vector<int> predictors = Sorted(predictors_->GetSelIndexes());
    const long columns = Store().GetNumColumns();
    if (static_cast<long>(predictors.size()) > columns)
        predictors.resize(static_cast<std::size_t>(columns));
    const std::vector<int> transforms = Sorted(transforms_->GetSelIndexes());
    const std::vector<int> interactions = Sorted(interactions_->GetSelIndexes());
    std::vector<int> boxes;
    for (int b = 0; b < 5; ++b)
        if (boxes_[b]->GetCheck() == platform::BF_CHECKED)
            boxes.push_back(b);

    // The mask: rows in which the criterion or a picked predictor is missing.
    long length = Store().GetColumnLength(criterion + 1);
    for (int p : predictors)
        length = std::max(length, Store().GetColumnLength(p + 1));
    // The length comes from the criterion and the predictors. The other two lists do not mark
    // rows, so a gap in one of their columns is left for DescribeRow to find and for CheckMarks to
    // refuse.
    mask_.assign(static_cast<std::size_t>(std::max(length, 0L)), 0.0);
    for (int p : predictors)
        Store().FlagMissingRows(mask_, p + 1);
    Store().FlagMissingRows(mask_, criterion + 1);

    // A model without a predictor, or of columns without values, is
    // refused before the report section opens.
    const bool separately = separately_->GetCheck() == platform::BF_CHECKED;
    // Separate models take no interactions. Four picked columns give 6 pairs, a single one none.
    // With 3 predictors and 2 transformed columns under 3 boxes the joint model then has 3 + 6 + 6
    // = 15 predictors.
    const std::size_t pairs = separately || interactions.empty() ? 0 : interactions.size() * (interactions.size() - 1) / 2;
    if (predictors.size() + pairs + transforms.size() * boxes.size() == 0)
        return SayMissingSetting(this, "predictors");
    if (mask_.empty())
        return SayInvalidSetting(this, "dependent variable without values");
    const long samples = TypedInteger(samples_->GetText().substr(0, 25));
    if (stepwise_->GetCheck() == platform::BF_CHECKED && bootstrap_->GetCheck() == platform::BF_CHECKED &&
        (samples < 1 || samples > kLargestCount))
        return SayInvalidSetting(this, "number of bootstrap samples");
    // The transformed predictors a joint run keeps go to the sheet as it
    // goes: all of them are asked for first.
    ColumnStore::Reservation room(Store());
    // The reservation is declared outside this block, so it outlives the call of Joint, which adds
    // the columns.
    if (!separately && save_->GetCheck() == platform::BF_CHECKED) {
        long saved = 0;
        // The same selection test as in SaveTransformed, so the room matches the rows written. Two
        // columns under 3 boxes ask for 6 columns of that length.
        for (std::size_t row = 0; row < mask_.size(); ++row)
            saved += !Store().SelectionActive() || Store().RowSelected(static_cast<long>(row)) ? 1 : 0;
        if (!room.Ask(SheetGrowthPlan().Append(saved, static_cast<long>(transforms.size() * boxes.size()))))
            return;
    }
    SendCtrlEnd(*report_);
    report_->Heading("Logistic Regression");

    // The criterion goes on as a sheet column number, the other picks as list indexes that get
    // their 1 at each read.
    if (separately)
        Separately(criterion + 1, predictors, transforms, boxes);
    else
        Joint(criterion + 1, predictors, transforms, interactions, boxes);
}

// Hands over predictors, then transformed columns, then products, numbered through from 1 to k,
// and fits once at the end. The announced k has to match the number of predictors handed over, so
// it is built from the same terms as the loops.
void LogRegressdialog::Joint(long criterion, const std::vector<int>& predictors, const std::vector<int>& transforms,
                             const std::vector<int>& interactions, const std::vector<int>& boxes)
{
    const std::size_t pairs = interactions.size() * (interactions.empty() ? 0 : interactions.size() - 1) / 2;
    const int k = static_cast<int>(predictors.size() + pairs + transforms.size() * boxes.size());
    if (k == 0 || mask_.empty())
        return;
    // One more than k, so that the predictor numbers 1 to k are valid indexes.
    std::vector<double> means(static_cast<std::size_t>(k + 1)), sds(static_cast<std::size_t>(k + 1));
    const long samples = TypedInteger(samples_->GetText().substr(0, 25));
    const int stepwise = stepwise_->GetCheck() == platform::BF_CHECKED;
    const int bootstrap = bootstrap_->GetCheck() == platform::BF_CHECKED;
    TOutput& out = *report_;
    bool zeroSd = false, missing = false;
    int number = 0;
    // Reading, describing and handing over a million cases of each predictor
    // (and of the criterion) takes seconds: Stop is offered from the first
    // read on and heard before each. The fit shows a progress of its own.
    std::optional<RepetitionProgress> reading;
    reading.emplace(nullptr, "Logistic Regression...", k + 1, false);
    const auto readOn = [&] { return reading->Continue(number); };
    // The flags gather over all predictors, so one unusable predictor prevents the joint fit.
    auto hand = [&](Predictor p) {
        ++number;
        DescribeRow(number, p, zeroSd, missing);
        // Handing the first predictor over lays out the whole design (tens
        // of MB at a million cases): a Stop heard while it was described
        // ends the reading before that.
        if (reading->StopPressed())
            return;
        LogisticRegressionRun(p.values, number, k, means.data(), sds.data(), report_, stepwise, bootstrap,
                              static_cast<int>(samples));
    };

    if (!predictors.empty()) {
        out.TableRow("", kTableOpen);
        out.TableRow("Descriptive Stats...\t \t \t \t \t \t \t \t \r\n", kTableHeader);
        out.TableRow(kDescriptiveHeader, kTableHeader);
        for (std::size_t i = 0; i < predictors.size() && readOn(); ++i)
            hand({ReadColumn(predictors[i] + 1), Name(predictors[i] + 1)});
        out.TableRow("", kTableClose);
    }
    if (!transforms.empty() && !boxes.empty() && !reading->Stopped()) {
        out.TableRow("", kTableOpen);
        out.TableRow("Transformations...\t \t \t \t \t \t \t \t \r\n", kTableHeader);
        out.TableRow(kDescriptiveHeader, kTableHeader);
        for (std::size_t i = 0; i < transforms.size() && !reading->Stopped(); ++i) {
            for (std::size_t j = 0; j < boxes.size() && readOn(); ++j) {
                const int c = transforms[i], b = boxes[j];
                Predictor p = Transform(c + 1, b);
                // Saved before the move, after which p may no longer hold its values.
                if (save_->GetCheck() == platform::BF_CHECKED)
                    SaveTransformed(p.values, Format(kSavedNames[b], Name(c + 1).c_str()));
                hand(std::move(p));
            }
        }
        out.TableRow("", kTableClose);
    }
    if (pairs > 0 && !reading->Stopped()) {
        out.TableRow("", kTableOpen);
        out.TableRow("Interactions...\t \t \t \t \t \t \t \t \r\n", kTableHeader);
        out.TableRow(kDescriptiveHeader, kTableHeader);
        for (std::size_t a = 0; a < interactions.size() && !reading->Stopped(); ++a) {
            for (std::size_t b = a + 1; b < interactions.size() && readOn(); ++b) {
                Predictor p;
                // Both factors are read through the same mask, so the product pairs values of the
                // same row.
                SeriesElementKernels::Multiply(ReadColumn(interactions[a] + 1), ReadColumn(interactions[b] + 1),
                                               p.values);
                p.label = Name(interactions[a] + 1) + " * " + Name(interactions[b] + 1);
                hand(std::move(p));
            }
        }
        out.TableRow("", kTableClose);
    }
    Series y;
    // After a Stop y stays empty, and the test below returns before it could be fitted.
    if (readOn()) {
        y = ReadColumn(criterion);
        CriterionTable(y, criterion);
    }
    if (reading->Stopped() || reading->FinallyStopped())
        return AppendStoppedRunNote(out, number, k, "predictors", "read");
    reading.reset();
    if (!CheckMarks(zeroSd, missing))
        return;
    // The number -1 marks the criterion: this call fits the predictors handed over before it, with
    // the same k, means and sds.
    LogisticRegressionRun(y, -1, k, means.data(), sds.data(), report_, stepwise, bootstrap, static_cast<int>(samples));
}

void LogRegressdialog::Separately(long criterion, const std::vector<int>& predictors,
                                  const std::vector<int>& transforms, const std::vector<int>& boxes)
{
    TOutput& out = *report_;
    out.AppendStyled("<br>Bivariat Test<br>", kReportSubheading);
    const std::size_t k = predictors.size() + transforms.size() * boxes.size();
    // One fit after another, each with the criterion read again: Stop is
    // offered from the start and ends the run before the next predictor,
    // as does a Stop that ended a fit.
    RepetitionProgress testing(nullptr, "Logistic Regression...", static_cast<long long>(k) + 1, false);
    // A Stop that ends a fit ends the testing: the run's note counts the predictors.
    StoppedRunCount count([&testing] { return testing.StopPressed(); });
    CriterionTable(ReadColumn(criterion), criterion);
    if (k == 0 || mask_.empty())
        return;
    // One predictor per model, hence k + 1 = 2 entries.
    double means[2], sds[2];
    int number = 0;
    int tested = 0;  // predictors whose fit returned unstopped (or that were refused)
    // Hands p over as predictor 1 of 1, describes it, then fits the criterion on it. The flags are
    // local, so an unusable predictor skips its own fit and the next one is still tested.
    auto single = [&](Predictor p, const char* header) {
        ++number;
        bool zeroSd = false, missing = false;
        // A copy is handed over, so that the description below works on p.values whatever the run
        // does to its argument.
        Series handed = p.values;
        LogisticRegressionRun(handed, 1, 1, means, sds, report_, 0, 0, 0);
        out.TableRow("", kTableOpen);
        if (header)
            out.TableRow(header, kTableHeader);
        out.TableRow(kDescriptiveHeader, kTableHeader);
        DescribeRow(number, p, zeroSd, missing);
        out.TableRow("", kTableClose);
        if (testing.StopPressed())
            return;
        Series y = ReadColumn(criterion);
        if (testing.StopPressed())
            return;
        if (CheckMarks(zeroSd, missing)) {
            LogisticRegressionRun(y, -1, 1, means, sds, report_, 0, 0, 0);
            // Read directly after the fit it refers to. A stopped fit is not counted, a fit that
            // failed otherwise is.
            if (LastLogisticFit().failure == LogisticFailure::kStopped)
                return;
        }
        ++tested;
    };
    // The criterion's table was the first step, so the first predictor is step 1 counted from 0.
    const auto testOn = [&] { return testing.Continue(number + 1); };
    for (std::size_t i = 0; i < predictors.size() && testOn(); ++i)
        single({ReadColumn(predictors[i] + 1), Name(predictors[i] + 1)}, nullptr);
    for (std::size_t i = 0; i < transforms.size() && !testing.Stopped(); ++i)
        for (std::size_t j = 0; j < boxes.size() && testOn(); ++j)
            single(Transform(transforms[i] + 1, boxes[j]), "Transformations...\t \t \t \t \t \t \t \t \r\n");
    // While number counts the predictors begun, tested counts those completed, and the note uses
    // the latter.
    if (testing.Stopped() || testing.FinallyStopped())
        count.Note(out, tested, static_cast<long long>(k), "predictors", "tested");
}
