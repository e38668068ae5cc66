/*
 * Turns the settings typed for a chosen model into new sheet columns. Picking a list entry makes
 * ModelSelected fill the controls from the model table; "Create" goes through CmCreate, which
 * picks the Generate... method by the model's kind. That method reads the field texts, runs the
 * generator with hooks from GeneratorProgress while a BusyGuard is held, and hands the output to
 * Deliver. Deliver writes to the sheet or shows a message. The methods share refused_: Deliver
 * sets it, and CmCreate reads it to decide whether the dialog closes.
 */
#include "generators/CreateTimeSeries.h"

#include <algorithm>
#include <memory>

#include "generators/continuous_flows.h"
#include "generators/discrete_maps.h"
#include "generators/simulation_models.h"
#include "generators/verhulst_sweep.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "numeric/setting_refusal.h"
#include "numeric/stopped_run_note.h"
#include "platform/busy_guard.h"
#include "platform/edit.h"
#include "platform/list_box.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "platform/static_control.h"
#include "platform/wait_cursor.h"
#include "sheet/THexdraVer6Window.h"

namespace {

constexpr int kFieldTextLimit = 15;  // at most 14 characters, typed or inserted

// The progress of a generator run: its dialog with Stop appears for a run
// of many steps (or at once when asked), so that the many short runs show
// none.
class GeneratorProgress {
public:
    // With atOnce the dialog is up before the generator has reported its number of steps;
    // otherwise the start hook decides.
    GeneratorProgress(platform::Window* parent, const char* text, bool atOnce = false)
        : parent_(parent), text_(text)
    {
        if (atOnce)
            Show();
    }

    // The hooks capture this object, so it has to outlive the run that uses them.
    GeneratorHooks Hooks()
    {
        GeneratorHooks hooks;
        hooks.start = [this](std::int64_t steps) {
            if (steps >= kStepsWithProgress)
                Show();
        };
        hooks.pump = [] { PumpMessages(); };
        // Without a dialog the progress call pumps messages instead, so a run below the step limit
        // still lets input through.
        hooks.progress = [this](int percent) {
            if (progress_)
                progress_->SetPosition(percent);
            else
                PumpMessages();
        };
        // StopRequested is asked first and also counts when no dialog is shown.
        hooks.stopped = [this] { return StopRequested() || (progress_ && progress_->StopPressed()); };
        return hooks;
    }

private:
    // Does nothing if the dialog exists, so a start hook after an atOnce opening, or the next pass
    // of a batch, keeps the same one.
    void Show()
    {
        if (!progress_)
            progress_ = std::make_unique<KernelProgress>(parent_, text_, KernelProgress::Buttons::kStop);
    }

    // About a tenth of a second of the slowest models.
    static constexpr std::int64_t kStepsWithProgress = 1 << 19;
    platform::Window* parent_;
    const char* text_;
    std::unique_ptr<KernelProgress> progress_;
};

}  // namespace

// Both tables are indexed by field number, so entry k here and entry k of kFieldLabelIds must
// belong to the same field: field 15 has edit 50181 and label 50374. The ids follow no formula and
// cannot be computed from k.
const std::array<int, CreateTimeSeries::kParameterFields + 1> CreateTimeSeries::kFieldEditIds = {
    0,     50380, 50381, 50383, 50031, 50036, 50044, 50049, 50060, 50068, 50073, 50079, 50086,
    50092, 50101, 50181, 50190, 50198, 50207, 50217, 50224, 50229, 50233, 50245, 50249, 50252,
    50256, 50259, 50262, 50266, 50268, 50271, 50273, 50277, 50302, 50306, 50311, 50314, 50318};
const std::array<int, CreateTimeSeries::kParameterFields + 1> CreateTimeSeries::kFieldLabelIds = {
    0,     50390, 50395, 50396, 50110, 50117, 50125, 50132, 50137, 50143, 50147, 50154, 50157,
    50162, 50168, 50374, 50195, 50204, 50214, 50222, 50237, 50240, 50243, 50280, 50283, 50285,
    50286, 50288, 50290, 50291, 50292, 50294, 50296, 50299, 50304, 50309, 50312, 50317, 50321};

