#pragma once
// The time-series graph: draws one or several series over their positions.
// This file holds the window's data and how it takes them in; its drawing
// and commands build on the same members.

#include <array>
#include <string>

#include "graphs/graph_settings.h"
#include "graphs/graph_vectors.h"
#include "platform/window.h"

namespace platform {
class ComboBox;
class ControlBar;
}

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

    // Number of series in gGraphSeries and the k-th of them (1-based).
    void SplitSeries();
    static void ExtractSeries(int seriesNumber, Series& target);
    bool IsMissingForDisplay(double v) const;

    const GraphSettings& Settings() const { return settings; }
    GraphSettings& MutableSettings() { return settings; }
    const GraphSettings& KeptSettings() const { return keptSettings; }
    bool HasKeptSettings() const { return keptSettingsValid != 0; }
    bool HasData() const { return hasData != 0; }

protected:
    void RegisterSizeCommands();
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
};
