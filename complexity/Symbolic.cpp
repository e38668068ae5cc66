/*
 * Turns a picked column into symbols and measures their Shannon entropy against its maximum. Each
 * command goes through Run to an analysis, which calls Transform to load the column, read the
 * settings, write the report head and fill symbols_, and then HasSymbols before any entropy is
 * formed. Shannon reports the one result, Bootstraps resamples the symbols, Surrogates shuffles
 * the raw values and symbolises them anew, and Pointwise moves a window along the symbols.
 * Symbolise relies on settings_, so Transform has to succeed first. The entropy, share and
 * difference series are shared by Bootstraps and Surrogates and cleared by both.
 */
#include "complexity/Symbolic.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "complexity/dialog_run.h"
#include "numeric/TOutput.h"
#include "numeric/distributions.h"
#include "numeric/mean_deviation.h"
#include "numeric/message_pump.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "numeric/text_functions.h"
#include "platform/button.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"
#include "sheet/picked_columns.h"

namespace {

// Indexed by Settings::code, which is the index of the checked radio button. The same code goes to
// BuildWords and selects the word length limits in Transform, so the order is fixed by all of
// these.
const char* const kCaptions[5] = {
    "No Transformation (Shannon, Symbolic Dynamics)",  "Ranking (Permutation Entropy)",
    "Step Transformation Point to Point (GEntropy)",   "AM Transformation (GEntropy)",
    "Step Transformation Relativ to First (GEntropy)",
};

// An entropy h with the maximum it is compared against, both taken from the same symbols.
struct Entropy {
    double h = 0;
    double maximum = 0;
};

// The last argument of ShannonEntropy makes the difference: 0 gives the entropy, 1 its maximum.
Entropy EntropyOf(const Series& symbols)
{
    return {TDataVerwaltenNew::ShannonEntropy(symbols, 0, 0, 0), TDataVerwaltenNew::ShannonEntropy(symbols, 0, 0, 1)};
}

// Formats a report cell with six decimals, so 1.5 becomes 1.500000. A missing value is put into
// words, which lets callers pass on undefined results without testing them.
std::string Number(double v)
{
    if (IsMissing(v))
        return "not computable";
    char text[64];
    // + 0.0 prints an entropy of -0 (one symbol) as 0.
    std::snprintf(text, sizeof text, "%f", v + 0.0);
    return text;
}

constexpr const char* kNoSymbols = "<br>Entropy not computable: the settings leave no symbol.<br>";

// Below this many symbols in all, a loop of entropies ends too soon to need
// a progress dialog.
constexpr double kSymbolsWithProgress = 1e6;

// 500 samples of 2000 symbols make exactly 1e6 and get a dialog; with 1999 symbols they do not.
bool NeedsProgress(long runs, std::size_t length) { return static_cast<double>(runs) * length >= kSymbolsWithProgress; }

}  // namespace

Symbolic::Symbolic(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report)
    : platform::Dialog(parent, kResourceId),
      sheet_(sheet),
      report_(report),
      workspace_(std::make_unique<TDataVerwaltenNew>(this, nullptr))
{
    gStopRequested = 0;
    picker_ = new TVariableListBox(this, kPicker, sheet);
    categories_ = new platform::Edit(this, kCategories);
    digits_ = new platform::Edit(this, kDigits);
    wordWidth_ = new platform::Edit(this, kWordWidth);
    delay_ = new platform::Edit(this, kDelay);
    spacing_ = new platform::Edit(this, kSpacing);
    samples_ = new platform::Edit(this, kSamples);
    hidden_ = new platform::Edit(this, 50068);
    windowWidth_ = new platform::Edit(this, kWindowWidth);
    steps_ = new platform::Edit(this, kSteps);
    save_ = new platform::CheckBox(this, kSave);
    // The position in this array is the transformation code that ReadSettings derives.
    for (int i = 0; i < 5; ++i)
        transformations_[i] = new platform::RadioButton(this, kTransformations[i]);
    auto& t = Responses();
    using platform::BusyPolicy;
    t.Command(kBootstraps, this, &Symbolic::CmCalculateBootstraps, BusyPolicy::Refused);
    t.Command(kSurrogates, this, &Symbolic::CmRandomSurrogates, BusyPolicy::Refused);
    t.Command(kPointwise, this, &Symbolic::CmCalculatePointwise, BusyPolicy::Refused);
    t.Command(kShannon, this, &Symbolic::CmShannon, BusyPolicy::Refused);
}

