#pragma once
// The report's line after Stop ended a run early: one wording for every
// analysis, saying how much of the run was computed, so a table cut short
// (or left empty) never stands in the report without a word.

#include <string>

class TOutput;

// "Run stopped by the user: 3 of 500 surrogates computed."
std::string StoppedRunText(long long done, long long total, const std::string& items);
// The same as a report line: "<br>...<br>".
std::string StoppedRunNote(long long done, long long total, const std::string& items);

// Writes that line as a warning.
void AppendStoppedRunNote(TOutput& report, long long done, long long total, const std::string& items);

// The start of every such line, for readers of the report.
inline constexpr const char* kStoppedRunNoteStart = "Run stopped by the user: ";
