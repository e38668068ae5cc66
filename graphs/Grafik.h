#pragma once
// The time-series graph: draws one or several series over their positions,
// on the screen and, at another scale, into pictures. Grafik.cpp takes the
// data in, Grafik_drawing.cpp draws, Grafik_commands.cpp holds the view
// commands, the copy and the view options.

#include <array>
#include <memory>
#include <span>
#include <vector>
#include <string>

#include "graphs/axis_scale.h"
#include "graphs/graph_settings.h"
#include "graphs/graph_vectors.h"
#include "graphs/series_reducer.h"
#include "graphs/series_summary.h"
#include "platform/draw/draw_objects.h"
#include "numeric/missing_value.h"
#include "platform/window.h"

namespace platform {
class ComboBox;
class ControlBar;
}

class THexdraVer6Window;

class MarkedLine;
class DrawingProgress;

class Grafik : public platform::Window {
public:
    // No parent and no title: the series frame adopts the window as its client.
    Grafik(platform::Window* parent = nullptr, const std::string& title = std::string());
    ~Grafik() override;

    // Takes a series vector (several series joined by kSeriesSeparator) and
    // a settings record; the record's graph-owned fields are overwritten.
    void SetData(const Series& series, const GraphSettings& settings);
    // Keeps a copy of the current settings as the restore point.
    void SaveSettings();
    // The frame's size boxes and the bar whose text gadget 0 shows the
    // walk-through text.
    void SetStatusGadgets(platform::ComboBox* dotSizeBox, platform::ComboBox* overallSizeBox,
                          platform::ControlBar* statusBar);

    void Paint(platform::DC& dc, bool erase, const platform::Rect& rect) override;
    // The same drawing on the picture page (3150 x 1290 before the margins).
    void DrawToDC(platform::DC& dc);
    // Picture to the clipboard and to the file "<data folder><group>.emf".
    void CmCopy();
    void CmViewOptions();
    void CmRestore();
    void CmReset();
    void CmSaveSeriesAs();

    // Number of series in gGraphSeries and the k-th of them (1-based).
    void SplitSeries();
    static void ExtractSeries(int seriesNumber, Series& target);
    // Where series k of gGraphSeries lies (at k - 1), as ExtractSeries
    // would take it; one pass over the vector.
    struct SeriesStretch {
        std::size_t begin = 0, end = 0;
    };
    static std::vector<SeriesStretch> SeriesStretches();
    static std::vector<SeriesStretch> StretchesOf(const Series& series);
    bool IsMissingForDisplay(double v) const { return IsMissingForDisplay(settings, v); }
    static bool IsMissingForDisplay(const GraphSettings& s, double v)
    {
        if (IsMissing(v))
            return true;
        if (!s.skipFlag)
            return false;
        return (s.missingEqual && v == s.skipValue) || (s.missingBelow && v < s.skipValue) ||
               (s.missingAbove && v > s.skipValue);
    }

    const GraphSettings& Settings() const { return settings; }
    GraphSettings& MutableSettings() { return settings; }
    const GraphSettings& KeptSettings() const { return keptSettings; }
    bool HasKeptSettings() const { return keptSettingsValid != 0; }
    bool HasData() const { return hasData != 0; }
    int LineSizePen() const { return lineSizePen; }
    bool WalkThrough() const { return walkThrough != 0; }
    int CursorPos() const { return cursorPos; }
    const std::array<int, 50>& SectionMarks() const { return sectionMarks; }
    const std::array<std::array<int, 2>, 50>& SelectedSections() const { return selectedSections; }
    bool SmoothOn() const { return smoothOn != 0; }
    int SmoothWidth() const { return smoothWidth; }
    int FontIndex() const { return fontIndex; }
    int FontLabelOffset() const { return fontLabelOffset; }
    // Offers Stop while the picture takes long to draw.
    DrawingProgress& Progress() { return *drawingProgress; }

    // The slope overlay's texts for a series, and where its breakpoints lie.
    struct SlopeBreakpoints {
        long long first = 0, last = 0, a = 0, b = 0, c = 0;
        bool hasC = false;
    };
    static std::vector<std::string> SlopeTexts(const Series& v, SlopeBreakpoints* points = nullptr);

