#pragma once
// The one progress window of the run under way (platform::BusyGuard's work):
// the run's first progress makes it, each progress after it (one inside
// another, or one of a later stage) takes it over instead of making its
// own, and between two stages it stays on the screen until the run ends.
// It shows the text and bar of the innermost progress that holds it; its
// Stop (and its close box) reaches the innermost one that offers Stop, and
// between two stages, where no loop would hear a Stop, asks the whole run
// to end.

class KernelProgress;
class TFort;

namespace platform {
class Window;
}

class RunProgressWindow {
public:
    // The window for progress, made now: the run's (made over parent when
    // the run shows none yet, or none with Stop where progress offers Stop);
    // null outside a run, or where it cannot be made.
    static TFort* Take(KernelProgress& progress, platform::Window* parent);
    // progress is done with the window: it shows the progress around it
    // again, or waits for the run's next stage.
    static void Release(KernelProgress& progress);

    static TFort* Window();
    // Whether the window shows progress's text and bar now.
    static bool Shows(const KernelProgress& progress);
    // Whether the window waits between two stages of the run under way.
    static bool Waiting();
    // The run's last stage is over: a window that waits for another goes
    // now, before the run tells in a box how it ended.
    static void EndWaiting();
};
