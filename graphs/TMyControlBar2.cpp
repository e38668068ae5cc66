/*
 * Both boxes and both notifications reach one handler, which passes no value on and only marks the
 * graph for repainting.
 */
#include "graphs/TMyControlBar2.h"

#include "platform/messages.h"

TMyControlBar2::TMyControlBar2(platform::Window* graph, platform::Window* frame, bool horizontal)
    : platform::ControlBar(frame, horizontal), graph_(graph)
{
    auto& t = Responses();
    for (int box : {kDotSizeBoxId, kOverallSizeBoxId})
        for (int code : {platform::CBN_SELCHANGE, platform::CBN_EDITCHANGE})
            t.Notify(box, code, this, &TMyControlBar2::EvComboChange);
}

void TMyControlBar2::EvComboChange()
{
    // A null graph is accepted; changes then do nothing.
    if (graph_)
        graph_->Invalidate(true);
}
