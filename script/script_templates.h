#pragma once
// The command templates of the script editor: for each template command,
// the script command's keyword line and its parameter lines with their
// default values ("??" where the user has to fill in a value) and comments.

#include <string>
#include <vector>

struct ScriptTemplate {
    int command;                      // the editor's command id
    std::vector<const char*> lines;   // keyword line first; without line ends
    int emptyLinesAfter;              // empty lines that close the template
};

// Every template that the editor appends at the end of its text.
const std::vector<ScriptTemplate>& ScriptTemplates();

// The template of a command, or null.
const ScriptTemplate* FindScriptTemplate(int command);

// The text a template inserts: every line with CR LF, then its empty lines.
std::string ScriptTemplateText(const ScriptTemplate& t);

// The macro skeleton that command 11358 inserts at the caret.
extern const char* const kMacroSkeleton;