Symbolic::~Symbolic() = default;

// The -1 in categories and digits switches that coarsening off, and a word width of -1 forms no
// words. With these defaults the raw values themselves are the symbols.
void Symbolic::SetupWindow()
{
    platform::Dialog::SetupWindow();
    categories_->SetText("-1");
    digits_->SetText("-1");
    wordWidth_->SetText("-1");
    delay_->SetText("1");
    spacing_->SetText("1");
    samples_->SetText("500");
    hidden_->SetText("0.05");
    windowWidth_->SetText("32");
    steps_->SetText("1");
    transformations_[0]->Check();
}

// The edit hidden_ is switched explicitly in addition to the other children.
void Symbolic::EnableControls(int enable)
{
    EnableChildren(enable != 0);
    hidden_->EnableWindow(enable != 0);
}

void Symbolic::Run(void (Symbolic::*analysis)())
{
    RunDialogAnalysis(this, [this](bool on) { EnableControls(on ? 1 : 0); }, [this, analysis] { (this->*analysis)(); });
}

void Symbolic::CmShannon() { Run(&Symbolic::Shannon); }
void Symbolic::CmCalculateBootstraps() { Run(&Symbolic::Bootstraps); }
void Symbolic::CmRandomSurrogates() { Run(&Symbolic::Surrogates); }
void Symbolic::CmCalculatePointwise() { Run(&Symbolic::Pointwise); }

// Fills s and returns false, after a message, at the first setting that is out of range. The word
// width is not checked, because any value up to 1 simply means no words.
bool Symbolic::ReadSettings(Settings& s)
{
    s.categories = static_cast<int>(ReadTypedInteger(categories_->GetText()));
    s.digits = static_cast<int>(ReadTypedInteger(digits_->GetText()));
    s.wordWidth = static_cast<int>(ReadTypedInteger(wordWidth_->GetText()));
    s.delay = static_cast<int>(ReadTypedInteger(delay_->GetText()));
    s.spacing = static_cast<int>(ReadTypedInteger(spacing_->GetText()));
    // Corrected without a message, unlike the settings below.
    if (s.spacing <= 0)
        s.spacing = 1;
    // Stays at 0, no transformation, if no button is found checked.
    s.code = 0;
    for (int i = 0; i < 5; ++i)
        if (transformations_[i]->GetCheck() == platform::BF_CHECKED)
            s.code = i;
    // 0 classes or digits, or a delay below 1, can give no symbols.
    if (s.categories == 0 || s.categories < -1) {
        SayInvalidSetting(this, "number of categories (-1 or at least 1)");
        return false;
    }
    if (s.digits == 0 || s.digits < -1) {
        SayInvalidSetting(this, "significant digits (-1 or at least 1)");
        return false;
    }
    if (s.delay < 1) {
        SayInvalidSetting(this, "time spacing delay (at least 1)");
        return false;
    }
    return true;
}

// Coarsens values in place and then builds words from them, or takes the coarsened values as
// symbols. Returns false when no setting changed anything, so that symbols merely repeat the
// values. Transform and Surrogates both use it, which gives observed and shuffled data the same
// treatment.
bool Symbolic::Symbolise(Series& values, Series& symbols)
{
    const Settings& s = settings_;
    if (s.categories != -1)
        workspace_->CategorizeEqualWidth(values, s.categories);
    if (s.digits != -1)
        workspace_->QuantizeDigits(values, s.digits, 0, 0);
    if (s.wordWidth > 1) {
        // Surrogates passes the same series in every round, so the symbols of the previous one
        // must go first.
        symbols.clear();
        workspace_->BuildWords(values, symbols, s.wordWidth, s.delay, s.spacing, s.code);
        return true;
    }
    symbols = values;
    return s.categories != -1 || s.digits != -1;
}

