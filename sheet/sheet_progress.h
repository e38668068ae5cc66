#pragma once
// Progress of the sheet's long loops. The sheet window binds the three
// hooks to the progress dialog; ProgressScope opens and closes it around
// one loop and passes a position on only when its percentage changes.

#include <functional>
#include <string>

class SheetProgress {
public:
    std::function<void(const std::string& message)> open;
    std::function<void(int percent)> setPosition;
    std::function<void()> close;
};

class ProgressScope {
public:
    ProgressScope(const SheetProgress* progress, const std::string& message);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    // done of total; pumps messages and moves the bar when the percentage changed.
    void Update(unsigned long long done, unsigned long long total);

private:
    const SheetProgress* progress_;
    int lastPercent_ = -1;
};
