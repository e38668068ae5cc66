/*
 * Runs the grammar-complexity analysis behind a dialog, either once over the whole picked series
 * or over a window moved along it. Both commands go through RunDialogAnalysis and then
 * PrepareData, which loads series_, transforms it if asked and opens the report section. The
 * whole-series run ends in a report table, while the windowed run copies each stretch into window_
 * and collects one value per window for new sheet columns. series_ is replaced by each PrepareData
 * call, so the engine may only be started after that call has returned 1.
 */
#include "complexity/GrammDiag.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "complexity/dialog_run.h"
#include "complexity/grammar_generieren.h"
#include "complexity/grammar_report.h"
#include "numeric/TOutput.h"
#include "numeric/typed_number.h"
#include "numeric/distributions.h"
#include "numeric/message_pump.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "numeric/text_functions.h"
#include "platform/button.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"
#include "sheet/column_store.h"
#include "sheet/picked_columns.h"

namespace {

// Adapts the report to the line callback the engine takes. The lambda keeps the bare pointer, so
// the report must outlive the writer.
ReportLineWriter WriterFor(TOutput* report)
{
    return [report](const std::string& line, bool warning) {
        if (warning)
            report->AppendStyled(line, kReportWarning);
        else
            report->AppendText(line);
    };
}

}  // namespace

GrammDiag::GrammDiag(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report)
    : platform::Dialog(parent, kResourceId),
      sheet_(sheet),
      report_(report),
      workspace_(std::make_unique<TDataVerwaltenNew>(this, nullptr))
{
    gStopRequested = 0;
    picker_ = new TVariableListBox(this, kPicker, sheet);
    categories_ = new platform::Edit(this, kCategories);
    digits_ = new platform::Edit(this, kDigits);
    surrogates_ = new platform::Edit(this, kSurrogates);
    windowWidth_ = new platform::Edit(this, kWindowWidth);
    steps_ = new platform::Edit(this, kSteps);
    save_ = new platform::CheckBox(this, kSave);
    auto& t = Responses();
    // Both commands work on the same series_, so neither may start while the other is still
    // running.
    t.Command(kPointwise, this, &GrammDiag::CmCalculatePointwise, platform::BusyPolicy::Refused);
    t.Command(kGrammar, this, &GrammDiag::CmGrammar, platform::BusyPolicy::Refused);
}

GrammDiag::~GrammDiag() = default;

void GrammDiag::SetupWindow()
{
    platform::Dialog::SetupWindow();
    // -1 means "not set": PrepareData skips the transformation whose field holds it, and the runs
    // clamp a surrogate count of -1 to 0.
    categories_->SetText("-1");
    digits_->SetText("-1");
    surrogates_->SetText("-1");
    windowWidth_->SetText("32");
    steps_->SetText("1");
}

void GrammDiag::EnableControls(int enable) { EnableChildren(enable != 0); }

long GrammDiag::ReadField(const platform::Edit* edit) const
{
    // The first line, at most ten characters.
    std::string text = edit->GetText();
    // Without a line break find_first_of gives npos, so std::min picks 10; substr then clips to
    // what a shorter text holds.
    text = text.substr(0, std::min(text.find_first_of("\r\n"), std::size_t{10}));
    return TypedInteger(text);
}

