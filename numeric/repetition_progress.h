#pragma once
// Progress of a loop of repetitions (surrogates, bootstrap samples, windows,
// refits) in the progress dialog with Stop. Each step moves the bar and pumps
// messages; after Stop the loop ends at its next step and keeps what it has.
// A loop too short to need it shows no dialog and only pumps.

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
    std::unique_ptr<KernelProgress> progress_;
    long long total_;
    bool stopped_ = false;
};
