#include "numeric/TDataVerwaltenNew.h"

#include "platform/frame.h"

TDataVerwaltenNew::TDataVerwaltenNew(platform::Window* parent, const char* name)
    : name_(name ? std::string(name).substr(0, kNameLength) : std::string("Time Series")), parent_(parent)
{
}

TDataVerwaltenNew::~TDataVerwaltenNew() { CloseGraphs(); }

// Deleting a frame deletes its client and bars; a frame tells the workspace
// when it goes, so the pointers are null by the time each delete returns.
void TDataVerwaltenNew::CloseGraphs()
{
    platform::Frame* series = seriesFrame;
    platform::Frame* xy = xyFrame;
    seriesFrame = nullptr;
    xyFrame = nullptr;
    delete series;
    delete xy;
    timeSeriesGraph = nullptr;
    xyPlot = nullptr;
    controlBar = nullptr;
    dotSizeBox = nullptr;
    overallSizeBox = nullptr;
}
