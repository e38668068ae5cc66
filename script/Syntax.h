#pragma once
// The script editor: the multi-line edit below the sheet band in which the
// user writes a script. Its command table holds the run command and one
// command per script template; the templates are appended at the end of
// the text, the macro skeleton goes to the caret. Commands reach it while
// the keyboard focus lies in it.

#include <memory>
#include <string>
#include <vector>

#include "numeric/TDataVerwaltenNew.h"
#include "platform/edit.h"
#include "platform/questions.h"

class ColumnStore;
class SeriesFileHelper;
struct RegressionOutcome;
struct RegressionRecord;
class TOutput;
class THexdraVer6Window;

class Syntax : public platform::Edit {
public:
    static constexpr int kControlId = 5010;
    static constexpr int kRunCommand = 11154;

    Syntax(TOutput* report, THexdraVer6Window* sheet, platform::Window* parent, int id, const std::string& text,
           int x, int y, int width, int height, int textLimit, bool multiLine);
    ~Syntax() override;

    // Moves the caret to the end of the text and inserts text there.
    void AppendAtEnd(const std::string& text);

    // The file-dialog data of the editor's open dialogs; the last chosen
    // path stays in it.
    const platform::FileDialogData& FileDialog() const { return fileDialog_; }

    TOutput* Report() const { return report_; }
    THexdraVer6Window* Sheet() const { return sheet_; }
    TDataVerwaltenNew& Workspace() { return *workspace_; }
    SeriesFileHelper& SeriesFiles() { return *seriesFiles_; }

    // The run command: logs the script, then runs it (see ScriptRun). The
    // text is taken once at the start; a second run cannot start meanwhile.
    void CmRunScript();
    bool Running() const { return running_; }
    // Appends the editor's script to the run log "syntax.txt" (truncate 0),
    // or makes it the log's only content.
    void LogScript(int truncate);
    // The editor's lines; an empty editor has none.
    std::vector<std::string> ScriptLines() const;

    // The script's regression core (script/commands/regression_core.h):
    // the record's slots are filled, nOut gets the t tests' degrees of
    // freedom, and the outcome says whether it computed and why not.
    static RegressionOutcome MultipleRegression(ColumnStore& store, RegressionRecord& record, int k, int& nOut,
                                                long conditionColumn, double conditionValue);

    void CmInsertTemplate(int command);
    void CmOpenTemplate();
    void CmChooseFile();
    void CmMacroSkeleton();

private:
    std::unique_ptr<SeriesFileHelper> seriesFiles_;
    std::unique_ptr<TDataVerwaltenNew> workspace_;
    TOutput* report_;
    THexdraVer6Window* sheet_;
    platform::FileDialogData fileDialog_;
    bool running_ = false;
};
