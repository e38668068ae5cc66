#pragma once
// The run log "syntax.txt" of the data folder: every run appends the
// script it ran, so the scripts a user ran can be found again.

#include <string>
#include <vector>

// Appends one record (truncate 0) or makes it the log's only content:
// "\r\n\r\nSyntaxStart: hh:mm:ss\r\n\r\n" with the UTC time, then every
// line with CR LF. Pumps messages per line and stops logging when the stop
// flag is set afterwards (the flag is cleared first, so an old Stop does
// not cut the log). A failed open returns silently, unless something other
// than a file (a FIFO, a device, a folder) holds the log's name; that and a
// failed write say "File could not be saved. Sorry." (caption "syntax").
void AppendScriptLog(const std::vector<std::string>& lines, int truncate);

// The log's path: the data folder + "syntax.txt".
std::string ScriptLogPath();
