#include "numeric/stopped_run_note.h"

#include "numeric/TOutput.h"

std::string StoppedRunText(long long done, long long total, const std::string& items, const std::string& verb)
{
    const std::string what = " " + items + " " + verb;
    if (done >= total && total > 0)
        return kStoppedRunNoteStart + ("all " + std::to_string(total)) + what + "; the run did not finish.";
    return kStoppedRunNoteStart + std::to_string(done) + " of " + std::to_string(total) + what + ".";
}

std::string StoppedRunNote(long long done, long long total, const std::string& items, const std::string& verb)
{
    return "<br>" + StoppedRunText(done, total, items, verb) + "<br>";
}

void AppendStoppedRunNote(TOutput& report, long long done, long long total, const std::string& items,
                          const std::string& verb)
{
    report.OpenNamedSection();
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
