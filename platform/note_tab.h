#pragma once
// A row of note tabs; a choice of the user sends TCN_SELCHANGE.

#include <string>

#include "platform/control.h"

namespace platform {

class NoteTab : public Control {
public:
    NoteTab(Window* parent, int resourceId) : Control(parent, resourceId, ControlKind::NoteTab) {}
    NoteTab(Window* parent, int id, int x, int y, int width, int height)
        : Control(parent, id, ControlKind::NoteTab, std::string(), x, y, width, height) {}

    int Add(const std::string& label);
    int GetCount() const;
    int GetSel() const;
    void SetSel(int index);
    std::string GetLabel(int index) const;
    void Delete(int index);
};

}  // namespace platform
