/*
 * Runs the dialog for Lyapunov exponents: one for the whole picked series, or one for each moving
 * window, by the method of Wolf, Rosenstein or Kantz. The selected tab sets method_, which decides
 * the fields shown and judged and the estimator RunMethod calls. ReadSettings turns the fields
 * into a LyapunovSettings and loads the picked series into input_, which the estimators work on
 * directly. Results go to the report, to the sheet as new columns, and into the curves the two
 * graph buttons plot. Stop only raises gStopRequested; the running calculation has to notice it
 * and end by itself.
 */
#include "dimension/Lyapunov.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>

#include "dimension/correlation_pairs.h"
#include "dimension/dialog_settings.h"
#include "dimension/lyapunov_automatic_settings.h"
#include "dimension/lyapunov_estimators.h"
#include "dimension/lyapunov_fixed_evolution.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_series_elements.h"
#include "numeric/message_pump.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "numeric/missing_data_warning.h"
#include "numeric/setting_refusal.h"
#include "dimension/d2_text.h"
#include "platform/button.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "platform/note_tab.h"
#include "platform/resource_registry.h"
#include "platform/static_control.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"
#include "sheet/picked_columns.h"

namespace {

// Orientation error and its label: the Wolf tab only.
constexpr int kWolfOnly[] = {50086, 50179};
// Grid resolution and its label: Wolf and Kantz.
constexpr int kGrid[] = {50055, 50154};
// Theiler window, vector spacing, slope-fit settings, "Show Slope" and their
// labels: Rosenstein and Kantz.
constexpr int kSlopeGroup[] = {50115, 50107, 50192, 50195, 50242, 50249, 50256, 50282, 50284,
                               50033, 50247, 50254, 50260, 50286, 50288, 50235, 50239, 50272};

constexpr int kTheilerWindowId = 50115;
constexpr int kVectorSpacingId = 50107;
constexpr int kOrientationId = 50086;
constexpr int kGridResolutionId = 50055;

bool Holds(const int* ids, std::size_t count, int id) { return std::find(ids, ids + count, id) != ids + count; }

// Whether the tab of the method shows the control: the tab rules.
bool ShownOnTab(int id, int method)
{
    if (Holds(kWolfOnly, std::size(kWolfOnly), id))
        return method == Lyapunov::kWolf;
    if (Holds(kGrid, std::size(kGrid), id))
        return method != Lyapunov::kRosenstein;
    if (Holds(kSlopeGroup, std::size(kSlopeGroup), id))
        return method != Lyapunov::kWolf;
    // A control in none of the three groups belongs to every tab, so MethodReads lets it be read
    // whatever the method.
    return true;
}

struct EditDefault {
    int id;
    int limit;
    const char* text;  // null: starts empty
};
// Used twice: the constructor creates one edit per entry with its text limit, and SetupWindow
// writes the start texts. The delay, 50044, starts empty, and CmAutomaticSettings works one out
// when that field reads as 0.
constexpr EditDefault kEdits[] = {
    {50049, 12, "7"},   {50044, 12, nullptr}, {50107, 10, "1"},     {50115, 10, "50"},    {50121, 10, "150"},
    {50055, 12, "8"},   {50073, 10, nullptr}, {50079, 10, nullptr}, {50086, 10, "30"},    {50060, 10, "1"},
    {50242, 255, "0.80"}, {50249, 255, nullptr}, {50256, 255, nullptr}, {50282, 255, nullptr},
    {50284, 255, nullptr}, {50092, 10, "300"}, {50101, 10, "1"},
};

// Every edit is read as the first line of its text, at most this long.
constexpr std::size_t kReadLength = 9;

// Results at or below this are error values, not estimates.
constexpr double kErrorBound = -99.0;

const char* const kFinalResults[] = {"Final results from Wolf's algorithm", "Final results from Rosenstein's algorithm",
                                     "Final results from Kantz's algorithm"};

}  // namespace