// Keeps plain pointers to sheet and report, so both must outlive the dialog. The report may be
// null and is tested before use; the sheet is used without a test and has to be given.
CreateTimeSeries::CreateTimeSeries(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report,
                                   int resourceId)
    : platform::Dialog(parent, resourceId), sheet_(sheet), report_(report)
{
    modelList_ = new platform::ListBox(this, kModelListId);
    // Starts at 1, so entry 0 of both arrays stays null and must not be used.
    for (int k = 1; k <= kParameterFields; ++k) {
        fields_[k] = new platform::Edit(this, kFieldEditIds[k], kFieldTextLimit);
        labels_[k] = new platform::Static(this, kFieldLabelIds[k]);
    }
    number_ = new platform::Edit(this, kNumberId, kFieldTextLimit);
    resolution_ = new platform::Edit(this, kResolutionId, kFieldTextLimit);
    saveEvery_ = new platform::Edit(this, kSaveEveryId, kFieldTextLimit);
    startSavingAt_ = new platform::Edit(this, kStartSavingAtId, kFieldTextLimit);
    description_ = new platform::Static(this, kDescriptionId);

    auto& t = Responses();
    t.Notify(kModelListId, platform::LBN_SELCHANGE, this, &CreateTimeSeries::CmModelSelected);
    // A second run while one pumps would share the sheet with it: refused.
    t.Command(platform::IDOK, this, &CreateTimeSeries::CmCreate, platform::BusyPolicy::Refused);
}

CreateTimeSeries::~CreateTimeSeries() = default;

// The list is cleared before it is filled, so that a repeated setup does not double the models.
// The closing call brings the fields into line with the selection, which blanks them if there is
// none.
void CreateTimeSeries::SetupWindow()
{
    platform::Dialog::SetupWindow();
    modelList_->ClearList();
    for (const GeneratorModel& m : GeneratorModels())
        modelList_->AddString(m.listText);
    ModelSelected();
}

bool CreateTimeSeries::CanClose() { return platform::Dialog::CanClose(); }

void CreateTimeSeries::CmModelSelected() { ModelSelected(); }

// Clears first because the insertion adds to the text already there.
void CreateTimeSeries::SetFieldText(platform::Edit* edit, const std::string& text)
{
    edit->Clear();
    // An insertion, so the field's limit cuts a longer default.
    edit->Insert(text);
}

// Both callers test for a selection before they look the text up, so the empty result for "nothing
// selected" is not searched for.
std::string CreateTimeSeries::SelectedText() const
{
    const int index = modelList_->GetSelIndex();
    return index < 0 ? std::string() : modelList_->GetString(index);
}

void CreateTimeSeries::ModelSelected()
{
    // Blanks all fields first, because models differ in how many they use; otherwise the labels
    // and values of the previous model would remain behind a shorter one.
    for (int k = 1; k <= kParameterFields; ++k) {
        labels_[k]->SetText("");
        fields_[k]->Clear();
    }
    description_->SetText("");
    for (platform::Edit* e : {number_, resolution_, saveEvery_, startSavingAt_})
        e->Clear();
    if (modelList_->GetSelIndex() < 0)
        return;
    const GeneratorModel* model = FindGeneratorModel(SelectedText(), true);
    if (!model)
        return;
    // The model counts its fields from 0, the controls from 1. A model may have at most
    // kParameterFields fields, or the index runs past both arrays.
    for (std::size_t k = 0; k < model->fields.size(); ++k) {
        labels_[k + 1]->SetText(model->fields[k].label);
        SetFieldText(fields_[k + 1], model->fields[k].defaultText);
    }
    SetFieldText(number_, model->number);
    SetFieldText(startSavingAt_, model->startSavingAt);
    SetFieldText(saveEvery_, model->saveEvery);
    SetFieldText(resolution_, model->resolution);
    description_->SetText(model->description);
}

// Hands on the texts as typed; checking them is left to the generators, which report a bad one
// through GeneratorOutput. The loop copies fields 1 to 18, so a setting in a higher field does not
// reach a generator this way.
ModelFields CreateTimeSeries::ReadFields() const
{
    ModelFields f;
    for (int k = 1; k <= 18; ++k)
        f.parameter[k] = fields_[k]->GetText();
    f.number = number_->GetText();
    f.startSavingAt = startSavingAt_->GetText();
    f.saveEvery = saveEvery_->GetText();
    f.resolution = resolution_->GetText();
    return f;
}

