#include "script/commands/command_families.h"

#include "script/ScriptRun.h"

void RegisterCommandFamilies(ScriptKeywordTable& table)
{
    RegisterDriverCommands(table);
    RegisterSheetFileCommands(table);
    RegisterDataSetCommands(table);
    RegisterWordProcessorCommands(table);
    RegisterDataSetTransforms(table);
    RegisterColumnTransforms(table);
    RegisterBdsCommands(table);
    RegisterGrammarCommands(table);
}