// Creation order matters: the typed edits, check boxes and statics come first, and the template
// loop then skips each id that already has a child, so no control is wrapped twice. The
// calculation commands are refused while the dialog is busy; Stop carries no such policy, so it
// still gets through during a run.
Lyapunov::Lyapunov(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report)
    : platform::Dialog(parent, kResourceId), sheet_(sheet), report_(report)
{
    gStopRequested = 0;
    workspace_ = std::make_unique<TDataVerwaltenNew>(this, "LLLE");
    for (const EditDefault& e : kEdits)
        new platform::Edit(this, e.id, e.limit);
    new platform::CheckBox(this, 50239);
    new platform::CheckBox(this, 50272);
    variables_ = new TVariableListBox(this, 50303, sheet);
    tabs_ = new platform::NoteTab(this, 50373);
    position_ = new platform::Static(this, 50222);
    statistics_ = new platform::Static(this, 50263);
    factor_ = new platform::Static(this, 50300);
    // Every other control of the template gets a plain wrapper, so that the
    // tab rules can show, hide, enable and disable it.
    if (const auto* t = platform::resources_registry::FindDialog(kResourceId))
        for (const platform::ControlTemplate& c : t->controls)
            if (!ChildWithId(c.id))
                new platform::Control(this, c.id, c.kind);

    using platform::BusyPolicy;
    auto& t = Responses();
    t.Command(50201, this, &Lyapunov::CmCalculatePointwise, BusyPolicy::Refused);
    t.Command(50216, this, &Lyapunov::CmStop);
    t.Command(50231, this, &Lyapunov::CmCalculateLle, BusyPolicy::Refused);
    t.Command(50235, this, &Lyapunov::CmShowSlope, BusyPolicy::Refused);
    t.Command(50279, this, &Lyapunov::CmShowPointwise, BusyPolicy::Refused);
    t.Command(50184, this, &Lyapunov::CmAutomaticSettings, BusyPolicy::Refused);
    t.Command(50310, this, &Lyapunov::CmCalculateMutual, BusyPolicy::Refused);
    t.Notify(50373, platform::TCN_SELCHANGE, this, &Lyapunov::ShowTabPage);
}

Lyapunov::~Lyapunov() = default;

void Lyapunov::SetupWindow()
{
    platform::Dialog::SetupWindow();
    for (const EditDefault& e : kEdits)
        if (e.text)
            PutEditText(*this, e.id, e.text);
    // ShowTabPage compares the index of the selected tab with the method constants, and
    // kFinalResults is indexed by method_, so the order of the tabs, the constants and that table
    // must change together.
    tabs_->Add("Wolf");
    tabs_->Add("Rosenstein");
    tabs_->Add("Kantz");
    tabs_->SetSel(0);
    ShowTabPage();
}

bool Lyapunov::CanClose()
{
    if (running_) {
        CmStop();  // asked to close in its run: the run stops, the dialog stays
        return false;
    }
    return platform::Dialog::CanClose();
}

void Lyapunov::CmCancel()
{
    if (CanClose())
        platform::Dialog::CmCancel();
}

void Lyapunov::ShowTabPage()
{
    const int page = tabs_->GetSel();
    method_ = page == kRosenstein ? kRosenstein : page == kKantz ? kKantz : kWolf;
    auto show = [this](const int* ids, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            if (platform::Window* w = ChildWithId(ids[i])) {
                const bool on = ShownOnTab(ids[i], method_);
                w->ShowWindow(on ? platform::SW_SHOW : platform::SW_HIDE);
                w->EnableWindow(on);
            }
    };
    show(kWolfOnly, std::size(kWolfOnly));
    show(kGrid, std::size(kGrid));
    show(kSlopeGroup, std::size(kSlopeGroup));
}

