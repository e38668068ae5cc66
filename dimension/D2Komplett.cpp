/*
 * Turns the fields of a tabbed dialog into settings for the D2 and KQ7 calculations, runs these on
 * the picked series and reports the outcome. ReadSettings loads series_ and fills a D2Settings,
 * NewRegionArrays makes the arrays per dimension, RunD2 and RunPointwise calculate, and
 * WriteSettings puts the numbers back into the fields, where the next run and the graphs read
 * them. The automatic mode, the test series and the surrogate runs repeat this path with changed
 * fields or settings. The runs share series_, the region arrays, curve_ and the global stop flag,
 * so the order of the steps matters, and the flag has to be asked between two runs.
 */
#include "dimension/D2Komplett.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "complexity/Mutualshort.h"
#include "dimension/correlation_dimension.h"
#include "dimension/correlation_pairs.h"
#include "dimension/d2_text.h"
#include "dimension/pointwise_dimension.h"
#include "numeric/checked_integer.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/data_folders.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_moving_windows.h"
#include "numeric/kernels_series_elements.h"
#include "numeric/typed_number.h"
#include "numeric/message_pump.h"
#include "numeric/setting_refusal.h"
#include "numeric/repetition_progress.h"
#include "numeric/stopped_run_note.h"
#include "numeric/text_encoding.h"
#include "numeric/text_functions.h"
#include "platform/busy_guard.h"
#include "platform/button.h"
#include "platform/edit.h"
#include "platform/messages.h"
#include "platform/note_tab.h"
#include "platform/questions.h"
#include "platform/regular_file.h"
#include "platform/resource_registry.h"
#include "platform/static_control.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/TVariableListBox.h"
#include "sheet/picked_columns.h"

namespace {

// Controls shown with each page of the note tab; the K2 group belongs to a
// fourth page that the tab does not offer.
constexpr int kPage0[] = {50348, 50042, 50035, 50089, 50378, 50347, 50349, 50350, 50182, 50390,
                          50399, 50403, 50404, 50405, 50142, 50167, 50057, 50070, 50384, 50393,
                          50391, 50394, 50398, 50049, 50060, 50127, 50134, 50218, 50100, 50221};
// An id belongs in one page list at most: ShowTabPage goes through the lists one after the other,
// so a control named in two of them would end up as the later list says, hidden although its own
// page is open.
constexpr int kPage1[] = {50149, 50088, 50351, 50362, 50363, 50364, 50365, 50361, 50360,
                          50355, 50356, 50357, 50358, 50354, 50366, 50368, 50367};
constexpr int kK2Group[] = {50118, 50346, 50359};
// "D2", "KQ7" and "Automatic": the run of each page.
constexpr int kPageRunButtons[] = {50378, 50149, 50352};
constexpr int kPage2[] = {50111, 50144, 50155, 50184, 50352, 50190, 50194, 50198, 50203, 50209, 50215, 50029};

// The limit goes to the edit control and may exceed what is read back: ReadInt and ReadDouble take
// the first kReadLength characters, so a field of 25 still counts with its first 10.
struct EditLimit {
    int id;
    int limit;
};
// An id that ReadInt or ReadDouble is given has to be in this table. Both cast the child to Edit
// without a check, and an id left out would get the plain wrapper that the constructor makes for
// the rest of the template.
constexpr EditLimit kEdits[] = {
    {50384, 10}, {50391, 10}, {50393, 10}, {50394, 10}, {50398, 10}, {50049, 20}, {50060, 20},
    {50100, 10}, {50360, 25}, {50355, 25}, {50356, 25}, {50357, 25}, {50358, 25}, {50354, 25},
    {50359, 25}, {50190, 25}, {50194, 25}, {50198, 25},
};
// ReadSettings, WriteSettings, SetupWindow and ShowGraph cast these ids to CheckBox without a
// check, so a box they use must be listed here or it would be wrapped as a plain control.
constexpr int kChecks[] = {50127, 50134, 50366, 50368, 50367, 50120, 50077, 50353};

// Every edit is read as the first line of its text, at most this long.
constexpr std::size_t kReadLength = 10;

// Keeps the dialog marked as running for a scope; a run inside another
// (the automatic mode's steps) leaves it running.
class RunScope {
public:
    // Remembers the value found and not a fixed one. If idle_ was 1, the outer scope keeps 1 and
    // sets 0; a scope inside it keeps 0 and puts 0 back, and the dialog turns idle again when the
    // outer scope ends. Being a destructor's work, this also covers the early returns of a run.
    explicit RunScope(int& idle) : idle_(idle), before_(idle) { idle_ = 0; }
    ~RunScope() { idle_ = before_; }

private:
    int& idle_;
    int before_;
    platform::BusyGuard busy_;
};

}  // namespace

// The typed wrappers come before the loop over the template, which skips ids that already have a
// child. Turned round, the loop would claim the edits, boxes and buttons as plain controls, and
// the casts elsewhere would no longer fit.
D2Komplett::D2Komplett(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report, int resourceId,
                       int flag)
    : platform::Dialog(parent, resourceId), sheet_(sheet), report_(report), storedFlag_(flag)
{
    gStopRequested = 0;
    dataFolder_ = GetDataFolder();
    workspace_ = std::make_unique<TDataVerwaltenNew>(this, nullptr);
    for (const EditLimit& e : kEdits)
        edits_.push_back(new platform::Edit(this, e.id, e.limit));
    for (int id : kChecks)
        checks_.push_back(new platform::CheckBox(this, id));
    variables_ = new TVariableListBox(this, 50171, sheet);
    tabs_ = new platform::NoteTab(this, 50373);
    status_ = new platform::Static(this, 50075);
    d2Button_ = new platform::Button(this, 50378);
    // The run buttons of the other pages, each the default while its page shows.
    new platform::Button(this, kPageRunButtons[1]);
    new platform::Button(this, kPageRunButtons[2]);
    // Every other control of the template gets a plain wrapper, so that the
    // pages can show, hide, enable and disable it.
    if (const auto* t = platform::resources_registry::FindDialog(resourceId))
        for (const platform::ControlTemplate& c : t->controls)
            if (!ChildWithId(c.id))
                new platform::Control(this, c.id, c.kind);

    using platform::BusyPolicy;
    auto& t = Responses();
    t.Command(50378, this, &D2Komplett::CmD2, BusyPolicy::Refused);
    t.Command(50035, this, &D2Komplett::CmLogCorrelationGraph);
    t.Command(50042, this, &D2Komplett::CmSlope);
    t.Command(50089, this, &D2Komplett::CmSecondOrderSlope);
    t.Command(50144, this, &D2Komplett::CmTestAccuracy, BusyPolicy::Refused);
    t.Command(50155, this, &D2Komplett::CmTestTimeLag, BusyPolicy::Refused);
    t.Command(50184, this, &D2Komplett::CmRandomSurrogate, BusyPolicy::Refused);
    t.Command(50029, this, &D2Komplett::CmFftSurrogate, BusyPolicy::Refused);
    t.Command(50149, this, &D2Komplett::CmPointwiseD2, BusyPolicy::Refused);
    t.Command(50348, this, &D2Komplett::CmCalculateMutual, BusyPolicy::Refused);
    t.Command(50352, this, &D2Komplett::CmAutomatic, BusyPolicy::Refused);
    // Stop is registered without BusyPolicy::Refused, unlike the commands that start a
    // calculation: it has to get through while one of them runs.
    t.Command(50158, this, &D2Komplett::CmStop);
    t.Notify(50373, platform::TCN_SELCHANGE, this, &D2Komplett::ShowTabPage);
}

