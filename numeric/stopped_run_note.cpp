/*
 * Words the notes of stopped runs and decides which of several nested loops or steps writes one.
 * The text functions all build on StoppedRunText. The counting loops and steps register themselves
 * in one shared record while they live, and the writers consult it before they touch the report.
 * After writing, they store the work number and the stop count there, which silences later notes
 * of the same Stop. The objects that register must therefore be scoped to the loop or step they
 * stand for.
 */
#include "numeric/stopped_run_note.h"

#include "numeric/TOutput.h"
#include "numeric/kernel_progress.h"
#include "platform/busy_guard.h"
#include "platform/event_pump.h"
#include "platform/stop_state.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// One of the items: "bootstrap samples" is "bootstrap sample", "windows of
// D" is "window of D", "smoothing passes" is "smoothing pass".
std::string OneOf(const std::string& items)
{
    // Only the noun before " of " is made singular; the rest is put back unchanged.
    const std::size_t of = items.find(" of ");
    const std::size_t end = of == std::string::npos ? items.size() : of;
    std::string noun = items.substr(0, end);
    const std::string rest = items.substr(end);
    static const std::pair<const char*, const char*> irregular[] = {
        {"analyses", "analysis"}, {"radii", "radius"}, {"spectra", "spectrum"}, {"series", "series"}};
    // These come before the general endings, which would turn "series" into "serie" and "analyses"
    // into "analyse". Matching the end of the noun also covers phrases such as "time series".
    for (const auto& [many, one] : irregular)
        if (noun.ends_with(many))
            return noun.substr(0, noun.size() - std::string(many).size()) + one + rest;
    // Here the plural added "es": "smoothing passes" loses two letters, while "windows" falls to
    // the next branch and loses one.
    if (noun.ends_with("sses") || noun.ends_with("shes") || noun.ends_with("ches") || noun.ends_with("xes"))
        noun.resize(noun.size() - 2);
    else if (noun.ends_with("s") && !noun.ends_with("ss"))
        noun.pop_back();
    return noun + rest;
}

// What a note of a run stopped after its last item says of the rest.
constexpr const char* kDidNotFinish = "; the run did not finish";

}  // namespace

std::string StoppedRunText(long long done, long long total, const std::string& items, const std::string& verb)
{
    if (total <= 0)
        return kStoppedRunNoteStart + ("no " + items) + " " + verb + ".";
    // The total picks singular or plural, not the number done, so 1 of 20 keeps the plural.
    const std::string what = " " + (total == 1 ? OneOf(items) : items) + " " + verb;
    // A count past the total is capped: 3 done of 1 reads "1 of 1".
    const std::string count = std::to_string(std::min(done, total)) + " of " + std::to_string(total);
    if (done < total)
        return kStoppedRunNoteStart + count + what + ".";
    // Stopped after its last item, in the work that follows the items.
    return kStoppedRunNoteStart + (total == 1 ? count : "all " + std::to_string(total)) + what + kDidNotFinish + ".";
}

std::string StoppedAfterTheWorkText(long long total, const std::string& items, const std::string& verb)
{
    // Passing the total as done asks for the wording with a semicolon, which is cut off below. The
    // cut is at the first semicolon, so items and verb must not contain one.
    const std::string text = StoppedRunText(total, total, items, verb);
    // The same count as a run stopped after its last item, with what followed.
    return text.substr(0, text.find(';')) + "; the run had finished when Stop came.";
}

std::string StoppedAfterAStepText(long long done, long long total, const std::string& items, const std::string& verb,
                                  const std::string& step, const std::string& followed)
{
    std::string text = StoppedRunText(done, total, items, verb);
    text.pop_back();  // its full stop
    return text + "; " + step + " had finished when Stop came, and " + followed + ".";
}

std::string StoppedDuringAStepText(long long done, long long total, const std::string& items, const std::string& verb,
                                   const std::string& step, const std::string& followed)
{
    std::string text = StoppedRunText(done, total, items, verb);
    text.pop_back();  // its full stop
    if (text.ends_with(kDidNotFinish))
        text.resize(text.size() - std::string(kDidNotFinish).size());  // said of the step below
    text += "; Stop ended " + step + " before its work was done";
    return text + (followed.empty() ? "." : ", and " + followed + ".");
}

std::string StoppedRunNote(long long done, long long total, const std::string& items, const std::string& verb)
{
    return "<br>" + StoppedRunText(done, total, items, verb) + "<br>";
}

namespace {

// The text belongs to the work with this number. A different current number makes it stale, so
// nothing has to clear it when a work ends.
struct WorkProgress {
    long work = 0;
    std::string text;
};

WorkProgress& TheWorkProgress()
{
    static WorkProgress progress;
    return progress;
}

}  // namespace

void NoteProgressOfTheWork(const std::string& text)
{
    // Calls from other threads leave the shared record untouched, as it has no lock.
    if (!platform::OnInterfaceThread())
        return;
    const long work = platform::BusyGuard::WorkNumber();
    WorkProgress& p = TheWorkProgress();
    // Number 0 counts as no work, and a matching number means this work already has its title.
    if (work == 0 || work == p.work)
        return;
    p.work = work;
    p.text = text;
    while (!p.text.empty() && (p.text.back() == '.' || p.text.back() == ' '))
        p.text.pop_back();
}

std::string ProgressTitleOfTheWork()
{
    const long work = platform::BusyGuard::WorkNumber();
    return work != 0 && work == TheWorkProgress().work ? TheWorkProgress().text : std::string();
}

