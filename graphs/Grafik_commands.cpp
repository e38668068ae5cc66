// The time-series graph's view commands with their check marks, the copy
// to the clipboard and the picture file, the view options, keeping,
// restoring and resetting the view, and saving the drawn series.

#include <cmath>
#include <cstdio>
#include <tuple>

#include "graphs/Datenbereich.h"
#include "graphs/Grafik.h"
#include "graphs/picture_export.h"
#include "graphs/series_summary.h"
#include "numeric/data_folders.h"
#include "numeric/warning_message.h"
#include "sheet/SeriesTextWriter.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/column_store.h"
#include "sheet/sheet_toolkit_binding.h"

namespace {

THexdraVer6Window*& SheetWindow()
{
    static THexdraVer6Window* sheet = nullptr;
    return sheet;
}

std::string& PictureFolder()
{
    static std::string folder;
    return folder;
}

}  // namespace

void Grafik::SetSheetWindow(THexdraVer6Window* sheet) { SheetWindow() = sheet; }
THexdraVer6Window* Grafik::SheetWindowForGraphs() { return SheetWindow(); }
void Grafik::SetPictureFolder(const std::string& folder) { PictureFolder() = folder; }

void Grafik::RegisterViewCommands()
{
    auto& t = Responses();
    using platform::CommandEnabler;
    t.OnSize([this](int, platform::Size) { Invalidate(true); });
    // Writing the picture file and the clipboard, asking for a file name and
    // the options dialog, which reads the sheet, wait until no run goes on;
    // the view commands below only change the picture and repaint it.
    t.Command(204, this, &Grafik::CmCopy, platform::BusyPolicy::Refused);
    t.Command(11184, this, &Grafik::CmSaveSeriesAs, platform::BusyPolicy::Refused);
    t.Command(11281, this, &Grafik::CmViewOptions, platform::BusyPolicy::Refused);
    t.Command(11393, this, &Grafik::CmRestore);
    t.Command(11179, this, &Grafik::CmReset);

    // Connection and point modes: a second press switches the mode off.
    const std::pair<int, int> connections[] = {{11176, 0}, {11333, 2}, {11276, 1}};
    for (auto [id, mode] : connections) {
        t.Command(id, [this, mode = mode] {
            settings.connectMode = settings.connectMode == mode ? 100 : mode;
            Invalidate(true);
        });
        t.Enabler(id, [this, mode = mode](CommandEnabler& ce) { ce.SetCheck(settings.connectMode == mode); });
    }
    const std::pair<int, int> points[] = {{11178, 1}, {11170, 2}};
    for (auto [id, mode] : points) {
        t.Command(id, [this, mode = mode] {
            settings.pointMode = settings.pointMode == mode ? 100 : mode;
            Invalidate(true);
        });
        t.Enabler(id, [this, mode = mode](CommandEnabler& ce) { ce.SetCheck(settings.pointMode == mode); });
    }
    // "Slope (on)" hides the overlay (and the mean line and band), "(off)" shows it.
    t.Command(11188, [this] {
        slopeOverlay = 0;
        settings.showMeanLine = settings.showSdBand = 0;
        Invalidate(true);
    });
    t.Command(11186, [this] {
        slopeOverlay = 1;
        Invalidate(true);
    });
    t.Command(11272, [this] {
        settings.showMeanLine = settings.showSdBand = 0;
        Invalidate(true);
    });
    t.Command(11228, [this] {
        settings.showMeanLine = settings.showSdBand = 1;
        Invalidate(true);
    });

    // Missing family.
    t.Command(11389, [this] {
        settings.skipFlag = 0;
        Invalidate(true);
    });
    t.Enabler(11389, [this](CommandEnabler& ce) { ce.SetCheck(settings.skipFlag == 0); });
    const std::pair<int, double> skips[] = {{11266, -1.0}, {11174, 0.0}, {11267, 1.0}, {11269, 9.999}};
    for (auto [id, value] : skips) {
        t.Command(id, [this, value = value] {
            settings.skipFlag = 1;
            settings.skipValue = value;
            Invalidate(true);
        });
        t.Enabler(id, [this, value = value](CommandEnabler& ce) {
            ce.SetCheck(settings.skipFlag && settings.skipValue == value);
        });
    }
    struct Rule {
        int id;
        int GraphSettings::*field;
    };
    const Rule rules[] = {{11277, &GraphSettings::missingEqual},
                          {11280, &GraphSettings::missingAbove},
                          {11274, &GraphSettings::missingBelow}};
    for (const Rule& r : rules) {
        auto field = r.field;
        t.Command(r.id, [this, field] {
            if (settings.*field) {
                settings.*field = 0;
            } else {
                settings.missingEqual = settings.missingBelow = settings.missingAbove = 0;
                settings.*field = 1;
            }
            Invalidate(true);
        });
        t.Enabler(r.id, [this, field](CommandEnabler& ce) { ce.SetCheck(settings.skipFlag && settings.*field); });
    }

    // Amplify and Scale Down: the amplification of every y value.
    const std::pair<int, double> extensions[] = {
        {11207, 1.0},   {11190, 2},    {11192, 3},    {11194, 4},   {11196, 5},   {11198, 6},   {11200, 7},
        {11202, 8},     {11204, 9},    {11390, 10},   {11246, 0.95}, {11248, 0.9}, {11250, 0.85}, {11252, 0.8},
        {11254, 0.7},   {11256, 0.6},  {11258, 0.5},  {11260, 0.4}, {11262, 0.3}, {11264, 0.2}};
    for (auto [id, value] : extensions) {
        t.Command(id, [this, value = value] {
            settings.extension = value;
            Invalidate(true);
        });
        t.Enabler(id, [this, value = value](CommandEnabler& ce) { ce.SetCheck(settings.extension == value); });
    }

    // Line and font sizes apply to the picture; no repaint.
    const int lineIds[7] = {11292, 11294, 11295, 11297, 11300, 11301, 11391};
    for (int i = 0; i < 7; ++i) {
        const int pen = 16 + i;
        t.Command(lineIds[i], [this, pen] { lineSizePen = pen; });
        t.Enabler(lineIds[i], [this, pen](CommandEnabler& ce) { ce.SetCheck(lineSizePen == pen); });
    }
    const std::tuple<int, int, int> fonts[] = {
        {11429, 21, 13}, {11425, 20, 14}, {11422, 19, 15}, {11420, 18, 16}, {11416, 17, 17}, {11413, 16, 18},
        {11410, 15, 19}, {11305, 0, 20},  {11308, 1, 21},  {11309, 2, 22},  {11311, 3, 23},  {11314, 4, 24},
        {11316, 5, 25},  {11320, 6, 26},  {11317, 7, 27},  {11318, 8, 28},  {11319, 9, 29},  {11321, 10, 30},
        {11322, 11, 31}, {11324, 12, 33}, {11326, 13, 35}, {11328, 14, 37}};
    for (auto [id, index, offset] : fonts) {
        t.Command(id, [this, index = index, offset = offset] {
            fontIndex = index;
            fontLabelOffset = offset;
        });
        t.Enabler(id, [this, index = index](CommandEnabler& ce) { ce.SetCheck(fontIndex == index); });
    }
}