// Works in a fixed order: load, check the settings, transform in place, check for integers, book
// sheet space, store, open the section. The caller then analyses the transformed values in
// series_.
int GrammDiag::PrepareData(long windowWidth, const std::function<bool(long n, bool keep)>& reserve)
{
    std::string names;
    series_.clear();
    if (!LoadPickedColumns(*picker_, series_, nullptr, &names))
        return 0;
    const long categories = ReadField(categories_);
    const long digits = ReadField(digits_);
    // Categories and digits exclude each other; either one or neither may be set.
    if (categories != -1 && digits != -1) {
        SayInvalidSetting(this, kCategoriesOrDigits);
        return 0;
    }
    // With the default windowWidth of 0 this test cannot fail, so the whole-series run sets no
    // minimum length here.
    if (static_cast<long>(series_.size()) < windowWidth) {
        SayInvalidSetting(this, kWindowWithinSeries);
        return 0;
    }
    SendCtrlEnd(*report_);
    if (categories > 99999) {
        report_->AppendStyled("<br>Transformation not performed. Number of categories is limited to 99999.<br>",
                              kReportWarning);
        return 0;
    }
    if (digits > 16) {
        report_->AppendStyled("<br>Transformation not performed. Number of Digits is limited to 16.<br>",
                              kReportWarning);
        return 0;
    }
    bool transformed = false;
    if (!series_.empty()) {
        if (categories != -1) {
            workspace_->CategorizeEqualWidth(series_, static_cast<double>(categories));
            transformed = true;
        }
        if (digits != -1) {
            workspace_->QuantizeDigits(series_, static_cast<int>(digits), 0, 0);
            transformed = true;
        }
    }
    // Tested after the transformation, so it is the transformed values that must be integer, not
    // the picked ones.
    if (!workspace_->IsIntegerSeries(series_)) {
        report_->AppendStyled("<br>Calculation not performed. Data has to be integer.<br>", kReportWarning);
        return 0;
    }
    // An untransformed series is not stored, since it would only repeat columns the sheet already
    // has.
    const bool keep = transformed && save_->GetCheck() == platform::BF_CHECKED && sheet_;
    // Asked before AddColumn and before the heading, so a refusal leaves neither a new column nor
    // an empty section.
    if (reserve && !reserve(static_cast<long>(series_.size()), keep))
        return 0;
    if (keep) {
        sheet_->Store().AddColumn(series_, "transformed", 0);
        sheet_->RefreshGrid();
    }
    report_->Heading("Grammar Complexity");
    report_->AppendStyled(HtmlEscape(names), kReportSubheading);
    return 1;
}

void GrammDiag::CmGrammar()
{
    RunDialogAnalysis(this, [this](bool on) { EnableControls(on ? 1 : 0); }, [this] { Grammar(); });
}

void GrammDiag::CmCalculatePointwise()
{
    RunDialogAnalysis(this, [this](bool on) { EnableControls(on ? 1 : 0); }, [this] { Pointwise(); });
}

void GrammDiag::Grammar()
{
    const long surrogates = std::max<long>(ReadField(surrogates_), 0);
    // The || stops at a refused count, so PrepareData then neither loads the series nor writes to
    // the report.
    if (!SettingWithin(this, surrogates, 0, kLargestCount, "number of surrogates") || !PrepareData())
        return;
    grammar_generieren engine;
    const ReportLineWriter writer = WriterFor(report_);
    // The cast comes first so that the product is formed in double and cannot overflow a long.
    RepetitionProgress progress(this, "Grammar Complexity...", surrogates,
                                static_cast<double>(surrogates) * series_.size() >= grammar_generieren::kValuesWithProgress);
    GrammarSurrogateResult r;
    engine.SurrogateComplexity(series_, writer, surrogates, r, 1, 3, progress.AsPoll());
    const double sorted = engine.SortedComplexity(series_, writer, 1, 3, progress.AsPoll());
    // The table is written after Stop too, with r.surrogates as its count; the note below sets
    // that count against the number asked for.
    WriteGrammarTable(*report_, series_.size(), r, sorted, r.surrogates);
    if (progress.Stopped())
        AppendStoppedRunNote(*report_, r.surrogates, surrogates, "surrogates");
}