// Narrower than ShownOnTab in one case: a Kantz run in moving windows shows the Theiler field but
// does not read it, so whatever is typed there can neither stop the run nor be overwritten by the
// rounded value.
bool Lyapunov::MethodReads(int id, bool pointwise) const
{
    // Kantz's method takes a Theiler window of 1 in moving windows.
    if (pointwise && method_ == kKantz && id == kTheilerWindowId)
        return false;
    return ShownOnTab(id, method_);
}

void Lyapunov::EnableControls(bool enable)
{
    // "Stop" stays enabled through a run.
    EnableChildren(enable, 50216);
    // Enabling all children also enables those the current tab hides, so the tab rules have to be
    // applied again afterwards.
    if (enable)
        ShowTabPage();
}

void Lyapunov::CmStop()
{
    // The controls come back when the run has ended, not before: a second
    // run must not start inside the first.
    gStopRequested = 1;
}

bool Lyapunov::LoadPicked() { return LoadPickedColumns(*variables_, input_, nullptr, nullptr); }

bool Lyapunov::FillMissing() { return SeriesElementKernels::FillMissingWithLast(input_); }

// Fields are checked in order and the first one refused ends the reading with 0, leaving s partly
// filled, so callers must not use it then. The picked series is loaded only after the fields pass
// on their own; the limits that depend on its length come last.
int Lyapunov::ReadSettings(LyapunovSettings& s, bool pointwise)
{
    s = LyapunovSettings();
    // A field the method does not read is neither judged nor refused, so
    // that what a tab hides (or a run leaves unused) never stops the run.
    auto reads = [this, pointwise](int id) { return MethodReads(id, pointwise); };
    auto integer = [this](int id) { return ReadEditInteger(*this, id, kReadLength); };
    auto number = [this](int id) { return ReadEditNumber(*this, id, kReadLength); };
    auto count = [this](int value, const char* name) { return CheckCount(*this, value, name); };
    s.dimension = integer(50049);
    if (!count(s.dimension, "embedding dimension"))
        return 0;
    s.delay = integer(50044);
    if (!count(s.delay, "time spacing delay"))
        return 0;
    s.spacing = reads(kVectorSpacingId) ? integer(kVectorSpacingId) : 1;
    if (!count(s.spacing, "vector spacing"))
        return 0;
    s.theilerWindow = reads(kTheilerWindowId) ? integer(kTheilerWindowId) : 1;
    if (s.theilerWindow < 1)
        s.theilerWindow = 1;
    s.evolution = integer(50121);
    if (!count(s.evolution, "evolution time"))
        return 0;
    s.minimumSeparation = number(50073);
    s.maximumSeparation = number(50079);
    // Two zeros are reported as a missing maximum, any other equal pair, such as 0.5 and 0.5, as
    // an invalid one. Rosenstein's method is let through, which it needs after CmAutomaticSettings
    // has emptied both fields.
    if (s.minimumSeparation == s.maximumSeparation && method_ != kRosenstein) {
        if (s.maximumSeparation == 0)
            SayMissingSetting(this, "maximum separation at replacement");
        else
            SayInvalidSetting(this, "maximum separation at replacement (above the minimum)");
        return 0;
    }
    // The smallest neighbourhood of Kantz's method holds no neighbour at 0.
    if (method_ == kKantz && !(s.minimumSeparation > 0)) {
        RefuseSetting(*this, "minimum separation at replacement (above 0)");
        return 0;
    }
    s.maximumOrientation = number(kOrientationId);
    if (s.maximumOrientation == 0 && reads(kOrientationId)) {
        SayMissingSetting(this, "maximum orientation error");
        return 0;
    }
    s.minimumScaling = integer(50282);
    s.maximumScaling = integer(50284);
    if (s.maximumScaling < 1)
        s.maximumScaling = -1;
    s.minimumCorrelation = number(50242);
    s.stopAbove = number(50249);
    s.stopBelow = number(50256);
    auto checked = [this](int id) {
        return static_cast<platform::CheckBox*>(ChildWithId(id))->GetCheck() == platform::BF_CHECKED ? 1 : 0;
    };
    s.suppressFirstSection = checked(50239);
    s.oneSectionOnly = checked(50272);
    s.resolution = integer(kGridResolutionId);
    // Wolf's grid needs cells. Kantz's method takes it as the number of
    // neighbourhood sizes, where 0 leaves no curve to fit and ends in the
    // method's calculation error.
    if (s.resolution == 0 && method_ == kWolf) {
        SayMissingSetting(this, "grid resolution");
        return 0;
    }
    s.timePerIteration = number(50060);
    // Written as a negation so that a NaN is caught too. The value later divides every exponent,
    // and 1 leaves the results per iteration.
    if (!(s.timePerIteration > 0))
        s.timePerIteration = 1;
    s.windowWidth = integer(50092);
    s.windowStep = integer(50101);
    if (!LoadPicked())
        return 0;
    s.n = static_cast<int>(input_.size());
    // Counts that size the run end at what the series holds; the Theiler
    // window is a whole number of vector spacings within it.
    if (!EmbeddingFits(this, s.dimension, s.delay, s.n) ||
        (reads(kVectorSpacingId) && !SettingWithin(this, s.spacing, 1, s.n, "vector spacing")) ||
        (reads(kTheilerWindowId) && !SettingWithin(this, s.theilerWindow, 1, s.n, "Theiler window")) ||
        !SettingWithin(this, s.evolution, 1, s.n, "evolution time"))
        return 0;
    if (reads(kTheilerWindowId)) {
        // Rounds up to the next multiple of the spacing: with a spacing of 7, a window of 50
        // leaves a remainder of 1 and grows by 6 to 56. The edit then shows the value the run
        // uses.
        if (s.theilerWindow % s.spacing != 0)
            s.theilerWindow += s.spacing - s.theilerWindow % s.spacing;
        PutEditText(*this, kTheilerWindowId, Printf("%i", s.theilerWindow));
    }
    return 1;
}