    // pens 0-15 draw series 1-16, 16-22 the picture's line sizes 1-7.
    static const std::array<platform::Pen, 27>& Pens();
    static platform::Font PictureFont(int fontIndex);
    // Side of the square window of a turned picture, in page units.
    static constexpr int kTurnedPictureSide = 3200;
    static constexpr platform::Pen kMarkPen{platform::PenStyle::Solid, 1, platform::Color{255, 0, 0}};
    // The sheet whose columns the view options offer (set by the main window).
    static void SetSheetWindow(THexdraVer6Window* sheet);
    // Where the picture file of the copy goes; empty: the data folder.
    static void SetPictureFolder(const std::string& folder);

protected:
    void RegisterSizeCommands();
    void RegisterViewCommands();
    void RegisterWalkThroughCommands();
    void RegisterPresetCommands();
    void DrawSlopeOverlay(platform::DC& dc);
    void CmPreset();
    // Next or previous group of rows of the group variable, or half a screen.
    void StepGroup(bool next);
    void DrawMarkBoxes(platform::DC& dc, bool onScreen);
    static THexdraVer6Window* SheetWindowForGraphs();
    void EvKeyDown(unsigned key);
    void EvMouseSection(platform::Point p, bool select);
    std::vector<int> SortedMarks() const;
    void DrawSectionMeans(platform::DC& dc, bool forPicture);
    void DrawMarks(platform::DC& dc);
    void DrawSelectedSections(platform::DC& dc);
    void DrawCursor(platform::DC& dc, double x, double y, long long position, double value);
    const Series& SmoothingStatistic();
    void DrawSmoothing(platform::DC& dc);
    void DrawErrorBars(platform::DC& dc, bool forPicture, long long index, double x, double v);
    // Places the plot; false when it has no positions or no y range to scale.
    bool Layout(platform::DC& dc, bool forPicture);
    void Draw(platform::DC& dc, bool forPicture);
    void DrawSeries(platform::DC& dc, bool forPicture);
    // Series number is 1-based; offset centres a shorter series.
    bool LinesReduced() const;
    bool LinesKept(bool forPicture, int series, int offset, std::size_t length) const;
    void ReduceLines(bool forPicture, int series, int offset, std::span<const double> values);
    void DrawLines(platform::DC& dc, bool forPicture, int series, int offset, std::span<const double> values);
    // Makes the line with mark circles of a series, as DrawLines draws it,
    // a few values at a time.
    class MarkedLineMaker;
    void DrawPoints(platform::DC& dc, bool forPicture, int series, int offset, std::span<const double> values);
    void DrawAxes(platform::DC& dc, bool labelsPresent, int labelCount, bool onScreen);
    void DrawRotatedLabel(platform::DC& dc, double x, const std::string& text, bool onScreen);
    // Turn-aware primitives: with `rotated` a point (x, y) is drawn at (plotRight - y, x).
    platform::Point Turn(double x, double y) const { return Turn(settings, x, y); }
    static platform::Point Turn(const GraphSettings& s, double x, double y)
    {
        if (s.rotated)
            return {ToPixel(s.plotRight - y), ToPixel(x)};
        return {ToPixel(x), ToPixel(y)};
    }
    void MovePen(platform::DC& dc, double x, double y);
    void DrawLineTo(platform::DC& dc, double x, double y);
    void DrawRect(platform::DC& dc, double l, double t, double r, double b);
    void DrawEllipse(platform::DC& dc, double l, double t, double r, double b);
    void TextAt(platform::DC& dc, double x, double y, const std::string& text);
    double X(double p) const { return X(settings, p); }
    double Y(double v) const { return Y(settings, v); }
    static double X(const GraphSettings& s, double p) { return s.plotLeft + p * s.xScale; }
    static double Y(const GraphSettings& s, double v) { return s.yOrigin - v * s.extension * s.yScale * s.yScaleFactor; }
    double Y0(double v) const { return settings.yOrigin - v * settings.yScale * settings.yScaleFactor; }

    // What the split of the data gives the settings: the number of series,
    // the longest length, the extremes over all, and where series 1 lies.
    struct SeriesSplit {
        int seriesCount = 0;
        double longest = 0, smallest = 0, largest = 0;
        std::vector<SeriesStretch> stretches;
    };
    static SeriesSplit SplitOf(const Series& series, int skipFlag, double skipValue);
    void TakeSplit(SeriesSplit& split);
    // Where the series lie in gGraphSeries, kept from the split of the data
    // (a pass over every value) while the data stay the same.
    const std::vector<SeriesStretch>& KeptStretches();
    std::vector<SeriesStretch> stretches;
    unsigned long long stretchesGeneration = 0;

    // Fills the size boxes once and reads dot size and over-all size from them.
    void ReadSizeBoxes();