// Returns 1 when the report head is written and symbols_ is filled, 0 after a refusal, on which
// callers must stop. With load 0 it works on the values_ already held. An empty column still
// returns 1, and HasSymbols then reports it.
int Symbolic::Transform(int load, int windowWidth)
{
    symbols_.clear();
    words_.clear();
    if (load && !LoadPickedColumns(*picker_, values_, nullptr, &names_))
        return 0;
    if (!ReadSettings(settings_))
        return 0;
    const Settings& s = settings_;
    if (s.categories != -1 && s.digits != -1) {
        SayInvalidSetting(this, kCategoriesOrDigits);
        return 0;
    }
    // Refuses a series shorter than the window before the first line is written to the report.
    if (static_cast<long long>(values_.size()) < windowWidth) {
        SayInvalidSetting(this, kWindowWithinSeries);
        return 0;
    }
    SendCtrlEnd(*report_);
    if (load)
        picker_->WriteLoadingLine(*report_);
    report_->Heading("Symbolic Dynamics");
    report_->AppendStyled(kCaptions[s.code], kReportSubheading);
    if (!values_.empty()) {
        if (s.wordWidth > 1) {
            // The word codes must fit a double exactly: limits by kind and data width.
            Series coarse = values_;
            if (s.categories != -1)
                workspace_->CategorizeEqualWidth(coarse, s.categories);
            if (s.digits != -1)
                workspace_->QuantizeDigits(coarse, s.digits, 0, 0);
            const StatRecord d = workspace_->Describe(coarse, -1, -1, 0, 0);
            const double range = d.maxX - d.minX;
            // The digits needed by the range, not by the values: data from 1000 to 1009 has range
            // 9 and width 1, data from 1 to 12 has range 11 and width 2.
            const int width = range <= 9 ? 1 : range <= 99 ? 2 : range <= 999 ? 3 : range <= 9999 ? 4 : range <= 99999 ? 5 : 6;
            const char* refusal = nullptr;
            // Untransformed words need integers of at most two digits. Both length limits come to
            // the same total: 2 digits by 8 values and 1 digit by 16 values are 16 digits.
            if (s.code == 0) {
                if (width > 2)
                    refusal = "Transformation not performed. Data has more than 2 Digits.";
                else if (!workspace_->IsIntegerSeries(coarse))
                    refusal = "Transformation not performed. Data has to be integer.";
                else if (width == 2 && s.wordWidth > 8)
                    refusal = "Transformation not performed. Word length for 2 digits is limited to 8.";
                else if (width == 1 && s.wordWidth > 16)
                    refusal = "Transformation not performed. Word length for 1 digits is limited to 16.";
            } else if (s.code == 1 && s.wordWidth > 10) {
                refusal = "Transformation not performed. Word length for Permutation Entropy is limited to 10.";
            } else if (s.code >= 2 && s.wordWidth > 16) {
                refusal = "Transformation not performed. Word length for GEntropies is limited to 16.";
            }
            // The heading is already written by now, so the reason goes below it in the report and
            // not into a message box.
            if (refusal) {
                report_->AppendStyled(refusal, kReportWarning);
                return 0;
            }
        }
        // Symbolise changes the series it is given, so it gets a copy.
        Series work = values_;
        const bool transformed = Symbolise(work, symbols_);
        if (s.wordWidth > 1)
            words_ = symbols_;
        // Untransformed symbols are not saved, as they would only duplicate the picked column.
        if (save_->GetCheck() == platform::BF_CHECKED && transformed)
            AddColumn(symbols_, "transformed");
    }
    picker_->Refill();
    report_->TableRow("", kTableOpen);
    report_->TableRow("Settings\t\r\n", kTableHeader);
    // The settings are listed as used, so a spacing typed as 0 appears as 1 and a switched-off
    // coarsening as -1.
    const std::pair<const char*, int> rows[] = {{"Number Categories", s.categories}, {"Number Digits", s.digits},
                                                {"Word Length", s.wordWidth},       {"Time Lag", s.delay},
                                                {"Vector Spacing", s.spacing}};
    for (const auto& [label, value] : rows)
        report_->TableRow(std::string(label) + "\t" + std::to_string(value) + "\r\n", kTableData);
    report_->TableRow("", kTableClose);
    return 1;
}

// One value that is not missing is enough. An empty or entirely missing series puts the warning in
// the report and ends the analysis before an entropy is asked for.
bool Symbolic::HasSymbols()
{
    for (double v : symbols_)
        if (!IsMissing(v))
            return true;
    report_->AppendStyled(kNoSymbols, kReportWarning);
    return false;
}

