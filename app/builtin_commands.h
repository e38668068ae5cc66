#pragma once
// The main window's built-in statistics and column transforms as one
// command family: the main window forwards the ids that Handles accepts to
// Run, which runs the transform or analysis, or opens the selection dialog
// whose "Start" comes back through SelectionDone.

#include <functional>

#include "app/Auswahl.h"
#include "app/builtin_context.h"

class THexdraVer6Window;

class BuiltinCommands : public SelectionOwner {
public:
    BuiltinCommands(const BuiltinContext& context, THexdraVer6Window* sheet);

    // Every command id of the family, for the main window's table.
    static std::vector<int> CommandIds();
    bool Handles(int command) const;
    // Runs the command; false for an id that is not one of this family.
    bool Run(int command);

    // Opens a new selection dialog for the analysis code, modeless.
    void OpenSelectionDialog(int code);
    void SelectionDone(int code, int missingDefined, double missingCode, const int* lists,
                       const ColumnRecord* table) override;

    // The time-lag dialog that command 11191 opens when no column is marked.
    std::function<void()> openTimeLagDialog;
    // Hears of each selection dialog shown (the window itself keeps none).
    std::function<void(Auswahl&)> selectionDialogShown;

    BuiltinContext& Context() { return ctx_; }

private:
    bool Dispatch(int command);
    // Command 11388: the BDS table of every marked column.
    void CmBds();
    void RunAnalysis(int code);

    BuiltinContext ctx_;
    THexdraVer6Window* sheet_;
};
