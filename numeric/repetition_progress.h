#pragma once
// Progress of a loop of repetitions (surrogates, bootstrap samples, windows,
// refits) in the progress dialog with Stop. Each step moves the bar and pumps
// messages; after Stop the loop ends at its next step and keeps what it has.
// A loop too short to need it shows no dialog and only pumps; one whose
// length cannot be told beforehand (an iteration to convergence) can show
// its dialog once it has taken a given CPU time.

#include <memory>
#include <string>

#include "numeric/progress_poll.h"

class KernelProgress;

namespace platform {
class Window;
}

class RepetitionProgress {
public:
    // total repetitions; show false leaves the dialog out.
    RepetitionProgress(platform::Window* parent, const std::string& text, long long total, bool show = true);
    // Shown at once when show is true, else at the first poll after the
    // calling thread has spent showAfterCpu seconds of CPU time in the loop.
    RepetitionProgress(platform::Window* parent, const std::string& text, long long total, bool show,
                       double showAfterCpu);
    ~RepetitionProgress();
    RepetitionProgress(const RepetitionProgress&) = delete;
    RepetitionProgress& operator=(const RepetitionProgress&) = delete;

    // Moves the bar to done of total and pumps; false once Stop was pressed.
    bool Continue(long long done);
    // The same for a share in percent, as a kernel's poll (true: stop).
    bool Poll(int percent);
    ProgressPoll AsPoll();

    bool Stopped() const { return stopped_; }

private:
    platform::Window* parent_;
    std::string text_;
    double showAtCpu_ = -1;  // thread CPU time at which to show; below 0 never
    std::unique_ptr<KernelProgress> progress_;
    long long total_;
    bool stopped_ = false;
};
