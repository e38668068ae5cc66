#pragma once
// Commands that work on the columns marked in the sheet (the menu
// transforms, the built-in statistics, the header menu's calculations) say
// why when they have nothing to work on: "Missing setting: marked column.
// Sorry." when no column is marked, "Invalid setting: marked column x
// without values. Sorry." or "Invalid setting: marked column x (<need>).
// Sorry." for marked columns they had to leave out.

#include <string>
#include <vector>

namespace platform {
class Window;
}
class ColumnStore;

// The marked columns in column order.
std::vector<long> MarkedColumns(const ColumnStore& store);

// No column marked: says so in owner's box and returns true.
bool NothingMarked(const ColumnStore& store, platform::Window* owner);
// The same for a count of marked columns the caller already has.
bool NothingMarked(long marked, platform::Window* owner);

// What a spline of y over x (at least 6 values, 2 valid pairs, at most a
// million points; see InterpolationKernels::SplineInterpolate) lacked when
// it gave no values; twoColumns: x and y are two marked columns.
std::string SplineNeed(const std::vector<double>& x, const std::vector<double>& y, bool twoColumns);

// The marked columns a command could not use, said in one box once the
// command has done what it could.
class MarkedColumnsLeftOut {
public:
    // need: what a column must hold for the command ("at least 11 values");
    // empty when any column with values will do.
    explicit MarkedColumnsLeftOut(std::string need = {}) : need_(std::move(need)) {}

    // A marked column without values.
    void Empty(const std::string& name) { names_.push_back(name); }
    // A marked column whose values gave no result.
    void Unfit(const std::string& name)
    {
        names_.push_back(name);
        unfit_ = true;
    }
    std::size_t Count() const { return names_.size(); }
    // Nothing when every column was used.
    void Say(platform::Window* owner) const;

private:
    std::string need_;
    std::vector<std::string> names_;
    bool unfit_ = false;
};
