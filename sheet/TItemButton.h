#pragma once
// A header button of the sheet: above each visible column (ids 116 to 135)
// and beside each visible row (ids 201 to 215; any id of 200 or more acts
// as a row button). A column button toggles its pressed state on a left
// click and tells the sheet with command 111; a right click presses it,
// tells the sheet and opens the column pop-up menu (menu 2), whose
// commands it forwards to the sheet. Row buttons only show row numbers.

#include <string>

#include "platform/window.h"

class TItemButton : public platform::Window {
public:
    TItemButton(platform::Window* parent, int id, const std::string& name, int x, int y, int width, int height,
                int pressed);

    // A changed text (cut to 59 characters) becomes the caption and is drawn.
    void SetCaption(const std::string& text);
    // The current-cell highlight; redraws only on a change.
    void SetMarked(int flag);
    // The pressed state; redraws only on a change.
    void SetSelected(int flag);
    int GetSelected() const { return pressed_; }
    // The button-state message: nonzero presses, zero releases.
    int SetState(int state);
    const std::string& GetName() const { return name_; }

    int RenameRequested() const { return renameRequested_; }
    int DeleteRequested() const { return deleteRequested_; }
    int ClickedOn() const { return clickedOn_; }
    int IsCurrent() const { return current_; }
    void ClearRenameRequested() { renameRequested_ = 0; }
    void ClearDeleteRequested() { deleteRequested_ = 0; }
    void ClearClickedOn() { clickedOn_ = 0; }

    // The caption as drawn: names above 15 characters show 12 and "...".
    static std::string ShownName(const std::string& name);

    void Paint(platform::DC& dc, bool erase, const platform::Rect& rect) override;

protected:
    void CreateNative(platform::Window* nativeParent) override;

private:
    bool IsRowButton() const { return GetId() >= 200; }
    void EvLButtonDown(unsigned modKeys, platform::Point point);
    void EvLButtonUp(unsigned modKeys, platform::Point point);
    void EvRButtonDown(unsigned modKeys, platform::Point point);
    void ForwardCommand(int id);
    // Sets a drawing flag; redraws only on a change.
    void SetFlag(int& field, int flag);

    int renameRequested_ = 0;
    int deleteRequested_ = 0;
    int width_;
    int height_;
    int clickedOn_ = 0;
    int current_ = 0;
    int pressed_;
    int pressedAtMouseDown_ = 0;
    int mouseDown_ = 0;
    std::string name_;
};