void Lyapunov::SettingsTable(const LyapunovSettings& s)
{
    TOutput& r = *report_;
    auto row = [&r](const std::string& text) { r.TableRow(text + "\r\n", kTableData); };
    r.TableRow("", kTableOpen);
    r.TableRow("Settings\t\r\n", kTableHeader);
    row(Printf("Dim\t%i", s.dimension));
    row(Printf("Time-Lag\t%i", s.delay));
    if (method_ == kWolf) {
        row(Printf("Grid Resolution\t%i", s.resolution));
        row(Printf("Evolution Time\t%i", s.evolution));
        row(Printf("Minimum Seperation\t%f", s.minimumSeparation));
        row(Printf("Maximum Seperation\t%f", s.maximumSeparation));
        row(Printf("Maximum Orientation Error\t%f", s.maximumOrientation));
        row(Printf("Time Per Iteration\t%f", s.timePerIteration));
        r.TableRow("", kTableClose);
        return;
    }
    row(Printf("Vector Spacing\t%i", s.spacing));
    row(Printf("Theiler Window\t%i", s.theilerWindow));
    row(Printf("Evolution Time\t%i", s.evolution));
    row(Printf("Minimum Seperation\t%f", s.minimumSeparation));
    row(Printf("Maximum Seperation\t%f", s.maximumSeparation));
    if (method_ == kKantz)
        row(Printf("Grid Resolution\t%i", s.resolution));
    row(Printf("Minimum Scaling\t%i", s.minimumScaling));
    row(Printf("Maximum Scaling\t%i", s.maximumScaling));
    row(Printf("Suppress First Section\t%i", s.suppressFirstSection));
    row(Printf("One Section Only\t%i", s.oneSectionOnly));
    row(Printf("Minimum Correlation\t%f", s.minimumCorrelation));
    row(Printf("Stop Correlation > as\t%f", s.stopAbove));
    row(Printf("Stop Correlation < as\t%f", s.stopBelow));
    row(Printf("Time Per Iteration\t%f", s.timePerIteration));
    r.TableRow("", kTableClose);
}

