#include "script/Syntax.h"

#include "script/script_templates.h"

Syntax::Syntax(TOutput* report, THexdraVer6Window* sheet, platform::Window* parent, int id,
               const std::string& text, int x, int y, int width, int height, int textLimit, bool multiLine)
    : platform::Edit(parent, id, text, x, y, width, height, textLimit, multiLine),
      workspace_(std::make_unique<TDataVerwaltenNew>(nullptr, nullptr)),
      report_(report),
      sheet_(sheet)
{
    auto& t = Responses();
    // The run command joins with the script run driver; until then it is
    // shown disabled while the focus lies here.
    t.Enabler(kRunCommand, [](platform::CommandEnabler& ce) { ce.Enable(false); });
    for (const ScriptTemplate& tmpl : ScriptTemplates()) {
        const int command = tmpl.command;
        t.Command(command, [this, command] { CmInsertTemplate(command); });
    }
    t.Command(11229, this, &Syntax::CmOpenTemplate);
    t.Command(11233, this, &Syntax::CmChooseFile);
    t.Command(11235, this, &Syntax::CmChooseFile);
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
    AppendAtEnd("\r\n\r\n");
}

void Syntax::CmChooseFile()
{
    fileDialog_.fileName.clear();
    platform::GetOpenFileName(this, fileDialog_);
}

void Syntax::CmMacroSkeleton() { Insert(kMacroSkeleton); }
