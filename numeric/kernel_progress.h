#pragma once
// Progress shown by the long workspace kernels (lag loops, simplex search):
// the progress dialog TFort over the workspace's parent window for the length
// of the call, created and shown at construction and destroyed at the end.
// Moving the bar pumps messages; a dialog that cannot be made leaves the
// computation running without one.

#include <memory>
#include <string>

class TFort;

namespace platform {
class Window;
}

class KernelProgress {
public:
    KernelProgress(platform::Window* parent, const std::string& text);
    ~KernelProgress();
    KernelProgress(const KernelProgress&) = delete;
    KernelProgress& operator=(const KernelProgress&) = delete;

    void SetText(const std::string& text);
    // Moves the bar (0..100) and pumps messages.
    void SetPosition(int percent);

    // The dialog while the kernel runs (null when it could not be made).
    TFort* Dialog() const { return dialog_.get(); }

    // Called when a progress is made (finished false) and before its dialog
    // goes (finished true); tests look at the dialog through it.
    using Observer = void (*)(KernelProgress& progress, bool finished);
    static void SetObserver(Observer observer);

private:
    std::unique_ptr<TFort> dialog_;
};
