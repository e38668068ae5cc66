/*
 * Turns the program's questions into modal Qt dialogs, and what the user did there back into the
 * codes, commands and paths the callers expect. MessageBox and the two file functions fill a
 * Question and hand it to CurrentQuestionAsker, which gives the installed asker or else the
 * NativeAsker defined here. NativeAsker picks the dialog by the question's kind and runs it in a
 * nested event loop under a LoopScope. An installed asker is held by a bare pointer and never
 * deleted here, so it must live until another one takes its place.
 */
#include "platform/questions.h"

#include <QAbstractButton>
#include <QCursor>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QStringList>
#include <filesystem>

#include "platform/detail/app_state.h"
#include "platform/detail/keyboard_handover.h"
#include "platform/detail/window_impl.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace platform {

namespace {

using detail::FromQString;
using detail::ToQString;

// The top-level window around the owner, to serve as the dialog's parent; null, and so no parent,
// when there is no owner or it has no widget.
QWidget* OwnerWidget(Window* owner)
{
    return owner && owner->Impl()->widget ? owner->Impl()->widget->window() : nullptr;
}

// A modal box of the toolkit that, as it closes, hands the keyboard on
// before it disappears (see keyboard_handover.h). A message box closed by
// one of its buttons does not pass through done: it says so by the signal.
template <class Box>
class KeyboardReturning : public Box {
public:
    using Box::Box;
    void done(int result) override
    {
        detail::HandOnKeyboard(this);
        Box::done(result);
    }
};

int AskMessageBox(Window* owner, const Question& q)
{
    KeyboardReturning<QMessageBox> box(OwnerWidget(owner));
    QObject::connect(&box, &QMessageBox::buttonClicked, &box, [&box] { detail::HandOnKeyboard(&box); });
    box.setText(ToQString(q.text));
    box.setWindowTitle(ToQString(q.caption));
    // The icon flags are numbers within the mask, not single bits: 0x30 is the exclamation mark,
    // not stop and question together. So the masked value is compared whole.
    switch (q.flags & MB_ICONMASK) {
    case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    // The list sets up the buttons, translates the pressed one back into its id, and supplies the
    // answer when none was pressed. Its order matters for that last use.
    struct Choice { QMessageBox::StandardButton button; int id; };
    std::vector<Choice> choices;
    switch (q.flags & MB_BUTTONMASK) {
    case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE: choices = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}}; break;
    case MB_YESNOCANCEL: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: choices = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    int pressed = 0;
    {
        // The braces end the modal scope as soon as exec returns. The keyboard heir is noted
        // before exec shows the box.
        detail::LoopScope scope(detail::LoopKind::Modal);
        detail::NoteKeyboardHeir(&box);
        pressed = box.exec();
    }
    for (const Choice& c : choices)
        if (pressed == c.button)
            return c.id;
    // Closed without a button: Cancel where there is one, else the first.
    for (const Choice& c : choices)
        if (c.id == IDCANCEL)
            return IDCANCEL;
    // There is always a first entry, as the default case above fills in OK. MB_ABORTRETRYIGNORE
    // has no Cancel and gives IDABORT here.
    return choices.front().id;
}

// "Desc|*.a;*.b|All|*.*" becomes "Desc (*.a *.b);;All (*.*)".
QString QtFilter(const std::string& filter)
{
    // Empty parts are dropped, so a bar at the end adds nothing; a last description without a
    // pattern is left out by the loop.
    const QStringList parts = ToQString(filter).split('|', Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        // Qt takes the patterns from the parentheses, so a description that already has some is
        // used as it stands: "Data files (*.dat)|*.dat" becomes "Data files (*.dat)".
        out << (parts[i].contains('(') ? parts[i] : parts[i] + " (" + patterns + ")");
    }
    return out.join(";;");
}

// Works down the item tree by recursion. An item with a sub-menu only lends it its text: its own
// command and its grayed and checked flags are not used.
void AddMenuItems(QMenu* menu, const std::vector<MenuItemTemplate>& items)
{
    for (const MenuItemTemplate& item : items) {
        if (item.flags & kMenuSeparator) {
            menu->addSeparator();
        } else if (!item.popup.empty()) {
            AddMenuItems(menu->addMenu(ToQString(item.text)), item.popup);
        } else {
            QAction* a = menu->addAction(ToQString(item.text));
            // The command travels in the action's data, from which NativeAsker reads it once the
            // menu has closed.
            a->setData(item.command);
            a->setEnabled(!(item.flags & kMenuGrayed));
            // Must come before setChecked, which has no effect on an action that is not checkable.
            a->setCheckable(item.flags & kMenuChecked);
            a->setChecked(item.flags & kMenuChecked);
        }
    }
}

class NativeAsker : public QuestionAsker {
public:
    Answer Ask(Window* owner, const Question& q) override
    {
        Answer a;
        switch (q.kind) {
        case Question::Kind::MessageBox:
            a.button = AskMessageBox(owner, q);
            break;
        case Question::Kind::OpenFile:
        case Question::Kind::SaveFile: {
            // "/data" and "a.dat" join to "/data/a.dat". An absolute file name replaces the
            // folder, so a full path left in FileDialogData by an earlier choice opens the dialog
            // at that file.
            const QString start = ToQString((std::filesystem::path(q.folder) / q.fileName).string());
            KeyboardReturning<QFileDialog> dialog(OwnerWidget(owner), ToQString(q.caption), start, QtFilter(q.filter));
            if (q.kind == Question::Kind::OpenFile) {
                dialog.setFileMode(QFileDialog::ExistingFile);
            } else {
                dialog.setAcceptMode(QFileDialog::AcceptSave);
                dialog.setFileMode(QFileDialog::AnyFile);
            }
            QString chosen;
            {
                detail::LoopScope scope(detail::LoopKind::Modal);
                detail::NoteKeyboardHeir(&dialog);
                if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                    chosen = dialog.selectedFiles().constFirst();
            }
            a.accepted = !chosen.isEmpty();
            a.path = FromQString(chosen);
            break;
        }
        case Question::Kind::PopupMenu: {
            QMenu menu(OwnerWidget(owner));
            AddMenuItems(&menu, q.menu);
            detail::LoopScope scope(detail::LoopKind::Modal);
            QAction* chosen = menu.exec(QPoint(q.screenX, q.screenY));
            // exec returns null when the menu is dismissed without a choice, which becomes command
            // 0.
            a.command = chosen ? chosen->data().toInt() : 0;
            break;
        }
        }
        return a;
    }
};

NativeAsker gNativeAsker;
QuestionAsker* gAsker = nullptr;

// Writes to data only once a file was chosen, so a cancelled dialog leaves the caller's proposal
// as it was.
bool AskFile(Window* owner, FileDialogData& data, Question::Kind kind)
{
    Question q;
    q.kind = kind;
    q.caption = data.title;
    q.filter = data.filter;
    q.folder = data.folder;
    q.fileName = data.fileName;
    const Answer a = CurrentQuestionAsker().Ask(owner, q);
    if (!a.accepted || a.path.empty())
        return false;
    data.fileName = a.path;
    // The default extension is given without its dot: with "txt", "report" becomes "report.txt"
    // while "report.dat" stays.
    if (!data.defaultExtension.empty() && std::filesystem::path(data.fileName).extension().empty())
        data.fileName += "." + data.defaultExtension;
    return true;
}

}  // namespace

// A caller can hand the returned pointer back later to restore the former state; null stands for
// the NativeAsker.
QuestionAsker* SetQuestionAsker(QuestionAsker* asker)
{
    QuestionAsker* previous = gAsker;
    gAsker = asker;
    return previous;
}

QuestionAsker& CurrentQuestionAsker() { return gAsker ? *gAsker : gNativeAsker; }

int MessageBox(Window* owner, const std::string& text, const std::string& caption, unsigned flags)
{
    Question q;
    q.kind = Question::Kind::MessageBox;
    q.text = text;
    q.caption = caption;
    q.flags = flags;
    return CurrentQuestionAsker().Ask(owner, q).button;
}

bool GetOpenFileName(Window* owner, FileDialogData& data) { return AskFile(owner, data, Question::Kind::OpenFile); }
bool GetSaveFileName(Window* owner, FileDialogData& data) { return AskFile(owner, data, Question::Kind::SaveFile); }

}  // namespace platform