void Symbolic::AddColumn(const Series& values, const char* name)
{
    if (!sheet_)
        return;
    sheet_->Store().AddColumn(values, name, 0);
    sheet_->RefreshGrid();
}

void Symbolic::Shannon()
{
    if (!Transform(1) || !HasSymbols())
        return;
    const Entropy e = EntropyOf(symbols_);
    // A single distinct symbol has maximum 0; its share counts it as 1.
    const double share = e.h / (e.maximum > 0 ? e.maximum : 1.0);
    report_->TableRow("", kTableOpen);
    report_->TableRow("Entropy\t\r\n", kTableHeader);
    report_->TableRow("Shannon-Entropy\t" + Number(e.h) + "\r\n", kTableData);
    report_->TableRow("Maximum Shannon-Entropy\t" + Number(e.maximum) + "\r\n", kTableData);
    report_->TableRow("Shannon/Maximum\t" + Number(share) + "\r\n", kTableData);
    report_->TableRow("Difference\t" + Number(e.maximum - e.h) + "\r\n", kTableData);
    // Left out when the maximum is 0, where the quotient is undefined.
    if (e.maximum > 0)
        report_->TableRow("Difference/Maximum\t" + Number((e.maximum - e.h) / e.maximum) + "\r\n", kTableData);
    report_->TableRow("", kTableClose);
}

// The observed entropy is compared with those of samples drawn from the symbols themselves, so
// words are not built again. The sample count is checked before Transform, so a bad one leaves the
// report untouched.
void Symbolic::Bootstraps()
{
    const int samples = static_cast<int>(ReadTypedInteger(samples_->GetText()));
    if (!SettingWithin(this, samples, 1, kLargestCount, "samples"))
        return;
    if (!Transform(1) || !HasSymbols())
        return;
    const Entropy observed = EntropyOf(symbols_);
    const int n = static_cast<int>(symbols_.size());
    entropies_.clear();
    shares_.clear();
    differences_.clear();
    report_->AppendStyled("Bootstrap Statistics", kReportSubheading);
    Series resample;
    RepetitionProgress progress(this, "Bootstraps...", samples, NeedsProgress(samples, symbols_.size()));
    for (int b = 0; b < samples && progress.Continue(b); ++b) {
        workspace_->BootstrapSample(symbols_, resample);
        const Entropy e = EntropyOf(resample);
        entropies_.push_back(e.h);
        // A resample with maximum 0 has no defined share and contributes a missing value, which
        // keeps the three series equally long.
        shares_.push_back(e.maximum != 0 ? e.h / e.maximum : kMissingValue);
        differences_.push_back(e.maximum - e.h);
    }
    // After a Stop the statistics cover the samples finished by then; with none there is no table.
    if (progress.Stopped()) {
        AppendStoppedRunNote(*report_, static_cast<long long>(entropies_.size()), samples, "bootstrap samples");
        if (entropies_.empty())
            return;
    }
    // Used below to turn the width of a 95 percent interval back into a standard error, since
    // 0.025 is cut off at either end.
    const double t = TQuantile(0.025, n);
    report_->TableRow("", kTableOpen);
    report_->TableRow("Entropy\tValue\tAM(boot)\tSE(boot)\tp-Kolmogorov\tSE(percentil)\tSE(bias-corcected)\r\n",
                      kTableHeader);
    report_->TableRow("N\t" + std::to_string(n) + "\t \t \t \t \t \t\r\n", kTableData);
    report_->TableRow("N(boot)\t" + std::to_string(entropies_.size()) + "\t \t \t \t \t \t\r\n", kTableData);
    const double share = observed.h / (observed.maximum > 0 ? observed.maximum : 1.0);
    // The three rows pair each sampled series with its observed value. They hold pointers to the
    // member series, which must not be changed while the table is written.
    const struct {
        const char* label;
        const Series* values;
        double observed;
    } rows[] = {{"Shannon", &entropies_, observed.h},
                {"Shannon/Max", &shares_, share},
                {"Max-Shannon", &differences_, observed.maximum - observed.h}};
    for (const auto& r : rows) {
        const StatRecord d = workspace_->Describe(*r.values, -1, -1, 0, 0);
        // Preset to missing, so that a bound left unset ends up as not computable in the table.
        // The call takes the lower pair first: lo, bcLo, then hi, bcHi.
        double lo = kMissingValue, bcLo = kMissingValue, hi = kMissingValue, bcHi = kMissingValue;
        workspace_->PercentileInterval(*r.values, lo, bcLo, hi, bcHi, 0.025, 0, 0);
        // Half the interval divided by the t quantile. With t = 1.96, bounds of 1.000 and 1.392
        // give 0.196 / 1.96 = 0.1. A missing bound or a t that is not positive gives a missing
        // value.
        auto se = [t](double low, double high) {
            return IsMissing(low) || IsMissing(high) || t <= 0 ? kMissingValue : (high - low) / 2 / t;
        };
        const double p = workspace_->KsNormalityTest(*r.values);
        report_->TableRow(std::string(r.label) + "\t" + Number(r.observed) + "\t" + Number(d.meanX) + "\t" +
                              Number(d.sdX) + "\t" + Number(p) + "\t" + Number(se(lo, hi)) + "\t" +
                              Number(se(bcLo, bcHi)) + "\r\n",
                          kTableData);
    }
    report_->TableRow("", kTableClose);
    ColumnStore::Reservation room(sheet_ ? sheet_->Store() : SheetColumnStore());
    // Space for all three columns is asked for in one request before the first is added. The
    // request is made only if saving is checked and there is a sheet.
    if (save_->GetCheck() == platform::BF_CHECKED && sheet_ &&
        room.Ask(SheetGrowthPlan().AppendEach({static_cast<long>(entropies_.size()), static_cast<long>(shares_.size()), static_cast<long>(differences_.size())}))) {
        AddColumn(entropies_, "boot(Shannon)");
        AddColumn(shares_, "boot(Shannon/Max)");
        AddColumn(differences_, "boot(Max-Shannon)");
    }
    picker_->Refill();
}