// Copies the settings into the chosen estimator's own structure and returns its raw exponent, not
// yet divided by the time per iteration. A moving window passes single as false, which gives
// Rosenstein's and Kantz's estimators a null output. The series is handed on as a modifiable
// reference, so callers must count on its contents being replaced.
double Lyapunov::RunMethod(const LyapunovSettings& s, Series& series, double& correlation, bool single)
{
    DivergenceFitOptions fit;
    fit.suppressFirstSection = s.suppressFirstSection != 0;
    fit.oneSectionOnly = s.oneSectionOnly != 0;
    fit.minimumCorrelation = s.minimumCorrelation;
    fit.stopAbove = s.stopAbove;
    fit.stopBelow = s.stopBelow;
    TOutput* output = single ? report_ : nullptr;
    if (method_ == kWolf) {
        FixedEvolutionSettings f;
        f.dimension = s.dimension;
        f.delay = s.delay;
        f.resolution = s.resolution;
        f.minimumSeparation = s.minimumSeparation;
        f.maximumSeparation = s.maximumSeparation;
        f.maximumOrientation = s.maximumOrientation;
        f.evolution = s.evolution;
        // Wolf's method hands back no correlation, so a perfect 1 stands for it. In moving windows
        // this passes the fit test as long as the minimum correlation, read from a field its tab
        // hides, is below 1; the start text there is 0.80.
        correlation = 1;
        // Moving windows write no grid-overflow warning.
        return LleFixedEvolution(series, f, pointwiseRunning_ ? nullptr : report_, single);
    }
    // Lies outside the range of a correlation: if the estimator leaves it unset, the moving-window
    // loop sees an absolute value of at least 2 and counts the window as 0.
    correlation = 999;
    if (method_ == kRosenstein) {
        NearestNeighbourSettings n;
        n.dimension = s.dimension;
        n.delay = s.delay;
        n.spacing = s.spacing;
        n.theilerWindow = s.theilerWindow;
        n.evolution = s.evolution;
        n.minimumSeparation = s.minimumSeparation;
        n.maximumSeparation = s.maximumSeparation;
        n.minimumScaling = s.minimumScaling;
        n.maximumScaling = s.maximumScaling;
        n.fit = fit;
        return LleNearestNeighbourDivergence(series, n, correlation, output, single);
    }
    NeighbourhoodSettings k;
    k.dimension = s.dimension;
    k.delay = s.delay;
    k.evolution = s.evolution;
    k.spacing = s.spacing;
    k.sizes = s.resolution;
    k.minimumSeparation = s.minimumSeparation;
    k.maximumSeparation = s.maximumSeparation;
    k.minimumScaling = s.minimumScaling;
    k.maximumScaling = s.maximumScaling;
    // Moving windows use a Theiler window of 1.
    k.theilerWindow = single ? s.theilerWindow : 1;
    k.fit = fit;
    return LleNeighbourhoodDivergence(series, k, correlation, output, single, position_);
}

void Lyapunov::ShowLleTable(double value, double timePerIteration)
{
    // A NaN is no estimate either.
    if (!(value > kErrorBound)) {
        report_->AppendStyled("<br>LLE calculation error<br>", kReportWarning);
        return;
    }
    // With a value of 0.069315 and a time per iteration of 1, the first row shows 0.069315 to base
    // e and the second 0.069315 / 0.693147, or 0.1, to base 2.
    const double perTime = value / timePerIteration;
    report_->TableRow("", kTableOpen);
    report_->TableRow("LLE\tValue\r\n", kTableHeader);
    report_->TableRow(Printf("LLE(e)\t%f\r\n", perTime), kTableData);
    report_->TableRow(Printf("LLE(2)\t%f\r\n", perTime / std::log(2.0)), kTableData);
    report_->TableRow("", kTableClose);
}

