#pragma once
// Drives windows the way a user would, under the offscreen platform, for
// tests: commands, clicks on controls by id, typing, list picks, keys with
// modifiers, scripted answers to questions and to modal dialogs, and reading
// texts back.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/questions.h"

namespace platform {
class Dialog;
class Frame;
class HtmlView;
class Window;
struct MenuItemState;
}

namespace platform::harness {

// Answers questions from a queue and records every question asked. It is
// installed for its lifetime. A question with no queued answer is
// answered "Cancel" (or no file, or no command) and counted as unanswered.
class ScriptedAsker : public QuestionAsker {
public:
    ScriptedAsker();
    ~ScriptedAsker() override;

    void AnswerButton(int button);
    void AnswerFile(const std::string& path);
    void CancelFile();
    void ChooseCommand(int command);

    const std::vector<Question>& Asked() const { return asked_; }
    // The owner window of each question asked, in the same order (null: none).
    const std::vector<Window*>& Owners() const { return owners_; }
    int Unanswered() const { return unanswered_; }
    Answer Ask(Window* owner, const Question& question) override;

private:
    QuestionAsker* previous_;
    std::deque<Answer> answers_;
    std::vector<Question> asked_;
    std::vector<Window*> owners_;
    int unanswered_ = 0;
};

// Runs action on each dialog that opens while the script lives (from the
// dialog's own loop, so modal dialogs can be answered).
class DialogScript {
public:
    explicit DialogScript(std::function<void(Dialog&)> action);
    ~DialogScript();

private:
    std::function<void(Dialog&)> previous_;
};

// The windows whose native window exists now, in no particular order (to
// find the windows a command opened, wherever it put them).
std::vector<Window*> OpenWindows();

// Closes a top-level window as its close box would.
void CloseWindow(Window& topLevel);
// Runs the event loop for about ms milliseconds (0: what is queued now).
void ProcessEvents(int ms = 0);
// Runs the loop until condition holds or timeoutMs passed; returns condition().
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 2000);
// Ends the threads the toolkit keeps pooled between tasks (its painting
// hands stripes of large fills to them), for a test about to fork: the
// child gets the calling thread only and would wait for ever on a stripe
// handed to a thread that is not there.
void EndPooledThreads();
// Lets the toolkit's pool use at most `threads` threads (a forked child
// that runs many short commands: every thread it starts makes each page the
// child writes cost a signal to all of them).
void LimitPooledThreads(int threads);
// Shows a top-level window and makes it the active one, so it takes the focus.
void Activate(Window& topLevel);
// Whether the top-level window is the active one, the one typed keys go to.
bool IsActive(Window& topLevel);

// Clicks the control with this id below window (button, check box, radio
// button); false when it is missing or disabled.
bool ClickControl(Window& window, int id);
// Types text into the edit or combo box with this id, key by key.
bool TypeText(Window& window, int id, const std::string& text);
// Replaces the text of the edit with this id in a dialog as the user does:
// activates the dialog, focuses the edit, selects all (Ctrl+A) and types
// text over it (Delete when text is empty).
bool ReplaceText(Window& dialog, int id, const std::string& text);
// Clicks (or double-clicks) item index of the list box with this id, with
// modifiers kShift / kControl held.
bool PickListItem(Window& window, int id, int index, unsigned modifiers = 0, bool doubleClick = false);
// Sends a scroll action (SB_LINEDOWN, SB_PAGEUP, ...) to the scroll bar or
// slider with this id; for SB_THUMBTRACK the thumb is dragged to position.
bool ScrollControl(Window& window, int id, int scrollCode, int position = 0);
// Chooses item index of the combo box with this id as the user would.
bool PickComboItem(Window& window, int id, int index);
// Picks tab index of the note tab with this id as the user would.
bool PickTab(Window& window, int id, int index);
// Text of the control with this id below window.
std::string ControlText(Window& window, int id);
// Gives the keyboard focus to the control with this id below window.
bool FocusControl(Window& window, int id);
// Id of the control that holds the keyboard focus when the focus lies in
// window's top-level window (0: on that window itself or on a control
// without an id); -1 when it lies in another window or nowhere.
int FocusedControl(Window& window);
bool IsControlEnabled(Window& window, int id);
// Whether the control would be seen with its top-level window shown.
bool IsControlVisible(Window& window, int id);
// Position of the control with this id in its parent's client area.
Rect ControlRect(Window& window, int id);
// Whether a modal dialog blocks the input of the other windows now.
bool ModalDialogActive();
// Exceptions so far that no handler of the program answered: they crossed
// the toolkit's dispatch before the application's last catch stopped them.
long FailuresPastTheHandlers();
// Paints the window and returns the colour of one pixel of its client area.
Color WindowPixel(Window& window, Point point);
// Paints the control with this id and returns its text and background colours.
Color ControlTextColor(Window& window, int id);
Color ControlBackgroundColor(Window& window, int id);

