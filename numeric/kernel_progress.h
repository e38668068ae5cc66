#pragma once
// Progress shown by the long workspace kernels (lag loops, simplex search,
// ROC sums): a message line and a bar from 0 to 100 over the workspace's
// parent window. Moving the bar keeps the windows alive through the message
// pump. The kernels stay free of windows: the program installs hooks that
// show its progress dialog; without hooks only the pump runs.

#include <functional>
#include <string>

class TWindow;

struct KernelProgressHooks {
    std::function<void(TWindow* parent, const std::string& text)> open;
    std::function<void(const std::string& text)> setText;
    std::function<void(int percent)> setPosition;
    std::function<void()> close;
};

void SetKernelProgressHooks(KernelProgressHooks hooks);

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