// A new calculation forgets the curves of the last one before reading its
// settings, so a refused setting leaves nothing stale to show.
bool Lyapunov::StartCalculation(LyapunovSettings& s, bool pointwise)
{
    // Cleared first, or a Stop left over from an earlier run would end this one at its first
    // check.
    gStopRequested = 0;
    slopeCurve_.clear();
    input_.clear();
    pointwise_.clear();
    pointwiseSource_.clear();
    return ReadSettings(s, pointwise) != 0;
}

void Lyapunov::CmCalculateLle()
{
    LyapunovSettings s;
    if (!StartCalculation(s, false))
        return;
    // Opened only after the settings are accepted, so a refused field never marks the dialog as
    // running. While running_ is set, CanClose turns a request to close into a stop.
    DialogRunScope run(running_, [this](bool enable) { EnableControls(enable); });
    SendCtrlEnd(*report_);
    report_->Heading("LLE");
    if (FillMissing())
        report_->AppendStyled(kMissingDataWarning, kReportWarning);
    SettingsTable(s);
    double correlation = 999;
    const double result = RunMethod(s, input_, correlation, true);
    if (StopRequested()) {
        AppendStoppedRunNote(*report_, 0, 1, "exponents");
        return;
    }
    report_->AppendStyled(kFinalResults[method_], kReportSubheading);
    ShowLleTable(result, s.timePerIteration);
    // For Rosenstein and Kantz input_ now holds what the estimator left in it, the curve
    // CmShowSlope plots. A Wolf run or a stopped run leaves slopeCurve_ empty, and the button then
    // refuses.
    if (method_ != kWolf)
        slopeCurve_ = input_;
}

