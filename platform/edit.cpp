#include "platform/edit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "platform/detail/window_impl.h"

namespace platform {

namespace {

constexpr int kLargestLimit = 0x7FFFFFFE;

// Null when the widget is of the other kind or absent, which sends callers to their next branch.
QPlainTextEdit* Multi(const Window* w) { return qobject_cast<QPlainTextEdit*>(w->Impl()->widget.data()); }
QLineEdit* Single(const Window* w) { return qobject_cast<QLineEdit*>(w->Impl()->widget.data()); }

// A position of the document counts each line break once; the control's
// positions count it twice (CR LF).
int ToControlPos(const QTextDocument* doc, int docPos)
{
    // The block number is the count of breaks before the position: in "ab", "cd" the c is at 3 in
    // the document and at 4 here.
    return docPos + doc->findBlock(docPos).blockNumber();
}

// Walks the lines with start as the control position of each line's first character. In "ab", "cd"
// position 4 gives document position 3, and 3, between CR and LF, gives 2, the end of the first
// line. Positions outside the text are clamped to its ends.
int ToDocPos(const QTextDocument* doc, int pos)
{
    int start = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const int len = b.length() - 1;  // without the line break
        if (pos <= start + len || !b.next().isValid())
            return b.position() + std::clamp(pos - start, 0, len);
        start += len + 2;
        if (pos < start)  // inside the CR LF pair
            return b.position() + len;
    }
    return 0;
}

int ControlLength(const QTextDocument* doc)
{
    // characterCount includes a final separator that is no text, hence the first -1; each real
    // break then adds one: "ab", "cd" gives 6 - 1 + 2 - 1 = 6.
    return doc->characterCount() - 1 + doc->blockCount() - 1;
}

}  // namespace

// A textLimit of 32 allows 31 characters; 0 or less leaves limit_ at 0, meaning no limit given.
Edit::Edit(Window* parent, int resourceId, int textLimit)
    : Control(parent, resourceId, ControlKind::Edit), limit_(textLimit > 0 ? textLimit - 1 : 0)
{
}

Edit::Edit(Window* parent, int id, const std::string& text, int x, int y, int width, int height, int textLimit,
           bool multiLine)
    : Control(parent, id, ControlKind::Edit, text, x, y, width, height,
              multiLine ? (kMultiLine | kAutoVScroll | kVScroll) : kAutoHScroll),
      limit_(textLimit > 0 ? textLimit - 1 : 0)
{
}

