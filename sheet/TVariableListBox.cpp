/*
 * A list box that offers the sheet's columns for picking and loads the picked ones. List position
 * i stands for column i + 1, and names and values are read from the sheet's store at the time of
 * the call, not kept here. One picked column is loaded as it is; several are interleaved row by
 * row. Without a sheet the list stays empty and the loading methods report failure. The key
 * handler replaces the list box's own keyboard selection.
 */
#include "sheet/TVariableListBox.h"

#include <algorithm>

#include "numeric/TOutput.h"
#include "numeric/text_functions.h"
#include "platform/messages.h"
#include "sheet/THexdraVer6Window.h"

namespace {

// The positions Ctrl+C remembered last, shared by all pickers.
std::vector<int>& SavedSelection()
{
    // Holds positions, not names: pasted into another picker, they pick whatever columns stand at
    // those places.
    static std::vector<int> saved;
    return saved;
}

// The series each column is read into while several are interleaved.
Series& PickerWorkSeries()
{
    // Overwritten by every column read, so nothing in it may be relied on after the next read.
    static Series work;
    return work;
}

constexpr std::size_t kNamesListLimit = 150;

}  // namespace

TVariableListBox::TVariableListBox(platform::Window* parent, int resourceId, THexdraVer6Window* sheet)
    : platform::ListBox(parent, resourceId), sheet_(sheet)
{
    using platform::MouseMessage;
    auto& t = Responses();
    t.OnMouse(MouseMessage::LButtonDown, [this](unsigned, platform::Point) { DefaultProcessing(); });
    t.OnMouse(MouseMessage::LButtonDblClk, [this](unsigned, platform::Point) {
        DefaultProcessing();
        // Reads the names again, so that columns added or renamed since the list was filled show
        // up.
        Refill();
    });
    // For a selection call the index -1 means all items. The first click of a right double-click
    // picks everything, and the second then clears it.
    t.OnMouse(MouseMessage::RButtonDown, [this](unsigned, platform::Point) {
        DefaultProcessing();
        SetSel(-1, true);
    });
    t.OnMouse(MouseMessage::RButtonDblClk, [this](unsigned, platform::Point) {
        DefaultProcessing();
        SetSel(-1, false);
    });
    t.OnKeyDown([this](unsigned k, unsigned r, unsigned m) { EvKeyDown(k, r, m); });
}

void TVariableListBox::SetupWindow()
{
    platform::ListBox::SetupWindow();
    AppendNames();
}

void TVariableListBox::AppendNames()
{
    if (!sheet_)
        return;
    ColumnStore& store = sheet_->Store();
    const long columns = store.GetNumColumns();
    for (long c = 1; c <= columns; ++c)
        AddString(store.GetColumnName(c));
}

void TVariableListBox::Refill()
{
    // Taken before the list is cleared, which would lose it. Picks come back by position, and
    // positions beyond a shortened list are dropped.
    const std::vector<int> picked = GetSelIndexes();
    ClearList();
    AppendNames();
    for (int i : picked)
        if (i < GetCount())
            SetSel(i, true);
}

std::vector<int> TVariableListBox::Picked() const
{
    // Sorted, so that an index into the picks follows the column order of the sheet.
    std::vector<int> picked = GetSelIndexes();
    std::sort(picked.begin(), picked.end());
    return picked;
}

// The index counts picked items, not list items: with positions 2 and 5 picked, index 1 names
// column 6. An index out of range gives -1 and leaves the name untouched.
int TVariableListBox::GetSelectedName(int index, std::string& name) const
{
    const std::vector<int> picked = Picked();
    if (index < 0 || int(picked.size()) < index + 1 || !sheet_)
        return -1;
    name = sheet_->Store().GetColumnName(picked[index] + 1);
    return index;
}

// Returns 1 when data was loaded and 0 when nothing could be. Several columns are cut to the
// shortest: 1, 2, 3 and 4, 5 become 1, 4, 2, 5, and the 3 is dropped.
int TVariableListBox::GetSelectedData(Series& series, TOutput* report, std::string* names)
{
    const std::vector<int> picked = Picked();
    if (picked.empty() || !sheet_)
        return 0;
    ColumnStore& store = sheet_->Store();
    auto nameOf = [&store](int item) { return std::string(store.GetColumnName(item + 1)); };
    if (picked.size() == 1) {
        // The length of a single column is not tested here, so the result 1 does not promise any
        // values.
        store.GetColumn(series, picked[0] + 1, 1, 1, -1, 0);
        if (report)
            WriteLoadingLine(*report);
        if (names)
            *names = nameOf(picked[0]);
        return 1;
    }
    Series& work = PickerWorkSeries();
    // Starts at the largest value so that the first column read replaces it. This pass only
    // measures; the columns are read again below, as the work series holds one at a time.
    std::size_t shortest = SIZE_MAX;
    for (int item : picked) {
        store.GetColumn(work, item + 1, 1, 1, -1, 0);
        shortest = std::min(shortest, work.size());
    }
    // One empty column leaves no complete row. The caller's series and names are still unchanged
    // at this point.
    if (shortest == 0)
        return 0;
    const std::size_t k = picked.size();
    series.assign(k * shortest, 0.0);
    // With k columns, the value of column i in a given row lands at i + row * k, so each run of k
    // values is one row of the sheet.
    for (std::size_t i = 0; i < k; ++i) {
        store.GetColumn(work, picked[i] + 1, 1, 1, -1, 0);
        for (std::size_t row = 0; row < shortest; ++row)
            series[i + row * k] = work[row];
    }
    if (names) {
        *names = nameOf(picked[0]);
        for (std::size_t i = 1; i < k; ++i) {
            // Tested before a name is added, so the text can pass the limit by one name: at 149
            // bytes another still fits in, and the mark follows if more remain.
            if (names->size() >= kNamesListLimit) {
                *names += "[...]";
                break;
            }
            *names += " , " + nameOf(picked[i]);
        }
    }
    if (report)
        WriteLoadingLine(*report);
    return 1;
}

