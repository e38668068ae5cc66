#include "numeric/stopped_run_note.h"

#include "numeric/TOutput.h"

std::string StoppedRunText(long long done, long long total, const std::string& items)
{
    return kStoppedRunNoteStart + std::to_string(done) + " of " + std::to_string(total) + " " + items + " computed.";
}

std::string StoppedRunNote(long long done, long long total, const std::string& items)
{
    return "<br>" + StoppedRunText(done, total, items) + "<br>";
}

void AppendStoppedRunNote(TOutput& report, long long done, long long total, const std::string& items)
{
    report.AppendStyled(StoppedRunNote(done, total, items), kReportWarning);
}
