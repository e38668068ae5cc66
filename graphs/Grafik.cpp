/*
 * Takes in the time-series graph's data and keeps the split into series, the settings and the
 * frame's size boxes in step. SetData fills gGraphSeries, SplitOf finds where the series lie and
 * the extremes over all, and TakeSplit stores the result in the settings and puts series 1 into
 * gGraphDrawnSeries. The stretches are kept under the data's generation number, so they are
 * scanned again only after the data change. The size commands and ReadSizeBoxes both write dotSize
 * and overallSize, and the boxes, once filled, decide at each read.
 */
#include "graphs/Grafik.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <tuple>

#include "graphs/drawing_progress.h"
#include "graphs/series_frame.h"
#include "graphs/series_summary.h"
#include "numeric/checked_integer.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/pumped_step.h"
#include "numeric/typed_number.h"
#include "platform/combo_box.h"
#include "platform/control_bar.h"
#include "platform/kept_picture.h"

namespace {

// The extremes over all series start beyond any value, so series above
// 9,999,999 or below -9,999,999 keep their own range.
constexpr double kMinStart = std::numeric_limits<double>::max();
// The negated maximum, because numeric_limits<double>::min() is the smallest positive normal value
// and would hide data that are all negative.
constexpr double kMaxStart = -std::numeric_limits<double>::max();

// The size boxes offer factors 0.1 to 1 on the plot height.
constexpr double kLargestOverallSize = 100;

}  // namespace

Grafik::Grafik(platform::Window* parent, const std::string& title) : platform::Window(parent, title)
{
    SetScroller(20, 20, 100, 100);
    // A paint of many long series takes long: it is drawn in slices and
    // kept for the paints that follow.
    platform::KeepPicture(*this);
    drawingProgress = std::make_unique<DrawingProgress>(*this);
    sectionMarks.fill(-1);
    for (auto& s : selectedSections)
        s = {-1, -1};
    RegisterSizeCommands();
    RegisterViewCommands();
    RegisterWalkThroughCommands();
    RegisterPresetCommands();
}

// Dot Size and Over All Size: each item also selects its entry of the bar's
// size box, which the next paint reads, so the choice lasts.
void Grafik::RegisterSizeCommands()
{
    auto& t = Responses();
    const std::pair<int, int> dots[5] = {{11182, 2}, {11330, 4}, {11334, 6}, {11336, 8}, {11338, 10}};
    // The lambdas capture copies of the bindings, which every compiler takes.
    for (auto [id, size] : dots) {
        t.Command(id, [this, size = size] {
            settings.dotSize = size;
            if (dotSizeBox && boxesFilled)
                dotSizeBox->SetSelIndex(size - 1);
            Invalidate(true);
        });
        t.Enabler(id, [this, size = size](platform::CommandEnabler& ce) { ce.SetCheck(settings.dotSize == size); });
    }
    // Command id, factor and box entry: the list runs from 0.1 to 1, so 0.8 stands at index 7.
    const std::tuple<int, double, int> sizes[4] = {{11283, 1.0, 9}, {11289, 0.8, 7}, {11287, 0.6, 5}, {11285, 0.4, 3}};
    for (auto [id, size, entry] : sizes)
        t.Command(id, [this, size = size, entry = entry] {
            settings.overallSize = size;
            if (overallSizeBox && boxesFilled)
                overallSizeBox->SetSelIndex(entry);
            Invalidate(true);
        });
}

// Defaulted here and not in the header, where DrawingProgress is just declared: unique_ptr needs
// the complete type to delete it.
Grafik::~Grafik() = default;

