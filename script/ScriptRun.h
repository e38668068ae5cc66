#pragma once
// One run of a script: the driver that passes over the lines and the
// services it offers the commands (parameter lines, the run text file,
// questions asked once per run, storing columns).
//
// A run logs nothing itself (Syntax::LogScript does) and pumps messages only
// in the progress of its file loop; the sheet and workspace operations that
// commands call pump too.

#include <cstdarg>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "numeric/series.h"
#include "script/ScriptRunState.h"
#include "script/script_parameters.h"

namespace platform { class Window; }
class ColumnStore;
class SheetGrowthPlan;
class ScriptKeywordTable;
class SeriesFileHelper;
enum class FileReadStatus;
class SheetImports;
class SheetQuestions;
class WorkSheetFiles;
class TDataVerwaltenNew;
class THexdraVer6Window;
class TOutput;

// Which buffer a parameter line is read into.
enum class ScriptBuffer { kLine, kParameter };

// Longest path or name line a command takes; longer ones are refused
// rather than cut, as a cut path names another file.
inline constexpr std::size_t kScriptLineLimit = 499;

struct ScriptServices {
    TOutput* report = nullptr;            // report and run text file; none: no run text file
    THexdraVer6Window* sheet = nullptr;   // none: the program's column store without a window
    // Without a sheet window: its file commands and imports (may be null).
    WorkSheetFiles* files = nullptr;
    SheetImports* imports = nullptr;
    TDataVerwaltenNew* workspace = nullptr;
    SeriesFileHelper* seriesFiles = nullptr;
    platform::Window* owner = nullptr;    // owner of the run's message boxes
};

class ScriptRun {
public:
    ScriptRun(const ScriptKeywordTable& table, std::vector<std::string> lines, const ScriptServices& services);
    ~ScriptRun();
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    // The whole run: run text file, header, file loop, end of run.
    void Run();

    // --- services of the program
    ScriptRunState& State() { return state_; }
    ColumnStore& Store();
    THexdraVer6Window* Sheet() const { return services_.sheet; }
    // The sheet's file commands and imports; null when the run has none.
    WorkSheetFiles* Files() const;
    SheetImports* Imports() const;
    TOutput* Report() const { return services_.report; }
    TDataVerwaltenNew& Workspace();
    SeriesFileHelper& SeriesFiles();
    // Reads a series file under the "Open Data" progress. A read the user
    // stopped has written the stopped-run note, so the command says no more.
    FileReadStatus ReadSeriesFile(Series& series, const std::string& path);
    platform::Window* Owner() const { return services_.owner; }

    // --- the command being run
    const char* Keyword() const { return keyword_; }
    // Line number (from 1) of the line last read, for notes.
    int LineNumber() const { return state_.lineIndex + 1; }

    // --- parameter lines: each call reads the line after the line index
    // and leaves the line index on it. A line beyond the script is empty.
    std::string& NextLine(ScriptBuffer into = ScriptBuffer::kLine);
    // An integer line; a value outside range is noted and makes the
    // parameters invalid (the command then skips its work). A refused value
    // is still returned, for the command's own texts.
    long Integer(ScriptBuffer into, const IntRange& range);
    // A real line; with missingWord a line holding "MISSING" gives the
    // missing value. Values outside range (and infinite ones) are noted.
    double Real(ScriptBuffer into, const RealRange& range, bool missingWord = false);
    // The integer value of a line already read, checked like Integer.
    long IntegerOf(const std::string& line, const IntRange& range);
    // A sheet column number within 1 .. the column count.
    long Column(ScriptBuffer into);
    // A column line: "ALL" anywhere stands for every column 1 .. the column
    // count, otherwise one column number; empty when refused.
    std::vector<long> Columns(ScriptBuffer into);
    // A text line (path or name) taken whole; one over 499 characters is
    // noted and makes the parameters invalid.
    std::string Text(ScriptBuffer into);
    // Values of a brace list: the "{" line is skipped, then one real value
    // per line up to the line holding "}" (or the end of the script, noted).
    Series RealList();
    // False once a parameter of the current command was refused.
    bool ParametersValid() const { return parametersValid_; }
    // Notes a value the command itself found outside its accepted range
    // (on line, counted from 1; 0: the line last read).
    void NoteOutOfRange(const std::string& value, const std::string& range, int line = 0);
    // A command whose data leave nothing to compute says so in the run
    // text: "Line <n>: <keyword>: <why>".
    void NoteNothingDone(const std::string& why);
    // Says how many values the command left out of its result and why
    // (nothing when it left none out).
    void NoteLeftOut(long count, const std::string& why);

