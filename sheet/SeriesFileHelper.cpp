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

int SeriesFileHelper::Failed(const std::string& path)
{
    if (questions_)
        questions_->Warn("File could not be opened. Sorry.\n" + path);
    return 0;
}

int SeriesFileHelper::ReadSeriesFile(std::vector<double>& series, const std::string& path)
{
    ProgressScope scope(progress_, "Open Data");
    return ReadSeriesText(path, series, [&scope](int p) { scope.Update(static_cast<unsigned>(p), 100); }) ? 1 : 0;
}

int SeriesFileHelper::OpenTimeSeriesFile(std::vector<double>& series)
{
    const auto path = Choose("Data (*.dat)|*.dat|Textfiles (*.txt)|*.txt|All Files (*.*)|*.*|");
    if (!path)
        return 0;
    return ReadSeriesFile(series, *path) ? 1 : Failed(*path);
}

int SeriesFileHelper::OpenIndexedTextFile(LabelTable& labels)
{
    const auto path = Choose("Data (*.dat)|*.dat|Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");
    if (!path)
        return 0;
    bool read;
    {
        ProgressScope scope(progress_, "Open Data");
        read = ReadIndexedText(*path, labels, [&scope](int p) { scope.Update(static_cast<unsigned>(p), 100); });
    }
    return read ? 1 : Failed(*path);
}
