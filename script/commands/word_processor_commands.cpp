// Script commands that read a series file and hand its title and
// descriptive statistics to the word processor through the clipboard.
// Before they paste, they move the program's frame out of the way.

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "numeric/TDataVerwaltenNew.h"
#include "numeric/TOutput.h"
#include "numeric/stopped_run_note.h"
#include "numeric/text_functions.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "platform/window.h"
#include "script/ScriptRun.h"
#include "script/commands/command_families.h"
#include "script/script_data_sets.h"
#include "script/script_keyword_table.h"
#include "sheet/SeriesFileHelper.h"

namespace {

constexpr auto kLine = ScriptBuffer::kLine;
constexpr auto kParameter = ScriptBuffer::kParameter;

// Where the frame goes: x 0, y 800, 500 x 200 pixels, kept on the screen.
constexpr int kFrameY = 800;
constexpr int kFrameWidth = 500;
constexpr int kFrameHeight = 200;

// The whole text, however long: %f of a number near the largest double
// alone has more than 300 digits.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

// A statistic with three decimals, or "not computable" where it lies beyond
// the doubles.
std::string Statistic(double value) { return std::isfinite(value) ? Printf("%.3f", value) : "not computable"; }

void MoveFrameAside(ScriptRun& run)
{
    platform::Window* top = run.Owner();
    if (!top)
        return;
    while (top->Parent())
        top = top->Parent();
    const platform::Size screen = platform::FullScreenClientSize();
    const int y = std::max(0, std::min(kFrameY, screen.cy - kFrameHeight));
    top->MoveWindow(0, y, kFrameWidth, kFrameHeight);
    top->ShowWindow(platform::SW_SHOWNOACTIVATE);
}

// Empties series and reads the file into it; a file without numbers
// counts as unreadable and is said with failure. A read the user stopped
// has said so.
bool ReadInto(ScriptRun& run, Series& series, const std::string& path, const char* failure,
              bool abortScript = false)
{
    series.clear();
    const FileReadStatus status = run.ReadSeriesFile(series, path);
    if (status == FileReadStatus::Ok && !series.empty())
        return true;
    if (status == FileReadStatus::Stopped)
        return false;
    if (abortScript)
        run.Abort(failure);
    else
        run.Write(failure);
    return false;
}

std::string Title(std::string path) { return FileTitle(path); }

void PhaseSpaceGraphic(ScriptRun& run)
{
    MoveFrameAside(run);
    run.Text(kLine);
    for (int k = 0; k < 8; ++k)
        run.Integer(kParameter, AnyInteger());
    if (run.ParametersValid())
        run.Write("Word Phasenraum-Grafik\r\n");
    run.State().line.clear();
    run.State().parameter.clear();
}

void ExtendedGraphic(ScriptRun& run)
{
    MoveFrameAside(run);
    const std::string path = run.Text(kLine);
    run.Real(kParameter, AnyReal());  // data range: not used
    run.Real(kParameter, AnyReal());
    run.Integer(kParameter, AnyInteger());  // style switches of the graph stage
    run.Integer(kParameter, AnyInteger());
    run.Integer(kParameter, AnyInteger());
    const long skipMissing = run.Integer(kParameter, AnyInteger());
    const double missingValue = run.Real(kParameter, AnyReal());
    if (!run.ParametersValid())
        return;
    Series& series = ScriptDataSet(1);
    if (!ReadInto(run, series, path, "Error Open - Syntax abgebrochen\r\n", true))
        return;
    run.PasteIntoWord(Printf("\r\n%s\r\n\r\n", Title(path).c_str()));
    const StatRecord r = TDataVerwaltenNew::Describe(series, -1, -1, skipMissing != 0 ? 1 : 0, missingValue);
    const double length = static_cast<double>(series.size());
    run.PasteIntoWord("AM = " + Statistic(r.meanX) + "\tSD = " + Statistic(r.sdX) +
                      Printf("\tN(valide) = %.0f (%.2f%%)\tN = %.0f\r\n\r\n", r.n, r.n / length * 100.0, length));
    run.State().line.clear();
    series.clear();
}

void PasteStatistics(ScriptRun& run, const Series& series)
{
    const StatRecord r = TDataVerwaltenNew::Describe(series, -1, -1, 0, 0.0);
    run.PasteIntoWord("AM = " + Statistic(r.meanX) + "\tSD = " + Statistic(r.sdX) + Printf("\tN = %.0lf\r\n\r\n", r.n));
}

void Graphic(ScriptRun& run)
{
    MoveFrameAside(run);
    const std::string path = run.Text(kLine);
    if (!run.ParametersValid())
        return;
    Series& series = ScriptDataSet(1);
    if (!ReadInto(run, series, path, "Error Open\r\n"))
        return;
    run.PasteIntoWord(Printf("\r\n%s\r\n\r\n", Title(path).c_str()));
    PasteStatistics(run, series);
    run.State().line.clear();
    series.clear();
}

void SpectrumGraphic(ScriptRun& run)
{
    run.State().line.clear();
    run.State().parameter.clear();
    MoveFrameAside(run);
    const std::string path = run.Text(kLine);
    if (!run.ParametersValid())
        return;
    Series& series = ScriptDataSet(1);
    Series& spectrum = ScriptDataSet(2);
    spectrum.clear();
    if (!ReadInto(run, series, path, "Error Open\r\n"))
        return;
    const std::string title = Printf("\r\nSpektralanalyse: %s\r\n\r\n", Title(path).c_str());
    run.State().line.clear();
    run.State().parameter.clear();
    if (!TDataVerwaltenNew::AutocorrelationSpectrum(series, spectrum, run.Owner())) {
        if (run.Report())
            AppendStoppedRunNote(*run.Report(), 0, 1, "spectra");
        series.clear();
        return;
    }
    run.PasteIntoWord(title);
    PasteStatistics(run, spectrum);
    TDataVerwaltenNew::CopyRange(series, spectrum, 1, 400, 0, 0.0, 0, 0);
    run.PasteIntoWord(title);
    run.PasteIntoWord("Es werden in dieser Abbildung die 400 größten Periodenlängen wiedergegeben.\r\n\r\n");
    series.clear();
    spectrum.clear();
}

}  // namespace

void RegisterWordProcessorCommands(ScriptKeywordTable& table)
{
    table.Set("WordPhasenraumGrafik", PhaseSpaceGraphic);
    table.Set("Erweiterte WordGrafik", ExtendedGraphic);
    table.Set("WordGrafik", Graphic);
    table.Set("WordSpektralanalyse", SpectrumGraphic);
}
