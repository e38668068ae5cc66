// The time-series graph's presentation preset, the stepping through groups
// of rows (or half screens), and the mark boxes under the positions.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "graphs/Grafik.h"
#include "numeric/checked_integer.h"
#include "numeric/missing_value.h"
#include "platform/combo_box.h"
#include "platform/draw/device_context.h"
#include "sheet/SeriesFileHelper.h"
#include "sheet/THexdraVer6Window.h"
#include "sheet/column_store.h"
#include "sheet/sheet_toolkit_binding.h"

namespace TextAlign = platform::TextAlign;

void Grafik::RegisterPresetCommands()
{
    auto& t = Responses();
    // The preset may ask for the label file, and stepping reads the group
    // column from the sheet (and keeps a picture file): not while a run goes on.
    t.Command(11206, this, &Grafik::CmPreset, platform::BusyPolicy::Refused);
    t.Command(11304, [this] { StepGroup(true); }, platform::BusyPolicy::Refused);
    t.Command(11341, [this] { StepGroup(false); }, platform::BusyPolicy::Refused);
}

// The label file is asked for first, before a setting changes, so a cancelled or failed choice
// leaves the graph as it was.
void Grafik::CmPreset()
{
    GraphSettings& s = settings;
    if (s.markVariable < 0) {
        const SheetQuestions questions = ToolkitSheetQuestions(this);
        SeriesFileHelper files(&questions);
        LabelTable labels;
        if (!files.OpenIndexedTextFile(labels))
            return;
        gGraphAxisLabels = std::move(labels);
        // With the variable no longer negative, a second run of the preset skips the question and
        // keeps these labels.
        s.markVariable = 2;
    }
    s.pointMode = 1;
    s.yAxisMin = -2.0;
    s.yAxisMax = 2.0;
    s.xAxisBefore = s.xAxisAfter = 1;
    s.dotSize = 6;
    // Index 5 goes with the dot size 6 set above; the box is touched only once it exists and has
    // its entries.
    if (dotSizeBox && boxesFilled)
        dotSizeBox->SetSelIndex(5);
    s.showFirstX = s.showLastX = 0;
    s.showFirstY = s.showLastY = s.germanNumbers = 1;
    s.errorBars = 1;
    s.markChosen = 0;
    s.rotated = 1;
    s.showMarkBoxes = 1;
    s.showYAxis = 1;
    s.showXAxis = 0;
    s.colouredBars = 1;
    lineSizePen = 22;
    fontIndex = 4;
    fontLabelOffset = 24;
    // Group variable 1 switches StepGroup from half screens to groups, and with group 0 current
    // the next step forward looks for group 1.
    s.groupVariable = 1;
    s.currentGroup = 0;
    Invalidate(true);
}

void Grafik::StepGroup(bool next)
{
    GraphSettings& s = settings;
    if (s.groupVariable < 1) {
        // Half the visible range, rounded down: rows 0 to 101 give h = 50, so a step forward shows
        // 50 to 151. Going back is refused when xFirst would fall below 0.
        const double h = std::floor((s.xLast - s.xFirst) / 2);
        if (next) {
            s.xFirst += h;
            s.xLast += h;
            s.showFirstX = s.showLastX = 0;
        } else if (s.xFirst - h >= 0) {
            s.xFirst -= h;
            s.xLast -= h;
            s.showFirstX = s.showLastX = 0;
        }
        Invalidate(true);
        return;
    }
    // The picture of the group shown so far is kept before the next one.
    if (next)
        CmCopy();
    // Read anew for each step, so edits in the sheet count. Without a sheet window the column
    // stays empty, no group is found and the view does not move.
    gGraphGroups.clear();
    if (SheetWindowForGraphs())
        SheetWindowForGraphs()->Store().GetColumn(gGraphGroups, s.groupVariable, 1, 1, -1, 0);
    // Kept so that a step to a group without rows can be taken back below; a step back from group
    // 0 searches group 0 again.
    const int before = s.currentGroup;
    if (next)
        s.currentGroup += 1;
    else if (s.currentGroup > 0)
        s.currentGroup -= 1;
    long long start = -1, end = -1;
    // Takes the first unbroken run of rows whose whole part is the group number: in 1, 1.5, 2, 2,
    // 1 group 1 is rows 0 and 1, and the later 1 is not reached. A missing value ends the run too.
    for (long long i = 0; i < static_cast<long long>(gGraphGroups.size()); ++i) {
        const double g = gGraphGroups[static_cast<std::size_t>(i)];
        const bool member = !IsMissing(g) && std::trunc(g) == s.currentGroup;
        if (member && start < 0)
            start = i;
        if (start >= 0) {
            if (!member)
                break;
            end = i;
        }
    }
    if (start >= 0) {
        // xLast is one past the last row of the run, so rows 0 and 1 give 0 to 2.
        s.xFirst = static_cast<double>(start);
        s.xLast = static_cast<double>(end + 1);
    } else {
        s.currentGroup = before;
    }
    Invalidate(true);
}