D2Komplett::~D2Komplett() = default;

void D2Komplett::SetupWindow()
{
    platform::Dialog::SetupWindow();
    auto check = [this](int id) { static_cast<platform::CheckBox*>(ChildWithId(id))->Check(); };
    check(50368);
    check(50366);
    for (int id : {50384, 50391, 50393, 50394, 50398, 50049, 50060, 50354, 50355, 50356, 50357, 50358, 50360, 50100})
        PutText(id, "");
    status_->Clear();
    // These starting values are not the fallbacks of ReadSettings. Gradient 1 starts at 0.23, but
    // a cleared field falls back to 0.3, and the focus points start at 15 and fall back to 1. The
    // delay 50393 and the bounds 50049 and 50060 stay empty: a quiet run estimates the missing
    // delay, a run that is not quiet refuses it.
    const std::pair<int, const char*> defaults[] = {
        {50394, "1"}, {50384, "2"}, {50391, "20"}, {50398, "120"}, {50354, "0.6"}, {50355, "0.8"},
        {50356, "0.23"}, {50357, "0.13"}, {50358, "0.23"}, {50360, "15"}, {50100, "1"},
    };
    for (const auto& [id, text] : defaults)
        PutText(id, text);
    // The order of the tabs is the page number that ShowTabPage and EnableControls compare with,
    // and the index into kPageRunButtons.
    tabs_->Add("D2 / KQ7");
    tabs_->Add("KQ7");
    tabs_->Add("Testing");
    tabs_->SetSel(0);
    ShowTabPage();
}

bool D2Komplett::CanClose()
{
    if (!idle_) {
        CmStop();  // asked to close in its run: the run stops, the dialog stays
        return false;
    }
    return platform::Dialog::CanClose();
}

// Cancel asks CanClose first, so in a run it works as Stop and the dialog, whose vectors the
// calculation is using, stays open.
void D2Komplett::CmCancel()
{
    if (CanClose())
        platform::Dialog::CmCancel();
}

// Raises a flag and returns at once. The run ends where it next asks for the flag, and the code
// after it still has to enable the controls. Commands that begin a run set the flag back to 0.
void D2Komplett::CmStop() { gStopRequested = 1; }

void D2Komplett::Warn(const std::string& text)
{
    SayRefusal(this, text);
}

// An id without a control is passed over silently, so WriteSettings can name a field that the
// dialog's template does not have.
void D2Komplett::PutText(int id, const std::string& text)
{
    if (auto* w = ChildWithId(id))
        w->SetWindowText(text);
}

int D2Komplett::ReadInt(int id) const
{
    // A missing control reads like an empty text. The cut to ten characters also hits numbers the
    // dialog wrote itself: -123.456789 has eleven characters and comes back as -123.45678.
    const auto* edit = static_cast<const platform::Edit*>(ChildWithId(id));
    const std::string text = edit ? edit->GetLine(0).substr(0, kReadLength) : std::string();
    return TypedInteger(text);
}

double D2Komplett::ReadDouble(int id) const
{
    const auto* edit = static_cast<const platform::Edit*>(ChildWithId(id));
    const std::string text = edit ? edit->GetLine(0).substr(0, kReadLength) : std::string();
    return TypedNumber(text);
}

// Shows and enables the controls of the chosen page and hides and disables those of the others.
// Controls in none of the lists, such as the variable list, the status line and Stop, are left
// alone.
void D2Komplett::ShowTabPage()
{
    const int page = tabs_->GetSel();
    auto show = [this](const int* ids, std::size_t count, bool visible) {
        for (std::size_t i = 0; i < count; ++i)
            if (auto* w = ChildWithId(ids[i])) {
                w->ShowWindow(visible ? platform::SW_SHOW : platform::SW_HIDE);
                w->EnableWindow(visible);
            }
    };
    show(kPage0, std::size(kPage0), page == 0);
    show(kPage1, std::size(kPage1), page == 1);
    show(kPage2, std::size(kPage2), page == 2);
    show(kK2Group, std::size(kK2Group), page == 3);
    // Enter presses the run of the page shown, never Stop or Close.
    if (page >= 0 && page < static_cast<int>(std::size(kPageRunButtons)))
        if (auto* run = dynamic_cast<platform::Button*>(ChildWithId(kPageRunButtons[page])))
            run->SetDefault();
}

// Locks the dialog for a run (0) or frees it afterwards (1). Unlike ShowTabPage it gives the
// controls of all pages the same enabled state, and the chosen tab decides just what is visible. A
// path that has called it with 0 must call it with 1 before it returns, early returns included, or
// the dialog stays locked.
void D2Komplett::EnableControls(int enable)
{
    const int page = tabs_->GetSel();
    auto set = [this, enable](const int* ids, std::size_t count, bool visible) {
        for (std::size_t i = 0; i < count; ++i)
            if (auto* w = ChildWithId(ids[i])) {
                w->ShowWindow(visible ? platform::SW_SHOW : platform::SW_HIDE);
                w->EnableWindow(enable != 0);
            }
    };
    set(kPage0, std::size(kPage0), page == 0);
    set(kPage1, std::size(kPage1), page == 1);
    set(kPage2, std::size(kPage2), page == 2);
    set(kK2Group, std::size(kK2Group), page == 3);
    tabs_->EnableWindow(enable != 0);
    variables_->EnableWindow(enable != 0);
    if (enable) {
        // The list follows columns that a run added to the sheet.
        const std::vector<int> picked = variables_->GetSelIndexes();
        // The selection is saved before the list is filled anew and set again by index afterwards,
        // because ReadSettings counts it and would otherwise find no variable picked for the next
        // run.
        variables_->Refill();
        for (int i : picked)
            variables_->SetSel(i, true);
    }
}

