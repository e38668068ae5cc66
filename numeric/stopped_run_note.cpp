#include "numeric/stopped_run_note.h"

#include "numeric/TOutput.h"
#include "platform/busy_guard.h"
#include "platform/event_pump.h"

#include <algorithm>
#include <utility>

namespace {

// One of the items: "bootstrap samples" is "bootstrap sample", "windows of
// D" is "window of D", "smoothing passes" is "smoothing pass".
std::string OneOf(const std::string& items)
{
    const std::size_t of = items.find(" of ");
    const std::size_t end = of == std::string::npos ? items.size() : of;
    std::string noun = items.substr(0, end);
    const std::string rest = items.substr(end);
    static const std::pair<const char*, const char*> irregular[] = {
        {"analyses", "analysis"}, {"radii", "radius"}, {"spectra", "spectrum"}, {"series", "series"}};
    for (const auto& [many, one] : irregular)
        if (noun.ends_with(many))
            return noun.substr(0, noun.size() - std::string(many).size()) + one + rest;
    if (noun.ends_with("sses") || noun.ends_with("shes") || noun.ends_with("ches") || noun.ends_with("xes"))
        noun.resize(noun.size() - 2);
    else if (noun.ends_with("s") && !noun.ends_with("ss"))
        noun.pop_back();
    return noun + rest;
}

}  // namespace

std::string StoppedRunText(long long done, long long total, const std::string& items, const std::string& verb)
{
    if (total <= 0)
        return kStoppedRunNoteStart + ("no " + items) + " " + verb + ".";
    const std::string what = " " + (total == 1 ? OneOf(items) : items) + " " + verb;
    const std::string count = std::to_string(std::min(done, total)) + " of " + std::to_string(total);
    if (done < total)
        return kStoppedRunNoteStart + count + what + ".";
    // Stopped after its last item, in the work that follows the items.
    return kStoppedRunNoteStart + (total == 1 ? count : "all " + std::to_string(total)) + what +
           "; the run did not finish.";
}

std::string StoppedRunNote(long long done, long long total, const std::string& items, const std::string& verb)
{
    return "<br>" + StoppedRunText(done, total, items, verb) + "<br>";
}

namespace {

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
    if (!platform::OnInterfaceThread())
        return;
    const long work = platform::BusyGuard::WorkNumber();
    WorkProgress& p = TheWorkProgress();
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

void AppendStoppedRunNote(TOutput& report, long long done, long long total, const std::string& items,
                          const std::string& verb)
{
    report.OpenStoppedRunSection();
    report.AppendStyled(StoppedRunNote(done, total, items, verb), kReportWarning);
}

StoppedRunHeading::StoppedRunHeading(TOutput* report, std::string title) : report_(report)
{
    if (report_)
        report_->BeginNamedSection(std::move(title));
}

StoppedRunHeading::~StoppedRunHeading()
{
    if (report_)
        report_->EndNamedSection();
}