// The Generate... methods return nothing; whether the settings were accepted comes back through
// refused_, which is therefore reset before each run. The dialog stays open only if it is set, so
// a run that Stop ended or whose values became infinite closes it as well.
void CreateTimeSeries::CmCreate()
{
    if (platform::BusyGuard::Active())
        return;
    platform::WaitCursor wait;
    const GeneratorModel* model = modelList_->GetSelIndex() < 0 ? nullptr : FindGeneratorModel(SelectedText(), false);
    refused_ = false;
    if (!model) {
        refused_ = true;
        SayMissingSetting(this, "model");
    } else {
        // A new ModelKind needs its own case: without one nothing runs, refused_ stays false and
        // the dialog closes as after a finished run.
        switch (model->kind) {
        case ModelKind::Verhulst: GenerateVerhulst(); break;
        case ModelKind::Henon: GenerateHenon(); break;
        case ModelKind::LorenzEuler: GenerateLorenzEuler(); break;
        case ModelKind::LorenzMidpoint: GenerateLorenzMidpoint(); break;
        case ModelKind::LorenzRungeKutta: GenerateLorenzRungeKutta(); break;
        case ModelKind::Roessler: GenerateRoessler(); break;
        case ModelKind::ArnoldCatMap: GenerateArnoldCatMap(); break;
        case ModelKind::Sna: GenerateSna(); break;
        case ModelKind::AdditiveSinus: GenerateAdditiveSinus(); break;
        case ModelKind::Sinus: GenerateSinus(); break;
        case ModelKind::CircleMap: GenerateCircleMap(); break;
        case ModelKind::Schizophrenia: GenerateSchizophrenia(); break;
        case ModelKind::GameAddiction: GenerateGameAddiction(); break;
        case ModelKind::Therapy: GenerateTherapy(); break;
        }
    }
    if (!refused_)
        Destroy(platform::IDOK);
}

// Sorts an output into four ends: refused setting, infinite value, no values, or columns to
// append. The callers here ignore the return value, so every path that is to keep the dialog open
// must also set refused_.
bool CreateTimeSeries::Deliver(const GeneratorOutput& out)
{
    switch (out.status) {
    case GeneratorStatus::InvalidSetting:
        refused_ = true;
        SayInvalidSetting(this, out.invalidLabel);
        return false;
    case GeneratorStatus::NotFinite:
        platform::MessageBox(this, "Calculation stopped: a value became infinite. No column was added. Sorry.",
                             "Warning", platform::MB_OK | platform::MB_ICONWARNING);
        return true;
    case GeneratorStatus::Done: break;
    }
    // A run that kept no value adds nothing: the dialog stays and says why,
    // unless Stop ended it before its first value (the report says so).
    const bool anyValue = std::any_of(out.columns.begin(), out.columns.end(),
                                      [](const GeneratedColumn& c) { return !c.values.empty(); });
    // Stopped before the first value: only the report is told, and the dialog closes since no
    // setting was at fault.
    if (!anyValue && out.stopped) {
        if (report_)
            AppendStoppedRunNote(*report_, out.done, out.total, out.items);
        return true;
    }
    if (!anyValue) {
        refused_ = true;
        // Names the number field if its text cannot be read as a count or is below 1, such as "0";
        // any other cause gets the general message.
        std::int32_t number = 0;
        if (!FieldCount(number_->GetText(), number) || number < 1)
            SayInvalidSetting(this, kNumberLabel);
        else
            SayRefusal(this, "These settings give no values. No column was added. Sorry.");
        return false;
    }
    ColumnStore& store = sheet_->Store();
    // All the columns or none: their number and their cells asked for once.
    SheetGrowthPlan plan;
    // The plan needs the length of each column, so it is complete before the first AddColumn; a
    // refused request returns with the sheet still unchanged.
    for (const GeneratedColumn& c : out.columns)
        plan.Append(static_cast<long>(c.values.size()));
    ColumnStore::Reservation room(store);
    if (!room.Ask(plan)) {
        refused_ = true;
        return false;
    }
    for (const GeneratedColumn& c : out.columns) {
        // Either the name goes in with the values, or the column is added without one and named by
        // the number AddColumn returned. A result of 0 or less is no column to name.
        if (out.namesThroughAddColumn) {
            store.AddColumn(c.values, c.name.c_str(), 0);
        } else {
            const long column = store.AddColumn(c.values, nullptr, 0);
            if (column > 0)
                store.SetColumnName(column, c.name);
        }
    }
    // Sent once, after the last column is in, and only for outputs whose names are set separately.
    if (!out.namesThroughAddColumn)
        sheet_->SendCommand(THexdraVer6Window::CmFirstColumnId, 1);
    // A stopped run with values gets here too: its partial columns are kept and the note follows
    // them.
    if (out.stopped && report_)
        AppendStoppedRunNote(*report_, out.done, out.total, out.items);
    return true;
}

// The inner block ends the progress and the busy state and turns the controls back on before
// Deliver, so its messages and sheet changes come after the run has let go of the dialog.
void CreateTimeSeries::Generate(const std::function<GeneratorOutput(const GeneratorHooks&)>& generator,
                                const char* text)
{
    GeneratorOutput out;
    {
        // The run lets messages through: other runs, sheet changes and closing wait.
        platform::BusyGuard busy;
        EnableChildren(false);
        GeneratorProgress progress(this, text);
        out = generator(progress.Hooks());
        EnableChildren(true);
    }
    Deliver(out);
}

// ReadFields is called inside the lambda, so the fields are read when the generator starts, with
// the controls already off. The one-line methods further down work the same way.
void CreateTimeSeries::GenerateHenon()
{
    Generate([this](const GeneratorHooks& hooks) { return HenonMap(ReadFields(), hooks); });
}

