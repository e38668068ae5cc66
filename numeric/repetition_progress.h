#pragma once
// Progress of a loop of repetitions (surrogates, bootstrap samples, windows,
// refits) in the progress dialog with Stop. Each step moves the bar and pumps
// messages; after Stop the loop ends at its next step and keeps what it has.
// A loop whose size says it is long shows the dialog at once; any other
// shows it once the program has spent kShowAfterCpu of CPU time in it (its
// work estimate may be low for this machine or these data), unless another
// progress is in sight, and a loop that ends sooner shows none and only
// pumps; where the run shows its window already, between two of its stages
// (numeric/kernel_progress.h), a loop takes it at once. A step of the loop handed to a worker (a pumped step) shows it
// while the step runs. The program's stop state ends the loop (a Stop
// pressed in any progress, closing the program), and so does a Stop pressed
// during the loop that a calculation inside it has cleared again.

#include <memory>
#include <string>

#include "numeric/progress_poll.h"

class KernelProgress;

namespace platform {
class Window;
}

class RepetitionProgress {
public:
    static constexpr double kShowAfterCpu = 0.3;

    // total repetitions; show false: shown only once the program has spent
    // showAfterCpu seconds of CPU time in the loop.
    RepetitionProgress(platform::Window* parent, const std::string& text, long long total, bool show = true,
                       double showAfterCpu = kShowAfterCpu);
    ~RepetitionProgress();
    RepetitionProgress(const RepetitionProgress&) = delete;
    RepetitionProgress& operator=(const RepetitionProgress&) = delete;

    // Moves the bar to done of total and pumps; false once Stop was pressed.
    bool Continue(long long done);
    // The same for a share in percent, as a kernel's poll (true: stop).
    bool Poll(int percent);
    ProgressPoll AsPoll();

    bool Stopped() const { return stopped_; }
    // Whether Stop was pressed, without pumping or moving the bar: for the
    // wait of a pumped step, to pass a Stop on to the step.
    bool StopPressed();
    // At the loop's end: asks the stop state once more, so that a Stop
    // pressed during the last repetition's work (which no Continue
    // followed, such as the pumps of writing its result) ends the loop
    // too; true when Stop ended it.
    bool FinallyStopped();

    // Called as a pumped step's wait serves messages: the innermost loop of
    // the calling thread shows its dialog if it has run long.
    static void ShowInnermostIfDue();

private:
    void ShowIfDue();

    platform::Window* parent_;
    std::string text_;
    double showAtCpu_ = -1;  // program CPU time at which to show; below 0 never
    long stopsAtStart_;
    int percent_ = 0;                       // where the bar is
    RepetitionProgress* outer_ = nullptr;  // the loop around this one
    std::unique_ptr<KernelProgress> progress_;
    long long total_;
    bool stopped_ = false;
};
