#pragma once
// Watches the progress dialogs of long kernels in a test: how many appeared,
// the message of the latest, the positions its bar was moved to, the one it
// had when it went, and, when asked, presses its Stop button as soon as it
// appears.

#include <functional>
#include <string>
#include <vector>

#include "numeric/TFort.h"
#include "numeric/kernel_progress.h"
#include "numeric/message_pump.h"
#include "platform/event_pump.h"
#include "platform/test_harness.h"

struct ProgressSeen {
    int made = 0;
    std::string text;
    std::vector<int> moves;  // every position set, in order
    int lastPosition = -1;
};

class ProgressWatch {
public:
    // onShow, when given, runs as each dialog appears (before any Stop).
    explicit ProgressWatch(bool pressStop = false, std::function<void()> onShow = {})
    {
        State() = {ProgressSeen(), pressStop, std::move(onShow)};
        KernelProgress::SetObserver(&Observe);
        KernelProgress::SetMoveObserver(&Moved);
    }
    ~ProgressWatch()
    {
        KernelProgress::SetObserver(nullptr);
        KernelProgress::SetMoveObserver(nullptr);
        gStopRequested = 0;  // a pressed Stop ends with the test step
    }
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

    const ProgressSeen& Seen() const { return State().seen; }

    // Presses Stop when a bar is first moved to percent or beyond.
    void PressStopAt(int percent) { State().stopAt = percent; }
    // Queues a click on Stop when a bar is first moved to percent or
    // beyond; the program's pump serves it 10 ms later at the soonest (not
    // as the bar moves), so that it lands in the work that follows the move.
    void PostStopAt(int percent)
    {
        State().stopAt = percent;
        State().postStop = true;
    }

private:
    struct Watching {
        ProgressSeen seen;
        bool pressStop = false;
        std::function<void()> onShow;
        int stopAt = -1;
        bool postStop = false;
    };
    static Watching& State()
    {
        static Watching watching;
        return watching;
    }
    static void Moved(KernelProgress& progress, int percent)
    {
        Watching& w = State();
        w.seen.moves.push_back(percent);
        if (w.stopAt >= 0 && percent >= w.stopAt && progress.Dialog()) {
            w.stopAt = -1;
            if (!w.postStop) {
                platform::harness::ClickControl(*progress.Dialog(), KernelProgress::kStopId);
                return;
            }
            platform::harness::PostClick(*progress.Dialog(), KernelProgress::kStopId);
            gLastPumpTick = platform::TickCountMs() - 40;  // the pump serves at most every 50 ms
        }
    }
    static void Observe(KernelProgress& progress, bool finished)
    {
        Watching& w = State();
        if (!progress.Dialog())
            return;
        if (finished) {
            w.seen.lastPosition = progress.Dialog()->Position();
            return;
        }
        ++w.seen.made;
        w.seen.text = progress.Dialog()->Message();
        if (w.onShow)
            w.onShow();
        if (w.pressStop)
            platform::harness::ClickControl(*progress.Dialog(), KernelProgress::kStopId);
    }
};
