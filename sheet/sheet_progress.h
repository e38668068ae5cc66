#pragma once
// Progress of the sheet's long loops. The sheet window binds the hooks to
// the progress dialog; ProgressScope opens and closes it around one loop
// and passes a position on only when its percentage changes. A stoppable
// scope opens the dialog with a Stop button, and its loop ends early once
// Stopped() says so.

#include <functional>
#include <string>

class SheetProgress {
public:
    std::function<void(const std::string& message)> open;
    std::function<void(int percent)> setPosition;
    std::function<void()> close;
    // The dialog with a Stop button, and whether Stop was pressed since it
    // opened; without them a stoppable scope opens the plain dialog.
    std::function<void(const std::string& message)> openStoppable;
    std::function<bool()> stopPressed;
};

class ProgressScope {
public:
    enum class Buttons { kNone, kStop };

    ProgressScope(const SheetProgress* progress, const std::string& message, Buttons buttons = Buttons::kNone);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    // done of total; pumps messages and moves the bar when the percentage changed.
    void Update(unsigned long long done, unsigned long long total);
    // Later Updates move the bar within from .. to percent only, for one
    // stage of a run of several.
    void SetStage(int from, int to);
    // Whether Stop was pressed in a stoppable scope (never in another).
    bool Stopped() const;

private:
    const SheetProgress* progress_;
    bool stoppable_;
    int lastPercent_ = -1;
    int stageFrom_ = 0, stageTo_ = 100;
};
