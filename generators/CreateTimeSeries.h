#pragma once
// The dialog "Create Time Series": a list of fourteen model systems; picking
// one fills the parameter fields with its labels, defaults and description,
// and "Create" runs its generator, appends the series to the work sheet as
// new columns and closes the dialog. Settings a run could never finish are
// refused with a message while the dialog stays open as typed. A run that
// takes a moment shows its progress with Stop; a stopped run appends what
// it computed and says so in the report. Closing the dialog, or the
// program, runs nothing.

#include <array>
#include <functional>
#include <string>

#include "generators/GeneratorModel.h"
#include "generators/model_fields.h"
#include "platform/dialog.h"

namespace platform {
class Edit;
class ListBox;
class Static;
}
class THexdraVer6Window;
class TOutput;

class CreateTimeSeries : public platform::Dialog {
public:
    static constexpr int kResourceId = 50016;
    static constexpr int kModelListId = 50056;
    static constexpr int kDescriptionId = 50179;
    static constexpr int kParameterFields = 38;
    // Edits and labels of parameter fields 1..38 (index 0 unused).
    static const std::array<int, kParameterFields + 1> kFieldEditIds;
    static const std::array<int, kParameterFields + 1> kFieldLabelIds;
    static constexpr int kNumberId = 50384, kResolutionId = 50398, kSaveEveryId = 50400, kStartSavingAtId = 50406;

    // report, when given, receives the note of a run that Stop ended.
    CreateTimeSeries(platform::Window* parent, THexdraVer6Window* sheet, TOutput* report = nullptr,
                     int resourceId = kResourceId);
    ~CreateTimeSeries() override;

    void SetupWindow() override;
    // Agrees to close; the generators run on "Create" only.
    bool CanClose() override;

    void CmModelSelected();
    void ModelSelected();
    // "Create": runs the selected model and closes the dialog, unless a
    // setting is refused.
    void CmCreate();

    void GenerateVerhulst();
    void GenerateHenon();
    void GenerateLorenzEuler();
    void GenerateLorenzMidpoint();
    void GenerateLorenzRungeKutta();
    void GenerateRoessler();
    void GenerateArnoldCatMap();
    void GenerateSna();
    void GenerateAdditiveSinus();
    void GenerateSinus();
    void GenerateCircleMap();
    void GenerateSchizophrenia();
    void GenerateGameAddiction();
    void GenerateTherapy();

private:
    ModelFields ReadFields() const;
    void SetFieldText(platform::Edit* edit, const std::string& text);
    std::string SelectedText() const;
    // Appends the columns of a finished run, or says why there are none;
    // false when a setting was refused (the dialog stays open).
    bool Deliver(const GeneratorOutput& out);
    // Runs a generator with the dialog's controls off, its progress shown
    // once the run takes a moment, and delivers its output.
    void Generate(const std::function<GeneratorOutput(const GeneratorHooks&)>& generator,
                  const char* text = "Create Time Series...");

    THexdraVer6Window* sheet_;
    TOutput* report_;
    platform::ListBox* modelList_;
    std::array<platform::Edit*, kParameterFields + 1> fields_{};
    std::array<platform::Static*, kParameterFields + 1> labels_{};
    platform::Edit* number_;
    platform::Edit* resolution_;
    platform::Edit* saveEvery_;
    platform::Edit* startSavingAt_;
    platform::Static* description_;
    bool refused_ = false;  // the last generator refused its settings
};