// Compares the observed entropy with that of shuffled data. The raw values are shuffled and then
// symbolised again, because shuffling finished words would keep each word intact and test nothing
// about the order within it.
void Symbolic::Surrogates()
{
    const int samples = static_cast<int>(ReadTypedInteger(samples_->GetText()));
    if (!SettingWithin(this, samples, 1, kLargestCount, "samples"))
        return;
    if (!Transform(1) || !HasSymbols())
        return;
    const Entropy observed = EntropyOf(symbols_);
    const int n = static_cast<int>(symbols_.size());
    entropies_.clear();
    shares_.clear();
    differences_.clear();
    report_->AppendStyled("Surrogate Statistics", kReportSubheading);
    Series raw, shuffled, surrogateSymbols;
    std::string names;
    // Fetched separately because raw is shuffled in place; the names label the N row of the table.
    picker_->GetSelectedData(raw, nullptr, &names);
    RepetitionProgress progress(this, "Surrogates...", samples, NeedsProgress(samples, raw.size()));
    for (int b = 0; b < samples && progress.Continue(b); ++b) {
        // Two shuffles of a long series take a while: they hear Stop, and a
        // surrogate cut short is not counted.
        const int percent = static_cast<int>(100.0 * b / samples);
        // The poll ignores the shuffle's own percentage and reports that of the loop, so the bar
        // does not jump back: surrogate 50 of 500 stands at 10.
        const ProgressPoll asked = [&progress, percent](int) { return progress.Poll(percent); };
        // A false result means the shuffle was cut short; the second one is then skipped and the
        // round dropped. The shuffles accumulate, as raw is carried from round to round.
        if (!workspace_->Sort(raw, 3, asked) || !workspace_->Sort(raw, 3, asked))
            break;
        // Symbolise would coarsen raw itself, and later rounds would then start from classes
        // instead of values.
        shuffled = raw;
        Symbolise(shuffled, surrogateSymbols);
        const Entropy e = EntropyOf(surrogateSymbols);
        entropies_.push_back(e.h);
        shares_.push_back(e.maximum != 0 ? e.h / e.maximum : kMissingValue);
        differences_.push_back(e.maximum - e.h);
    }
    if (progress.Stopped()) {
        AppendStoppedRunNote(*report_, static_cast<long long>(entropies_.size()), samples, "surrogates");
        if (entropies_.empty())
            return;
    }
    report_->TableRow("", kTableOpen);
    report_->TableRow("Entropy\tValue\tAM(surro)\tSD(surro)\tz\tp-2-tailed\r\n", kTableHeader);
    report_->TableRow("N(" + names + ")\t" + std::to_string(n) + "\t \t \t \t \t\r\n", kTableData);
    report_->TableRow("N(surro)\t" + std::to_string(entropies_.size()) + "\t \t \t \t \t\r\n", kTableData);
    const double share = observed.h / (observed.maximum > 0 ? observed.maximum : 1.0);
    const struct {
        const char* label;
        const Series* values;
        double observed;
    } rows[] = {{"Shannon", &entropies_, observed.h},
                {"Shannon/Max", &shares_, share},
                {"Max-Shannon", &differences_, observed.maximum - observed.h}};
    for (const auto& r : rows) {
        const StatRecord d = workspace_->Describe(*r.values, -1, -1, 0, 0);
        // When the surrogates do not vary, sdX is 0 and z is undefined, so z and then p are
        // reported as not computable.
        const double z = d.sdX > 0 ? -DeviationFrom(r.observed, MeanOfX(d)) / d.sdX : kMissingValue;
        // Two-tailed, so the sign of z is dropped: a distribution value of 0.975 gives 2 * 0.025 =
        // 0.05.
        const double p = IsMissing(z) ? kMissingValue : 2 * (1 - TDistributionCdf(std::fabs(z), n));
        report_->TableRow(std::string(r.label) + "\t" + Number(r.observed) + "\t" + Number(d.meanX) + "\t" +
                              Number(d.sdX) + "\t" + Number(z) + "\t" + Number(p) + "\r\n",
                          kTableData);
    }
    report_->TableRow("", kTableClose);
}

