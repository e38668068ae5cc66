#pragma once
// What the sheet window needs of the main window that holds it: the
// vertical scroll bar at the right edge of the sheet band, the frame whose
// caption carries the sheet's state, and the report buffer. The main
// window implements it and, besides, passes its vertical scroll messages
// to THexdraVer6Window::EvVScroll and answers command 23510 (sent up the
// window tree with notification code 1 after every header click).

#include <string>

namespace platform {
class ScrollBar;
}
class TOutput;

class SheetHost {
public:
    virtual ~SheetHost() = default;
    // The bar the sheet sets to its row range and cursor row; may be null.
    virtual platform::ScrollBar* SheetVerticalScrollBar() = 0;
    // Sets the frame's caption; the sheet keeps the text it last set.
    virtual void SetFrameTitle(const std::string& title) = 0;
    // The report buffer the imports write to; may be null.
    virtual TOutput* SheetReport() = 0;
};