void Edit::CreateNative(Window* nativeParent)
{
    // Has to come first, since the handler and ApplyLimit need the widget. The handler reads
    // limit_ at each change, so a later LimitText needs no new connection.
    Control::CreateNative(nativeParent);
    if (QPlainTextEdit* e = Multi(this)) {
        // Text beyond the limit is taken out again right after it was typed or inserted.
        QObject::connect(e->document(), &QTextDocument::contentsChange, e, [this, e](int pos, int, int added) {
            if (limit_ <= 0 || added <= 0)
                return;
            const int excess = ControlLength(e->document()) - limit_;
            if (excess <= 0)
                return;
            QTextCursor c(e->document());
            // Cuts from the end of the new text, never from what was there: with limit 5, "xy"
            // typed at 1 into "abcd" has an excess of 1 and loses the y.
            const int cut = std::min(excess, added);
            c.setPosition(pos + added - cut);
            c.setPosition(pos + added, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        });
    }
    ApplyLimit();
}

void Edit::ApplyLimit()
{
    // Qt shortens text already longer than the new maximum; 32767 is its own default. A multi-line
    // text is left alone until its next insertion.
    if (QLineEdit* l = Single(this))
        l->setMaxLength(limit_ > 0 ? limit_ : 32767);
}

// The style answers while there is no widget yet.
bool Edit::IsMultiLine() const { return Multi(this) != nullptr || (Style() & kMultiLine); }

int Edit::GetTextLength() const
{
    if (QPlainTextEdit* e = Multi(this))
        return ControlLength(e->document());
    if (QLineEdit* l = Single(this))
        return int(l->text().size());
    return 0;
}

void Edit::LimitText(int maxChars)
{
    // Unlike in the constructors, the number is taken as it is: 100 allows 100 characters.
    limit_ = maxChars > 0 ? maxChars : (IsMultiLine() ? kLargestLimit : 0);
    ApplyLimit();
}

bool Edit::IsModified() const
{
    if (QPlainTextEdit* e = Multi(this))
        return e->document()->isModified();
    if (QLineEdit* l = Single(this))
        return l->isModified();
    return false;
}

void Edit::ClearModify()
{
    if (QPlainTextEdit* e = Multi(this))
        e->document()->setModified(false);
    else if (QLineEdit* l = Single(this))
        l->setModified(false);
}

void Edit::SetReadOnly(bool readOnly)
{
    if (QPlainTextEdit* e = Multi(this))
        e->setReadOnly(readOnly);
    else if (QLineEdit* l = Single(this))
        l->setReadOnly(readOnly);
}

void Edit::SetReadOnlyWhileBusy()
{
    // Only marks the widget; without one, the request is not remembered.
    if (QWidget* w = Impl()->widget)
        w->setProperty(detail::kReadOnlyWhileBusyProperty, true);
}

void Edit::GetSelection(int& start, int& end) const
{
    start = end = 0;
    if (QPlainTextEdit* e = Multi(this)) {
        const QTextCursor c = e->textCursor();
        start = ToControlPos(e->document(), c.selectionStart());
        end = ToControlPos(e->document(), c.selectionEnd());
    } else if (QLineEdit* l = Single(this)) {
        if (l->hasSelectedText()) {
            // Qt returns -1 for both when nothing is selected, hence the cursor position in the
            // other branch.
            start = int(l->selectionStart());
            end = int(l->selectionEnd());
        } else {
            start = end = int(l->cursorPosition());
        }
    }
}

// A negative or too large position means the end of the text, so (0, -1) selects everything.
void Edit::SetSelection(int start, int end)
{
    if (QPlainTextEdit* e = Multi(this)) {
        const int length = ControlLength(e->document());
        if (start < 0 || start > length)
            start = length;
        if (end < 0 || end > length)
            end = length;
        QTextCursor c(e->document());
        c.setPosition(ToDocPos(e->document(), start));
        // The caret goes to end and the anchor stays at start, so an end before start selects
        // backwards.
        c.setPosition(ToDocPos(e->document(), end), QTextCursor::KeepAnchor);
        e->setTextCursor(c);
    } else if (QLineEdit* l = Single(this)) {
        const int length = int(l->text().size());
        start = start < 0 || start > length ? length : start;
        end = end < 0 || end > length ? length : end;
        l->setSelection(start, end - start);
    }
}

void Edit::Insert(const std::string& text)
{
    if (QPlainTextEdit* e = Multi(this)) {
        QString t = detail::ToQString(text);
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // textCursor() returns a copy, which is set back after the insertion. Selected text is
        // replaced in both widgets.
        QTextCursor c = e->textCursor();
        c.insertText(t);
        e->setTextCursor(c);
    } else if (QLineEdit* l = Single(this)) {
        l->insert(detail::ToQString(text));
    }
}

int Edit::GetNumLines() const
{
    // An empty document still has one block, so the result is at least 1.
    if (QPlainTextEdit* e = Multi(this))
        return e->document()->blockCount();
    return 1;
}

std::string Edit::GetLine(int lineNo) const
{
    if (QPlainTextEdit* e = Multi(this)) {
        const QTextBlock b = e->document()->findBlockByNumber(lineNo);
        return b.isValid() ? detail::FromQString(b.text()) : std::string();
    }
    return lineNo == 0 ? GetWindowText() : std::string();
}

int Edit::GetLineLength(int lineNo) const
{
    if (QPlainTextEdit* e = Multi(this)) {
        const QTextBlock b = e->document()->findBlockByNumber(lineNo);
        // A block's length includes its separator: "abc" has length 4 and gives 3.
        return b.isValid() ? b.length() - 1 : 0;
    }
    return lineNo == 0 ? GetTextLength() : 0;
}

// A negative lineNo means the line with the caret; a line that does not exist gives -1.
int Edit::GetLineIndex(int lineNo) const
{
    if (QPlainTextEdit* e = Multi(this)) {
        if (lineNo < 0)
            lineNo = e->textCursor().blockNumber();
        const QTextBlock b = e->document()->findBlockByNumber(lineNo);
        return b.isValid() ? ToControlPos(e->document(), b.position()) : -1;
    }
    return lineNo <= 0 ? 0 : -1;
}

int Edit::GetLineFromPos(int pos) const
{
    // A position past the end gives the last line.
    if (QPlainTextEdit* e = Multi(this))
        return e->document()->findBlock(ToDocPos(e->document(), pos)).blockNumber();
    return 0;
}

}  // namespace platform