// Slides a window of windowWidth values along the series in steps of windowStep, runs the method
// on each and keeps one value per window in pointwise_. A finished window without a usable
// estimate still gets an entry, a 0, so that entry i belongs to the window starting at i x
// windowStep.
void Lyapunov::CmCalculatePointwise()
{
    LyapunovSettings s;
    if (!StartCalculation(s, true))
        return;
    if (s.windowStep < 1)
        return RefuseSetting(*this, "delta steps (at least 1)");
    if (!SettingWithin(this, s.windowStep, 1, s.n, "delta steps"))
        return;
    // One embedded vector spans (dimension - 1) x delay values beyond its first: dimension 7 and
    // delay 10 give 60, so the width must be at least 61. The product is taken in long long
    // because it could overflow an int.
    if (static_cast<long long>(s.windowWidth) <= static_cast<long long>(s.dimension - 1) * s.delay)
        return RefuseSetting(*this, "window width (more than (embedding dimension - 1) x delay values)");
    if (s.windowWidth >= s.n)
        return RefuseSetting(*this, "window width (less than the length of the series)");
    DialogRunScope run(running_);
    pointwiseRunning_ = true;
    EnableControls(false);
    // Brings the controls back on each way out of the method, also when something throws. Declared
    // after the run scope, it is destroyed first, so the controls are back before that scope ends.
    struct Restore {
        Lyapunov* d;
        ~Restore()
        {
            d->pointwiseRunning_ = false;
            d->EnableControls(true);
        }
    } restore{this};
    SendCtrlEnd(*report_);
    const bool missing = FillMissing();
    // Each window is copied into input_, where the estimator may change it, so the filled series
    // is kept apart and every window is cut from this copy.
    pointwiseSource_ = input_;
    const int n = static_cast<int>(pointwiseSource_.size());
    Series nonZero;
    // The mean and SD are shown at most every 200 ms and after the last
    // window: describing all values after every window would be quadratic.
    auto shown = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    const long long last = static_cast<long long>(n) - s.windowWidth;
    // Matches the loop's count for the progress display: with 1000 values, a width of 300 and a
    // step of 100, last is 700 and (700 - 1) / 100 + 1 gives 7 windows, starting at 0, 100 and so
    // on up to 600.
    const long long windows = last > 0 ? (last - 1) / s.windowStep + 1 : 0;
    RepetitionProgress progress(this, "Moving Window...", windows);
    bool stopped = false;
    for (long long start = 0; start < last; start += s.windowStep) {
        if (!progress.Continue(start / s.windowStep) || StopRequested()) {
            stopped = true;
            break;
        }
        const int from = static_cast<int>(start);
        input_.assign(pointwiseSource_.begin() + from, pointwiseSource_.begin() + from + s.windowWidth);
        position_->SetText(Printf("%i - %i", from + 1, from + s.windowWidth + 1));
        double correlation = 999;
        const double result = RunMethod(s, input_, correlation, false);
        // Gives a click on Stop the chance to be handled. The check follows before the value is
        // stored, so a window cut short adds nothing to pointwise_.
        PumpMessages();
        if (StopRequested()) {  // the window's run was cut short
            stopped = true;
            break;
        }
        double value = result / s.timePerIteration;
        // A window whose fit is poor or that gave an error value counts as
        // 0, which the mean and SD leave out.
        if (std::fabs(correlation) <= s.minimumCorrelation || std::fabs(correlation) >= 2 || !(result > kErrorBound) ||
            result == kLleEqualSizes)
            value = 0;
        pointwise_.push_back(value);
        if (value != 0)
            nonZero.push_back(value);
        const auto now = std::chrono::steady_clock::now();
        // The second condition recognises the last window, whose successor would start at or past
        // the loop's end. As shown begins one second in the past, the first window is displayed at
        // once.
        if (now - shown >= std::chrono::milliseconds(200) ||
            start + s.windowStep >= static_cast<long long>(n) - s.windowWidth) {
            shown = now;
            const StatRecord d = DescriptiveStatisticsKernels::Describe(nonZero, -1, -1, 0, 0.0);
            statistics_->SetText(Printf("AM = %.3f, SD = %.3f", d.meanX, d.sdX));
        }
    }
    // Comes before the stop note, so a stopped run still delivers the windows it finished. Nothing
    // is added when there are none or the dialog has no sheet.
    if (!pointwise_.empty() && sheet_) {
        Series base2 = pointwise_;
        for (double& v : base2)
            v *= 1.0 / std::log(2.0);
        // Both columns or neither.
        if (sheet_->Store().AddColumns({{&pointwise_, "LLE(e)"}, {&base2, "LLE(2)"}}))
            sheet_->RefreshGrid();
    }
    pointwiseRunning_ = false;
    PumpMessages();
    // Asked again because the pump just above may have delivered a Stop after the last window; the
    // note is then written even though every window is done.
    if (stopped || StopRequested()) {
        AppendStoppedRunNote(*report_, static_cast<long long>(pointwise_.size()), windows, "windows");
        return;
    }
    if (missing)
        report_->AppendStyled(kMissingDataWarning, kReportWarning);
}

// Loads the series afresh and fills its gaps without a warning in the report. CmAutomaticSettings
// calls this too and then reads the delay back from its edit.
void Lyapunov::CmCalculateMutual()
{
    gStopRequested = 0;
    if (!LoadPicked())
        return;
    SeriesElementKernels::FillMissingWithLast(input_);
    PutDelayByMutualInformation(*this, input_, *report_);
}