// Reads the fields into s and returns 1, or 0 when the run must not start. It also loads series_
// anew, so gaps filled by an earlier FillMissing are back and the caller has to fill them again.
// With quiet set, unusable numbers are replaced by defaults, which are written into the fields
// too; a missing variable, a series that cannot be loaded and a wrong fixed region still give 0.
int D2Komplett::ReadSettings(D2Settings& s, int quiet, bool readsKq7Settings)
{
    s.seriesCount = s.embeddingStart = s.embeddingEnd = s.tau = s.vectorSpacing = 0;
    s.fixedScalingRegion = 0;
    s.logLMin = s.logLMax = s.logLForK2 = 0;
    s.seriesCount = variables_->GetSelCount();
    if (s.seriesCount == 0) {
        if (!pinnedSeries_)
            SayMissingSetting(this, "variable");
        return 0;
    }
    auto checked = [this](int id) {
        return static_cast<platform::CheckBox*>(ChildWithId(id))->GetCheck() == platform::BF_CHECKED ? 1 : 0;
    };
    auto empty = [this](int id) { return ChildWithId(id)->GetWindowText().empty(); };
    // The series first: the counts end at what it can embed.
    std::string names;
    // While a series is pinned, the automatic sequence works on its filled and smoothed copy;
    // loading the picked columns here would bring the raw values back.
    if (pinnedSeries_) {
        series_ = *pinnedSeries_;
        names = pinnedNames_;
    } else if (!LoadPickedColumns(*variables_, series_, nullptr, &names)) {
        return 0;
    }
    const int n = static_cast<int>(std::min<std::size_t>(series_.size(), std::numeric_limits<int>::max()));

    s.fixedScalingRegion = checked(50134);
    if (s.fixedScalingRegion) {
        if (!empty(50359))
            s.logLForK2 = ReadDouble(50359);
        if (!empty(50049))
            s.logLMin = ReadDouble(50049);
        if (!empty(50060))
            s.logLMax = ReadDouble(50060);
        // This holds in quiet mode too, since there is no default region to fall back on. Two
        // empty fields leave both bounds at 0 and are refused as well.
        if (s.logLMax <= s.logLMin) {
            Warn("Missing or wrong setting: max slope <= min slope. Sorry.");
            return 0;
        }
        // A value outside the open interval moves to its middle: bounds 1 and 3 with an empty
        // field give 0, which lies outside, so 2 is taken. With bounds -1 and 1 the 0 of an empty
        // field lies inside and stays.
        if (!(s.logLForK2 > s.logLMin && s.logLForK2 < s.logLMax))
            s.logLForK2 = (s.logLMin + s.logLMax) / 2;
    } else {
        PutText(50049, "");
        PutText(50060, "");
    }

    // A count below 1 (or a negative Theiler window) reads like an empty
    // field. A count beyond what the series can embed is refused; read
    // quietly (a series of runs), it too reads like an empty field.
    enum { kTaken, kRefused, kDefault };
    // Sorts a count into three cases: taken when it lies in 1 to hi, replaced by the caller when
    // read quietly, refused with a message otherwise. A caller that passes no missing text gets
    // the range message for values below 1 as well.
    auto check = [&](int value, int hi, const char* name, const char* missing) {
        if (value >= 1 && value <= hi)
            return kTaken;
        if (quiet)
            return kDefault;
        if (value < 1 && missing)
            Warn(missing);
        else
            SettingWithin(this, value, 1, hi, name);
        return kRefused;
    };
    s.embeddingStart = ReadInt(50384);
    const auto start = check(s.embeddingStart, n, "minimum dimension", "Missing setting: minimum dimension. Sorry.");
    if (start == kRefused) {
        return 0;
    } else if (start == kDefault) {
        s.embeddingStart = 2;
        PutText(50384, "2");
    }
    s.embeddingEnd = ReadInt(50391);
    if (s.embeddingEnd < 1 || s.embeddingEnd < s.embeddingStart || s.embeddingEnd > n) {
        if (!quiet) {
            Warn("Missing or wrong setting: maximum dimension. Sorry.");
            return 0;
        }
        s.embeddingEnd = 20;
        PutText(50391, "20");
    }
    s.tau = ReadInt(50393);
    // The longest delay is n - 1, because a delay of n would leave no second point of the series
    // to pair with the first.
    const auto delay = check(s.tau, n - 1, "time spacing delay", "Missing setting: time spacing delay. Sorry.");
    if (delay == kRefused) {
        return 0;
    } else if (delay == kDefault) {
        // The estimate writes its lag into the field, from which it is read again. If it was
        // stopped or found no usable lag, the field still holds no valid number and 1 is taken. A
        // Stop given here stays set, and RunD2 then ends before its first dimension.
        CmCalculateMutual();
        s.tau = ReadInt(50393);
        if (s.tau < 1 || s.tau >= n)
            s.tau = 1;
    }
    s.vectorSpacing = ReadInt(50394);
    const auto spacing = check(s.vectorSpacing, n, "vector spacing", "Missing setting: vector spacing. Sorry.");
    if (spacing == kRefused) {
        return 0;
    } else if (spacing == kDefault) {
        // The fallback is the number of picked variables, so three picked columns give a spacing
        // of 3.
        s.vectorSpacing = s.seriesCount;
        PutText(50394, Printf("%i", s.seriesCount));
    }
    s.accuracy = ReadInt(50398);
    const auto accuracy = check(s.accuracy, kLargestAccuracy, "accuracy", "Missing setting: accuracy. Sorry.");
    if (accuracy == kRefused) {
        return 0;
    } else if (accuracy == kDefault) {
        s.accuracy = 120;
        PutText(50398, "120");
    }
    const struct {
        int id;
        double D2Settings::*field;
        const char* message;  // none: the fallback holds in both modes
        double fallback;
        const char* text;
    } doubles[] = {
        {50356, &D2Settings::gradient1, "Missing setting: gradient 1. Sorry.", 0.3, "0.3"},
        {50357, &D2Settings::gradient2, "Missing setting: gradietn 2. Sorry.", 0.2, "0.2"},
        {50358, &D2Settings::gradient3, "Missing setting: gradietn 3. Sorry.", 0.3, "0.3"},
        {50354, &D2Settings::pValidPoints, nullptr, 0.6, "0.6"},
        {50355, &D2Settings::minCorrInScaling, nullptr, 0.65, "0.65"},
    };
    // Zero counts as not given, so none of these five can be set to 0. The gradients are refused
    // with a message just when the run is not quiet and reads the KQ7 settings; in the other
    // cases, and for the two rows without a message, the fallback is taken and shown in the field.
    for (const auto& d : doubles) {
        s.*d.field = ReadDouble(d.id);
        if (s.*d.field == 0.0) {
            if (d.message && !quiet && readsKq7Settings) {
                Warn(d.message);
                return 0;
            }
            s.*d.field = d.fallback;
            PutText(d.id, d.text);
        }
    }
    // Below 1 these two take their defaults, read quietly or not.
    s.focusPoints = ReadInt(50360);
    // For a run that does not read the KQ7 settings, a number above n is neither refused nor
    // replaced, so a value meant for a longer series does not block a plain D2 run.
    if (readsKq7Settings && s.focusPoints >= 1 && check(s.focusPoints, n, "number of focus points", nullptr) == kRefused)
        return 0;
    if (s.focusPoints < 1 || (readsKq7Settings && s.focusPoints > n)) {
        s.focusPoints = 1;
        PutText(50360, "1");
    }
    s.theilerWindow = ReadInt(50100);
    if (s.theilerWindow >= 1 && check(s.theilerWindow, n, "Theiler-Window", nullptr) == kRefused)
        return 0;
    // The default is derived from s.tau, which is why the delay has to be settled, by estimate if
    // need be, before this point.
    if (s.theilerWindow < 1 || s.theilerWindow > n) {
        s.theilerWindow = ThreeDelayTheilerWindow(s.tau, n);
        PutText(50100, Printf("%i", s.theilerWindow));
    }
    s.adjustVectorSpacing = checked(50127);
    s.exactD2 = checked(50120);
    s.debugMode = checked(50353);
    s.noRegionTest = checked(50368);
    s.meanRegionForKq7 = checked(50366);
    s.saveCorrIntegral = checked(50367);

    s.seriesNames = names.substr(0, 1999);
    return 1;
}

