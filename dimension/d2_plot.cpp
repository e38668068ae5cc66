/*
 * Keeps one replaceable opener in a function-local static, created on first use; a plot request is
 * forwarded to it, or ignored while none is installed.
 */
#include "dimension/d2_plot.h"

namespace {

D2PlotOpener& Opener()
{
    static D2PlotOpener opener;
    return opener;
}

}  // namespace

void ShowD2Plot(platform::Window* owner, const Series& vertical, const Series& horizontal, const int marks[10])
{
    if (Opener())
        Opener()(owner, vertical, horizontal, marks);
}

D2PlotOpener SetD2PlotOpener(D2PlotOpener opener)
{
    D2PlotOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}
