/*
 * Turns the editor's text into a script run and fills that text from templates. The constructor
 * binds command numbers to handlers; the template handlers only insert text, which does nothing
 * until the run command takes it. That command copies the lines, logs them and hands them to a
 * ScriptRun together with the editor's report, sheet, workspace and series file helper. The
 * running flag spans all of this and keeps a second run out.
 */
#include "script/Syntax.h"

#include "platform/busy_guard.h"
#include "script/ScriptRun.h"
#include "script/script_keyword_table.h"
#include "script/script_run_log.h"
#include "script/script_templates.h"
#include "sheet/SeriesFileHelper.h"
#include "sheet/THexdraVer6Window.h"

Syntax::Syntax(TOutput* report, THexdraVer6Window* sheet, platform::Window* parent, int id,
               const std::string& text, int x, int y, int width, int height, int textLimit, bool multiLine)
    : platform::Edit(parent, id, text, x, y, width, height, textLimit, multiLine),
      seriesFiles_(std::make_unique<SeriesFileHelper>(nullptr, sheet ? &sheet->Files().progress : nullptr)),
      workspace_(std::make_unique<TDataVerwaltenNew>(this, nullptr)),
      report_(report),
      sheet_(sheet)
{
    auto& t = Responses();
    t.Command(kRunCommand, this, &Syntax::CmRunScript, platform::BusyPolicy::Refused);
    t.Enabler(kRunCommand, [this](platform::CommandEnabler& ce) { ce.Enable(!running_); });
    for (const ScriptTemplate& tmpl : ScriptTemplates()) {
        // Captured by value, so each handler keeps its own number after the loop has moved on.
        const int command = tmpl.command;
        t.Command(command, [this, command] { CmInsertTemplate(command); });
    }
    // A file question in the middle of a run would hold the run up until answered.
    t.Command(11229, this, &Syntax::CmOpenTemplate, platform::BusyPolicy::Refused);
    t.Command(11233, this, &Syntax::CmChooseFile, platform::BusyPolicy::Refused);
    t.Command(11235, this, &Syntax::CmChooseFile, platform::BusyPolicy::Refused);
    t.Command(11231, [] {});
    t.Command(11358, this, &Syntax::CmMacroSkeleton);
}

Syntax::~Syntax() = default;

void Syntax::AppendAtEnd(const std::string& text)
{
    SetSelection(-1, -1);
    Insert(text);
}

void Syntax::CmInsertTemplate(int command)
{
    if (const ScriptTemplate* t = FindScriptTemplate(command))
        AppendAtEnd(ScriptTemplateText(*t));
}

void Syntax::CmOpenTemplate()
{
    AppendAtEnd("Öffnen\r\n"
                "1 (1: Zeitreihe, 2: Datenblatt)\r\n"
                "-1  Datensatznummer (-1: in Arbeitsblatt einfügen, #: Datensatznummer)\r\n");
    fileDialog_.fileName.clear();
    if (platform::GetOpenFileName(this, fileDialog_))
        AppendAtEnd(fileDialog_.fileName);
    // Runs after a cancelled dialog too: the three parameter lines then stay in the text without a
    // path below them.
    AppendAtEnd("\r\n\r\n");
}

void Syntax::CmChooseFile()
{
    fileDialog_.fileName.clear();
    platform::GetOpenFileName(this, fileDialog_);
}

void Syntax::CmMacroSkeleton() { Insert(kMacroSkeleton); }

std::vector<std::string> Syntax::ScriptLines() const
{
    std::vector<std::string> lines;
    // Tested apart from the line count, so that an empty editor gives no lines at all, not one
    // empty line.
    if (GetTextLength() == 0)
        return lines;
    const int count = GetNumLines();
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        lines.push_back(GetLine(i));
    return lines;
}

void Syntax::LogScript(int truncate) { AppendScriptLog(ScriptLines(), truncate); }

void Syntax::CmRunScript()
{
    if (running_)
        return;
    running_ = true;
    // Clears the flag on every way out, exceptions included; left set, it would refuse all later
    // runs.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{running_};
    std::vector<std::string> lines = ScriptLines();
    // Must come before the run, which moves the lines away.
    AppendScriptLog(lines, 0);
    {
        // Declared before the run, so it outlives it.
        platform::BusyGuard busy;
        ScriptServices services;
        services.report = report_;
        services.sheet = sheet_;
        services.workspace = workspace_.get();
        services.seriesFiles = seriesFiles_.get();
        services.owner = this;
        ScriptRun run(ScriptCommands(), std::move(lines), services);
        run.Run();
    }
}