// Puts s back into the fields, as the run left it. ShowGraph later reads the bounds of its fit
// from 50049 and 50060, and a following ReadSettings starts from these texts. Real numbers are
// written with six decimals, so finer digits of a typed value are lost here.
void D2Komplett::WriteSettings(const D2Settings& s)
{
    PutText(50393, Printf("%i", s.tau));
    PutText(50049, Printf("%f", s.logLMin));
    PutText(50060, Printf("%f", s.logLMax));
    PutText(50359, Printf("%f", s.logLForK2));
    PutText(50384, Printf("%i", s.embeddingStart));
    PutText(50391, Printf("%i", s.embeddingEnd));
    PutText(50393, Printf("%i", s.tau));
    PutText(50394, Printf("%i", s.vectorSpacing));
    PutText(50398, Printf("%i", s.accuracy));
    PutText(50356, Printf("%f", s.gradient1));
    PutText(50357, Printf("%f", s.gradient2));
    PutText(50358, Printf("%f", s.gradient3));
    PutText(50354, Printf("%f", s.pValidPoints));
    PutText(50355, Printf("%f", s.minCorrInScaling));
    PutText(50360, Printf("%i", s.focusPoints));
    auto set = [this](int id, int on) {
        static_cast<platform::CheckBox*>(ChildWithId(id))->SetCheck(on ? platform::BF_CHECKED : platform::BF_UNCHECKED);
    };
    set(50127, s.adjustVectorSpacing);
    set(50120, s.exactD2);
    set(50353, s.debugMode);
    set(50368, s.noRegionTest);
    set(50366, s.meanRegionForKq7);
    set(50134, s.fixedScalingRegion);
    set(50367, s.saveCorrIntegral);
    PutText(50100, Printf("%i", s.theilerWindow));
}

// N is the length of series_ at the moment of the call, so the series must have been loaded before
// the table is written.
void D2Komplett::SettingsTable(const D2Settings& s)
{
    TOutput& r = *report_;
    r.TableRow("", kTableOpen);
    r.TableRow("Settings\t \r\n", kTableHeader);
    r.TableRow(Printf("Series\t%s\r\n", s.seriesNames.c_str()), kTableData);
    r.TableRow(Printf("N\t%i\r\n", static_cast<int>(series_.size())), kTableData);
    r.TableRow(Printf("Tau\t%i\r\n", s.tau), kTableData);
    r.TableRow(Printf("Vector Spacing\t%i\r\n", s.vectorSpacing), kTableData);
    r.TableRow(Printf("Theiler-Window\t%i\r\n", s.theilerWindow), kTableData);
    r.TableRow(Printf("Accuracy\t%i\r\n", s.accuracy), kTableData);
    r.TableRow(Printf("Adjust Vector Spacing\t%i\r\n", s.adjustVectorSpacing), kTableData);
    r.TableRow(Printf("Embedding Start\t%i\r\n", s.embeddingStart), kTableData);
    r.TableRow(Printf("Embedding End\t%i\r\n", s.embeddingEnd), kTableData);
    r.TableRow(Printf("Exact D2\t%i\r\n", s.exactD2), kTableData);
    r.TableRow(Printf("D2 Fixed Scaling Region\t%i\r\n", s.fixedScalingRegion), kTableData);
    r.TableRow(Printf("log(l) Minimum\t%f\r\n", s.logLMin), kTableData);
    r.TableRow(Printf("log(l) Maximum\t%f\r\n", s.logLMax), kTableData);
    r.TableRow("", kTableClose);
}

// Works on series_ itself and tells by its result whether a gap was filled. It has to come before
// the calculation and after each loading of the series.
bool D2Komplett::FillMissing()
{
    if (!SeriesElementKernels::FillMissingWithLast(series_))
        return false;
    report_->AppendStyled("Warning: Missing data within a time series may cause serious problems. The series you "
                          "have selected contains missing data. Missing data was recoded with last valid data "
                          "point.<br>",
                          kReportWarning);
    return true;
}