void Grafik::CmCopy()
{
    PictureExtents extents;
    // A turned plot lies at x = plotRight - y (up to about 3100) and runs down
    // as far as the page is wide: a square window of the page's width holds
    // it whole (a 2000 x 2000 window showed only its upper left corner).
    if (settings.rotated)
        extents.window = {kTurnedPictureSide, kTurnedPictureSide};
    // The bitmap beside the metafile holds the whole page at the picture's scale.
    const int pageHeight = settings.rotated ? kTurnedPictureSide : 1310;
    extents.bitmap = {3200 * extents.viewport.cx / extents.window.cx,
                      pageHeight * extents.viewport.cy / extents.window.cy};
    const PictureDrawing draw = [this](platform::DC& dc) { DrawToDC(dc); };
    if (!CopyPictureDrawing(draw, extents))
        ShowWarningMessage(kClipboardRefusedMessage);
    char name[32];
    std::snprintf(name, sizeof name, "%i.emf", settings.currentGroup);
    const std::string folder = PictureFolder().empty() ? GetDataFolder() : PictureFolder();
    std::string error;
    // The file's name is the program's own: a link or FIFO at it is never
    // written to, and a refusal names the file.
    if (!WritePictureFile(folder + name, "Zelvox Time Series", draw, extents, &error, LinkAtName::Replace))
        ShowWarningMessage("File could not be saved. Sorry.\n" + folder + name);
}

void Grafik::CmViewOptions()
{
    // The labels and the mark variable change only when the dialog ends with OK.
    int markIndex = -1;
    Datenbereich dialog(this, settings, SheetWindow(), gGraphAxisLabels, markIndex);
    if (dialog.Execute() == platform::IDOK && markIndex >= 0 && SheetWindow()) {
        gGraphMarks.clear();
        SheetWindow()->Store().GetColumn(gGraphMarks, markIndex + 1, 1, 1, -1, 0);
    }
    Invalidate(true);
}

void Grafik::CmRestore()
{
    if (!keptSettingsValid)
        return;
    settings = keptSettings;
    keptSettingsValid = 0;
    settings.xLast = settings.count = static_cast<double>(gGraphDrawnSeries.size());
    Invalidate(true);
}

void Grafik::CmReset()
{
    GraphSettings& s = settings;
    s.dotSize = 2;
    s.missingEqual = 1;
    s.missingBelow = s.missingAbove = 0;
    s.pointMode = 0;
    s.xFirst = 0;
    s.extension = 1.0;
    s.xLast = s.count = static_cast<double>(gGraphDrawnSeries.size());
    const SeriesSummary d = SummarizeSeries(gGraphDrawnSeries, s.skipFlag, s.skipValue);
    s.yDataMin = d.minX;
    s.yDataMax = d.maxX;
    s.yAxisMin = s.yAxisMax = 0;
    s.centerMultiSeries = s.showYAxis = s.showXAxis = 1;
    s.xAxisBefore = s.xAxisAfter = 0;
    s.labelFont = platform::Font{"Times New Roman", -11};
    s.tickLength = 15;
    s.textYOffset = -5;
    keptSettingsValid = 0;
    Invalidate(true);
}

void Grafik::CmSaveSeriesAs()
{
    SaveSeriesAsText(gGraphDrawnSeries, -1, -1, ToolkitSheetQuestions(this));
}
