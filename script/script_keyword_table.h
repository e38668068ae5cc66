#pragma once
// The keyword tests of the script interpreter: every line of a script is
// tested against all of them, in this fixed order, and each test that
// matches runs its command at once. Command families fill in the handlers
// (script/commands/); a test without a handler stops the run with the
// driver's "not available yet" message, so the lines after it are never
// taken for commands.

#include <functional>
#include <string_view>
#include <vector>

class ScriptRun;

using ScriptHandler = std::function<void(ScriptRun&)>;

enum class KeywordMatch {
    kSubstring,  // the keyword anywhere in the line
    kWholeLine,  // the line is the keyword, nothing before or after it
};

struct ScriptKeyword {
    const char* keyword;
    KeywordMatch match;
    const char* alternative = nullptr;  // a second word that matches as well ("Open")
    const char* unless = nullptr;       // a word whose presence stops the match
    ScriptHandler handler;

    bool Matches(std::string_view line) const;
};

class ScriptKeywordTable {
public:
    // The 130 tests in their order, without handlers.
    ScriptKeywordTable();

    // Gives the test of keyword its handler; false when no test has that keyword.
    bool Set(std::string_view keyword, ScriptHandler handler);
    // Gives every test the same handler (tests record which tests ran).
    void SetAll(const std::function<ScriptHandler(const ScriptKeyword&)>& make);

    const std::vector<ScriptKeyword>& Entries() const { return entries_; }
    const ScriptKeyword* Find(std::string_view keyword) const;

private:
    std::vector<ScriptKeyword> entries_;
};

// The interpreter's table with the handler of every command family that
// is built (see script/commands/command_families.h).
const ScriptKeywordTable& ScriptCommands();
