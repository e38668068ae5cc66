#include "resources/register_all.h"

#include "resources/file_tool_dialogs.h"

namespace resources {

void RegisterAll()
{
    static bool done = false;
    if (done)
        return;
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
}

}  // namespace resources
