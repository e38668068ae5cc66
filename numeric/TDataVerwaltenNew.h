#pragma once
// The series workspace: one object per analysis that owns no series and
// offers every vector kernel of the program. The kernels are static members
// of the family classes it derives from, so they are reached as
// `workspace.Mean(...)` as well as `TDataVerwaltenNew::Mean(...)`.

#include <string>

#include "numeric/kernels_curve_fits.h"
#include "numeric/kernels_descriptive.h"
#include "numeric/kernels_entropy.h"
#include "numeric/kernels_interpolation.h"
#include "numeric/kernels_moving_windows.h"
#include "numeric/kernels_peaks.h"
#include "numeric/kernels_recurrence.h"
#include "numeric/kernels_resampling.h"
#include "numeric/kernels_roc.h"
#include "numeric/kernels_sample_tests.h"
#include "numeric/kernels_series_elements.h"
#include "numeric/kernels_sorting.h"
#include "numeric/kernels_spectra.h"
#include "numeric/kernels_transforms.h"
#include "numeric/missing_value.h"
#include "numeric/series.h"
#include "numeric/stat_record.h"

// Windows of the graph and toolkit layers; the workspace only keeps pointers.
namespace platform {
class Window;
class Frame;
class ComboBox;
}
class Grafik;
class Grafik2;
class TMyControlBar2;

// Open/save dialog data of the series-file operations.
struct SeriesFileDialogData {
    unsigned flags = 0;
    std::string filter;
    std::string defaultExtension;
    std::string fileName;
};

class TDataVerwaltenNew : public SeriesElementKernels,
                          public DescriptiveStatisticsKernels,
                          public SampleTestKernels,
                          public SortingKernels,
                          public ColumnTransformKernels,
                          public InterpolationKernels,
                          public MovingWindowKernels,
                          public ResamplingKernels,
                          public SpectrumKernels,
                          public CurveFitKernels,
                          public EntropyKernels,
                          public RecurrenceKernels,
                          public RocKernels,
                          public PeakEventKernels {
public:
    static constexpr size_t kNameLength = 90;

    // A null name gives "Time Series"; longer names keep their first 90 characters.
    TDataVerwaltenNew(platform::Window* parent, const char* name);
    virtual ~TDataVerwaltenNew();

    TDataVerwaltenNew(const TDataVerwaltenNew&) = delete;
    TDataVerwaltenNew& operator=(const TDataVerwaltenNew&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name.substr(0, kNameLength); }
    platform::Window* Parent() const { return parent_; }

    // Puts text on the clipboard for the word processor. No word-processor
    // window can be reached on this system: the text stays on the clipboard
    // and the user is told "Cannot find Word Application. Sorry.".
    void PasteIntoWord(const std::string& text);

    // --- graph openers. They belong to the graph windows' library
    // (graphs/series_openers.cpp): a caller links zelvox_graphs.

    // Shows the series in the workspace's time-series graph; limits 0 and 0
    // take the y axis from the data. A series without spread is refused
    // with a warning box and nothing changes.
    void ShowSeries(const Series& series, double yAxisMin, double yAxisMax);
    // Shows positions from .. to - 1 (0 and 0: the whole series) with the
    // view options given; highlights: ten series positions or null.
    void ShowSeriesRange(const Series& series, const int* highlights, double yAxisMin, double yAxisMax,
                         int connectMode, int from, int to, int showSummary, int yOriginOverride, int gridLines,
                         int showMeanLine, int showSdBand, int skipFlag, double skipValue);
    // Shows the pairs (horizontal[i], vertical[i]) in the workspace's x-y
    // plot; marks: ten 1-based point numbers or null. The plot reads both
    // vectors at every paint: they must stay alive while the plot is open,
    // so their owner calls CloseGraphs() (or destroys the workspace) first.
    void ShowXYPlot(const Series& vertical, const Series& horizontal, const int* marks, int pointStyle,
                    int gridLines, int skipActive, double skipValue);
    // Frames around the workspace's graph windows.
    void BuildSeriesFrame();
    void BuildPlainSeriesFrame();
    // Called by the script before and while it pastes a graph into the word
    // processor; no graph is pasted into it, so they do nothing.
    void BeginWordGraphic();
    void AddWordGraphicSeries(const Series& series);

    // Closes and deletes the workspace's graph frames with their windows.
    // The destructor does the same.
    void CloseGraphs();

    // The workspace's graph windows and frames; null when none is open.
    // A frame that was closed stays here (without its windows) until the
    // next show or CloseGraphs deletes it.
    Grafik* timeSeriesGraph = nullptr;
    Grafik2* xyPlot = nullptr;
    platform::Frame* seriesFrame = nullptr;
    platform::Frame* xyFrame = nullptr;
    TMyControlBar2* controlBar = nullptr;
    platform::ComboBox* dotSizeBox = nullptr;
    platform::ComboBox* overallSizeBox = nullptr;
    SeriesFileDialogData fileDialogData;

private:
    std::string name_;
    platform::Window* parent_ = nullptr;
};
