/*
 * Binds command ids to handlers that open statistics dialogs on the main window's sheet and
 * report. One table pairs each test command with a mode, and both registration and the published
 * span read it, so the two agree. The other three dialogs take different constructor arguments and
 * get handlers of their own. Handlers keep a reference to the window, which must outlive them, and
 * ask it for sheet and report when the command fires.
 */
#include "app/inference_commands.h"

#include "app/TKq7Window.h"
#include "platform/messages.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/column_store.h"
#include "stats/Compute.h"
#include "stats/LogRegressdialog.h"
#include "stats/MultiRegressDialog.h"
#include "numeric/TOutput.h"
#include "stats/Testverfahren.h"

namespace {

constexpr InferenceCommand kInferenceCommands[] = {
    {11288, Testverfahren::kTTest},        {11291, Testverfahren::kFTest},
    {11293, Testverfahren::kKsNormality},  {11290, Testverfahren::kFisher},
    {11351, Testverfahren::kKsFrequencies}, {11352, Testverfahren::kChiSquare},
    {11353, Testverfahren::kAnova},        {11357, Testverfahren::kFourFields},
    {11423, Testverfahren::kPairedT},      {11426, Testverfahren::kUTest},
    {11474, Testverfahren::kSelectCases},
};

// Creates and shows a modeless dialog; it deletes itself when closed.
void Show(platform::Dialog* dialog)
{
    if (dialog->Create())
        dialog->ShowWindow(platform::SW_SHOW);
}

}  // namespace

std::span<const InferenceCommand> InferenceCommands() { return kInferenceCommands; }

void RegisterInferenceCommands(TKq7Window& window)
{
    auto& t = window.Responses();
    for (const InferenceCommand& c : kInferenceCommands) {
        // A copy for the handler to capture by value, since the loop variable is gone by the time
        // the command fires.
        const int mode = c.mode;
        t.Command(c.id, [&window, mode] { Show(new Testverfahren(&window, window.Sheet(), window.Report(), mode)); },
                  platform::BusyPolicy::Refused);
    }
    t.Command(kCmCompute, [&window] { Show(new Compute(&window, window.Sheet())); }, platform::BusyPolicy::Refused);
    t.Command(kCmMultipleRegression, [&window] {
        THexdraVer6Window* sheet = window.Sheet();
        // The column count is read at opening time, so a reopened dialog sees columns added since.
        Show(new MultiRegressDialog(sheet, window.Report(), static_cast<int>(sheet->Store().GetNumColumns())));
    }, platform::BusyPolicy::Refused);
    t.Command(kCmLogisticRegression, [&window] {
        SendCtrlEnd(*window.Report());
        Show(new LogRegressdialog(window.Sheet(), window.Report()));
    }, platform::BusyPolicy::Refused);
}
