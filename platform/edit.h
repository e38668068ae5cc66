#pragma once
// Single- and multi-line edit controls. Positions count characters of the
// control's text with CR LF line ends (a line break counts two), and lines
// are the texts between line breaks.

#include "platform/control.h"

namespace platform {

class Edit : public Control {
public:
    // textLimit counts the terminator as the program's buffers do: at most
    // textLimit - 1 characters (0: no limit of the program's own).
    Edit(Window* parent, int resourceId, int textLimit = 0);
    Edit(Window* parent, int id, const std::string& text, int x, int y, int width, int height, int textLimit = 0,
         bool multiLine = false);

    bool IsMultiLine() const;
    void SetText(const std::string& text) { SetWindowText(text); }
    std::string GetText() const { return GetWindowText(); }
    void Clear() { SetWindowText(std::string()); }
    int GetTextLength() const;

    // At most maxChars characters (0: the largest the control allows).
    void LimitText(int maxChars);
    int GetTextLimit() const { return limit_; }

    bool IsModified() const;
    void ClearModify();
    void SetReadOnly(bool readOnly);
    // Takes no typing while a computation runs (an edit whose text would
    // change data the computation may be reading).
    void SetReadOnlyWhileBusy();

    void GetSelection(int& start, int& end) const;
    void SetSelection(int start, int end);
    // Replaces the selection (or inserts at the caret) with text.
    void Insert(const std::string& text);

    int GetNumLines() const;
    std::string GetLine(int lineNo) const;
    int GetLineLength(int lineNo) const;
    // Position of the first character of a line (-1: the caret's line).
    int GetLineIndex(int lineNo) const;
    int GetLineFromPos(int pos) const;

protected:
    void CreateNative(Window* nativeParent) override;

private:
    void ApplyLimit();
    int limit_;
};

}  // namespace platform
