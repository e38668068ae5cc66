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
}
class TFrameWindow;
class Grafik;
class Grafik2;
class TMyControlBar2;
class TComboBoxGadget;
class TTextGadget;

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

    Grafik* timeSeriesGraph = nullptr;
    Grafik2* xyPlot = nullptr;
    SeriesFileDialogData fileDialogData;
    TFrameWindow* seriesFrame = nullptr;
    TMyControlBar2* controlBar = nullptr;
    TComboBoxGadget* firstComboGadget = nullptr;
    TComboBoxGadget* secondComboGadget = nullptr;
    TTextGadget* textGadget = nullptr;

private:
    std::string name_;
    platform::Window* parent_ = nullptr;
};