void Grafik::SetData(const Series& series, const GraphSettings& given)
{
    // The copy and the passes over the values run while the windows are
    // served: a graph open meanwhile still draws the data it has, which
    // changes only after the step.
    const bool copied = &series != &gGraphSeries;
    Series copy;
    SeriesSplit split;
    RunPumpedStep(series.size(), [&] {
        if (copied)
            copy = series;
        split = SplitOf(copied ? copy : series, given.skipFlag, given.skipValue);
    });
    if (copied)
        gGraphSeries.swap(copy);
    gGraphAxisLabels.clear();
    gGraphMarks.clear();

    settings = given;
    settings.errorBars = 0;
    settings.markChosen = 0;
    settings.rotated = 0;
    settings.showMarkBoxes = 0;
    settings.colouredBars = 0;
    settings.markVariable = -1;
    settings.groupVariable = -1;
    settings.currentGroup = -1;

    // The new number must be there before TakeSplit, which stamps the stretches with it; raised
    // afterwards, it would make KeptStretches scan the data again.
    ++gGraphSeriesGeneration;
    TakeSplit(split);

    settings.labelSeparator = ".";
    settings.xLast = settings.count;
    settings.labelAngle = 0;
    settings.showFirstX = settings.showLastX = settings.showFirstY = settings.showLastY = 1;
    settings.germanNumbers = 1;
    settings.dotSize = 2;
    settings.missingEqual = 1;
    settings.missingBelow = 0;
    settings.missingAbove = 0;
    settings.pointMode = 0;
    settings.xFirst = 0;
    settings.centerMultiSeries = settings.showYAxis = settings.showXAxis = 1;
    settings.xAxisBefore = settings.xAxisAfter = 0;
    settings.labelFont = platform::Font{"Times New Roman", -11};
    settings.tickLength = 15;
    settings.textYOffset = -5;
    settings.extension = 1.0;

    // Not on the first call, since hasData is still 0 then.
    if (hasData)
        Invalidate(true);
    hasData = 1;
}

void Grafik::SaveSettings()
{
    keptSettings = settings;
    keptSettingsValid = 1;
}

// The pointers are kept but not owned. Clearing boxesFilled makes the next ReadSizeBoxes fill the
// new boxes.
void Grafik::SetStatusGadgets(platform::ComboBox* dotBox, platform::ComboBox* sizeBox, platform::ControlBar* bar)
{
    dotSizeBox = dotBox;
    overallSizeBox = sizeBox;
    statusField = bar;
    boxesFilled = 0;
}

Grafik::SeriesSplit Grafik::SplitOf(const Series& series, int skipFlag, double skipValue)
{
    SeriesSplit split;
    split.stretches = StretchesOf(series);
    const std::vector<SeriesStretch>& stretches = split.stretches;
    // 5 values, a separator and 3 values give size 9 and two stretches, so 1 + 2 - 1 = 2. An empty
    // vector or a lone value gives 0, which leaves longest at 0 and the extremes at their start
    // values.
    split.seriesCount = static_cast<int>((series.size() > 1 ? 1 : 0) + stretches.size() - 1);
    split.smallest = kMinStart;
    split.largest = kMaxStart;
    for (int k = 1; k <= split.seriesCount; ++k) {
        const SeriesStretch& st = stretches[static_cast<std::size_t>(k - 1)];
        const std::size_t length = st.end - st.begin;
        const SeriesSummary d = SummarizeExtremes(series.data() + st.begin, length, skipFlag, skipValue);
        split.longest = std::max(split.longest, static_cast<double>(length));
        split.smallest = std::min(split.smallest, d.minX);
        split.largest = std::max(split.largest, d.maxX);
    }
    return split;
}

// split must come from the present gGraphSeries, because its stretches are offsets into it.
// StretchesOf returns at least one stretch, so the first exists even for empty data. After the
// swap split holds the old stretches.
void Grafik::TakeSplit(SeriesSplit& split)
{
    settings.seriesCount = split.seriesCount;
    // The drawn series holds series 1 afterwards.
    const SeriesStretch first = split.stretches[0];
    gGraphDrawnSeries.assign(gGraphSeries.begin() + static_cast<std::ptrdiff_t>(first.begin),
                             gGraphSeries.begin() + static_cast<std::ptrdiff_t>(first.end));
    stretches.swap(split.stretches);
    stretchesGeneration = gGraphSeriesGeneration;
    gGraphDrawnSeriesNumber = 1;
    settings.count = split.longest;
    settings.yDataMax = split.largest;
    settings.yDataMin = split.smallest;
}

