#pragma once
// Combo boxes: a drop-down list with or without an edit field. A choice of
// the user sends CBN_SELCHANGE, typing CBN_EDITCHANGE.

#include <string>

#include "platform/control.h"

namespace platform {

class ComboBox : public Control {
public:
    ComboBox(Window* parent, int resourceId) : Control(parent, resourceId, ControlKind::ComboBox) {}
    ComboBox(Window* parent, int id, int x, int y, int width, int height, bool dropDownList = false)
        : Control(parent, id, ControlKind::ComboBox, std::string(), x, y, width, height,
                  dropDownList ? std::uint32_t(kDropDownList) : 0u) {}

    int AddString(const std::string& text);
    int InsertString(const std::string& text, int index);
    int DeleteString(int index);
    void ClearList();
    int GetCount() const;
    std::string GetString(int index) const;
    int FindString(const std::string& prefix, int startAfter = -1) const;
    int GetSelIndex() const;
    int SetSelIndex(int index);  // -1 clears
    // The edit field's text (or the chosen item's of a drop-down list).
    void SetText(const std::string& text) { SetWindowText(text); }
    std::string GetText() const { return GetWindowText(); }
};

}  // namespace platform