    GraphSettings settings;
    GraphSettings keptSettings;
    int keptSettingsValid = 0;
    int hasData = 0;
    int boxesFilled = 0;
    int smoothOn = 0;
    int smoothCurve = 1;
    int smoothType = 1;
    int smoothWidth = 10;
    int walkThrough = 0;
    int slopeOverlay = 0;
    int sectionMeans = 0;
    int lineSizePen = 17;
    int fontIndex = 17;
    int fontLabelOffset = 17;
    std::array<int, 50> sectionMarks{};
    int cursorPos = 0;
    std::array<std::array<int, 2>, 50> selectedSections{};
    platform::ComboBox* dotSizeBox = nullptr;
    platform::ComboBox* overallSizeBox = nullptr;
    platform::ControlBar* statusField = nullptr;
    FigureReducer figureReducer;
    // What one series' thinned-out drawing comes to, kept until the data or
    // anything the drawing reads of the settings and layout changes: a
    // repaint then draws the same figures without a pass over the values.
    struct SeriesDrawingKey {
        unsigned long long generation = 0;
        std::size_t length = 0;
        int offset = 0;
        bool forPicture = false;
        double xFirst = 0, xLast = 0, xScale = 0, yOrigin = 0, extension = 0, yScale = 0, yScaleFactor = 0;
        double skipValue = 0;
        int xAxisBefore = 0, xAxisAfter = 0, plotLeft = 0, plotRight = 0, plotBottom = 0, rotated = 0;
        int connectMode = 0, pointMode = 0, markChosen = 0, dotSize = 0, errorBars = 0;
        int skipFlag = 0, missingEqual = 0, missingBelow = 0, missingAbove = 0;
        std::array<int, 10> highlights{};
        bool operator==(const SeriesDrawingKey&) const = default;
    };
    SeriesDrawingKey DrawingKey(int offset, bool forPicture, std::size_t length) const;
    struct VerticalColumn {
        int x = 0, top = 0, bottom = 0;
    };
    struct KeptSeriesDrawing {
        bool linesValid = false;
        SeriesDrawingKey linesKey;
        // Value index and DrawRect arguments of each run's start square, in drawing order.
        std::vector<std::pair<long long, std::array<double, 4>>> runStartSquares;
        LineReducer lines;
        bool pointsValid = false;
        SeriesDrawingKey pointsKey;
        std::vector<VerticalColumn> columns;
        std::vector<platform::Point> figures;
        std::vector<std::pair<double, double>> marked;
    };
    std::vector<KeptSeriesDrawing> keptDrawings;
    KeptSeriesDrawing& KeptDrawing(int series);
    // The smoothing statistic of the last paint and what it was made from.
    struct SmoothingKey {
        unsigned long long generation = 0;
        int series = 0;
        std::size_t length = 0;
        int width = 0, type = 0, curve = 0, skipFlag = 0;
        double skipValue = 0;
        bool operator==(const SmoothingKey&) const = default;
    };
    SmoothingKey smoothingKey;
    bool smoothingValid = false;
    Series smoothing;
    // The smoothing curve as drawn: its reduced path, kept until the
    // statistic or the plot's geometry changes.
    bool smoothingDrawingValid = false;
    SmoothingKey smoothingDrawingStatistic;
    SeriesDrawingKey smoothingDrawingKey;
    LineReducer smoothingDrawing;
    // What the overlays read of the drawn series, kept until the series or
    // what they depend on changes: the summaries of the sections between
    // the marks and the slope overlay's breakpoints and texts.
    struct DrawnSeriesKey {
        unsigned long long generation = 0;
        int series = 0;
        std::size_t length = 0;
        bool operator==(const DrawnSeriesKey&) const = default;
    };
    DrawnSeriesKey DrawnKey() const;
    struct SectionSummary {
        long long start = 0, end = 0;
        SeriesSummary summary;
    };
    bool sectionsValid = false;
    DrawnSeriesKey sectionsSeries;
    std::vector<int> sectionsMarks;
    int sectionsSkipFlag = 0;
    double sectionsSkipValue = 0;
    std::vector<SectionSummary> sections;
    const std::vector<SectionSummary>& SectionSummaries();
    bool slopeValid = false;
    DrawnSeriesKey slopeSeries;
    std::vector<std::string> slopeTexts;
    SlopeBreakpoints slopePoints;
    std::unique_ptr<DrawingProgress> drawingProgress;
    // A drawing pumps the queue (its progress window's Stop): a paint that
    // comes meanwhile would lay the graph out anew for the window under the
    // drawing under way, so it waits for that drawing's end.
    bool drawing = false;
    bool paintWaiting = false;
};
