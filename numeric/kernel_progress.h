#pragma once
// Progress shown by the long workspace kernels (lag loops, simplex search):
// a message line and a bar from 0 to 100 over the workspace's parent window.
// Moving the bar keeps the windows alive through the message pump.

#include <string>

class TWindow;

class KernelProgress {
public:
    KernelProgress(TWindow* parent, const std::string& text);
    ~KernelProgress();
    KernelProgress(const KernelProgress&) = delete;
    KernelProgress& operator=(const KernelProgress&) = delete;

    void SetText(const std::string& text);
    // Moves the bar (0..100) when the position changes, and pumps messages.
    void SetPosition(int percent);

    const std::string& Text() const { return text_; }
    int Position() const { return position_; }

private:
    std::string text_;
    int position_ = 0;
};