void Grafik::SplitSeries()
{
    SeriesSplit split = SplitOf(gGraphSeries, settings.skipFlag, settings.skipValue);
    TakeSplit(split);
}

// Scans again when the data's generation has moved on or nothing is kept yet. The reference stays
// good until the next scan or TakeSplit.
const std::vector<Grafik::SeriesStretch>& Grafik::KeptStretches()
{
    if (stretchesGeneration != gGraphSeriesGeneration || stretches.empty()) {
        stretches = StretchesOf(gGraphSeries);
        stretchesGeneration = gGraphSeriesGeneration;
    }
    return stretches;
}

std::vector<Grafik::SeriesStretch> Grafik::SeriesStretches() { return StretchesOf(gGraphSeries); }

// n separators give n + 1 stretches, empty ones included: 4, separator, 7, 8 gives {0, 1} and {2,
// 4}. end is the separator's index or the vector's size, so it is not part of the series.
std::vector<Grafik::SeriesStretch> Grafik::StretchesOf(const Series& series)
{
    std::vector<SeriesStretch> stretches;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < series.size(); ++i)
        if (series[i] == kSeriesSeparator) {
            stretches.push_back({begin, i});
            begin = i + 1;
        }
    stretches.push_back({begin, series.size()});
    return stretches;
}

// Appends to target without clearing it. A number past the last series adds nothing, and 1 or less
// takes the first. target must not be gGraphSeries, since the insert would read from the vector it
// is changing.
void Grafik::ExtractSeries(int seriesNumber, Series& target)
{
    auto begin = gGraphSeries.begin();
    const auto end = gGraphSeries.end();
    for (int stretch = 1; stretch < seriesNumber && begin != end; ++stretch) {
        begin = std::find(begin, end, kSeriesSeparator);
        if (begin != end)
            ++begin;
        else
            return;
    }
    target.insert(target.end(), begin, std::find(begin, end, kSeriesSeparator));
}

void Grafik::ReadSizeBoxes()
{
    if (!dotSizeBox || !overallSizeBox)
        return;
    if (!boxesFilled) {
        dotSizeBox->ClearList();
        for (int i = 1; i <= 14; ++i)
            dotSizeBox->AddString(std::to_string(i));
        dotSizeBox->SetSelIndex(0);
        overallSizeBox->ClearList();
        for (const char* s : {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"})
            overallSizeBox->AddString(s);
        overallSizeBox->SetSelIndex(9);
        boxesFilled = 1;
    }
    const int dotIndex = dotSizeBox->GetSelIndex();
    // The selected entry comes first; the typed text counts when nothing is selected or the entry
    // gives 0. If both give 0, entry 0 is selected so that box and drawing agree on 1.
    int dot = dotIndex >= 0 ? TypedInteger(dotSizeBox->GetString(dotIndex)) : 0;
    if (dot == 0)
        dot = TypedInteger(dotSizeBox->GetText());
    if (dot == 0) {
        dotSizeBox->SetSelIndex(0);
        dot = 1;
    }
    settings.dotSize = dot;
    const int sizeIndex = overallSizeBox->GetSelIndex();
    const std::string sizeText = sizeIndex >= 0 ? overallSizeBox->GetString(sizeIndex) : overallSizeBox->GetText();
    // A factor that is no positive number, or one so large that the plot's
    // pixel positions would leave int, counts as 1.
    const double size = TypedNumber(sizeText);
    // A typed 2.5 is kept, while 0, -1 or 250 gives 1.0; the test size > 0 also turns a NaN away.
    settings.overallSize = size > 0 && size <= kLargestOverallSize ? size : 1.0;
}