void D2Komplett::NewRegionArrays(const D2Settings& s)
{
    // The arrays are indexed by the dimension itself, so a last dimension of 20 needs 21 elements,
    // 0 to 20. A negative last dimension gives empty arrays instead of a huge size after the cast.
    const int size = std::max(s.embeddingEnd + 1, 0);
    logLMinPerDim_.assign(static_cast<std::size_t>(size), kNoRegion);
    logLMaxPerDim_.assign(static_cast<std::size_t>(size), kNoRegion);
    // RunPointwise passes this count along because CmPointwiseD2 makes no new arrays: it takes
    // those of the last D2 run, which may have been made for another last dimension.
    perDimCount_ = size;
}

D2Result D2Komplett::RunD2(D2Settings& s, int runType)
{
    // The calculation clears the stop state as it starts: a Stop given while
    // the run was prepared (its series read, its arrays made) ends the run
    // here, before its first dimension, instead of being lost.
    if (StopRequested()) {
        // Both ends count, so dimensions 2 to 20 are 19; the long long keeps the sum from
        // overflowing int. The empty result returned next lets the callers go on to their own
        // clean-up.
        AppendStoppedRunNote(*report_, 0, s.embeddingEnd - s.embeddingStart + 1LL, "dimensions");
        return D2Result();
    }
    D2RunOptions options;
    // The curve stays in the dialog after the run, since ShowGraph draws and fits it later.
    options.curve = &curve_;
    options.progressParent = this;
    return CalculateD2(series_, s, logLMinPerDim_, logLMaxPerDim_, summary_, runType, report_, status_, 0, 1,
                       options);
}

void D2Komplett::RunPointwise(D2Settings& s)
{
    D2RunOptions options;
    options.curve = &curve_;
    options.progressParent = this;
    CalculatePointwiseD2(series_, s, logLMinPerDim_, logLMaxPerDim_, perDimCount_, report_,
                         sheet_ ? &sheet_->Store() : nullptr, 1, options);
}

