/*
 * Fills the platform's resource registry by calling the registration functions one after another,
 * with a static flag that lets only the first call do the work. Several of them, such as
 * RegisterProgressDialog and RegisterSheetResources, do not check for an earlier registration
 * themselves and rely on that flag.
 */
#include "resources/register_all.h"

#include "resources/chaid_dialog.h"
#include "resources/file_tool_dialogs.h"
#include "resources/inference_dialogs.h"
#include "resources/polynomial_dialog.h"
#include "resources/regression_dialogs.h"
#include "resources/survival_dialogs.h"

namespace resources {

void RegisterAll()
{
    static bool done = false;
    if (done)
        return;
    // Set before the calls, so a nested call to RegisterAll returns at once.
    done = true;
    RegisterProgressDialog();
    RegisterMainMenu();
    RegisterShellImages();
    RegisterShellDialogs();
    RegisterShellStrings();
    RegisterSheetResources();
    RegisterSearchReplaceDialog();
    RegisterSplitTableDialog();
    RegisterMergeFilesDialog();
    RegisterSelectionDialog();
    RegisterGraphResources();
    RegisterGeneratorDialog();
    RegisterComplexityDialogs();
    RegisterD2Dialog();
    RegisterLyapunovDialogs();
    RegisterReliabilityDialog();
    RegisterPhaseSpaceDialog();
    RegisterChaidDialog();
    RegisterTestDialog();
    RegisterRocDialog();
    RegisterComputeDialog();
    RegisterPolynomialDialog();
    RegisterMultiRegressDialog();
    RegisterLogRegressDialog();
    RegisterCoxRegressDialog();
    RegisterKaplanDialog();
    RegisterMatchingDialog();
}

}  // namespace resources
