#pragma once
// The report's line after Stop ended a run early: one wording for every
// analysis, saying how much of the run was done, so a table cut short (or
// left empty) never stands in the report without a word, and the line
// stands under the heading of the command that was stopped.

#include <functional>
#include <string>

class TOutput;

// "Run stopped by the user: 3 of 500 surrogates computed.", with verb in
// place of "computed" ("39 of 40 columns read."); items are named in the
// plural, and one of them where the run has one ("0 of 1 model computed.").
// A run stopped after all its items, in the work that follows them: "Run
// stopped by the user: all 20 columns read; the run did not finish."; a run
// of no items: "no windows computed."
std::string StoppedRunText(long long done, long long total, const std::string& items,
                           const std::string& verb = "computed");
// The same as a report line: "<br>...<br>".
std::string StoppedRunNote(long long done, long long total, const std::string& items,
                           const std::string& verb = "computed");

// A Stop that came once the run's work was done and its result kept: "Run
// stopped by the user: all 40 columns stored; the run had finished when
// Stop came." ("1 of 1 step run; ..." for a run of one item).
std::string StoppedAfterTheWorkText(long long total, const std::string& items, const std::string& verb = "computed");
// A Stop that came once one step of a longer run had done its work and kept
// its result, and what the run did then: "Run stopped by the user: 6 of 10
// script lines run; OutputMatrix had finished when Stop came, and the run
// went on with line 7."
std::string StoppedAfterAStepText(long long done, long long total, const std::string& items, const std::string& verb,
                                  const std::string& step, const std::string& followed);
// A Stop that one step of a run heard, which ended the step before its
// work was done, and what the run did then (empty after the last step):
// "Run stopped by the user: 6 of 10 script lines run; Stop ended
// OutputMatrix before its work was done, and the run went on with line 7."
// The count may be the step's own: "Run stopped by the user: all 40
// columns read; Stop ended InputMatrix before its work was done, and the
// run went on with line 5."
std::string StoppedDuringAStepText(long long done, long long total, const std::string& items, const std::string& verb,
                                   const std::string& step, const std::string& followed);

// Every Stop pressed in a progress and every request that a run end, so
// far: a step takes the count as it starts, and learns at its end whether a
// Stop came meanwhile.
long StopsSoFar();
// Whether a note of the work under way told of the last of those stops.
bool LastStopNoted();
// After a step whose work is done and kept: a Stop that came during it
// (since stopsBefore) and that no note told of gets text (of
// StoppedAfterTheWorkText or StoppedAfterAStepText) as its note, unless a
// loop around the step notes it.
void AppendStopAfterTheWorkNote(TOutput& report, long stopsBefore, const std::string& text);

// Writes that line as a warning, in the section of the command that was
// stopped: a command that has not written its heading yet gets the one it
// named (StoppedRunHeading) first. A run notes each Stop once: the loops
// and stages that the same stop ends after the first note write none, and
// inside a loop that counts the run (StoppedRunCount) that the stop ends
// too, only that loop writes it.
void AppendStoppedRunNote(TOutput& report, long long done, long long total, const std::string& items,
                          const std::string& verb = "computed");

// A loop that counts what the user gave the run (the predictors to test,
// the runs of a series, the files of a script), around loops and
// calculations that note a stop of their own: while it runs, a stop that
// ends it too is noted by it alone. endsAtStop says whether the stop in
// force now ends the loop.
class StoppedRunCount {
public:
    explicit StoppedRunCount(std::function<bool()> endsAtStop);
    ~StoppedRunCount();
    StoppedRunCount(const StoppedRunCount&) = delete;
    StoppedRunCount& operator=(const StoppedRunCount&) = delete;

    // The run's note, as AppendStoppedRunNote writes it (none where a loop
    // around this one counts the run).
    void Note(TOutput& report, long long done, long long total, const std::string& items,
              const std::string& verb = "computed") const;
    bool EndsAtStop() const { return endsAtStop_(); }

private:
    std::function<bool()> endsAtStop_;
};

// Whether a loop that counts the run (StoppedRunCount) ends at the stop in
// force now.
bool StopEndsACountedLoop();

// The text of a progress window ("Stack Blocks..."), shown or not, that the
// work under way (platform::BusyGuard::WorkNumber) makes: the first of a
// work names it, without its dots, where nothing else does.
void NoteProgressOfTheWork(const std::string& text);
std::string ProgressTitleOfTheWork();

// The start of every such line, for readers of the report.
inline constexpr const char* kStoppedRunNoteStart = "Run stopped by the user: ";

// One step of a longer run (a command of a script) for as long as it runs:
// a stopped-run note that the step writes itself, of its work or of a loop
// inside it, says what the run did then in the run's own words
// (StoppedDuringAStepText), as followed() tells it when the note is
// written (empty: nothing follows, and the note stays the step's alone).
class StoppedRunStep {
public:
    StoppedRunStep(std::string step, std::function<std::string()> followed);
    ~StoppedRunStep();
    StoppedRunStep(const StoppedRunStep&) = delete;
    StoppedRunStep& operator=(const StoppedRunStep&) = delete;

    // The text of a note of the step's own.
    std::string NoteText(long long done, long long total, const std::string& items, const std::string& verb) const;

private:
    std::string step_;
    std::function<std::string()> followed_;
    const StoppedRunStep* outer_;
};

// Names the heading of a command for as long as it runs: a stopped-run
// note it writes before a heading of its own starts a section with this
// title, so the note never lands in the section of the analysis before.
class StoppedRunHeading {
public:
    StoppedRunHeading(TOutput* report, std::string title);
    ~StoppedRunHeading();
    StoppedRunHeading(const StoppedRunHeading&) = delete;
    StoppedRunHeading& operator=(const StoppedRunHeading&) = delete;

private:
    TOutput* report_;
};
