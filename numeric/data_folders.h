#pragma once
// The folders the program writes to. Paths use "/"; folder paths end in
// "/" except the program folder.
//
// The base folders follow the desktop's conventions (XDG user folders) and
// can be moved by environment variables, which the tests use so that they
// never touch the user's own folders:
//   ZELVOX_DOCUMENTS_DIR  replaces the documents folder
//   ZELVOX_APPDATA_DIR    replaces the application-data folder
//   ZELVOX_PROGRAM_DIR    replaces the program folder

#include <string>

// The documents folder + "ZelvoxData/", created when missing.
std::string GetDataFolder();

// The application-data folder + "Zelvox/", created when missing.
std::string GetAppDataFolder();

// The folder of the program's executable, without a trailing "/".
std::string GetProgramFolder();

// Creates "Output/" in the data folder with "help/", "images/", "style/"
// and "templates/", and copies the program folder's "template.htm" and
// "common.css" into "templates/" and "style/" when no copy is there yet
// (a copy the user edited is never overwritten).
void PrepareOutputFolder();

// The data folder's "Output/" (created when missing), where the report
// files and text blocks go.
std::string GetOutputFolder();

// The report number of this run: the report file "Output/out<N>.htm" and
// its text blocks "Output/out<N><n>.txt" carry it. It is the process id, or
// the next number after it that names no file an earlier run left there
// (process ids repeat), so no run writes over another run's report. The
// first call creates the report file empty, claiming the number.
int ReportNumber();

// Creates folder (and missing parents); a failure is said once per folder.
// Returns true when the folder exists afterwards.
bool EnsureFolder(const std::string& folder);
