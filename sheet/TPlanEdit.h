#pragma once
// The sheet's cell editor (id 999): a frameless single-line edit of at
// most 14 characters that sits over the cursor cell. Arrow, page, Home and
// End keys become the sheet's cursor commands; Right and Left move the
// cursor only when the caret stands at the end or the start of the text.
// Commands go to the sheet (the parent) with notification code 1.

#include "platform/edit.h"

class TPlanEdit : public platform::Edit {
public:
    TPlanEdit(platform::Window* parent, int id, const std::string& text, int x, int y, int width, int height);

protected:
    void CreateNative(platform::Window* nativeParent) override;

private:
    void EvKeyDown(unsigned key, unsigned repeat, unsigned modifiers);
    void EvKeyUp(unsigned key, unsigned repeat, unsigned modifiers);
    void ToSheet(int command);

    bool swallowRightUp_ = false;  // a Right whose key-down did not move the caret
    bool ctrlAtKeyDown_ = false;   // Ctrl held when the last key went down
};
