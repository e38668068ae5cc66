#include "numeric/THtmlWindow.h"

#include "numeric/TOutput.h"
#include "numeric/data_folders.h"
#include "numeric/problem_notice.h"

THtmlWindow::THtmlWindow() = default;

THtmlWindow::~THtmlWindow() = default;

std::string THtmlWindow::ReportFilePath()
{
    return GetOutputFolder() + "out" + std::to_string(ReportNumber()) + ".htm";
}

std::string THtmlWindow::ReportUrl()
{
    return "file://" + ReportFilePath();
}

std::string THtmlWindow::StartPageUrl()
{
    return "file://" + GetDataFolder() + "Output/start.htm";
}

void THtmlWindow::UpdateFromOutput(const TOutput& output)
{
    const std::string path = ReportFilePath();
    switch (writer_.Update(output, path)) {
    case ReportFileWriter::Result::kWritten:
    case ReportFileWriter::Result::kDeferred:
        break;
    case ReportFileWriter::Result::kNotCreated:
    case ReportFileWriter::Result::kLineFailed:
        SayProblemOnce("report:" + path, "File could not be saved. Sorry.\n" + path, "Out-Problem");
        break;
    case ReportFileWriter::Result::kFooterFailed:
        SayProblemOnce("report:" + path, "File could not be saved. Sorry.\n" + path, "Mist");
        break;
    }
}
