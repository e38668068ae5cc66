#pragma once
// Progress shown by the long workspace kernels (lag loops, simplex search)
// and the loops of the analyses: the progress dialog TFort over the
// workspace's parent window for the length of the call. Moving the bar
// pumps messages; a dialog that cannot be made leaves the computation
// running without one. With a Stop button (for loops that can run for
// seconds), pressing Stop or closing the dialog sets the program's stop
// state (numeric/message_pump.h), so that the loop ends at its next test of
// StopPressed() and a run around the loop ends too.
//
// A run (a command's computation) shows one progress window from its first
// progress to its end: a progress inside another, or in a later stage of the
// same run, takes over the window the run shows instead of making one, and
// between two stages the window stays, with its Stop, until the run ends,
// so that a click meant for Stop never lands on the window beneath.

#include <memory>
#include <string>

#include "numeric/message_pump.h"

class TFort;

namespace platform {
class Window;
}

class KernelProgress {
public:
    static constexpr int kStoppableResourceId = 51413;
    static constexpr int kStopId = 51414;
    enum class Buttons { kNone, kStop };

    KernelProgress(platform::Window* parent, const std::string& text, Buttons buttons = Buttons::kNone);
    ~KernelProgress();
    KernelProgress(const KernelProgress&) = delete;
    KernelProgress& operator=(const KernelProgress&) = delete;

    void SetText(const std::string& text);
    // Moves the bar (0..100) and pumps messages.
    void SetPosition(int percent);

    // Whether Stop was pressed (or the dialog closed) since it appeared, or
    // the program's stop state asks the run to end (a Stop elsewhere, closing
    // the program).
    bool StopPressed() const
    {
        if (!stopPressed_)
            return StopRequested();
        platform::NoteStopHeard();
        return true;
    }

    // How many times Stop was pressed in any progress so far: a loop around
    // a progress learns from it that a Stop pressed inside was meant for it too.
    static long StopsPressed();

    // Whether a long kernel is running (some progress exists): its loop
    // pumps messages, so work triggered from them should wait for its end.
    static bool Running();

    // Whether the run under way shows a progress window that no progress
    // holds now (between two stages): the next stage takes it at once.
    static bool RunWindowWaiting();

    // The dialog while the kernel runs (null when it could not be made).
    TFort* Dialog() const;

    // Called when a progress is made (finished false) and before its dialog
    // goes (finished true); tests look at the dialog through it, and may
    // press Stop by setting the stop flag.
    using Observer = void (*)(KernelProgress& progress, bool finished);
    static void SetObserver(Observer observer);
    // Called with every position the bar is moved to, so that a test can
    // tell a loop that moves it as it goes from one that only ends at 100.
    using MoveObserver = void (*)(KernelProgress& progress, int percent);
    static void SetMoveObserver(MoveObserver observer);

private:
    friend class RunProgressWindow;
    void PressStop();

    std::unique_ptr<TFort> own_;  // outside a run
    bool inRunWindow_ = false;    // shows in the run's window
    bool stoppable_;
    std::string text_;
    int percent_ = 0;
    bool stopPressed_ = false;
};