void GrammDiag::Pointwise()
{
    const long width = ReadField(windowWidth_);
    const long step = ReadField(steps_);
    if (width < 1)
        return SayInvalidSetting(this, "window width (at least 1)");
    // The step divides the window count and advances the loop, so 0 would divide by zero.
    if (step < 1)
        return SayInvalidSetting(this, "delta steps (at least 1)");
    const long surrogates = std::max<long>(ReadField(surrogates_), 0);
    // Seven columns with surrogates, four without. The count must agree with the push order in the
    // loop and with the two name tables below it.
    std::vector<Series> columns(surrogates > 0 ? 7 : 4);
    // The kept series and a value of every window in each column: asked
    // for together before the first is stored.
    std::optional<ColumnStore::Reservation> room;
    if (sheet_)
        room.emplace(sheet_->Store());
    // Called from inside PrepareData once the series length n is known. Without a sheet there is
    // no reservation and the answer is yes.
    const auto reserve = [&](long n, bool keep) {
        SheetGrowthPlan plan;
        if (keep)
            plan.Append(n);
        // With 100 values, width 32 and step 10 this books 68 / 10 + 1 = 7 rows in each column,
        // for the windows starting at 0, 10, ... 60.
        if (n >= width)
            plan.Append((n - width) / step + 1, static_cast<long>(columns.size()));
        return !room || room->Ask(plan);
    };
    if (!SettingWithin(this, surrogates, 0, kLargestCount, "number of surrogates") || !PrepareData(width, reserve))
        return;
    grammar_generieren engine;
    const ReportLineWriter writer = WriterFor(report_);
    const long n = static_cast<long>(series_.size());
    // Must stay the same formula as in reserve and match the loop condition, or the booked rows
    // and the percentages no longer fit the windows computed.
    const long windows = n >= width ? (n - width) / step + 1 : 0;
    // The + 2 counts the window itself and its sorted version beside the surrogates.
    RepetitionProgress progress(this, "Grammar Complexity...", windows,
                                static_cast<double>(windows) * width * (surrogates + 2) >= grammar_generieren::kValuesWithProgress);
    long done = 0;
    // done rises only after a completed window, because a break skips the increment; the stop note
    // relies on that.
    for (long k = 0; k + width <= n; k += step, ++done) {
        if (!progress.Continue(done))
            break;
        window_.assign(series_.begin() + k, series_.begin() + k + width);
        GrammarSurrogateResult r;
        // The engine's own percentage is ignored in the poll below, so the bar shows progress over
        // the windows instead of restarting in each one. Window 7 of 69 gives 10.
        const int percent = static_cast<int>(100.0 * done / windows);
        engine.SurrogateComplexity(window_, writer, surrogates, r, 1, 3,
                                   [&progress, percent](int) { return progress.Poll(percent); });
        // Leaves before anything is pushed, so a window cut short adds to no column and the
        // columns stay equally long.
        if (progress.Stopped())
            break;
        const double sorted = engine.SortedComplexity(window_, writer, 1, 3);
        const bool gcKnown = r.complexity >= 0;
        // c walks through the columns in the order of the name tables; a value added here needs
        // its name at the same place there.
        std::size_t c = 0;
        columns[c++].push_back(gcKnown ? r.complexity : kMissingValue);
        columns[c++].push_back(gcKnown ? r.complexity / width * 100 : kMissingValue);
        if (surrogates > 0) {
            columns[c++].push_back(r.mean);
            columns[c++].push_back(r.sd);
            // z has no meaning when the surrogates do not vary, so a zero sd gives a missing
            // value.
            columns[c++].push_back(gcKnown && r.sd != 0 ? r.z : kMissingValue);
        }
        columns[c++].push_back(sorted >= 0 ? sorted : kMissingValue);
        // The test sorted > 0 also keeps a zero from becoming the divisor.
        columns[c++].push_back(gcKnown && sorted > 0 ? r.complexity / sorted : kMissingValue);
    }
    static const char* const kPlain[] = {"GC", "Compress", "GC(sort)", "GC/sort"};
    static const char* const kWithSurrogates[] = {"GC", "Compress", "AM", "SD", "z", "GC(sort)", "GC/sort"};
    if (progress.Stopped())
        AppendStoppedRunNote(*report_, done, windows, "windows");
    // The columns are empty when the run was stopped within its first window; otherwise the
    // windows finished before Stop are still stored.
    if (!sheet_ || columns[0].empty())
        return;
    for (std::size_t c = 0; c < columns.size(); ++c)
        sheet_->Store().AddColumn(columns[c], surrogates > 0 ? kWithSurrogates[c] : kPlain[c], 0);
    sheet_->RefreshGrid();
}