    // --- the run text file
    void Write(std::string_view text);
    void Writef(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Bytes already in the file's form (Windows-1252, CR LF line ends).
    void WriteBytes(std::string_view bytes);

    // --- run state the commands read or change
    bool Quiet() const { return state_.quiet; }
    bool FileLoop() const { return state_.fileLoop; }
    // The file being run over in a file loop, otherwise "blatt".
    std::string FileLabel() const;
    // Ends the script for the current file after the remaining tests of this line.
    void EndScriptForFile() { state_.lineIndex = 2 * state_.lineCount; }
    // Writes message and ends the run: no further test, line or file.
    void Abort(std::string_view message);

    // --- questions and hand-overs that happen once per run
    // A Yes/No question asked at most once per run for subject; later
    // calls get the first answer.
    bool AskOnce(const std::string& subject, const std::string& text);
    // The sheet's questions, with each Yes/No question asked once per run.
    const SheetQuestions* RunQuestions() const;
    // Questions for writing one file: "Overwriting existing file?" once per
    // run and path.
    SheetQuestions FileQuestions(const std::string& path);
    // Hands text to the word processor; that none was found is said once.
    void PasteIntoWord(const std::string& text);
    // Stores values as a sheet column (0: after the last one). "Too many
    // rows.", "Too many columns. Sorry." and "Not enough memory. Sorry." go
    // to the run text file and nothing is stored. Returns the column, or 0.
    long StoreColumn(const Series& values, const std::string& name, long column);
    // Reserves all that a command adds to the sheet (ColumnStore::Reserve)
    // before it changes anything; refused, the one reason goes to the run
    // text file and the command changes nothing.
    bool Reserve(const SheetGrowthPlan& growth);
    // Reserve of new columns of these lengths, one after the other from the
    // last column on.
    bool RoomForNewColumns(const std::vector<long>& lengths);
    // RoomForNewColumns of one new column as long as each of these columns.
    bool RoomForColumnsAsLongAs(const std::vector<long>& columns);
    // Reserve of columns of these values, stored one after the other from
    // the last column on as StoreColumn stores them.
    bool RoomForColumnsOf(const std::vector<const Series*>& columns);

private:
    // Ends the run at a line whose command failed, saying what, even where
    // the note cannot be written.
    void AbortLine(int line, const char* keyword, const char* what) noexcept;
    // CommandFailureText that never throws: empty where even the text could
    // not be made (the failure is counted all the same).
    static std::string SaidFailure(const std::exception& e) noexcept;
    // Ends the run at a failure of its own work, outside any line (its
    // setup, a file's load): said as a command's failure is, in the run's
    // text where it is open, else in a message box.
    void AbortRun(const std::exception& e) noexcept;
    // The run from its first note to its last line.
    void RunAll();
    void RunCommand(const struct ScriptKeyword& entry);
    // heard: a poll of the command heard the Stop.
    void NoteStopAfterTheStep(long stopsBefore, bool heard);
    // What the run does after a stopped command, as a stopped-run note says
    // it: empty after the last line.
    std::string FollowedByTheRun() const;
    void ReadHeader();
    // False when no file was found (the error is written).
    bool StartFileSearch();
    // The passes over the files found, with the loop's progress.
    void PassOverFiles();
    bool LoadCurrentFile();
    void AddCodeColumns();
    void PassOverLines();
    // The tests that match a line's text, in table order; worked out once
    // per text and run, since a file loop passes the same lines again and
    // again.
    const std::vector<unsigned short>& MatchingTests(const std::string& line);
    void EndRun(bool withEndLine);
    void OpenTextFile(int hour, int minute, int second);
    std::string LineAt(int index) const;
    // The lines the user wrote: the script without its trailing empty lines.
    int WrittenLineCount() const;
    std::string& Buffer(ScriptBuffer into) { return into == ScriptBuffer::kLine ? state_.line : state_.parameter; }
    void NoteRefused(const std::string& value, const std::string& range, int line = 0);

    const ScriptKeywordTable& table_;
    ScriptServices services_;
    ScriptRunState state_;
    const char* keyword_ = "";
    bool parametersValid_ = true;
    std::vector<std::string> files_;
    std::unordered_map<std::string, std::vector<unsigned short>> matchingTests_;
    // The sheet's questions while the run lasts, each asked once.
    struct QuestionsOverride;
    QuestionsOverride* questionsOverride_ = nullptr;
    class QuietLoads;
};

// The keyword test "Pause": a message box that waits for the user.
void RegisterDriverCommands(ScriptKeywordTable& table);