// Does not use Generate, because a batch runs several passes under one guard and one progress and
// delivers after each of them.
void CreateTimeSeries::GenerateVerhulst()
{
    ModelFields fields = ReadFields();
    GeneratorOutput refusal;
    const bool batch = VerhulstBatchRequested(fields, refusal);
    // The check works only if an untouched GeneratorOutput has the status Done. Deliver shows the
    // refusal and sets refused_, so returning here keeps the dialog open.
    if (refusal.status != GeneratorStatus::Done) {
        Deliver(refusal);
        return;
    }
    // Every pass is checked before the first one changes any field.
    const int passes = batch ? static_cast<int>(kVerhulstBatchWindows.size()) : 1;
    for (int pass = 1; pass <= passes; ++pass) {
        // Checks the fields each pass would have without writing them to the dialog, so a refusal
        // leaves the user's entries as typed.
        const GeneratorOutput check = CheckVerhulstSettings(batch ? VerhulstBatchFields(fields, pass) : fields);
        if (check.status != GeneratorStatus::Done) {
            Deliver(check);
            return;
        }
    }
    // Held until the method returns, so unlike in Generate the columns are delivered while the
    // dialog still counts as busy.
    platform::BusyGuard busy;
    EnableChildren(false);
    // One progress for the whole batch, shown at once for a sweep: Stop ends
    // every pass after it too.
    GeneratorProgress progress(this, "Verhulst...", VerhulstSweepMode(fields));
    const GeneratorHooks hooks = progress.Hooks();
    for (int pass = 1; pass <= passes; ++pass) {
        // Each pass writes its window length to field 6 and to the number field and reads
        // everything back, so the run uses what the dialog shows. The lengths of the last pass
        // remain there.
        if (batch) {
            const std::string length = std::to_string(kVerhulstBatchWindows[pass - 1]);
            SetFieldText(fields_[6], length);
            SetFieldText(number_, length);
            fields = ReadFields();
        }
        // Passes count from 1; 0 marks a single run outside a batch.
        const GeneratorOutput out = VerhulstPass(fields, hooks, batch ? pass : 0);
        Deliver(out);
        // Tested after Deliver, so what the stopped pass had computed is kept.
        if (out.stopped)
            break;
    }
    EnableChildren(true);
}

// The three Lorenz methods hand over the same fields and differ only in the integration function
// they call.
void CreateTimeSeries::GenerateLorenzEuler()
{
    Generate([this](const GeneratorHooks& hooks) { return LorenzEuler(ReadFields(), hooks); });
}
void CreateTimeSeries::GenerateLorenzMidpoint()
{
    Generate([this](const GeneratorHooks& hooks) { return LorenzMidpoint(ReadFields(), hooks); });
}
void CreateTimeSeries::GenerateLorenzRungeKutta()
{
    Generate([this](const GeneratorHooks& hooks) { return LorenzRungeKutta(ReadFields(), hooks); });
}
void CreateTimeSeries::GenerateRoessler()
{
    Generate([this](const GeneratorHooks& hooks) { return Roessler(ReadFields(), hooks); });
}
void CreateTimeSeries::GenerateArnoldCatMap()
{
    Generate([this](const GeneratorHooks& hooks) { return ArnoldCatMap(ReadFields(), hooks); });
}
void CreateTimeSeries::GenerateSna()
{
    Generate([this](const GeneratorHooks& hooks) { return StrangeNonchaoticAttractor(ReadFields(), hooks); });
}
void CreateTimeSeries::GenerateAdditiveSinus()
{
    Generate([this](const GeneratorHooks& hooks) { return AdditiveSineWaves(ReadFields(), hooks); });
}
void CreateTimeSeries::GenerateSinus()
{
    Generate([this](const GeneratorHooks& hooks) { return SineWave(ReadFields(), hooks); });
}
void CreateTimeSeries::GenerateCircleMap()
{
    Generate([this](const GeneratorHooks& hooks) { return CircleMap(ReadFields(), hooks); });
}
void CreateTimeSeries::GenerateSchizophrenia()
{
    Generate([this](const GeneratorHooks& hooks) { return SchizophreniaModel(ReadFields(), hooks); });
}
void CreateTimeSeries::GenerateGameAddiction()
{
    Generate([this](const GeneratorHooks& hooks) { return GameAddictionModel(ReadFields(), hooks); });
}
// Another model takes a method like this one, a case in CmCreate and an entry in
// GeneratorModels(), from which the list is filled and the selected text looked up.
void CreateTimeSeries::GenerateTherapy()
{
    Generate([this](const GeneratorHooks& hooks) { return TherapyModel(ReadFields(), hooks); });
}
