#pragma once
// View settings of the two graph windows. The openers build a record with
// every field zero and fill what they know; the graph copies it and owns
// its copy from then on.

#include <array>
#include <string>

#include "numeric/missing_value.h"  // kSeriesSeparator joins several series in one vector
#include "platform/draw/draw_objects.h"

// Settings of the time-series graph `Grafik`.
struct GraphSettings {
    int seriesCount = 0;
    double yDataMin = 0;
    double yDataMax = 0;
    double yAxisMin = 0;  // both limits 0: the graph takes the axis from the data
    double yAxisMax = 0;
    double mean = 0;
    double sd = 0;
    double xFirst = 0;
    double xLast = 0;
    double yOrigin = 0;
    double yTickStep = 0;
    double xLabelStep = 0;
    double yScaleFactor = 0;
    double xScale = 0;
    double yScale = 0;
    double yOriginOverride = 0;
    double count = 0;
    int plotLeft = 0, plotTop = 0, plotRight = 0, plotBottom = 0;
    double overallSize = 0;
    int fitToWindow = 0;
    int gridLines = 0;
    int showMeanLine = 0;
    int showSdBand = 0;
    int connectMode = 0;  // 0 line, 1 verticals, 2 step, 100 none
    int pointMode = 0;    // 0 none, 1 dots, 2 circles
    int showSummary = 0;
    int marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
    int tickLength = 0;
    int textYOffset = 0;
    int xLabelEvery = 0;
    std::array<int, 10> highlights{};  // 1-based positions; -1 = none
    platform::Font labelFont;
    int skipFlag = 0;
    double skipValue = 0;
    int missingEqual = 0;
    int missingBelow = 0;
    int missingAbove = 0;
    int centerMultiSeries = 0;
    int showYAxis = 0;
    int showXAxis = 0;
    int xAxisBefore = 0;
    int xAxisAfter = 0;
    int dotSize = 0;
    double extension = 0;
    std::string labelSeparator;
    double labelAngle = 0;
    int showFirstX = 0, showLastX = 0, showFirstY = 0, showLastY = 0;
    int germanNumbers = 0;
    int errorBars = 0;
    int markChosen = 0;
    int rotated = 0;
    int showMarkBoxes = 0;
    int colouredBars = 0;
    int xStartsAtZero = 0;
    int markVariable = 0;
    int groupVariable = 0;
    int currentGroup = 0;
};

// Settings of the x-y plot `Grafik2`.
struct XYPlotSettings {
    double yDataMin = 0, yDataMax = 0;
    double xDataMin = 0, xDataMax = 0;
    double yMean = 0, ySd = 0;
    double yOrigin = 0, xOrigin = 0;
    double yTickStep = 0, xTickStep = 0;
    double zoom = 0;
    double xScale = 0, yScale = 0;
    double yOriginOverride = 0;
    int plotLeft = 0, plotTop = 0, plotRight = 0, plotBottom = 0;
    int dotSize = 0;
    double overallSize = 0;
    int fitToWindow = 0;
    int gridLines = 0;
    int germanNumbers = 0;
    int pointStyle = 0;  // 0 connected line, 1 dots
    int showSummary = 0;
    int marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
    int tickLength = 0;
    int textXOffset = 0;
    int textYOffset = 0;
    double xLabelEvery = 0, yLabelEvery = 0;
    std::array<int, 10> marks{};  // 1-based point numbers; -1 = none
    int skipActive = 0;
    int skipEqual = 0, skipBelow = 0, skipAbove = 0;
    double skipValue = 0;
    bool hasScreenFont = false;  // false: the window's default font
    platform::Font screenFont;
};
