#pragma once
// List boxes with single or multiple selection. A multiple-selection list
// keeps an anchor item (where a selection extended by keyboard or
// Shift+click starts) and a caret item. User changes of the selection send
// LBN_SELCHANGE, double clicks LBN_DBLCLK; the program's own changes do not
// notify.

#include <string>
#include <vector>

#include "platform/control.h"

namespace platform {

class ListBox : public Control {
public:
    ListBox(Window* parent, int resourceId) : Control(parent, resourceId, ControlKind::ListBox) {}
    ListBox(Window* parent, int id, int x, int y, int width, int height, bool multipleSelection = false)
        : Control(parent, id, ControlKind::ListBox, std::string(), x, y, width, height,
                  multipleSelection ? std::uint32_t(kMultipleSel) : 0u) {}

    int AddString(const std::string& text);            // index of the new item
    int InsertString(const std::string& text, int index);  // -1 appends
    int DeleteString(int index);                        // items left, or -1
    void ClearList();
    int GetCount() const;
    std::string GetString(int index) const;
    int GetStringLen(int index) const;
    int FindString(const std::string& prefix, int startAfter = -1) const;      // case-insensitive prefix
    int FindExactString(const std::string& text, int startAfter = -1) const;   // case-insensitive

    bool IsMultipleSelection() const;
    // Single selection: the selected item or -1; SetSelIndex(-1) clears.
    int GetSelIndex() const;
    int SetSelIndex(int index);
    std::string GetSelString() const;
    // Multiple selection.
    int GetSelCount() const;
    std::vector<int> GetSelIndexes() const;
    bool GetSel(int index) const;
    int SetSel(int index, bool select);            // index -1: every item
    int SetSelItemRange(bool select, int first, int last);
    int GetAnchorIndex() const { return anchor_; }
    void SetAnchorIndex(int index) { anchor_ = index; }
    int GetCaretIndex() const;
    void SetCaretIndex(int index);
    int GetTopIndex() const;
    void SetTopIndex(int index);

protected:
    void CreateNative(Window* nativeParent) override;

private:
    int anchor_ = 0;
};

}  // namespace platform
