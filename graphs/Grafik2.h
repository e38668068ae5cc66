#pragma once
// The x-y plot: point i is (horizontal[i], vertical[i]). A line is drawn
// through the points in order but never backwards, so curves laid one after
// another in the same pair of vectors are drawn as separate lines. The plot
// reads its caller's vectors at every paint and copies itself to the
// clipboard as a metafile and a bitmap.

#include <array>

#include "graphs/axis_scale.h"
#include "graphs/graph_settings.h"
#include "graphs/series_reducer.h"
#include "numeric/series.h"
#include "platform/draw/draw_objects.h"
#include "platform/window.h"

class Grafik2 : public platform::Window {
public:
    explicit Grafik2(platform::Window* parent);
    ~Grafik2() override;

    // Keeps references to both vectors (they must outlive the plot) and a
    // copy of the settings; the missing rule starts with the equal test.
    void SetData(const Series& vertical, const Series& horizontal, const XYPlotSettings& settings);

    void Paint(platform::DC& dc, bool erase, const platform::Rect& rect) override;
    // The drawing of the clipboard picture, on the fixed page 2000 x 1290.
    void DrawToDC(platform::DC& dc);
    void CmCopy();

    const XYPlotSettings& Settings() const { return settings; }
    bool HasData() const { return hasData != 0; }
    int LineWidth() const { return lineWidth; }
    int FontIndex() const { return fontIndex; }

    // Character heights of the picture's fonts, by font index.
    static constexpr std::array<int, 15> kFontHeights{34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 56, 60, 64, 68, 72};
    // Menu commands of the fonts, by font index.
    static constexpr std::array<int, 15> kFontCommands{11305, 11308, 11309, 11311, 11314, 11316, 11320, 11317,
                                                       11318, 11319, 11321, 11322, 11324, 11326, 11328};
    static constexpr std::array<int, 7> kLineCommands{11292, 11294, 11295, 11297, 11300, 11301, 11391};
    static constexpr std::array<int, 5> kDotCommands{11182, 11330, 11334, 11336, 11338};

private:
    struct Axes {
        AxisLimits y, x;
    };
    // Places the plot on the page (picture) or in the client area (screen)
    // and sets scales, origins, tick steps and label rhythm.
    Axes ComputeLayout(platform::DC& dc, bool forPicture);
    void Draw(platform::DC& dc, bool forPicture);
    void DrawTicks(platform::DC& dc, const Axes& axes, bool forPicture);
    void DrawPoints(platform::DC& dc, bool forPicture);
    bool IsSkipped(double v) const;
    double ScreenX(double h) const { return h * settings.xScale * settings.zoom + settings.xOrigin; }
    double ScreenY(double v) const { return settings.yOrigin - v * settings.yScale * settings.zoom; }
    void SetSkip(int active, double value);
    void RegisterCommands();

    XYPlotSettings settings;
    const Series* vertical = nullptr;
    const Series* horizontal = nullptr;
    int hasData = 0;
    platform::Pen markPen{platform::PenStyle::Solid, 1, platform::Color{255, 0, 0}};
    platform::Pen whitePen{platform::PenStyle::Solid, 2, platform::Color{255, 255, 255}};
    int lineWidth = 3;
    int fontIndex = 0;
    LineReducer lineReducer;
    FigureReducer figureReducer;
};
