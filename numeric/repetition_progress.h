#pragma once
// Progress of a loop of repetitions (surrogates, bootstrap samples, windows,
// refits) in the progress dialog with Stop. Each step moves the bar and pumps
// messages; after Stop the loop ends at its next step and keeps what it has.
// A loop whose size says it is long shows the dialog at once; any other
// shows it once it has taken kShowAfterCpu of CPU time (its work estimate
// may be low for this machine or these data), unless another progress is
// in sight, and a loop that ends sooner shows none and only pumps. A Stop
// pressed in any progress during the loop ends the loop too.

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

    // total repetitions; show false: shown only once the loop has run
    // showAfterCpu seconds of the calling thread's CPU time.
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

private:
    platform::Window* parent_;
    std::string text_;
    double showAtCpu_ = -1;  // thread CPU time at which to show; below 0 never
    long stopsAtStart_;
    std::unique_ptr<KernelProgress> progress_;
    long long total_;
    bool stopped_ = false;
};
