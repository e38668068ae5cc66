/*
 * Decides for each key whether the cell editor or the sheet handles it. Keys that move the cursor
 * or paste are sent to the parent as commands, and the rest go to the edit control's default
 * processing. Home and End act when the key comes up, the others when it goes down, so two fields
 * carry state from key-down to key-up.
 */
#include "sheet/TPlanEdit.h"

#include "platform/control_look.h"
#include "platform/messages.h"

namespace {

// Commands of the sheet (see THexdraVer6Window).
enum : int {
    kMoveRight = 101, kMoveLeft = 102, kMoveUp = 103, kMoveDown = 104, kFirstColumn = 105, kLastColumn = 106,
    kPaste = 107, kNewSheet = 108, kLastCell = 109, kFirstCell = 110, kPageDown = 112, kPageUp = 113,
    kLastRow = 114, kFirstRow = 115,
};

}  // namespace

TPlanEdit::TPlanEdit(platform::Window* parent, int id, const std::string& text, int x, int y, int width, int height)
    : platform::Edit(parent, id, text, x, y, width, height, 15)
{
    auto& t = Responses();
    t.OnKeyDown([this](unsigned k, unsigned r, unsigned m) { EvKeyDown(k, r, m); });
    t.OnKeyUp([this](unsigned k, unsigned r, unsigned m) { EvKeyUp(k, r, m); });
    // Only an accelerator table the program does not load sends these.
    t.Command(40009, [this] { ToSheet(kPaste); });
    t.Command(40011, [this] { ToSheet(kNewSheet); });
}

void TPlanEdit::CreateNative(platform::Window* nativeParent)
{
    platform::Edit::CreateNative(nativeParent);
    // Done after the base call, since the native control has to exist before its frame can be
    // removed.
    platform::RemoveFrame(*this);
}

void TPlanEdit::ToSheet(int command)
{
    if (Parent())
        Parent()->SendCommand(command, platform::kAcceleratorCode);
}

void TPlanEdit::EvKeyDown(unsigned key, unsigned, unsigned modifiers)
{
    using namespace platform;
    const bool ctrl = modifiers & kControl;
    // Kept for the key-up, because Ctrl may already be released when Home or End comes up.
    ctrlAtKeyDown_ = ctrl;
    // Each new key-down starts afresh, so a mark whose key-up never arrived cannot swallow a later
    // one.
    swallowRightUp_ = false;
    // Returns without default processing, so the edit control does not paste the text itself as
    // well.
    if ((key == VK_INSERT && (modifiers & kShift)) || (key == 'V' && ctrl)) {
        ToSheet(kPaste);
        return;
    }
    switch (key) {
    case VK_UP: ToSheet(kMoveUp); return;
    case VK_DOWN: ToSheet(kMoveDown); return;
    case VK_PRIOR: ToSheet(ctrl ? kFirstRow : kPageUp); return;
    case VK_NEXT: ToSheet(ctrl ? kLastRow : kPageDown); return;
    case VK_HOME:
    case VK_END: return;  // the key-up acts
    case VK_RIGHT: {
        // The caret stands at the end of the selection; at the end of the
        // text it cannot move, and the cursor goes to the next column.
        int start = 0, before = 0, after = 0, afterEnd = 0;
        GetSelection(start, before);
        // In "12.5" a caret at 3 only moves to 4; at 4 it cannot move, and the sheet goes on.
        // Empty text counts as being at the end. The second reading of the selection keeps the
        // cursor in the cell when a selection remains, as after Shift+Right.
        const bool atEnd = before == GetTextLength();
        DefaultProcessing();
        GetSelection(after, afterEnd);
        if (atEnd && after == before && afterEnd == before) {
            swallowRightUp_ = true;
            ToSheet(kMoveRight);
        }
        return;
    }
    case VK_LEFT: {
        int start = 0, end = 0;
        GetSelection(start, end);
        // An empty selection at 0 is required: with the whole text selected the start is also 0,
        // but Left then belongs to the editor.
        if (start == 0 && end == 0) {
            ToSheet(kMoveLeft);
            return;
        }
        DefaultProcessing();
        return;
    }
    default: DefaultProcessing(); return;
    }
}

// Because Home and End act here, holding one down jumps once, however often its key-down repeats.
void TPlanEdit::EvKeyUp(unsigned key, unsigned, unsigned)
{
    using namespace platform;
    const bool ctrl = ctrlAtKeyDown_;
    switch (key) {
    case VK_END: ToSheet(ctrl ? kLastCell : kLastColumn); return;
    case VK_HOME: ToSheet(ctrl ? kFirstCell : kFirstColumn); return;
    case VK_RIGHT:
        if (swallowRightUp_) {
            swallowRightUp_ = false;
            return;
        }
        DefaultProcessing();
        return;
    default: DefaultProcessing(); return;
    }
}