// Symbols are formed once for the whole column and the window moves over them, so class limits do
// not change from window to window. Width and step are checked before Transform writes to the
// report.
void Symbolic::Pointwise()
{
    const int width = static_cast<int>(ReadTypedInteger(windowWidth_->GetText()));
    const int step = static_cast<int>(ReadTypedInteger(steps_->GetText()));
    if (width < 1)
        return SayInvalidSetting(this, "window width (at least 1)");
    if (step < 1)
        return SayInvalidSetting(this, "delta steps (at least 1)");
    // The loop's index never passes a column's length plus a step.
    if (!SettingWithin(this, step, 1, kLargestCount, "delta steps"))
        return;
    // The width is passed on so that Transform can refuse a series that is too short.
    if (!Transform(1, width) || !HasSymbols())
        return;
    Series entropy, maximum, difference, share, window;
    const long count = static_cast<long>(symbols_.size());
    // Words of several values leave fewer symbols than values.
    if (count < width)
        return SayInvalidSetting(this, kWindowWithinSeries);
    // With 100 symbols, width 32 and step 5 this is 68 / 5 + 1 = 14. The last window starts at 65
    // and ends at 97; one from 70 would need 102 symbols.
    const long windows = count >= width ? (count - width) / step + 1 : 0;
    RepetitionProgress progress(this, "Symbolic Dynamics...", windows, NeedsProgress(windows, width));
    long done = 0;
    for (long start = 0; start + width <= count && progress.Continue(done); start += step, ++done) {
        window.assign(symbols_.begin() + start, symbols_.begin() + start + width);
        const Entropy e = EntropyOf(window);
        entropy.push_back(e.h);
        maximum.push_back(e.maximum);
        difference.push_back(e.maximum - e.h);
        // This is the share of the difference, (M-E)/M, and not the entropy share E/M that
        // Bootstraps and Surrogates collect.
        share.push_back(e.maximum != 0 ? (e.maximum - e.h) / e.maximum : kMissingValue);
    }
    ColumnStore::Reservation room(sheet_ ? sheet_->Store() : SheetColumnStore());
    // Asks for room for four columns of equal length at once. Without a sheet the request is
    // skipped and AddColumn does nothing.
    if (!sheet_ || room.Ask(SheetGrowthPlan().Append(static_cast<long>(entropy.size()), 4))) {
        AddColumn(entropy, "Entropy");
        AddColumn(maximum, "Maximum");
        AddColumn(difference, "M-E");
        AddColumn(share, "(M-E)/M");
    }
    // The columns of a stopped run are kept, and the note tells how many of the planned windows
    // they cover.
    if (progress.Stopped())
        AppendStoppedRunNote(*report_, done, windows, "windows");
    picker_->Refill();
}