// Derives settings from the picked series and writes them into the edits; no exponent is
// calculated. The order matters: the dimension is checked first and the delay settled next,
// because the Theiler window and the evolution time are computed from them.
void Lyapunov::CmAutomaticSettings()
{
    if (!LoadPicked())
        return;
    const StatRecord d = DescriptiveStatisticsKernels::Describe(input_, -1, -1, 0, 0.0);
    const long long n = static_cast<long long>(input_.size());
    const int dimension = ReadEditInteger(*this, 50049, kReadLength);
    // The separations grow with the root of the dimension: one the run
    // refuses gives nothing to write.
    if (!CheckCount(*this, dimension, "embedding dimension"))
        return;
    if (ReadEditInteger(*this, 50044, kReadLength) == 0) {
        CmCalculateMutual();
        if (StopRequested())  // no delay, so no settings from it
            return;
        // The first minimum of the mutual information may lie beyond what
        // a short series embeds in the dimension asked for and still
        // follows past the Theiler window.
        const int estimate = ReadEditInteger(*this, 50044, kReadLength);
        if (const int held = DelayThatEmbeds(estimate, dimension, n); held != estimate)
            PutEditText(*this, 50044, Printf("%i", held));
    }
    const int delay = ReadEditInteger(*this, 50044, kReadLength);
    const double m = dimension;
    // The evolution time is held to the series: a short one cannot be
    // followed for 50 steps.
    auto putEvolution = [&](int evolution) {
        PutEditText(*this, 50121, Printf("%i", EvolutionTimeThatFits(evolution, dimension, delay, n)));
    };
    // Rosenstein and Kantz get 50 steps, or half of a narrower window: a width of 40 gives 20.
    // Wolf's evolution time follows the delay: 10 gives 10 / 3 + 1 = 4, and the added 1 keeps
    // delays below 3 from giving 0.
    if (method_ != kWolf) {
        PutEditText(*this, kTheilerWindowId, Printf("%i", ThreeDelayTheilerWindow(delay, n)));
        const int width = ReadEditInteger(*this, 50092, kReadLength);
        putEvolution(width >= 50 ? 50 : width / 2);
    } else {
        putEvolution(delay / 3 + 1);
    }
    // Kantz's limits scale with the SD: dimension 4 and an SD of 1 give a maximum of 2 x 0.25 =
    // 0.5 and a minimum of 2 x 0.18 = 0.36. Wolf's scale with the range, and at dimension 3 the
    // root is 1, so a range of 8 gives 1 and 0.08. Rosenstein's two fields are emptied.
    if (method_ == kKantz) {
        PutEditText(*this, 50079, Printf("%f", std::sqrt(m) * d.sdX * 0.25));
        PutEditText(*this, 50073, Printf("%f", std::sqrt(m) * d.sdX * 0.18));
    } else if (method_ == kWolf) {
        const double range = d.maxX - d.minX;
        PutEditText(*this, 50079, Printf("%f", range * 0.125 * std::sqrt(m / 3)));
        PutEditText(*this, 50073, Printf("%f", range * 0.01 * std::sqrt(m / 3)));
    } else {
        PutEditText(*this, 50079, "");
        PutEditText(*this, 50073, "");
    }
}

void Lyapunov::CmShowSlope()
{
    if (slopeCurve_.empty())
        return SayRefusal(this, "No slope to show: calculate the LLE first. Sorry.");
    workspace_->ShowSeries(slopeCurve_, 0, 0);
}

void Lyapunov::CmShowPointwise()
{
    // A copy is scaled, so pointwise_ keeps the real values and pressing the button twice does not
    // scale them twice.
    pointwiseShown_ = pointwise_;
    const StatRecord d = DescriptiveStatisticsKernels::Describe(pointwiseShown_, -1, -1, 0, 0.0);
    if (pointwiseShown_.size() < 10)
        return SayRefusal(this, "No pointwise values to show: calculate them first (at least 10 windows). Sorry.");
    if (d.maxX == 0)
        return SayRefusal(this, "The pointwise values cannot be scaled for the graph: their maximum is 0. Sorry.");
    // Brings the maximum to 0.9: a maximum of 0.3 gives a factor of 3. The factor is displayed so
    // that real values can be worked out from the graph.
    const double factor = 0.9 / d.maxX;
    factor_->SetText(Printf("Factor = X %f", factor));
    if (d.sdX == 0)
        return SayRefusal(this, "The pointwise values do not vary: there is no curve to show. Sorry.");
    for (double& v : pointwiseShown_)
        v *= factor;
    workspace_->ShowSeries(pointwiseShown_, 0, 0);
}
