/*
 * Lets the user choose a file, reads it under a progress display with Stop, and warns when the
 * read fails. The two Open methods share this path: Choose gives the name, WithProgress runs the
 * reader, and Failed turns a bad status into their 0. ReadSeriesFile skips the dialog and the
 * warning and leaves the status to its caller.
 */
#include "sheet/SeriesFileHelper.h"

#include "numeric/message_pump.h"

SeriesFileHelper::SeriesFileHelper(const SheetQuestions* questions, const SheetProgress* progress)
    : questions_(questions), progress_(progress)
{
}

std::optional<std::string> SeriesFileHelper::Choose(const char* filter)
{
    // Without questions this looks like a cancelled dialog, so the callers return 0 without
    // reading.
    if (!questions_)
        return std::nullopt;
    SheetFileDialog dialog;
    dialog.title = "Open Time Series";
    dialog.filter = filter;
    dialog.defaultExtension = "dat";
    return questions_->ChooseFile(dialog);
}

int SeriesFileHelper::Failed(const std::string& path, FileReadStatus status)
{
    // A read the user stopped needs no warning.
    if (questions_ && status != FileReadStatus::Stopped)
        questions_->Warn(FileReadMessage(status) + std::string("\n") + path);
    return 0;
}

template <class Read>
FileReadStatus SeriesFileHelper::WithProgress(Read&& read)
{
    // A file of many megabytes reads for seconds: the dialog offers Stop.
    ProgressScope scope(progress_, "Open Data", ProgressScope::Buttons::kStop);
    // The reader calls this poll with its percentage and ends the read when it returns true.
    // Messages are pumped first, so a click on Stop that is already waiting can count in the same
    // call.
    return read([&scope](int p) {
        // A percent of a huge file is long: the windows are served between.
        PumpMessages();
        scope.Update(static_cast<unsigned>(p), 100);
        return scope.Stopped();
    });
}

FileReadStatus SeriesFileHelper::ReadSeriesFile(std::vector<double>& series, const std::string& path)
{
    return WithProgress([&](const ProgressPoll& poll) { return ReadSeriesText(path, series, poll); });
}

int SeriesFileHelper::OpenTimeSeriesFile(std::vector<double>& series)
{
    const auto path = Choose("Data (*.dat)|*.dat|Textfiles (*.txt)|*.txt|All Files (*.*)|*.*|");
    if (!path)
        return 0;
    const FileReadStatus status = ReadSeriesFile(series, *path);
    return status == FileReadStatus::Ok ? 1 : Failed(*path, status);
}

int SeriesFileHelper::OpenIndexedTextFile(LabelTable& labels)
{
    const auto path = Choose("Data (*.dat)|*.dat|Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");
    if (!path)
        return 0;
    const FileReadStatus status =
        WithProgress([&](const ProgressPoll& poll) { return ReadIndexedText(*path, labels, poll); });
    return status == FileReadStatus::Ok ? 1 : Failed(*path, status);
}