void TVariableListBox::WriteLoadingLine(TOutput& report) const
{
    const std::vector<int> picked = Picked();
    if (picked.empty() || !sheet_)
        return;
    ColumnStore& store = sheet_->Store();
    // Names are escaped for the report only; those handed back to callers are plain.
    auto nameOf = [&store](int item) { return HtmlEscape(std::string(store.GetColumnName(item + 1))); };
    if (picked.size() == 1) {
        report.AppendText("\r\nLoading variable: " + nameOf(picked[0]) + "\r\n\r\n");
        return;
    }
    std::string line = "\r\nLoading variables: ";
    // Each name is followed by the separator, the last one too: A and B give "A - B - ".
    for (int item : picked)
        line += nameOf(item) + " - ";
    report.AppendText(line + "\r\n\r\n");
}

// Gives back the index on success and -1 when it is out of range, so a caller can count up from 0
// until it gets -1. The report is addressed before that check, even if no column follows.
int TVariableListBox::GetSelectedColumn(Series& series, int index, std::string* name, TOutput* report)
{
    if (report)
        SendCtrlEnd(*report);
    const std::vector<int> picked = Picked();
    if (index < 0 || int(picked.size()) < index + 1 || !sheet_)
        return -1;
    ColumnStore& store = sheet_->Store();
    const int item = picked[index];
    store.GetColumn(series, item + 1, 1, 1, -1, 0);
    const std::string columnName = store.GetColumnName(item + 1);
    if (report)
        report->AppendText("\r\nLoading variable: " + HtmlEscape(columnName) + "\r\n\r\n");
    if (name)
        *name = columnName;
    return index;
}

// Default processing is not called here, so keys not handled below do nothing in the list.
void TVariableListBox::EvKeyDown(unsigned key, unsigned, unsigned modifiers)
{
    using namespace platform;
    const bool ctrl = modifiers & kControl;
    const bool shift = modifiers & kShift;
    if (ctrl && key == 'C') {
        // With nothing picked, the selection remembered earlier is kept.
        if (GetSelCount() > 0)
            SavedSelection() = GetSelIndexes();
        return;
    }
    if (ctrl && key == 'V') {
        if (SavedSelection().empty())
            return;
        SetSel(-1, false);
        for (int i : SavedSelection())
            if (i < GetCount())
                SetSel(i, true);
        return;
    }
    if (key != VK_UP && key != VK_DOWN && key != VK_PRIOR && key != VK_NEXT && key != VK_HOME && key != VK_END)
        return;
    // Cleared first, so that the ranges set below replace the old selection and do not add to it.
    SetSel(-1, false);
    const int n = GetCount();
    if (n == 0)
        return;
    // The clamp needs at least one item, which is why an empty list has returned already.
    int a = std::clamp(GetAnchorIndex(), 0, n - 1);
    if (!shift) {
        if (key == VK_UP || key == VK_PRIOR)
            a = std::max(a - 1, 0);
        else if (key == VK_DOWN || key == VK_NEXT)
            a = std::min(a + 1, n - 1);
        else
            return;  // Home and End leave nothing picked
        // A move without Shift sets a new anchor, so the next Shift range starts from length zero.
        extension_ = 0;
        SetAnchorIndex(a);
        SetSel(a, true);
        SetCaretIndex(a);
        return;
    }
    // A tenth of the list plus one: 25 items give steps of 3, and fewer than 10 give steps of 1.
    const int page = n / 10 + 1;
    // The anchor stays put and extension_ is the signed distance to the moving end. From anchor 4,
    // Shift+Up twice gives -2 and picks 2 to 4; Shift+Down then shrinks that to 3 to 4.
    switch (key) {
    case VK_UP:
        if (a + extension_ > 0)
            --extension_;
        break;
    case VK_DOWN:
        if (a + extension_ < n - 1)
            ++extension_;
        break;
    // Stops at the first item: anchor 4, distance -2 and a page of 3 would give -5, but the limit
    // -4 holds it at position 0.
    case VK_PRIOR: extension_ = std::max(extension_ - page, -a); break;
    case VK_NEXT: extension_ = std::min(extension_ + page, n - 1 - a); break;
    case VK_HOME: SetSelItemRange(true, 0, a); return;
    case VK_END: SetSelItemRange(true, a, n - 1); return;
    }
    // The moving end may lie above the anchor, so the two ends are put in ascending order.
    SetSelItemRange(true, std::min(a, a + extension_), std::max(a, a + extension_));
}