// The frame's menu bar as the user works it: a click on the title of top
// menu index opens it; moving the mouse onto another title while a menu is
// open opens that one instead. False when there is no such title.
bool ClickMenuTitle(Frame& frame, int index);
bool HoverMenuTitle(Frame& frame, int index);
// The items of the menu that is open now (none: empty), as shown.
std::vector<MenuItemState> OpenMenuItems();

// Presses and releases a key with modifiers at the open menu, else at the
// window that holds the focus (or at target when given), as the main loop
// would deliver it.
void PressKey(unsigned virtualKey, unsigned modifiers = 0, Window* target = nullptr);
// Queues a key press and release for target's native window without
// delivering it (for tests of the message pump).
void PostKey(Window& target, unsigned virtualKey, unsigned modifiers = 0);
// A key typed now that the window system holds until the program takes it
// from its queue, and then hands to the window that has the keyboard by
// then (once the window system has settled which one that is), as it does
// with a key typed at a window as that window goes.
void QueueTypedKey(unsigned virtualKey, unsigned modifiers = 0);
// Queues a left click on the centre of the control with this id without
// delivering it (for tests of the message pump).
bool PostClick(Window& window, int id);
// A mouse click at a point of the window's client area.
void Click(Window& window, Point point, bool rightButton = false, unsigned modifiers = 0, bool doubleClick = false);

// The page an HTML view shows, block by block (place, lines, text, formats,
// table cells), and the same for the view's page file read whole into one
// text browser of the view's size. Equal dumps mean that the view shows
// the page as a browser that reads it whole would.
std::string ShownPageLayout(HtmlView& view);
std::string WholeLoadLayout(HtmlView& view);
// The plain text of the view's page file read whole that way.
std::string WholeLoadText(HtmlView& view);
// How many text documents the view's page is laid out in.
int ShownPageDocuments(HtmlView& view);
// Whether some of them still wait for their layout, which goes on while
// the view is idle.
bool HtmlViewLayoutWaits(HtmlView& view);
// Whether a copy of a long selection still goes on (the clipboard gets the
// text when it is done).
bool HtmlViewCopying(HtmlView& view);
// Selects the view's page from the start of the first `from` in it to the
// end of the first `to` after that, as a drag of the mouse does; false
// when either is not found.
bool SelectHtmlViewText(HtmlView& view, const std::string& from, const std::string& to);
// The clipboard's HTML (empty when it holds none).
std::string ClipboardHtml();
// How many of them hold their text and layout now (the others are read
// again from the page file when they come into sight).
int ShownPageLoadedDocuments(HtmlView& view);
// How many of them are laid out at the view's width now (the others have
// an estimated height until they come near what the view shows).
int ShownPageLaidOutDocuments(HtmlView& view);
// The view's vertical scroll bar's thumb dragged to this fraction of its
// range.
void DragHtmlViewThumb(HtmlView& view, double fraction);
// What the view's viewport shows now, pixel by pixel (empty when the view
// has no page); with png, written there too.
std::string HtmlViewPicture(HtmlView& view, const std::string& png = std::string());
// Where the view's page (a growing page) is cut into documents, against
// where a view that reads the page file at once cuts it: the first line of
// their ranges that differs, or "" when they agree.
std::string ShownPageCutsAgainstOneRead(HtmlView& view);
// The text of the blocks the view shows now, within its viewport, one line
// for each block.
std::string VisibleText(HtmlView& view);
// Renders the view as it is, and such a text browser scrolled to the same
// place, and counts the pixels that differ (-1 when the view has no page).
// With pngPrefix, both pictures are written ("<prefix>shown.png",
// "<prefix>whole.png").
int PixelsDifferingFromWholeLoad(HtmlView& view, const std::string& pngPrefix = std::string());

}  // namespace platform::harness