// Boxes under the positions with the mark variable's values (or the labels
// they number); numbers outside the vectors give no text.
void Grafik::DrawMarkBoxes(platform::DC& dc, bool onScreen)
{
    GraphSettings& s = settings;
    if (!s.showMarkBoxes)
        return;
    // With markVariable at 0 or below, or no sheet window, the marks already in the vector are
    // used.
    if (s.markVariable > 0 && SheetWindowForGraphs()) {
        gGraphMarks.clear();
        SheetWindowForGraphs()->Store().GetColumn(gGraphMarks, s.markVariable, 1, 1, -1, 0);
    }
    const platform::Pen previous = dc.GetPen();
    if (s.colouredBars)
        dc.SelectPen(Pens()[onScreen ? 25 : 26]);
    dc.SetTextAlign((s.rotated ? TextAlign::kLeft : TextAlign::kRight) | TextAlign::kTop);
    const double w = 0.4 * s.xScale;
    const double h = s.plotBottom - s.plotTop;
    const long long marks = static_cast<long long>(gGraphMarks.size());
    const long long labels = static_cast<long long>(gGraphAxisLabels.size());
    for (long long i = static_cast<long long>(s.xFirst) + 1; i < static_cast<long long>(s.xLast) + s.xAxisBefore; ++i) {
        const long long d = i - static_cast<long long>(s.xFirst);
        const double x = X(static_cast<double>(d));
        DrawRect(dc, x - w, s.plotTop + 0.05 * h, x + w, 1.53 * s.plotBottom);
        std::string text;
        if (d - 1 >= 0 && d - 1 < marks && !IsMissing(gGraphMarks[d - 1])) {
            // A mark's whole part, also when no int holds it.
            const double mark = gGraphMarks[d - 1];
            // Room for the largest double, which %.0f writes with 309 digits.
            char number[400];
            if (const std::optional<int> whole = TruncatedTo<int>(mark))
                std::snprintf(number, sizeof number, "%i", *whole);
            else
                std::snprintf(number, sizeof number, "%.0f", std::trunc(mark));
            text = number;
        }
        if (i - 1 >= 0 && i - 1 < marks && !IsMissing(gGraphMarks[i - 1])) {
            const double k = gGraphMarks[i - 1];
            // A mark from 0 to below the number of labels picks its label in place of the number,
            // by its whole part: 2.7 takes label 2.
            if (k >= 0 && k < labels)
                text = gGraphAxisLabels[static_cast<std::size_t>(k)];
        }
        if (!text.empty())
            TextAt(dc, x, 1.52 * s.plotBottom, text);
    }
    dc.SelectPen(previous);
    MovePen(dc, s.plotLeft, s.plotBottom + 1);
    DrawLineTo(dc, s.plotRight, s.plotBottom + 1);
    if (s.yDataMin <= 0 || std::floor(s.yAxisMin) <= 0) {
        MovePen(dc, s.plotLeft - s.tickLength, s.yOrigin);
        DrawLineTo(dc, s.plotRight, s.yOrigin);
    }
}