// Callers compare this sum for equality with an earlier one, so a change in either counter shows
// as a new stop.
long StopsSoFar() { return KernelProgress::StopsPressed() + platform::StopsOfRunRequested(); }

namespace {

// The pointers are not owned: the constructors of the counting loops and steps put them in, and
// their destructors take them out again.
struct NotesOfTheRun {
    std::vector<const StoppedRunCount*> counts;  // outermost first
    const StoppedRunStep* step = nullptr;        // the innermost step of a longer run
    long work = 0;    // the run that noted a Stop last
    long stops = -1;  // how many Stops had been pressed or runs asked to end then
};

NotesOfTheRun& TheNotes()
{
    static NotesOfTheRun notes;
    return notes;
}

// Whether a note of the loop inside count (null: any) is left to a loop
// around it that the stop ends too, or was given for this Stop already.
bool NoteSaidElsewhere(const StoppedRunCount* count)
{
    const NotesOfTheRun& notes = TheNotes();
    // The walk goes from the outermost loop inwards and ends at count itself, so a loop yields
    // only to those around it. With null nothing matches and every registered loop is asked.
    for (const StoppedRunCount* around : notes.counts) {
        if (around == count)
            break;
        if (around->EndsAtStop())
            return true;
    }
    return LastStopNoted();
}

void WriteNote(TOutput& report, long long done, long long total, const std::string& items, const std::string& verb)
{
    // The innermost step, if there is one, words the note, so it can add how the run went on.
    const StoppedRunStep* step = TheNotes().step;
    const std::string text = step ? step->NoteText(done, total, items, verb) : StoppedRunText(done, total, items, verb);
    report.OpenStoppedRunSection();
    report.AppendStyled("<br>" + text + "<br>", kReportWarning);
    // Work number and stop count are stored together once the note is written. LastStopNoted then
    // holds until another stop is counted or the work number changes.
    TheNotes().work = platform::BusyGuard::WorkNumber();
    TheNotes().stops = StopsSoFar();
}

}  // namespace

bool LastStopNoted()
{
    const NotesOfTheRun& notes = TheNotes();
    const long work = platform::BusyGuard::WorkNumber();
    return work != 0 && work == notes.work && notes.stops == StopsSoFar();
}

void AppendStopAfterTheWorkNote(TOutput& report, long stopsBefore, const std::string& text)
{
    // stopsBefore must be a StopsSoFar value taken before the step began; an equal value now means
    // no Stop came meanwhile.
    if (StopsSoFar() == stopsBefore || NoteSaidElsewhere(nullptr))
        return;
    report.OpenStoppedRunSection();
    report.AppendStyled("<br>" + text + "<br>", kReportWarning);
    TheNotes().work = platform::BusyGuard::WorkNumber();
    TheNotes().stops = StopsSoFar();
}

void AppendStoppedRunNote(TOutput& report, long long done, long long total, const std::string& items,
                          const std::string& verb)
{
    if (!NoteSaidElsewhere(nullptr))
        WriteNote(report, done, total, items, verb);
}

bool StopEndsACountedLoop()
{
    const std::vector<const StoppedRunCount*>& counts = TheNotes().counts;
    return std::any_of(counts.begin(), counts.end(), [](const StoppedRunCount* c) { return c->EndsAtStop(); });
}

StoppedRunCount::StoppedRunCount(std::function<bool()> endsAtStop) : endsAtStop_(std::move(endsAtStop))
{
    // Loops register as they are constructed, so nesting alone gives the outermost-first order
    // that NoteSaidElsewhere needs.
    TheNotes().counts.push_back(this);
}

StoppedRunCount::~StoppedRunCount()
{
    std::vector<const StoppedRunCount*>& counts = TheNotes().counts;
    // The loop is searched for by address, so its entry must still be there; copying is disabled,
    // which keeps one entry per object.
    counts.erase(std::find(counts.begin(), counts.end(), this));
}

void StoppedRunCount::Note(TOutput& report, long long done, long long total, const std::string& items,
                           const std::string& verb) const
{
    // Passing this leaves out the loop itself and those inside it, which would otherwise keep it
    // from writing its own note.
    if (!NoteSaidElsewhere(this))
        WriteNote(report, done, total, items, verb);
}

StoppedRunStep::StoppedRunStep(std::string step, std::function<std::string()> followed)
    : step_(std::move(step)), followed_(std::move(followed)), outer_(TheNotes().step)
{
    // The initialiser has already saved the enclosing step in outer_, so the destructor can
    // restore it. Steps must end in the reverse order of their start, or a pointer to a finished
    // step would stay behind.
    TheNotes().step = this;
}

StoppedRunStep::~StoppedRunStep() { TheNotes().step = outer_; }

std::string StoppedRunStep::NoteText(long long done, long long total, const std::string& items,
                                     const std::string& verb) const
{
    // Asked only now, since what follows may not be known when the step starts; an empty function
    // counts as nothing to tell.
    const std::string followed = followed_ ? followed_() : std::string();
    if (followed.empty())
        return StoppedRunText(done, total, items, verb);
    return StoppedDuringAStepText(done, total, items, verb, step_, followed);
}

StoppedRunHeading::StoppedRunHeading(TOutput* report, std::string title) : report_(report)
{
    // A null report is allowed and makes both constructor and destructor do nothing. Otherwise the
    // report must outlive this object, whose destructor ends the named section.
    if (report_)
        report_->BeginNamedSection(std::move(title));
}

StoppedRunHeading::~StoppedRunHeading()
{
    if (report_)
        report_->EndNamedSection();
}
