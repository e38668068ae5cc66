#include "sheet/SeriesFileHelper.h"

SeriesFileHelper::SeriesFileHelper(const SheetQuestions* questions, const SheetProgress* progress)
    : questions_(questions), progress_(progress)
{
}

std::optional<std::string> SeriesFileHelper::Choose(const char* filter)
{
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
    if (questions_)
        questions_->Warn(FileReadMessage(status) + std::string("\n") + path);
    return 0;
}

FileReadStatus SeriesFileHelper::ReadSeriesFile(std::vector<double>& series, const std::string& path)
{
    ProgressScope scope(progress_, "Open Data");
    return ReadSeriesText(path, series, [&scope](int p) { scope.Update(static_cast<unsigned>(p), 100); });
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
    FileReadStatus status;
    {
        ProgressScope scope(progress_, "Open Data");
        status = ReadIndexedText(*path, labels, [&scope](int p) { scope.Update(static_cast<unsigned>(p), 100); });
    }
    return status == FileReadStatus::Ok ? 1 : Failed(*path, status);
}