// Appends the report from its first line, not just the part of the latest run, and gives up
// silently if the file cannot be opened. A stop flag still set from the run ends the loop at the
// first line, so a stopped run adds nothing.
void D2Komplett::AppendReportToLog(const std::string& path)
{
    const int fd = OpenOwnFile(path, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (fd < 0)
        return;
    std::string buffer;
    // A partial write counts as a failure: the rest is dropped, the message shown, and the false
    // result ends the loop over the lines. Clearing the buffer in both cases keeps text from being
    // written twice.
    auto flush = [&]() {
        const ssize_t written = ::write(fd, buffer.data(), buffer.size());
        const bool whole = written == static_cast<ssize_t>(buffer.size());
        buffer.clear();
        if (!whole) {
            std::string title = path;
            platform::MessageBox(this, "File could not be saved. Sorry.", FileTitle(title),
                                 platform::MB_OK | platform::MB_ICONWARNING);
        }
        return whole;
    };
    // The number of lines is taken once, before messages are pumped, so lines that arrive in the
    // meantime do not lengthen the loop.
    const int lines = report_->GetNumLines();
    bool ok = true;
    for (int i = 0; i < lines && ok; ++i) {
        PumpMessages();
        if (StopRequested())
            break;
        buffer += Utf8ToWindows1252(report_->GetLine(i), UnmappedCharacter::kHtmlReference);
        buffer += "\r\n";
        // Lines are gathered to 65536 bytes before they are written, which saves a system call per
        // line; what is left over is written after the loop.
        if (buffer.size() >= (1u << 16))
            ok = flush();
    }
    if (ok && !buffer.empty())
        flush();
    ::close(fd);
}

void D2Komplett::CmD2()
{
    gStopRequested = 0;
    SendCtrlEnd(*report_);
    D2Settings s;
    // The settings are read before the run scope opens and the controls are locked, so a refused
    // setting can return without undoing anything.
    if (!ReadSettings(s, 0, false))
        return;
    RunScope run(idle_);
    report_->Heading("D2");
    SettingsTable(s);
    FillMissing();
    EnableControls(0);
    NewRegionArrays(s);
    RunD2(s, kD2SeriesItself);
    AppendReportToLog(LogPath());
    WriteSettings(s);
    EnableControls(1);
}

// Uses the regions per dimension that the last D2 run left in the arrays and does not renew them.
// The automatic sequence relies on this when it calls here right after its D2 run.
void D2Komplett::CmPointwiseD2()
{
    D2Settings s;
    if (!ReadSettings(s, 0))
        return;
    RunScope run(idle_);
    EnableControls(0);
    status_->Clear();
    TOutput& r = *report_;
    r.Heading("KQ7");
    r.TableRow("", kTableOpen);
    r.TableRow("Settings\t \r\n", kTableHeader);
    r.TableRow(Printf("Tau\t%i\r\n", s.tau), kTableData);
    r.TableRow(Printf("Vector Spacing\t%i\r\n", s.vectorSpacing), kTableData);
    r.TableRow(Printf("Theiler-Window\t%i\r\n", s.theilerWindow), kTableData);
    r.TableRow(Printf("Accuracy\t%i\r\n", s.accuracy), kTableData);
    r.TableRow(Printf("Adjust Vector Spacing\t%i\r\n", s.adjustVectorSpacing), kTableData);
    r.TableRow(Printf("Embedding Start\t%i\r\n", s.embeddingStart), kTableData);
    r.TableRow(Printf("Embedding End\t%i\r\n", s.embeddingEnd), kTableData);
    r.TableRow(Printf("Exact D2\t%i\r\n", s.exactD2), kTableData);
    r.TableRow("", kTableClose);
    FillMissing();
    RunPointwise(s);
    r.TableRow("", kTableOpen);
    r.TableRow("Settings KQ7\t \r\n", kTableHeader);
    r.TableRow(Printf("Number of Focus Points\t%i\r\n", s.focusPoints), kTableData);
    // The box says that the region is not tested, the row says whether it is, hence the reversal:
    // a checked box (1) prints 0.
    r.TableRow(Printf("Test Scaling Region\t%i\r\n", 1 - s.noRegionTest), kTableData);
    r.TableRow(Printf("KQ7 Fixed Scaling Region\t%i\r\n", s.meanRegionForKq7), kTableData);
    r.TableRow(Printf("log(l) Minimum\t%f\r\n", s.logLMin), kTableData);
    r.TableRow(Printf("log(l) Maximum\t%f\r\n", s.logLMax), kTableData);
    r.TableRow(Printf("Min Corr in Scaling\t%f\r\n", s.minCorrInScaling), kTableData);
    r.TableRow(Printf("Gradient 1\t%f\r\n", s.gradient1), kTableData);
    r.TableRow(Printf("Gradient 2\t%f\r\n", s.gradient2), kTableData);
    r.TableRow(Printf("Gradient 3\t%f\r\n", s.gradient3), kTableData);
    r.TableRow(Printf("P(valide points)\t%f\r\n", s.pValidPoints), kTableData);
    r.TableRow(Printf("Save CorrIntegral\t%i\r\n", s.saveCorrIntegral), kTableData);
    r.TableRow(Printf("l for K2\t%f\r\n", s.logLForK2), kTableData);
    r.TableRow("", kTableClose);
    AppendReportToLog(LogPath());
    WriteSettings(s);
    EnableControls(1);
}

// Estimates the delay and leaves it in field 50393, which is its way of returning a result to
// ReadSettings and RunAutomatic. It loads series_ anew and fills its gaps, so the caller's series
// is replaced. When loading fails, the field is left as it was.
void D2Komplett::CmCalculateMutual()
{
    gStopRequested = 0;
    RunScope run(idle_);
    if (pinnedSeries_)
        series_ = *pinnedSeries_;
    else if (!LoadPickedColumns(*variables_, series_, nullptr, nullptr))
        return;
    SeriesElementKernels::FillMissingWithLast(series_);
    // Half the series, but at most 100: 150 values are tried up to delay 75, 1000 values up to
    // 100. Delay 0 counts too, so the note below speaks of maxLag + 1 delays.
    const int maxLag = std::min(static_cast<int>(series_.size() / 2), 100);
    Mutualshort mutual;
    Series curve;
    const int lag = mutual.Estimate(series_, maxLag, &curve, nullptr, 0);
    if (StopRequested()) {  // a stopped estimate leaves the delay as it was
        SendCtrlEnd(*report_);
        AppendStoppedRunNote(*report_, static_cast<long long>(curve.size()), maxLag + 1LL, "delays");
        return;
    }
    PutText(50393, Printf("%i", lag));
}

void D2Komplett::CmAutomatic()
{
    gStopRequested = 0;
    RunScope run(idle_);
    SendCtrlEnd(*report_);
    D2Settings s;
    if (!ReadSettings(s, 1))
        return;
    FillMissing();
    NewRegionArrays(s);
    EnableControls(0);
    // Each run clears the stop flag: Stop in one run ends the sequence.
    RunD2(s, kD2SeriesItself);
    // The first run looks for the scaling region, the second repeats the calculation with the
    // region held fixed. If the region was already fixed by the user, the second run would be the
    // same and is left out.
    if (!StopRequested() && s.fixedScalingRegion != 1) {
        s.fixedScalingRegion = 1;
        WriteSettings(s);
        RunD2(s, kD2SeriesItself);
    }
    if (StopRequested()) {
        EnableControls(1);
        return;
    }
    s.fixedScalingRegion = 1;
    EnableControls(0);
    status_->Clear();
    RunPointwise(s);
    EnableControls(1);
}

// Repeats the D2 run with one setting, the delay or the accuracy, moved by a step from run to run.
// The value travels through its field, because ReadSettings takes it from there like a typed one.
void D2Komplett::RunTestSeries(TestKind kind)
{
    gStopRequested = 0;
    RunScope run(idle_);
    const int varied = kind == TestKind::TimeLag ? 50393 : 50398;
    // Starting value, step and number of runs. The accuracy defaults 20, 10 and 5 give runs with
    // 20, 30, 40, 50 and 60.
    const int defaults[3] = {kind == TestKind::TimeLag ? 1 : 20, kind == TestKind::TimeLag ? 1 : 10, 5};
    const int ids[3] = {50190, 50194, 50198};
    int values[3];
    for (int i = 0; i < 3; ++i) {
        // A number no int holds reads like an empty field, and so does a
        // starting value or a number of runs below 1, or more runs than a
        // column holds.
        values[i] = TruncatedTo<int>(ReadDouble(ids[i])).value_or(0);
        // A negative step is allowed and counts downwards: start 60, step -10 and 3 runs give 60,
        // 50 and 40. A step of 0 is replaced, as it would repeat the same run.
        if (values[i] == 0 || (i != 1 && values[i] < 1) || (i == 2 && values[i] > kLargestCount)) {
            values[i] = defaults[i];
            PutText(ids[i], Printf("%i", values[i]));
        }
    }
    // The controls stay disabled through the whole series.
    EnableControls(0);
    for (int k = 1; k <= values[2]; ++k) {
        // Beyond int the field reads as int's bound, which the settings refuse.
        PutText(varied, Printf("%lld", values[0] + (k - 1LL) * values[1]));
        gStopRequested = 0;
        D2Settings s;
        if (!ReadSettings(s, 1))
            break;
        NewRegionArrays(s);
        report_->Heading("D2");
        SettingsTable(s);
        FillMissing();
        RunD2(s, kD2SeriesItself);
        AppendReportToLog(LogPath());
        WriteSettings(s);
        // Stop ends the series too, however many runs it was given.
        if (StopRequested()) {
            // The run that was stopped does not count: Stop in the third of five runs reports 2.
            AppendStoppedRunNote(*report_, k - 1, values[2], "runs");
            break;
        }
    }
    EnableControls(1);
}

void D2Komplett::CmTestTimeLag() { RunTestSeries(TestKind::TimeLag); }

void D2Komplett::CmTestAccuracy() { RunTestSeries(TestKind::Accuracy); }

// Runs D2 on several surrogates of the series, each with the series read anew, and pools the
// results. The delay field is set to 1 first, so the runs use that delay and not the one shown
// before.
void D2Komplett::RunSurrogates(int runType, const char* heading)
{
    RunScope run(idle_);
    int runs = TruncatedTo<int>(ReadDouble(50198)).value_or(0);
    if (runs < 1 || runs > kLargestCount) {
        runs = 5;
        PutText(50198, "5");
    }
    PutText(50393, "1");
    k2List_.clear();
    // Pooled over the runs: dimensions n, their D2 sum and within-run
    // squares with their degrees of freedom; the same for K2.
    double sn = 0, sd = 0, vd = 0, dfD2 = 0, sc = 0, sk = 0, vk = 0, dfK2 = 0;
    bool complete = true;
    EnableControls(0);
    for (int k = 1; k <= runs; ++k) {
        gStopRequested = 0;
        D2Settings s;
        if (!ReadSettings(s, 1)) {
            complete = false;
            break;
        }
        report_->Heading(heading);
        PutText(50190, "");
        PutText(50194, "");
        FillMissing();
        NewRegionArrays(s);
        const D2Result r = RunD2(s, runType);
        // Stop ends the surrogate runs too; the pooled lines need them all.
        if (StopRequested()) {
            AppendStoppedRunNote(*report_, k - 1, runs, "runs");
            complete = false;
            break;
        }
        const double n = r.bestD2Count;
        // Runs are weighted by their number of dimensions. A run with D2 2.0, spread 0.5 and n 3
        // and one with D2 4.0 and n 1 give 10 / 4 = 2.5. The first adds 0.25 * 2 = 0.5 squares and
        // 2 degrees of freedom, the second none, so the pooled spread is sqrt(0.5 / 2) = 0.5.
        if (n >= 1) {
            sn += n;
            sd += r.bestD2 * n;
            vd += r.bestD2Spread * r.bestD2Spread * (n - 1);
            dfD2 += n - 1;
        }
        // A spread of exactly -1 marks a K2 that comes without one; such values are collected and
        // described together at the end. The others are pooled like D2.
        if (r.k2eSpread == -1.0) {
            k2List_.push_back(r.k2e);
        } else if (r.k2Count >= 1) {
            const double c = r.k2Count;
            sc += c;
            sk += c * r.k2e;
            vk += r.k2eSpread * r.k2eSpread * (c - 1);
            dfK2 += c - 1;
        }
        AppendReportToLog(LogPath());
        WriteSettings(s);
        // A table still open is closed first, since SettingsTable opens a new one.
        if (report_->TableOpen())
            report_->TableRow("", kTableClose);
        SettingsTable(s);
    }
    if (complete && sn > 1) {
        auto spread = [](double squares, double df) {
            return df > 0 ? Printf("%.5f", std::sqrt(squares / df)) : std::string("not computable");
        };
        report_->AppendText(Printf("\r\nMean results for best D2 calculation (even without saturation):\r\nD2=%.5f "
                                   "(+/- %s) n = %.0f\r\n\r\n",
                                   sd / sn, spread(vd, dfD2).c_str(), sn));
        // One collected value is enough for the list to be reported in place of the pooled K2.
        if (!k2List_.empty()) {
            const StatRecord k2 = DescriptiveStatisticsKernels::Describe(k2List_, -1, -1, 0, 0.0);
            report_->AppendText(Printf("\r\nMean results for K2(e) calculation (even without saturation):\r\nK2(e)=%.5f "
                                       "(+/- %.5f) n = %.0f\r\n\r\n",
                                       k2.meanX, k2.sdX, k2.n));
        } else if (sc > 0) {
            report_->AppendText(Printf("\r\nMean results for K2(e) calculation (even without saturation):\r\nK2(e)=%.5f "
                                       "(+/- %s) n = %.0f\r\n\r\n",
                                       sk / sc, spread(vk, dfK2).c_str(), sc));
        } else {
            report_->AppendText("\r\nMean results for K2(e) calculation (even without saturation):\r\nK2(e)=not "
                                "computable (+/- not computable) n = 0\r\n\r\n");
        }
    }
    EnableControls(1);
}

void D2Komplett::CmRandomSurrogate() { RunSurrogates(kD2ShuffledSurrogate, "D2 - Random Surrogates"); }

void D2Komplett::CmFftSurrogate() { RunSurrogates(kD2PhaseSurrogate, "D2 - FFT Surrogates"); }

// Runs a whole analysis from arguments instead of typed fields. Method 1 makes two D2 runs, the
// second with the region fixed; 2 makes one D2 run and then KQ7; 3 makes KQ7 alone; other numbers
// follow the sequence at the end, which goes on to KQ7 if D2 saturates. A column of 0 does
// nothing, and a delay of 0 asks for an estimate.
void D2Komplett::RunAutomatic(int column, int method, int embeddingStart, int embeddingEnd, int delay,
                              int surrogate, int spacing, int adjustSpacing, int mode, int flag, int focusPoints,
                              double logLMin, double logLMax, int smoothing)
{
    RunScope run(idle_);
    (void)surrogate;
    (void)mode;
    storedFlag_ = flag;
    summary_.Clear();
    if (column == 0)
        return;
    variables_->SetSel(-1, false);
    // Columns count from 1, the list from 0, so column 3 is entry 2. The old selection is cleared
    // first, because ReadSettings counts the picked entries.
    variables_->SetSel(column - 1, true);
    std::string name;
    if (!variables_->GetSelectedData(series_, report_, &name))
        return;
    FillMissing();
    if (smoothing > 0) {
        // Each pass goes over the whole series: many passes over a long
        // series take minutes, shown with Stop.
        const double passes = smoothing + 1.0;
        // The limit is reached, for example, by 19 iterations, counted as 20 passes, over a
        // million values: 20 * 1000000 = 2e7.
        RepetitionProgress progress(this, "Smoothing...", 100, passes * static_cast<double>(series_.size()) >= 2e7);
        const int made = MovingWindowKernels::Smooth(series_, smoothing, progress.AsPoll());
        if (progress.Stopped()) {
            AppendStoppedRunNote(*report_, made, smoothing + 1LL, "smoothing passes");
            return;
        }
        report_->AppendText(Printf("\r\nSmoothing with %i iterations\r\n", smoothing));
    }
    int tau = delay;
    if (delay == 0) {
        const int maxLag = std::min(static_cast<int>(series_.size() / 2), 100);
        Mutualshort mutual;
        tau = mutual.Estimate(series_, maxLag, nullptr, nullptr, 0);
        if (tau < 1)
            tau = 1;  // no minimum of the mutual information is no delay
    }
    D2Settings s;
    s.seriesCount = s.vectorSpacing = spacing;
    s.embeddingStart = embeddingStart;
    s.embeddingEnd = embeddingEnd;
    s.tau = tau;
    s.adjustVectorSpacing = adjustSpacing;
    s.focusPoints = focusPoints;
    s.logLMin = logLMin;
    s.logLMax = logLMax;
    // Bounds in rising order switch the fixed region on; equal bounds, such as 0 and 0, mean that
    // the region is to be found.
    s.fixedScalingRegion = logLMax > logLMin ? 1 : 0;
    s.logLForK2 = s.fixedScalingRegion ? logLMin : 0;
    s.noRegionTest = 1;
    s.accuracy = 120;
    s.minCorrInScaling = 0.8;
    s.gradient1 = 0.23;
    s.gradient2 = 0.13;
    s.gradient3 = 0.23;
    s.pValidPoints = 0.6;
    s.theilerWindow = 3 * tau;
    s.seriesNames = name.substr(0, 1999);
    NewRegionArrays(s);
    // The fields are filled for the closing sequence too: it reads its settings back through
    // ReadSettings, so the accuracy, gradients, Theiler window and focus points set above reach it
    // this way.
    WriteSettings(s);

    // Each run clears the stop flag: Stop in one run ends the sequence.
    if (method == 1 || method == 2) {
        EnableControls(0);
        RunD2(s, kD2SeriesItself);
        if (StopRequested()) {
            EnableControls(1);
            return;
        }
        if (method == 1) {
            s.fixedScalingRegion = 1;
            WriteSettings(s);
            RunD2(s, kD2SeriesItself);
            WriteSettings(s);
            EnableControls(1);
            return;
        }
        WriteSettings(s);
    }
    if (method == 2 || method == 3) {
        EnableControls(0);
        report_->AppendText("Start of KQ7\r\n");
        // Method 2 comes here with the region of its D2 run. Method 3 has had no such run, so
        // without usable bounds in the arguments there is no region to work with.
        if (method == 3 && logLMax <= logLMin) {
            EnableControls(1);
            return;
        }
        s.fixedScalingRegion = 1;
        WriteSettings(s);
        status_->Clear();
        RunPointwise(s);
        EnableControls(1);
        return;
    }

    // The automatic sequence works on the series prepared above (filled and
    // smoothed), not on the column read again from the sheet.
    pinnedSeries_ = series_;
    pinnedNames_ = name;
    // Lifts the pin on whichever return is taken. Left in place, it would make later runs from the
    // dialog use this prepared series in place of the columns picked then.
    struct Unpin {
        D2Komplett* d;
        ~Unpin() { d->pinnedSeries_.reset(); }
    } unpin{this};
    PutText(50391, Printf("%i", embeddingEnd));
    PutText(50384, Printf("%i", embeddingStart));
    PutText(50394, Printf("%i", spacing));
    PumpMessages();
    if (StopRequested())
        return;
    if (delay == 0)
        CmCalculateMutual();
    else
        PutText(50393, Printf("%i", delay));
    D2Settings a;
    if (!ReadSettings(a, 0, false))
        return;
    EnableControls(0);
    NewRegionArrays(a);
    const D2Result r = RunD2(a, kD2SeriesItself);
    AppendReportToLog(LogPath());
    WriteSettings(a);
    // A D2 above 0 stands for saturation, and KQ7 follows just then. Messages are pumped before
    // the flag is asked, so that a click on Stop still waiting is noticed before the next run
    // clears the flag.
    if (r.d2 > 0) {
        report_->AppendText("Automatic: Saturation found\r\n");
        PumpMessages();
        if (StopRequested()) {
            EnableControls(1);
            return;
        }
        report_->AppendText("Automatic: Start of KQ7\r\n");
        if (delay == 0)
            CmCalculateMutual();
        CmPointwiseD2();
    } else {
        PumpMessages();
        if (StopRequested()) {
            EnableControls(1);
            return;
        }
        report_->AppendText("Automatic: No Saturation found\r\n");
        report_->AppendText("Automatic: Smoothing would be good\r\n");
    }
    EnableControls(1);
}

// The curve over ln l as dots, without grid lines or missing-value rule.
// The plot keeps reading the dialog's vectors, which live as long as it.
void D2Komplett::ShowPlot(const Series& vertical, const int* marks)
{
    workspace_->ShowXYPlot(vertical, curve_.logL, marks, 1, 0, 0, 0.0);
}

// Draws the stored curve (0), its slope from point to point (1) or the local slope of that slope
// (2). In all three cases the status line shows the straight line fitted to the log curve between
// the bounds in the fields.
void D2Komplett::ShowGraph(int which)
{
    static_cast<platform::CheckBox*>(ChildWithId(50077))->Check();
    gStopRequested = 0;
    slopeCurve_.clear();
    secondSlopeCurve_.clear();
    const double a = ReadDouble(50049);
    const double b = ReadDouble(50060);
    const Series& l = curve_.logL;
    const Series& c = curve_.logC;
    const int n = static_cast<int>(l.size());
    int from = -1, to = -1;
    // The two searches rely on l rising. With l = 0, 1, 2, 3, 4 and bounds 1.5 and 3, from is 2
    // and to is 3. Point 0 is not taken as the start, and -1 stays where no point qualifies, in
    // which case nothing is fitted.
    if (n >= 2) {
        for (int i = 1; i < n; ++i)
            if (l[i] >= a) {
                from = i;
                break;
            }
        for (int i = n - 1; i >= 0; --i)
            if (l[i] <= b) {
                to = i;
                break;
            }
    }
    int marks[10] = {from, to, -1, -1, -1, -1, -1, -1, -1, -1};
    if (which == 0)
        ShowPlot(c, marks);
    if (from >= 0 && to >= from)
        for (int i = from; i <= to; ++i) {
            // The slope vectors serve as scratch space here, slopeCurve_ for the horizontal and
            // secondSlopeCurve_ for the vertical values of the fit, and are cleared before they
            // take the slopes.
            slopeCurve_.push_back(l[i]);
            secondSlopeCurve_.push_back(c[i]);
        }
    const StatRecord fit = DescriptiveStatisticsKernels::Regress(slopeCurve_, secondSlopeCurve_, -1, -1, 0, 0.0, 0, 0);
    status_->SetText(Printf("D2 = %f r = %f", fit.slope, fit.r));
    if (which == 0)
        return;
    slopeCurve_.clear();
    if (n >= 2)
        for (int h = 0; h <= n - 2; ++h)
            slopeCurve_.push_back((c[h + 1] - c[h]) / (l[h + 1] - l[h]));
    if (which == 1) {
        ShowPlot(slopeCurve_, marks);
        return;
    }
    secondSlopeCurve_.clear();
    // A curve of n points has n - 1 slopes, and a window takes three of them, so the last window
    // starts at n - 4. Ten points give 9 slopes and 7 windows, starting at 0 to 6; fewer than four
    // points give none.
    for (int i = 0; i <= n - 4; ++i) {
        StatRecord local;
        for (int k = i; k <= i + 2; ++k)
            local = DescriptiveStatisticsKernels::Accumulate(local, 0, l[k], slopeCurve_[k]);
        secondSlopeCurve_.push_back(local.slope);
    }
    ShowPlot(secondSlopeCurve_, marks);
}

void D2Komplett::CmLogCorrelationGraph() { ShowGraph(0); }

void D2Komplett::CmSlope() { ShowGraph(1); }

void D2Komplett::CmSecondOrderSlope() { ShowGraph(2); }
